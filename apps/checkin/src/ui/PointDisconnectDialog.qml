import QtQuick
import Corvat
import Checkin

// Disconnecting the point on the spot: an administrator's phone number and password,
// checked by the server, and the code of the sign-in (authenticator or backup code) when
// the account has a second factor. The attempt runs in DisconnectDialogState; a disconnect the
// server accepted closes the dialog (the root then shows the bind screen). The password
// is never shown, copied or offered to prediction, and both fields are emptied as the
// dialog goes.
//   PointSettings._disconnect(screen, controller, texts)   (from C++)
CorvatDialogFrame {
    id: frame

    required property PointController controller
    required property PointTexts texts
    readonly property var t: texts.t
    readonly property var common: texts.common.t
    readonly property alias attempt: attempt
    // While an attempt runs, Escape leaves the dialog open.
    readonly property bool busy: attempt.busy

    objectName: "disconnectDialog"
    title: t.disconnect

    DisconnectDialogState {
        id: attempt
        controller: frame.controller
        dialog: frame
    }

    // The fields go empty as soon as the dialog starts to leave.
    Connections {
        target: frame.route
        function onClosingChanged() {
            if (frame.route.closing) {
                attempt.password = ""
                attempt.login = ""
            }
        }
    }
    // Qt.callLater is a method; qmllint 6.4 takes it for a QJSValue property.
    Component.onCompleted: Qt.callLater(() => loginField.forceActiveFocus()) // qmllint disable type

    Column {
        width: parent.width
        spacing: 0

        CorvatText {
            objectName: "disconnectIntro"
            width: parent.width
            text: attempt.codeStep ? frame.common.codeText : frame.t.disconnectIntro
            font: CorvatTextScale.scaled.font(16)
            lineHeight: 1.4
            color: CorvatTheme.neutrals.textSecondary
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 16 }
        Column {
            width: parent.width
            visible: !attempt.codeStep
            spacing: 0

            CorvatFieldLabel { text: frame.common.phoneNumber }
            CorvatPhoneField {
                id: loginField
                objectName: "disconnectLogin"
                width: parent.width
                readOnly: attempt.busy
                shown: attempt.login
                onEdited: text => attempt.login = text
                onAccepted: passwordField.forceActiveFocus()
            }
            Item { width: 1; height: 12 }
            CorvatFieldLabel { text: frame.t.password }
            CorvatPasswordField {
                id: passwordField
                objectName: "disconnectPassword"
                width: parent.width
                readOnly: attempt.busy
                showToggle: false
                value: attempt.password
                onEdited: text => attempt.password = text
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
        Loader {
            id: codeStep
            width: parent.width
            active: attempt.codeStep
            visible: active
            // Qt 6.4 cannot make a bound component from a Loader ("Cannot instantiate bound
            // component outside its creation context"), so this file is not Bound, and qmllint
            // cannot tell that the components below reach the document's ids.
            // qmllint disable unqualified
            sourceComponent: CorvatCodeField {
                objectName: "disconnectCode"
                errorText: attempt.error
                busy: attempt.busy
                allowBackup: true
                autofocus: true
                onSend: code => attempt.startSendCode(code)
                // Qt.callLater is a method; qmllint 6.4 takes it for a QJSValue property.
                Component.onCompleted: Qt.callLater(() => field.forceActiveFocus()) // qmllint disable type
            }
            // qmllint enable unqualified
        }
    }

    actions: CorvatButtonRow {
        breakpoint: 440
        CorvatButton {
            objectName: "disconnectCancel"
            label: frame.t.cancel
            kind: "secondary"
            wide: false
            onPressed: frame.close(false)
        }
        CorvatButton {
            objectName: "disconnectConfirm"
            label: frame.t.disconnectConfirm
            kind: "danger"
            wide: false
            busy: attempt.busy
            enabled: !attempt.busy
            onPressed: attempt.codeStep ? (codeStep.item as CorvatCodeField)._send() : attempt.startAttempt()
        }
    }
}
