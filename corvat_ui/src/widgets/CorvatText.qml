import QtQuick
import Corvat

// Text in Inter, body medium in the `text` colour unless told otherwise. Plain text:
// server messages and names are shown as they come, never read as markup.
Text {
    font: CorvatTheme.type.bodyMedium.font
    color: CorvatTheme.neutrals.text
    textFormat: Text.PlainText
}
