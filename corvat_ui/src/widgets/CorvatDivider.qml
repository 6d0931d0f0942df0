import QtQuick
import Corvat

// A horizontal divider line in the fill colour, one pixel thick.
Rectangle {
    implicitWidth: 100
    implicitHeight: CorvatTheme.divider.space
    color: "transparent"

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: CorvatTheme.divider.thickness
        color: CorvatTheme.divider.color
    }
}
