pragma ComponentBehavior: Bound

import QtQuick
import Corvat

// The page of both update covers, over the whole window: the update icon in a circle,
// the title, the message parts (each may be followed by a running progress line) and the
// buttons stretched across, centred and at most 480 wide, scrolling when it does not fit.
// parts: [{key, text, progress}]; actions: [{key, text, kind, enabled, calls}]; a press
// gives `act(calls)`.
Rectangle {
    id: frame

    property string title: ""
    property var parts: []
    property var actions: []
    signal act(string calls)

    color: CorvatTheme.neutrals.canvas
    Behavior on color { ColorAnimation { duration: CorvatMotion.of(200) } }

    CorvatFlickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 32)
        flickableDirection: Flickable.VerticalFlick

        Column {
            id: column
            width: Math.min(480, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: Math.max(16, (scroller.height - implicitHeight) / 2)

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 64
                height: 64
                radius: 32
                color: CorvatTheme.neutral.background
                CorvatIcon {
                    anchors.centerIn: parent
                    name: "update"
                    size: 30
                    color: CorvatTheme.neutrals.textSecondary
                }
            }
            Item { width: 1; height: 16 }
            CorvatText {
                objectName: "update-title"
                width: parent.width
                text: frame.title
                font: CorvatTextScale.scaled.font(24, 700)
                color: CorvatTheme.neutrals.text
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Repeater {
                model: frame.parts
                delegate: Column {
                    id: part
                    required property var modelData
                    width: column.width
                    topPadding: 10
                    spacing: 8

                    // The words of a cover: centred, 16, line height 1.45, secondary.
                    CorvatText {
                        objectName: part.modelData.key
                        width: parent.width
                        text: part.modelData.text
                        font: CorvatTextScale.scaled.font(16)
                        lineHeight: 1.45
                        color: CorvatTheme.neutrals.textSecondary
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                    CorvatProgressBar {
                        objectName: part.modelData.progress ? "update-progress" : ""
                        visible: part.modelData.progress
                        width: parent.width
                        thickness: 4
                        indeterminate: true
                    }
                }
            }
            Column {
                width: parent.width
                visible: frame.actions.length > 0
                topPadding: 16
                spacing: 8

                Repeater {
                    model: frame.actions
                    delegate: CorvatButton {
                        id: button
                        required property var modelData
                        objectName: button.modelData.key
                        label: button.modelData.text
                        kind: button.modelData.kind
                        enabled: button.modelData.enabled
                        onPressed: frame.act(button.modelData.calls)
                    }
                }
            }
        }
    }
}
