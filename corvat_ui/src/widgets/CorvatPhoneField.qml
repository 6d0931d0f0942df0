import QtQuick
import Corvat

// A phone number field: formatted while typing, phone keyboard, no suggestions. The text
// is held by the owner's state: `shown` is what it has, edited(text) what was typed.
//   CorvatPhoneField { shown: state.phone; onEdited: text => state.phone = text }
CorvatTextField {
    id: field
    // The shared texts, a map by name (tst_qml_texts checks every name used).
    readonly property var t: CorvatSharedTexts.t

    signal edited(string text)
    property string shown: ""

    text: shown
    placeholderText: field.t.phoneHint
    inputMethodHints: Qt.ImhDialableCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    onShownChanged: if (text !== shown) text = shown
    property string _before: ""
    onTextEdited: {
        const made = CorvatPhoneFormatter.formatEditUpdate(_before, text, cursorPosition)
        if (made.text !== text) {
            text = made.text
            cursorPosition = made.caret
        }
        _before = text
        field.edited(text)
    }
    Component.onCompleted: _before = text
}
