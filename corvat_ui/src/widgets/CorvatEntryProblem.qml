import QtQuick
import Corvat

// The problem box of the entry screens: the text (15, line height 1.4) in the danger
// colours, and, when retryable, a secondary "retry" button with the refresh icon below
// it. The box rises and fades in when it appears.
//   CorvatEntryProblem { text: state.error; retryable: state.canRetry; onRetry: state.retry() }
CorvatFadeSlideIn {
    id: root
    // The shared texts, a map by name (tst_qml_texts checks every name used).
    readonly property var t: CorvatSharedTexts.t

    signal retry()

    property string text: ""
    property bool retryable: false

    objectName: "signInProblem"
    width: parent ? parent.width : implicitWidth

    Rectangle {
        implicitWidth: 320
        implicitHeight: column.implicitHeight + 24
        radius: 12
        color: CorvatTheme.danger.background

        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.text

        Column {
            id: column
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 12

            CorvatText {
                objectName: "errorText"
                width: parent.width
                text: root.text
                font: CorvatTextScale.scaled.font(15)
                lineHeight: 1.4
                color: CorvatTheme.danger.foreground
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            CorvatButton {
                objectName: "retry"
                visible: root.retryable
                kind: "secondary"
                icon: "refresh"
                label: root.t.retry
                wide: false
                onPressed: root.retry()
            }
        }
    }
}
