import QtQuick
import Corvat

// Shows its one child a little smaller while pressed: 0.98 over 100 ms (ease-out cubic)
// and back on release. With reduced motion the child is never scaled. The child takes
// the wrapper's size; the wrapper takes the child's implicit size.
Item {
    id: root

    property bool pressed: false
    default property alias content: holder.data
    readonly property Item child: holder.children.length > 0 ? holder.children[0] : null
    // The scale the child is drawn at now.
    readonly property real currentScale: holder.scale

    implicitWidth: child ? child.implicitWidth : 0
    implicitHeight: child ? child.implicitHeight : 0

    onChildChanged: {
        if (child) {
            child.width = Qt.binding(() => root.width)
            child.height = Qt.binding(() => root.height)
        }
    }

    Item {
        id: holder
        width: root.width
        height: root.height
        scale: CorvatMotion.reduced ? 1 : root.pressed ? 0.98 : 1

        Behavior on scale {
            enabled: !CorvatMotion.reduced
            NumberAnimation { duration: 100; easing.type: Easing.OutCubic }
        }
    }
}
