import QtQuick
import Corvat

// The buttons at the foot of a dialog. When the width is at least breakpoint × the
// text scale: one row at the end, each button as wide as its content, in the given
// order, 10 apart. Otherwise a column of full-width buttons in reverse order (the last
// on top), 8 apart. So cancel-then-confirm shows confirm at the right when wide and on
// top when narrow.
//   CorvatButtonRow { breakpoint: 440
//       CorvatButton { label: cancel; kind: "secondary"; wide: false }
//       CorvatButton { label: confirm; wide: false } }
Item {
    id: root

    property real breakpoint: 440
    default property alias buttons: holder.data
    readonly property bool isRow: CorvatRules.buttonRowIsRow(width, breakpoint, CorvatTextScale.value)
    readonly property var shown: {
        const list = []
        for (let i = 0; i < holder.children.length; ++i) {
            const child = holder.children[i]
            if (child.visible)
                list.push(child)
        }
        return list
    }
    // What the layout depends on, so that it runs again when any of it changes.
    readonly property var _measures: {
        const m = [width, isRow]
        for (const child of shown)
            m.push(child.implicitWidth, child.implicitHeight)
        return m
    }

    implicitWidth: {
        let total = 0
        for (const child of shown)
            total += child.implicitWidth
        return total + Math.max(0, shown.length - 1) * 10
    }
    implicitHeight: _height

    property real _height: 0
    on_MeasuresChanged: _layout()
    Component.onCompleted: _layout()

    function _layout(): void {
        if (isRow) {
            let total = 0
            let tallest = 0
            for (const child of shown) {
                total += child.implicitWidth
                tallest = Math.max(tallest, child.implicitHeight)
            }
            total += Math.max(0, shown.length - 1) * 10
            let x = width - total
            for (const child of shown) {
                child.x = x
                child.y = 0
                child.width = child.implicitWidth
                child.height = tallest
                x += child.implicitWidth + 10
            }
            _height = tallest
        } else {
            let y = 0
            for (let i = shown.length - 1; i >= 0; --i) {
                const child = shown[i]
                child.x = 0
                child.y = y
                child.width = width
                child.height = child.implicitHeight
                y += child.implicitHeight + (i > 0 ? 8 : 0)
            }
            _height = y
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
