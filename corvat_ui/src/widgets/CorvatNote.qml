import QtQuick
import Corvat

// A quiet full-width note: body medium at 14 in textSecondary on canvas.
Rectangle {
    id: root

    property string text: ""

    implicitWidth: parent ? parent.width : label.implicitWidth + 24
    width: parent ? parent.width : implicitWidth
    implicitHeight: label.implicitHeight + 20
    radius: 12
    color: CorvatTheme.neutrals.canvas

    CorvatText {
        id: label
        x: 12
        y: 10
        width: root.width - 24
        text: root.text
        font: CorvatTextScale.scaled.font(14)
        color: CorvatTheme.neutrals.textSecondary
        wrapMode: Text.Wrap
    }
}
