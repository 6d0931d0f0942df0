import QtQuick
import Corvat

// Shows its one child entering: it fades in while rising 12 pixels into place over
// 220 ms (ease-out cubic), once, when first shown. With reduced motion it is shown at
// once. The child takes the wrapper's width; the wrapper takes the child's height.
Item {
    id: root

    default property alias content: holder.data
    readonly property Item child: holder.children.length > 0 ? holder.children[0] : null
    // 0 at the start, 1 when fully shown; it never runs backwards.
    property real progress: 0

    function _sync(): void {
        if (CorvatMotion.reduced) {
            entrance.stop()
            progress = 1
        } else if (progress === 0 && !entrance.running) {
            entrance.start()
        }
    }

    implicitWidth: child ? child.implicitWidth : 0
    implicitHeight: child ? child.implicitHeight : 0

    onChildChanged: {
        if (child) {
            child.width = Qt.binding(() => root.width)
            child.height = Qt.binding(() => root.height)
        }
    }
    Component.onCompleted: _sync()

    Connections {
        target: CorvatMotion
        function onReducedChanged() { root._sync() }
    }

    NumberAnimation {
        id: entrance
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: 220
        easing.type: Easing.OutCubic
    }

    Item {
        id: holder
        width: root.width
        height: root.height
        opacity: root.progress
        transform: Translate { y: (1 - root.progress) * 12 }
    }
}
