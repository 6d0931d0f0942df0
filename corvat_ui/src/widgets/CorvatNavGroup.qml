pragma ComponentBehavior: Bound
import QtQuick
import Corvat

// Navigation lines grouped in a card (surface, radius 16, a 1-point border), one below
// the other, with 1-point dividers in the fill colour indented 16 from both sides.
//   CorvatNavGroup { CorvatNavRow { ... } CorvatNavRow { ... } }
Rectangle {
    id: root

    default property alias rows: column.data

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight + 2
    width: parent ? parent.width : implicitWidth
    radius: 16
    clip: true
    color: CorvatTheme.neutrals.surface
    border.width: 1
    border.color: CorvatTheme.neutrals.border

    Behavior on color { ColorAnimation { duration: CorvatMotion.of(200) } }

    Column {
        id: column
        x: 1
        y: 1
        width: root.width - 2
        spacing: 1
    }

    Repeater {
        model: Math.max(0, column.children.length - 1)

        Rectangle {
            required property int index
            readonly property Item above: column.children[index]

            x: 16
            y: 1 + above.y + above.height
            width: root.width - 32
            height: 1
            color: CorvatTheme.neutrals.fill
        }
    }
}
