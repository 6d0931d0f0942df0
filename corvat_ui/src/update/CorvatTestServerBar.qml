pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvat

// Marks a test server: the flask and the warning that orders and money are not real,
// on the attention colours, across the whole width.
Rectangle {
    id: bar

    objectName: "test-server-bar"
    implicitWidth: 600
    implicitHeight: row.implicitHeight + 16
    color: CorvatTheme.attention.background

    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    RowLayout {
        id: row
        x: 12
        y: 8
        width: bar.width - 24
        spacing: 8

        CorvatIcon {
            name: "flask"
            size: 18
            color: CorvatTheme.attention.foreground
            Layout.alignment: Qt.AlignVCenter
        }
        CorvatText {
            id: label
            Layout.fillWidth: true
            text: CorvatSharedTexts.p.text("testServer")
            font: CorvatTextScale.scaled.font(14, 600)
            color: CorvatTheme.attention.foreground
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }
}
