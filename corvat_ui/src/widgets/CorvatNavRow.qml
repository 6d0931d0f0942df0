import QtQuick
import Corvat

// A tappable navigation line: the icon (20, text), the label (16, medium) and a chevron
// pointing right (20, textMuted); at least 56 high.
//   CorvatNavRow { icon: "personMinus"; label: texts.t.disconnect; onTap: askToDisconnect() }
Item {
    id: root

    signal tap()

    property string icon: ""
    property string label: ""
    readonly property alias pressable: pressable

    implicitWidth: 16 + 20 + 12 + labelText.implicitWidth + 12 + 20 + 16
    implicitHeight: Math.max(56, labelText.implicitHeight + 24)
    width: parent ? parent.width : implicitWidth

    CorvatPressable {
        id: pressable
        objectName: root.objectName.length > 0 ? root.objectName + ".pressable" : ""
        anchors.fill: parent
        borderRadius: 12
        Accessible.role: Accessible.Button
        Accessible.name: root.label
        onTap: root.tap()

        Item {
            CorvatIcon {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                name: root.icon
                size: 20
                color: CorvatTheme.neutrals.text
            }
            CorvatText {
                id: labelText
                x: 16 + 20 + 12
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - x - 12 - 20 - 16
                text: root.label
                font: CorvatTextScale.scaled.font(16, 500)
                color: CorvatTheme.neutrals.text
                wrapMode: Text.Wrap
            }
            CorvatIcon {
                x: parent.width - 16 - width
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron"
                size: 20
                color: CorvatTheme.neutrals.textMuted
            }
        }
    }
}
