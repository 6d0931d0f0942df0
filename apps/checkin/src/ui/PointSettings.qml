import QtQuick
import Corvat
import Checkin

// The point's settings sheet and its disconnect dialog. showPointSettings(page) opens the
// sheet: language, theme, the about card, account deletion and the disconnect button,
// which closes the sheet before the dialog opens. The dialog asks for an administrator's
// phone and password; only the server's acceptance unbinds the point.
//   PointSettings { id: settings; controller: screen.controller; texts: screen.texts }
//   onPressed: settings.showPointSettings(screen)
QtObject {
    id: settings

    required property PointController controller
    required property PointTexts texts
    readonly property var s: texts.t
    readonly property var common: texts.common.t

    property BindScreenActions actions: BindScreenActions { controller: settings.controller }

    function showPointSettings(page) {
        return CorvatModals.showCorvatSheet(page, sheet, {}).then(value => {
            if (value === "disconnect")
                return settings._disconnect(page)
        })
    }

    function _disconnect(page) {
        return CorvatModals.showCorvatDialog(page, dialog, {})
    }

    property Component sheet: Component {
        CorvatSheet {
            id: sheetFrame
            objectName: "pointSettings"
            title: settings.s.settings

            CorvatSectionLabel { text: settings.s.language }
            CorvatLanguageSwitch { language: settings.actions.language; large: true }
            CorvatSectionLabel { text: settings.s.theme }
            CorvatThemeSwitch { choice: settings.actions.themeChoice }
            Item { width: 1; height: 4 }
            CorvatAboutCard {
                width: parent ? parent.width : 0
                title: settings.common.aboutTitle
                rows: [[settings.common.aboutDevice, settings.actions.deviceName],
                       [settings.common.aboutBranch, settings.actions.restaurantName]]
            }
            CorvatNavGroup {
                width: parent ? parent.width : 0
                CorvatNavRow {
                    objectName: "deleteAccount"
                    icon: "personMinus"
                    label: settings.common.deleteAccount
                    onTap: CorvatModals.showCorvatSheet(sheetFrame, deletion, {})
                }
            }
            Item { width: 1; height: 8 }
            CorvatButton {
                objectName: "disconnect"
                label: settings.s.disconnect
                kind: "danger"
                wide: false
                compact: false
                onPressed: sheetFrame.close("disconnect")
            }
        }
    }

    property Component deletion: Component { CorvatDeviceAccountDeletionSheet {} }

    property Component dialog: Component {
        CorvatDialogFrame {
            id: frame
            objectName: "disconnectDialog"
            title: settings.s.disconnect

            DisconnectDialogState {
                id: attempt
                controller: settings.controller
                dialog: frame
            }

            Column {
                width: parent ? parent.width : 0
                CorvatText {
                    width: parent.width
                    text: settings.s.disconnectIntro
                    font: CorvatTextScale.scaled.font(16)
                    lineHeight: 1.4
                    color: CorvatTheme.neutrals.textSecondary
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 16 }
                CorvatFieldLabel { text: settings.common.phoneNumber }
                CorvatPhoneField {
                    id: loginField
                    objectName: "disconnectLogin"
                    width: parent.width
                    shown: attempt.login
                    onEdited: text => attempt.login = text
                    KeyNavigation.tab: passwordField
                    Keys.onReturnPressed: passwordField.forceActiveFocus()
                    Keys.onEnterPressed: passwordField.forceActiveFocus()
                    Component.onCompleted: Qt.callLater(() => loginField.forceActiveFocus())
                }
                Item { width: 1; height: 12 }
                CorvatFieldLabel { text: settings.s.password }
                CorvatPasswordField {
                    id: passwordField
                    objectName: "disconnectPassword"
                    width: parent.width
                    showToggle: false
                    value: attempt.password
                    onEdited: text => attempt.password = text
                    Keys.onReturnPressed: attempt.startAttempt()
                    Keys.onEnterPressed: attempt.startAttempt()
                }
                Item { width: 1; height: 12; visible: attempt.error.length > 0 }
                CorvatText {
                    objectName: "disconnectError"
                    visible: attempt.error.length > 0
                    width: parent.width
                    text: attempt.error
                    font: CorvatTextScale.scaled.font(14)
                    color: CorvatTheme.danger.foreground
                    wrapMode: Text.Wrap
                }
            }

            actions: CorvatButtonRow {
                breakpoint: 440
                CorvatButton {
                    objectName: "disconnectCancel"
                    label: settings.s.cancel
                    kind: "secondary"
                    wide: false
                    onPressed: frame.close(false)
                }
                CorvatButton {
                    objectName: "disconnectConfirm"
                    label: settings.s.disconnectConfirm
                    kind: "danger"
                    wide: false
                    enabled: !attempt.busy
                    onPressed: attempt.startAttempt()
                }
            }
        }
    }
}
