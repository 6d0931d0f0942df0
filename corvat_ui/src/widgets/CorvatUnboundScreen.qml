import QtQuick
import Corvat

// What a point shows once an administrator has unbound it from the server side: the
// heading, what to do, and the one action that starts the binding again.
//   CorvatUnboundScreen { caption: ...; heading: ...; language: appLanguage; onBindAgain: ... }
CorvatEntryLayout {
    id: screen

    signal bindAgain()

    property string heading: ""
    readonly property var t: CorvatSharedTexts.t

    objectName: "unboundScreen"
    maxWidth: 480

    CorvatText {
        objectName: "unbound"
        width: parent.width
        text: screen.heading
        font: CorvatTextScale.scaled.font(22, 700)
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 10 }
    CorvatText {
        width: parent.width
        text: screen.t.unboundText
        font: CorvatTextScale.scaled.font(15)
        lineHeight: 1.4
        color: CorvatTheme.neutrals.textSecondary
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 24 }
    CorvatButton {
        objectName: "bindAgain"
        label: screen.t.bindAgain
        onPressed: screen.bindAgain()
    }
}
