import QtQuick
import Corvat

// A network's logo from its downloaded bytes, `size` high and as wide as the picture
// (never cropped, never wider than the item); announced as an image named by the
// network. Bytes that are not a picture show the name instead, in one bold line cut
// with an ellipsis.
Item {
    id: root

    // The logo's bytes (an ArrayBuffer or a byte array from C++).
    property var logo
    property string name: ""
    property real size: 40
    readonly property bool decoded: picture.decoded

    implicitHeight: size
    implicitWidth: decoded ? size * picture.aspect : nameText.implicitWidth

    Accessible.role: Accessible.Graphic
    Accessible.name: name

    CorvatLogoImage {
        id: picture
        objectName: "networkLogoImage"
        anchors.fill: parent
        bytes: root.logo ? root.logo : ""
        visible: decoded
    }

    CorvatText {
        id: nameText
        objectName: "networkLogoName"
        visible: !root.decoded
        width: root.width
        anchors.verticalCenter: parent.verticalCenter
        text: root.name
        font: CorvatTextScale.scaled.font(CorvatTheme.type.titleMedium.size, 700)
        maximumLineCount: 1
        elide: Text.ElideRight
        Accessible.ignored: true
    }
}
