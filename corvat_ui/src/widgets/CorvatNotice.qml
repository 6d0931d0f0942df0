import QtQuick
import Corvat

// A short message in a status colour: the text (title small, 15) in the pair's
// foreground on its background, left-aligned and wrapping.
//   CorvatNotice { status: CorvatStatus.Attention; text: texts.t.offline }
Rectangle {
    id: root

    property int status: CorvatStatus.Attention
    property string text: ""

    implicitWidth: label.implicitWidth + 32
    implicitHeight: label.implicitHeight + 24
    radius: 14
    color: colours.background

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    CorvatStatusColors {
        id: colours
        status: root.status
    }

    CorvatText {
        id: label
        objectName: "noticeText"
        x: 16
        y: 12
        width: root.width - 32
        text: root.text
        font: CorvatTextScale.scaled.font(15, CorvatTheme.type.titleSmall.weight)
        color: colours.foreground
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
