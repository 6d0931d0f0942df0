import QtQuick
import Corvat

// A small turning arc that says "waiting": three quarters of a circle in `color`, one
// turn a second (standing still when motion is reduced). Used inside busy buttons.
//   CorvatSpinner { size: 20; color: button.currentForeground; running: busy }
Item {
    id: root

    property real size: 20
    property color color: CorvatTheme.neutrals.text
    property bool running: visible
    property real lineWidth: Math.max(2, size / 9)

    objectName: "spinner"
    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = root.lineWidth
            ctx.lineCap = "round"
            ctx.strokeStyle = root.color
            const r = (Math.min(width, height) - root.lineWidth) / 2
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        Connections {
            target: root
            function onColorChanged() { arc.requestPaint() }
            function onLineWidthChanged() { arc.requestPaint() }
        }
    }

    RotationAnimator {
        target: arc
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: root.running && !CorvatMotion.reduced
    }
}
