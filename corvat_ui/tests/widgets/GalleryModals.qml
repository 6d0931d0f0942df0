pragma ComponentBehavior: Bound
import QtQuick
import Corvat

// A page under a dialog and a sheet, for widget_gallery: openDialog() and openSheet()
// show them.
Rectangle {
    id: page

    readonly property var t: CorvatSharedTexts.t

    function openDialog(): void { CorvatModals.showCorvatDialog(page, dialog, {}) }
    function openSheet(): void { CorvatModals.showCorvatSheet(page, sheet, {}) }

    anchors.fill: parent
    color: CorvatTheme.neutrals.canvas

    Column {
        x: 24
        y: 24
        width: page.width - 48
        spacing: 12
        CorvatText { text: page.t.aboutTitle; font: CorvatTheme.font(28, 700) }
        CorvatNote { text: page.t.branchAddressHelp }
        CorvatButton { label: page.t.signIn }
    }

    Component {
        id: dialog
        CorvatDialogFrame {
            id: frame
            title: page.t.deleteAccount
            CorvatText {
                width: parent.width
                wrapMode: Text.Wrap
                text: page.t.deleteAccountDevice
                color: CorvatTheme.neutrals.textSecondary
                font: CorvatTextScale.scaled.font(15)
            }
            CorvatNotice { width: parent.width; text: page.t.offline }
            actions: CorvatButtonRow {
                CorvatButton { label: page.t.back; kind: "secondary"; wide: false; onPressed: frame.close(false) }
                CorvatButton { label: page.t.deleteAccount; kind: "danger"; wide: false; onPressed: frame.close(true) }
            }
        }
    }

    Component {
        id: sheet
        CorvatSheet {
            id: sheetFrame
            title: page.t.connectionSettings
            CorvatNote { text: page.t.connectionSettingsText }
            CorvatCallout { title: page.t.testServer }
            action: CorvatButton { label: page.t.save; onPressed: sheetFrame.close(true) }
        }
    }
}
