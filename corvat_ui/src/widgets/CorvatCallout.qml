import QtQuick
import Corvat

// A full-width panel in a status colour: the title (13, semibold) in the pair's
// foreground, and any further parts below it, 6 apart, whose texts take body medium at
// 14 in the same colour (`bodyFont`, `bodyColor`).
//   CorvatCallout { status: CorvatStatus.Attention; title: texts.t.testServer }
Rectangle {
    id: root

    property int status: CorvatStatus.Attention
    property string title: ""
    default property alias body: parts.data
    readonly property font bodyFont: CorvatTextScale.scaled.font(14)
    readonly property color bodyColor: colours.foreground

    implicitWidth: parent ? parent.width : 320
    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight + 28
    radius: 16
    color: colours.background

    CorvatStatusColors {
        id: colours
        status: root.status
    }

    Column {
        id: column
        x: 16
        y: 14
        width: root.width - 32
        spacing: parts.children.length > 0 ? 6 : 0

        CorvatText {
            objectName: "calloutTitle"
            width: parent.width
            text: root.title
            font: CorvatTextScale.scaled.font(13, 600)
            color: colours.foreground
            wrapMode: Text.Wrap
        }
        Column {
            id: parts
            width: parent.width
            spacing: 6
        }
    }
}
