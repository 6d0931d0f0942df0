import QtQuick
import Corvat

// The three-option switch of the look: light, dark, as in the system, in the language
// in force. The selected segment is the choice's mode (dark while nobody has chosen);
// choosing one calls choice.pick. It fills the width in the regular size. For assistive
// technology the whole is one group named by the `theme` text.
//   CorvatThemeSwitch { choice: themeChoice }
Item {
    id: root

    // The CorvatThemeChoice to show and change.
    property CorvatThemeChoice choice: null
    readonly property alias segmented: segmented
    readonly property var t: CorvatSharedTexts.t

    objectName: "themeSwitch"
    implicitWidth: segmented.implicitWidth
    implicitHeight: segmented.implicitHeight
    width: parent ? parent.width : implicitWidth
    height: segmented.height

    Accessible.role: Accessible.Grouping
    Accessible.name: t.theme

    CorvatSegmented {
        id: segmented
        availableWidth: root.width
        segments: [{ value: "light", label: root.t.themeLight, key: "theme.light" },
                   { value: "dark", label: root.t.themeDark, key: "theme.dark" },
                   { value: "system", label: root.t.themeSystem, key: "theme.system" }]
        selected: root.choice ? root.choice.mode : "dark"
        expand: true
        onActivated: (value) => { if (root.choice) root.choice.pick(value) }
    }
}
