import QtQuick
import Corvat

// The close button of dialogs: a circle at least 48 across on canvas with the close
// icon at 22 in the text colour; its tooltip and name are the shared `close` text.
Item {
    id: root
    // The shared texts, a map by name (tst_qml_texts checks every name used).
    readonly property var t: CorvatSharedTexts.t

    // Runs when the button is activated.
    signal pressed()

    readonly property alias pressable: pressable

    objectName: "corvatClose"
    implicitWidth: Math.max(48, CorvatSizes.touchTarget(44))
    implicitHeight: implicitWidth

    CorvatPressable {
        id: pressable
        anchors.fill: parent
        borderRadius: width / 2
        Accessible.role: Accessible.Button
        Accessible.name: root.t.close
        onTap: root.pressed()

        Rectangle {
            radius: width / 2
            color: CorvatTheme.neutrals.canvas

            CorvatIcon {
                anchors.centerIn: parent
                name: "close"
                size: 22
                color: CorvatTheme.neutrals.text
            }
        }

        CorvatToolTip {
            text: root.t.close
            visible: pressable.hovered
        }
    }
}
