import QtQuick
import Corvat

// A circular icon button, 44 across (48 under the application's theme): outlined on
// surface with a 1-point border, or plain on canvas; the icon at 22 in the text colour.
// The label is its tooltip and what assistive technology announces.
//   CorvatRoundButton { icon: "settings"; label: texts.t.settings; onPressed: openSettings() }
Item {
    id: root

    // Runs when the button is activated (a tap, or Enter or Space while focused).
    signal pressed()

    property string icon: ""
    property string label: ""
    property bool outlined: false
    readonly property real diameter: CorvatSizes.touchTarget(44)
    readonly property alias pressable: pressable

    implicitWidth: diameter
    implicitHeight: diameter

    CorvatPressable {
        id: pressable
        objectName: root.objectName.length > 0 ? root.objectName + ".pressable" : ""
        anchors.fill: parent
        borderRadius: 12
        Accessible.role: Accessible.Button
        Accessible.name: root.label
        onTap: root.pressed()

        Rectangle {
            radius: width / 2
            color: root.outlined ? CorvatTheme.neutrals.surface : CorvatTheme.neutrals.canvas
            border.width: root.outlined ? 1 : 0
            border.color: CorvatTheme.neutrals.border

            CorvatIcon {
                anchors.centerIn: parent
                name: root.icon
                size: 22
                color: CorvatTheme.neutrals.text
            }
        }

        CorvatToolTip {
            text: root.label
            visible: pressable.hovered && root.label.length > 0
        }
    }
}
