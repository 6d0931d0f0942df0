import QtQuick
import Corvat

// The entry layout as a sign-in screen would fill it, for widget_gallery: the network's
// mark, a field with its label, the problem box and the bottom link. widget_gallery
// gives it the language.
CorvatEntryLayout {
    id: entry

    readonly property var t: CorvatSharedTexts.t

    anchors.fill: parent
    caption: t.tarvoCaption
    settingsEnabled: true
    maxWidth: 400
    bottomLink: CorvatQuietLink { text: entry.t.notMyNetwork }

    Row {
        spacing: 12
        CorvatNetworkMark { name: "  кофейня Жулдыз" }
        CorvatNetworkMark { name: "" }
        CorvatNetworkMark { name: "\u{1F468}\u200D\u{1F469}\u200D\u{1F467} Family" }
        CorvatNetworkMark { name: "Broken logo"; logo: "not a picture" }
    }
    Item { width: 1; height: 20 }
    CorvatFieldLabel { text: entry.t.phoneNumber }
    CorvatTextField { width: parent.width; placeholderText: entry.t.phoneHint }
    Item { width: 1; height: 16 }
    CorvatEntryProblem { text: entry.t.wrongPhoneOrPassword; retryable: true }
    Item { width: 1; height: 16 }
    CorvatButton { label: entry.t.signIn }
}
