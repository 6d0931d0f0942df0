pragma ComponentBehavior: Bound
import QtQuick
import Corvat

// Every shared control on one page, for widget_gallery, which gives it the language,
// the page's width and a theme choice to show.
Rectangle {
    id: page

    required property CorvatLanguage galleryLanguage
    required property int galleryWidth
    required property CorvatThemeChoice galleryThemeChoice
    readonly property bool narrow: galleryWidth < 600
    readonly property var t: CorvatSharedTexts.t

    width: page.galleryWidth
    implicitHeight: column.implicitHeight + 48
    color: CorvatTheme.neutrals.canvas

    component Section: CorvatText {
        width: parent.width
        font: CorvatTheme.font(12, 700)
        color: CorvatTheme.neutrals.textMuted
    }

    Column {
        id: column
        x: 24
        y: 24
        width: page.width - 48
        spacing: 14

        Section { text: "CorvatButton · main, secondary, danger, row, icon, compact, disabled" }
        Flow {
            width: parent.width
            spacing: 10
            CorvatButton { label: page.t.retry; wide: false }
            CorvatButton { label: page.t.back; kind: "secondary"; wide: false }
            CorvatButton { label: page.t.deleteAccount; kind: "danger"; wide: false }
            CorvatButton { label: page.t.updateNow; kind: "row"; compact: true; wide: false; icon: "update" }
            CorvatButton { label: page.t.retry; kind: "secondary"; icon: "refresh"; wide: false }
            CorvatButton { label: page.t.copy; compact: true; wide: false; icon: "copy" }
            CorvatButton { label: page.t.signingIn; wide: false; enabled: false }
            CorvatButton { label: page.t.back; kind: "secondary"; wide: false; enabled: false }
        }
        CorvatButton { label: page.t.signIn }

        Section { text: "CorvatRoundButton · CorvatCloseButton · CorvatPressable (focused)" }
        Row {
            spacing: 12
            CorvatRoundButton { icon: "settings"; label: "settings" }
            CorvatRoundButton { icon: "settings"; label: "settings"; outlined: true }
            CorvatRoundButton { icon: "personMinus"; label: "person"; outlined: true }
            CorvatCloseButton {}
            CorvatPressable {
                id: focusedPressable
                width: 120; height: 48; borderRadius: 12
                Component.onCompleted: forceActiveFocus(Qt.TabFocusReason)
                Rectangle { color: CorvatTheme.neutrals.surface; radius: 12
                    CorvatText { anchors.centerIn: parent; text: page.t.copy } }
            }
        }

        Section { text: "CorvatIcon · 18, 20, 22, 24" }
        Flow {
            width: parent.width
            spacing: 18
            Repeater {
                model: ["settings", "close", "chevron", "copy", "refresh", "eye", "eyeOff", "personMinus", "update", "flask"]
                Column {
                    id: iconColumn
                    required property string modelData
                    spacing: 6
                    Row {
                        spacing: 4
                        Repeater {
                            model: page.narrow ? [20, 24] : [18, 20, 22, 24]
                            CorvatIcon { required property int modelData; size: modelData; name: iconColumn.modelData
                                         color: CorvatTheme.neutrals.text }
                        }
                    }
                }
            }
        }

        Section { text: "CorvatButtonRow · breakpoint 440" }
        Rectangle {
            width: parent.width
            height: footRow.height + 24
            color: CorvatTheme.neutrals.surface
            radius: 16
            CorvatButtonRow {
                id: footRow
                x: 12; y: 12
                width: parent.width - 24
                breakpoint: 440
                CorvatButton { label: page.t.back; kind: "secondary"; wide: false }
                CorvatButton { label: page.t.deleteAccount; kind: "danger"; wide: false }
            }
        }

        Section { text: "CorvatLanguageSwitch (large, compact) · CorvatThemeSwitch · CorvatSegmented" }
        CorvatLanguageSwitch { language: page.galleryLanguage; large: true }
        CorvatLanguageSwitch { language: page.galleryLanguage }
        CorvatThemeSwitch { choice: page.galleryThemeChoice }
        CorvatSegmented {
            availableWidth: page.narrow ? 200 : parent.width
            compact: true
            segments: [{ value: 1, label: page.t.themeLight, key: "g.1" }, { value: 2, label: page.t.themeDark, key: "g.2" },
                       { value: 3, label: page.t.themeSystem, key: "g.3" }]
            selected: 3
        }

        Section { text: "CorvatChoiceTile · CorvatNavGroup / CorvatNavRow" }
        CorvatChoiceTile { label: "Tarvo Абая, 10"; selected: true }
        CorvatChoiceTile { label: "Tarvo Достык, 5 — " + page.t.bindPoint }
        CorvatNavGroup {
            CorvatNavRow { icon: "update"; label: page.t.updateAvailable }
            CorvatNavRow { icon: "personMinus"; label: page.t.deleteAccount }
            CorvatNavRow { icon: "flask"; label: page.t.testServer }
        }

        Section { text: "CorvatCallout · CorvatNotice · CorvatNote · CorvatSectionLabel" }
        CorvatCallout { status: CorvatStatus.Attention; title: page.t.testServer }
        CorvatNotice { width: parent.width; status: CorvatStatus.Attention; text: page.t.offline }
        CorvatNotice { width: parent.width; status: CorvatStatus.Danger; text: page.t.noConnection }
        CorvatNote { text: page.t.branchAddressHelp }
        CorvatSectionLabel { width: parent.width; text: page.t.aboutTitle }
    }
}
