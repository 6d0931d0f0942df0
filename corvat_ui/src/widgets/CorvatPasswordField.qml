import QtQuick
import Corvat

// A field that takes a password: hidden behind "•" unless shown, never offered to the
// clipboard, spell checking or prediction; with showToggle a trailing eye flips `shown`.
// The text is held by the owner's state and emptied there when the screen goes.
//   CorvatPasswordField { objectName: "password"; shown: state.passwordShown
//                         onToggle: state.togglePassword(); value: state.password
//                         onEdited: text => state.password = text }
CorvatTextField {
    id: field
    // The shared texts, a map by name (tst_qml_texts checks every name used).
    readonly property var t: CorvatSharedTexts.t

    signal edited(string text)
    signal toggle()
    property string value: ""
    property bool shown: false
    property bool showToggle: true
    property string toggleName: objectName.length > 0 ? "show" + objectName.charAt(0).toUpperCase() + objectName.slice(1) : ""

    text: value
    onValueChanged: if (text !== value) text = value
    onTextEdited: field.edited(text)
    echoMode: shown ? TextInput.Normal : TextInput.Password
    passwordCharacter: "•"
    // Hidden or not, the field keeps the password out of the clipboard and of any
    // prediction or spelling help.
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText | Qt.ImhNoAutoUppercase
    persistentSelection: false
    Keys.onPressed: event => {
        if (event.matches(StandardKey.Copy) || event.matches(StandardKey.Cut)) {
            event.accepted = true
        }
    }

    trailing: showToggle ? toggleButton : null

    CorvatPressable {
        id: toggleButton
        objectName: field.showToggle ? field.toggleName : ""
        visible: field.showToggle
        width: 40
        height: 40
        borderRadius: 10
        enabled: field.enabled
        // A tap flips the eye and leaves the focus (and the caret) in the field.
        focusPolicy: Qt.NoFocus
        Accessible.role: Accessible.Button
        Accessible.name: field.shown ? field.t.hidePassword : field.t.showPassword
        onTap: field.toggle()

        Item {
            CorvatIcon {
                anchors.centerIn: parent
                name: field.shown ? "eyeOff" : "eye"
                size: 22
                color: CorvatTheme.neutrals.textMuted
            }
        }
        CorvatToolTip {
            text: toggleButton.Accessible.name
            visible: toggleButton.hovered
        }
    }
}
