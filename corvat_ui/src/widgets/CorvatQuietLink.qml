import QtQuick
import Corvat

// A low-key text link: 14, medium, textMuted, at least 44 high, 4 points at the sides;
// the text centred or at the start. Disabled (enabled: false) it is greyed out and
// does not react.
//   CorvatQuietLink { text: texts.t.notMyNetwork; centred: true; onPressed: forget() }
Item {
    id: root

    signal pressed()

    property string text: ""
    property bool centred: true
    readonly property alias pressable: pressable

    implicitWidth: label.implicitWidth + 8
    implicitHeight: Math.max(44, label.implicitHeight + 8)
    width: parent ? parent.width : implicitWidth

    CorvatPressable {
        id: pressable
        objectName: root.objectName.length > 0 ? root.objectName + ".pressable" : ""
        anchors.fill: parent
        enabled: root.enabled
        borderRadius: 10
        Accessible.role: Accessible.Link
        Accessible.name: root.text
        onTap: root.pressed()

        Item {
            CorvatText {
                id: label
                x: 4
                width: parent.width - 8
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: root.centred ? Text.AlignHCenter : Text.AlignLeft
                text: root.text
                font: CorvatTextScale.scaled.font(14, 500)
                color: CorvatTheme.neutrals.textMuted
                opacity: root.enabled ? 1 : 0.5
                wrapMode: Text.Wrap
            }
        }
    }
}
