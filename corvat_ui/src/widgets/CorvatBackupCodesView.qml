pragma ComponentBehavior: Bound
import QtQuick
import Corvat

// The backup codes, shown once: the text, the codes flowing in rows in a bordered box,
// and a button that copies them one a line, none after the last. copy(text) asks the
// screen to put the text on the clipboard.
//   CorvatBackupCodesView { codes: state.backupCodes; onCopy: text => screen.copy(text) }
Column {
    id: root

    signal copy(string text)

    property var codes: []
    readonly property var t: CorvatSharedTexts.t

    width: parent ? parent.width : 320
    spacing: 16

    CorvatText {
        width: parent.width
        text: root.t.backupText
        font: CorvatTextScale.scaled.font(15)
        lineHeight: 1.4
        color: CorvatTheme.neutrals.textSecondary
        wrapMode: Text.Wrap
    }

    Rectangle {
        objectName: "backupCodes"
        width: parent.width
        height: flow.implicitHeight + 32
        radius: 12
        color: CorvatTheme.neutrals.surface
        border.width: 1
        border.color: CorvatTheme.neutrals.border

        Flow {
            id: flow
            x: 16
            y: 16
            width: parent.width - 32
            // 24 across and 8 down: Flow has one spacing, so each cell carries its gaps.
            spacing: 0
            Repeater {
                model: root.codes
                Item {
                    required property string modelData
                    width: 120 + 24
                    height: code.implicitHeight + 8
                    TextEdit {
                        id: code
                        width: 120
                        text: parent.modelData
                        readOnly: true
                        selectByMouse: true
                        font: CorvatTextScale.scaled.font(17, 600)
                        Component.onCompleted: font.letterSpacing = 1
                        color: CorvatTheme.neutrals.text
                        selectionColor: CorvatTheme.textField.selectionColor
                        selectedTextColor: CorvatTheme.textField.selectedTextColor
                    }
                }
            }
        }
    }

    CorvatButton {
        objectName: "copyBackupCodes"
        kind: "secondary"
        icon: "copy"
        label: root.t.copyCodes
        wide: false
        onPressed: root.copy(root.codes.join("\n"))
    }
}
