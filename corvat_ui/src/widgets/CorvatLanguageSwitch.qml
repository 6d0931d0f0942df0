import QtQuick
import Corvat

// The two-option switch of the interface language: "Русский" and "Қазақша", each
// written in its own language. Choosing one calls language.pick (stored also when it is
// the current one). Large (the settings sheet): the segments fill the width in the
// regular size; compact (the entry layout): natural width, compact size. Both at least
// the touch target high (48 under the application's theme). For assistive technology
// the whole is one group named by the `language` text.
//   CorvatLanguageSwitch { language: appLanguage; large: true }
Item {
    id: root

    // The CorvatLanguage to show and change.
    property CorvatLanguage language: null
    property bool large: false
    readonly property string code: language ? language.value : "ru"
    readonly property alias segmented: segmented

    objectName: "languageSwitch"
    implicitWidth: segmented.implicitWidth
    implicitHeight: segmented.implicitHeight
    width: large && parent ? parent.width : implicitWidth
    height: segmented.height

    Accessible.role: Accessible.Grouping
    Accessible.name: CorvatSharedTexts.textIn(code, "language")

    CorvatSegmented {
        id: segmented
        availableWidth: root.large ? root.width : Infinity
        segments: [{ value: "ru", label: "Русский", key: "language.ru" },
                   { value: "kk", label: "Қазақша", key: "language.kk" }]
        selected: root.code
        expand: root.large
        compact: !root.large
        segmentHeight: CorvatSizes.touchTarget(root.large ? 44 : 32)
        onActivated: (value) => { if (root.language) root.language.pick(value) }
    }
}
