import QtQuick
import Corvat

// The label over a group of a list: label large at 14 in textSecondary, wrapping, with
// 8 points below it.
Item {
    id: root

    property string text: ""

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 8

    CorvatText {
        id: label
        width: root.width
        text: root.text
        font: CorvatTextScale.scaled.font(14, CorvatTheme.type.labelLarge.weight)
        color: CorvatTheme.neutrals.textSecondary
        wrapMode: Text.Wrap
    }
}
