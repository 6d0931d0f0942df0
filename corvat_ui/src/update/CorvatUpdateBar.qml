pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvat

// The bar above the screens that offers a downloaded update: the message after the
// update icon, the action button (retry, download or update now) and the later button.
// One row from 520 × the text scale; narrower, the buttons go to a second line at the
// end. While installing: only the message and a running progress line. Hidden after
// "later", while the launch cover shows, and when there is nothing to offer.
//   CorvatUpdateBar { update: controller; width: parent.width }
Rectangle {
    id: bar

    property CorvatUpdate update: null

    readonly property CorvatUpdateViewModel look: CorvatUpdateViewModel { update: bar.update }
    readonly property bool shown: look.barShown
    readonly property string message: look.barMessage
    readonly property string action: look.barAction
    readonly property bool laterShown: look.barLater
    readonly property bool installing: look.installing
    readonly property bool isRow: CorvatUpdateLook.barRow(width, CorvatTextScale.value)
    readonly property bool hasButtons: action !== "" || laterShown

    objectName: "update-bar"
    visible: shown
    implicitWidth: 600
    implicitHeight: shown ? inner.implicitHeight + 20 + 1 : 0
    color: CorvatTheme.neutrals.surface

    // Screen readers announce what the bar says when it changes.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: messageText.text

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: CorvatTheme.neutrals.border
    }

    ColumnLayout {
        id: inner
        x: 12
        y: 10
        width: bar.width - 24
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                CorvatIcon {
                    name: "update"
                    size: 18
                    color: CorvatTheme.neutrals.textMuted
                    Layout.alignment: Qt.AlignVCenter
                }
                CorvatText {
                    id: messageText
                    objectName: "update-message"
                    Layout.fillWidth: true
                    text: bar.message !== "" ? CorvatSharedTexts.p.text(bar.message) : ""
                    font: CorvatTextScale.scaled.font(14)
                    color: CorvatTheme.neutrals.text
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
            }
            Item {
                id: rowSlot
                visible: bar.isRow && bar.hasButtons
                implicitWidth: buttons.implicitWidth
                implicitHeight: buttons.implicitHeight
            }
        }

        Item {
            id: lineSlot
            visible: !bar.isRow && bar.hasButtons
            Layout.alignment: Qt.AlignRight
            implicitWidth: buttons.implicitWidth
            implicitHeight: buttons.implicitHeight
        }

        CorvatProgressBar {
            objectName: "update-bar-progress"
            visible: bar.installing
            Layout.fillWidth: true
            thickness: 4
            indeterminate: true
        }
    }

    Row {
        id: buttons
        parent: bar.isRow ? rowSlot : lineSlot
        spacing: 4

        CorvatButton {
            objectName: bar.action === "retry" ? "update-retry"
                      : bar.action === "download" ? "update-download"
                      : bar.action === "now" ? "update-now" : ""
            visible: bar.action !== ""
            kind: "row"
            compact: true
            wide: false
            label: bar.action === "retry" ? CorvatSharedTexts.p.text("retry")
                 : bar.action === "download" ? CorvatSharedTexts.p.text("updateDownload")
                 : CorvatSharedTexts.p.text("updateNow")
            onPressed: {
                if (bar.action === "retry")
                    bar.update.pressAgain()
                else
                    bar.update.pressInstall()
            }
        }
        CorvatStyledButton {
            objectName: "update-later"
            visible: bar.laterShown
            text: CorvatSharedTexts.p.text("updateLater")
            buttonStyle: CorvatTheme.textButton
            font: CorvatTextScale.scaled.font(14, 600)
            minimumHeight: 40
            onClicked: bar.update.pressLater()
        }
    }
}
