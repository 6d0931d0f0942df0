import QtQuick
import Corvat

// The label above a field: 14, medium, textSecondary, with 6 points below it.
Item {
    id: root

    property string text: ""

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 6
    width: parent ? parent.width : implicitWidth

    CorvatText {
        id: label
        width: root.width
        text: root.text
        font: CorvatTextScale.scaled.font(14, 500)
        color: CorvatTheme.neutrals.textSecondary
        wrapMode: Text.Wrap
    }
}
