import QtQuick
import Corvat
import Checkin

// Disconnecting the point on the spot: an administrator's phone number and password,
// checked by the server. The attempt runs in DisconnectDialogState; a disconnect the
// server accepted closes the dialog (the root then shows the bind screen). The password
// is never shown, copied or offered to prediction, and both fields are emptied as the
// dialog goes.
//   PointSettings._disconnect(screen, controller, texts)   (from C++)
CorvatDialogFrame {
    id: dialog

    required property PointController controller
    required property PointTexts texts
    readonly property var t: texts.t
    readonly property alias attempt: attempt

    objectName: "disconnectDialog"
    title: t.disconnect

    DisconnectDialogState {
        id: attempt
        controller: dialog.controller
        onFinished: dialog.close(true)
    }

    // The fields go empty as soon as the dialog starts to leave.
    Connections {
        target: dialog.route
        function onClosingChanged() {
            if (dialog.route.closing) {
                passwordField.clear()
                loginField.clear()
            }
        }
    }
    Component.onCompleted: Qt.callLater(() => loginField.forceActiveFocus())

    Column {
        width: parent.width
        spacing: 0

        CorvatText {
            objectName: "disconnectIntro"
            width: parent.width
            text: dialog.t.disconnectIntro
            font: CorvatTextScale.scaled.font(16)
            lineHeight: 1.4
            color: CorvatTheme.neutrals.textSecondary
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 16 }
        CorvatFieldLabel { text: dialog.texts.common.t.phoneNumber }
        CorvatTextField {
            id: loginField
            objectName: "disconnectLogin"
            // What the formatter last gave, the old text of the next edit.
            property string formatted: ""
            width: parent.width
            readOnly: attempt.busy
            inputMethodHints: Qt.ImhDialableCharactersOnly | Qt.ImhNoPredictiveText
            Accessible.name: dialog.texts.common.t.phoneNumber
            onTextEdited: {
                const edit = CorvatPhoneFormatter.formatEditUpdate(formatted, text, cursorPosition)
                if (edit.text !== text) {
                    text = edit.text
                    cursorPosition = edit.caret
                }
                formatted = text
            }
            onTextChanged: attempt.login = text
            onAccepted: passwordField.forceActiveFocus()
        }
        Item { width: 1; height: 12 }
        CorvatFieldLabel { text: dialog.t.password }
        CorvatTextField {
            id: passwordField
            objectName: "disconnectPassword"
            width: parent.width
            readOnly: attempt.busy
            echoMode: TextInput.Password
            passwordCharacter: "•"
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText | Qt.ImhNoAutoUppercase
            Accessible.name: dialog.t.password
            onTextChanged: attempt.password = text
            onAccepted: attempt.startAttempt()
        }
        Item {
            visible: errorText.visible
            width: 1
            height: 12
        }
        CorvatText {
            id: errorText
            objectName: "disconnectError"
            visible: attempt.error.length > 0
            width: parent.width
            text: attempt.error
            font: CorvatTextScale.scaled.font(14, 500)
            color: CorvatTheme.scheme.error
            wrapMode: Text.Wrap
        }
    }

    actions: CorvatButtonRow {
        breakpoint: 440
        CorvatButton {
            objectName: "disconnectCancel"
            label: dialog.t.cancel
            kind: "secondary"
            wide: false
            onPressed: dialog.close(false)
        }
        CorvatButton {
            objectName: "disconnectConfirm"
            label: dialog.t.disconnectConfirm
            kind: "danger"
            wide: false
            enabled: !attempt.busy
            onPressed: attempt.startAttempt()
        }
    }
}
