import QtQuick
import Corvat

// The field for a second-factor code, in two modes: an authenticator code (digits only,
// at most 6, sent the moment the sixth digit is in, a paste too) or, with allowBackup and
// after the switch link, a backup code (any characters, at most 9, sent only by "done").
// send(code) gets the trimmed text; nothing is sent while busy or for a blank field. A
// new error empties an authenticator code so that the next one can be typed at once; a
// backup code stays.
//   CorvatCodeField { objectName: "signInCode"; errorText: ...; busy: state.busy
//                     allowBackup: true; autofocus: true; onSend: code => state.startSendCode(code) }
Column {
    id: root

    signal send(string code)

    property string errorText: ""
    property bool busy: false
    property bool allowBackup: false
    property bool autofocus: false
    property bool backupMode: false
    readonly property alias field: input
    readonly property var t: CorvatSharedTexts.t

    width: parent ? parent.width : 320
    spacing: 0

    function _send(): void {
        const code = input.text.trim()
        if (code.length > 0 && !root.busy)
            root.send(code)
    }

    property string _shownError: ""
    onErrorTextChanged: {
        if (errorText.length > 0 && errorText !== _shownError && !backupMode)
            input.text = ""
        _shownError = errorText
    }

    CorvatFieldLabel { text: root.backupMode ? root.t.backupCode : "Код" }

    CorvatTextField {
        id: input
        objectName: root.backupMode ? "backupCode" : "totpCode"
        width: parent.width
        enabled: !root.busy
        focus: root.autofocus
        maximumLength: root.backupMode ? 9 : 6
        validator: RegularExpressionValidator {
            regularExpression: root.backupMode ? /.{0,9}/ : /[0-9]{0,6}/
        }
        inputMethodHints: root.backupMode
            ? Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
            : Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
        font: CorvatTextScale.scaled.font(26, 600)
        Component.onCompleted: font.letterSpacing = Qt.binding(() => root.backupMode ? 3 : 8)
        helperText: root.backupMode ? root.t.backupCodeText : ""
        errorText: root.errorText
        Keys.onReturnPressed: root._send()
        Keys.onEnterPressed: root._send()
        onTextEdited: if (!root.backupMode && text.length === 6) root._send()
    }

    CorvatQuietLink {
        objectName: "switchCodeKind"
        visible: root.allowBackup
        enabled: !root.busy
        centred: false
        text: root.backupMode ? root.t.useAppCode : root.t.useBackupCode
        onPressed: {
            root.backupMode = !root.backupMode
            input.text = ""
            if (root.autofocus)
                input.forceActiveFocus()
        }
    }
}
