pragma ComponentBehavior: Bound
import QtQuick
import Corvat
import Checkin

// The settings sheet of a bound point: language, look, the card about the device and
// branch, what deleting an account means here, and the disconnect button. It has no
// state of its own; the disconnect button closes the sheet with "disconnect", after
// which PointSettings opens the dialog.
//   PointSettings.showPointSettings(screen, controller, texts)
CorvatSheet {
    id: sheet

    required property PointController controller
    required property PointTexts texts
    readonly property var t: texts.t
    readonly property var common: texts.common.t
    // The controller's language, theme choice and device names.
    readonly property BindScreenActions point: BindScreenActions { controller: sheet.controller }

    objectName: "pointSettings"
    title: t.settings

    CorvatSectionLabel {
        objectName: "languageLabel"
        width: parent.width
        text: sheet.t.language
    }
    CorvatLanguageSwitch {
        language: sheet.point.language
        large: true
    }
    CorvatSectionLabel {
        objectName: "themeLabel"
        width: parent.width
        text: sheet.t.theme
    }
    CorvatThemeSwitch {
        choice: sheet.point.themeChoice
    }
    Item {
        width: parent.width
        height: 4
    }
    CorvatAboutCard {
        objectName: "about"
        width: parent.width
        title: sheet.common.aboutTitle
        rows: [[sheet.common.aboutDevice, sheet.point.deviceName],
               [sheet.common.aboutBranch, sheet.point.restaurantName]]
    }
    CorvatNavGroup {
        objectName: "accountGroup"
        CorvatNavRow {
            objectName: "deleteAccount"
            icon: "personMinus"
            label: sheet.common.deleteAccount
            onTap: CorvatModals.showCorvatSheet(sheet, deletionSheet, {})
        }
    }
    Item {
        width: parent.width
        height: 8
    }
    CorvatButton {
        objectName: "disconnect"
        label: sheet.t.disconnect
        kind: "danger"
        wide: false
        compact: false
        onPressed: sheet.close("disconnect")
    }

    Component {
        id: deletionSheet
        CorvatDeviceAccountDeletionSheet {}
    }
}
