import QtQuick
import Corvat

// What stands for a network: its logo when the link carries one, otherwise a rounded
// square (radius 11.2 at 40) in the brand colour with the first character of the name,
// upper-cased ("C" for a blank name), in 20-point bold in the colour that reads on the
// brand colour.
//   CorvatNetworkMark { name: link.name; logo: link.logo }
Item {
    id: root

    property string name: ""
    property var logo
    property real size: 40
    readonly property bool hasLogo: logo !== undefined && logo !== null && (logo.byteLength > 0 || logo.length > 0)
    readonly property string character: CorvatRules.markCharacter(name)

    implicitWidth: size
    implicitHeight: size

    NetworkLogo {
        objectName: "networkLogo"
        visible: root.hasLogo
        anchors.fill: parent
        logo: root.hasLogo ? root.logo : undefined
        name: root.name
        size: root.size
    }

    Rectangle {
        objectName: "networkInitial"
        visible: !root.hasLogo
        anchors.fill: parent
        radius: root.size * 11.2 / 40
        color: CorvatTheme.palette.color

        Accessible.role: Accessible.Graphic
        Accessible.name: root.name

        CorvatText {
            objectName: "networkInitialText"
            anchors.centerIn: parent
            text: root.character
            font: CorvatTheme.font(root.size / 2, 700)
            color: CorvatRules.readableOn(CorvatTheme.palette.color)
            Accessible.ignored: true
        }
    }
}
