pragma ComponentBehavior: Bound

import QtQuick
import Corvat

// The card about the device: the caller's label and value lines (blank values left out),
// then the application's version from the update scope above, when there is one. Label
// beside value from 340 × the text scale, stacked below. The version is read once.
//   CorvatAboutCard { title: texts.t.aboutTitle; rows: [[texts.t.aboutBranch, branch], [texts.t.aboutDevice, name]] }
Column {
    id: card

    property string title: ""
    property var rows: []
    // The controller of the scope above, taken once when the card is made.
    property CorvatUpdate _update: null

    readonly property CorvatUpdateViewModel look: CorvatUpdateViewModel { update: card._update }
    readonly property var lines: CorvatUpdateLook.about(card.rows, card.look.versionLine)
    readonly property bool stacked: CorvatUpdateLook.aboutStack(card.width, CorvatTextScale.value)

    Component.onCompleted: _update = CorvatUpdateLook.maybeOf(card)

    spacing: 0

    CorvatText {
        objectName: "aboutTitle"
        visible: text !== ""
        leftPadding: 4
        rightPadding: 4
        bottomPadding: 8
        width: parent.width
        text: card.title
        font: CorvatTextScale.scaled.font(15, 600)
        color: CorvatTheme.neutrals.textMuted
        wrapMode: Text.Wrap
    }

    Rectangle {
        objectName: "aboutCard"
        width: parent.width
        height: linesColumn.implicitHeight + 2
        radius: 16
        color: CorvatTheme.neutrals.surface
        border.width: 1
        border.color: CorvatTheme.neutrals.border

        Column {
            id: linesColumn
            x: 1
            y: 1
            width: parent.width - 2

            Repeater {
                model: card.lines
                delegate: Column {
                    id: line
                    required property var modelData
                    required property int index
                    width: linesColumn.width

                    Rectangle {
                        visible: line.index > 0
                        width: parent.width
                        height: 1
                        color: CorvatTheme.neutrals.fill
                    }
                    Item {
                        width: parent.width
                        height: (card.stacked ? labelText.implicitHeight + 2 + valueText.implicitHeight
                                              : Math.max(labelText.implicitHeight, valueText.implicitHeight)) + 24

                        CorvatText {
                            id: labelText
                            x: 16
                            y: 12
                            width: card.stacked ? parent.width - 32 : 112 * CorvatTextScale.value
                            text: line.modelData.label
                            font: CorvatTextScale.scaled.font(15, 500)
                            lineHeight: 1.35
                            color: CorvatTheme.neutrals.textMuted
                            wrapMode: Text.Wrap
                        }
                        CorvatText {
                            id: valueText
                            objectName: "about-" + line.modelData.label
                            x: card.stacked ? 16 : 16 + labelText.width + 12
                            y: card.stacked ? 12 + labelText.implicitHeight + 2 : 12
                            width: card.stacked ? parent.width - 32 : parent.width - x - 16
                            text: line.modelData.value
                            font: CorvatTextScale.scaled.font(15, 600)
                            lineHeight: 1.35
                            color: CorvatTheme.neutrals.text
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
