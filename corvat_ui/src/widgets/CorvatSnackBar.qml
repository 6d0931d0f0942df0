import QtQuick
import Corvat

// The place for transient messages of a page: anchor it to the foot of the page and call
// show(). A new message replaces the one shown. The message floats above the content,
// rises and fades in like every notice, and goes away after its time.
Item {
    id: root

    readonly property var barStyle: CorvatTheme.snackBar
    readonly property bool showing: bar.visible
    property string text: ""

    // Shows the text for the given time (4 s by default), hiding the message shown now.
    function show(message: string, milliseconds): void {
        hideTimer.stop()
        root.text = message
        hideTimer.interval = milliseconds === undefined ? 4000 : milliseconds
        bar.visible = true
        bar.progress = 0
        entrance.restart()
        hideTimer.start()
    }
    function hide(): void {
        hideTimer.stop()
        entrance.stop()
        bar.visible = false
    }

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    height: bar.visible ? bar.height + 16 : 0
    z: 100

    Timer {
        id: hideTimer
        onTriggered: root.hide()
    }

    NumberAnimation {
        id: entrance
        target: bar
        property: "progress"
        from: 0
        to: 1
        duration: CorvatMotion.of(220)
        easing.type: Easing.OutCubic
    }

    Rectangle {
        id: bar
        objectName: "snackBar"
        property real progress: 1

        visible: false
        width: Math.min(root.width - 32, 560)
        height: message.implicitHeight + 28
        x: (root.width - width) / 2
        y: (1 - progress) * 12
        opacity: progress
        radius: root.barStyle.radius
        color: root.barStyle.color
        border.color: root.barStyle.borderColor
        border.width: root.barStyle.borderWidth

        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.text

        CorvatText {
            id: message
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: root.barStyle.content.font
            color: root.barStyle.content.color
            wrapMode: Text.Wrap
        }
    }
}
