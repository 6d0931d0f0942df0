import QtQuick
import Corvat

// One line of a radio-style list, as wide as its parent: a card with a radio mark and
// the label. Selected, its border thickens from 1 to 2 points (the inner spacing gives
// way by as much, so the label stays put) and the mark fills into a ring.
//   CorvatChoiceTile { label: branch.name; selected: chosen === branch.id; onTap: chosen = branch.id }
Item {
    id: root

    signal tap()

    property string label: ""
    property bool selected: false
    readonly property alias pressable: pressable

    implicitWidth: row.implicitWidth + 28
    implicitHeight: Math.max(52, labelText.implicitHeight + 24)
    width: parent ? parent.width : implicitWidth

    CorvatPressable {
        id: pressable
        objectName: root.objectName.length > 0 ? root.objectName + ".pressable" : ""
        anchors.fill: parent
        borderRadius: 12
        Accessible.role: Accessible.RadioButton
        Accessible.name: root.label
        Accessible.checkable: true
        Accessible.checked: root.selected
        onTap: root.tap()

        Rectangle {
            id: card
            readonly property real side: root.selected ? 13 : 14

            radius: 12
            color: CorvatTheme.neutrals.surface
            border.width: root.selected ? 2 : 1
            border.color: root.selected ? CorvatTheme.neutrals.text : CorvatTheme.neutrals.outline

            Row {
                id: row
                objectName: "choiceContent"
                x: card.side + card.border.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                Rectangle {
                    objectName: "radioMark"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    radius: 10
                    color: "transparent"
                    border.width: root.selected ? 6 : 2
                    border.color: root.selected ? CorvatTheme.neutrals.text : CorvatTheme.neutrals.textMuted
                }
                CorvatText {
                    id: labelText
                    objectName: "choiceLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: card.width - 2 * (card.side + card.border.width) - 20 - 12
                    text: root.label
                    font: CorvatTextScale.scaled.font(16, 500)
                    color: CorvatTheme.neutrals.text
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
