import QtQuick
import Corvat

// The page for a server address typed by hand: the current one in its short form, the
// field, save and close. The state (CorvatConnectionSettingsState) gets its onSave from
// the owner (ready(state)); done(saved) ends the page: true after an address was taken,
// false when closed by the button, Escape or the system's back action.
// openCorvatConnectionSettings (CorvatEntryPages) pushes it as a full page.
CorvatEntryLayout {
    id: screen

    signal ready(CorvatConnectionSettingsState state)
    signal done(bool saved)

    property string currentAddress: ""
    readonly property alias state: settingsState
    readonly property var t: CorvatSharedTexts.t
    readonly property bool desktop: Qt.platform.os !== "android" && Qt.platform.os !== "ios"

    objectName: "connectionSettingsScreen"
    maxWidth: 400
    focus: true

    Keys.onEscapePressed: event => { event.accepted = true; if (!settingsState.saving) screen.done(false) }
    Keys.onBackPressed: event => { event.accepted = true; if (!settingsState.saving) screen.done(false) }

    CorvatConnectionSettingsState {
        id: settingsState
        currentAddress: screen.currentAddress
        onClosed: saved => screen.done(saved)
    }
    Component.onCompleted: {
        screen.ready(settingsState)
        if (screen.desktop)
            // Qt.callLater is a method; qmllint 6.4 takes it for a QJSValue property.
            Qt.callLater(() => address.forceActiveFocus()) // qmllint disable type
    }

    CorvatText {
        width: parent.width
        text: screen.t.connectionSettings
        font: CorvatTextScale.scaled.font(22, 700)
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 10 }
    CorvatText {
        width: parent.width
        text: screen.t.connectionSettingsText
        font: CorvatTextScale.scaled.font(15)
        lineHeight: 1.4
        color: CorvatTheme.neutrals.textSecondary
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 24 }
    CorvatFieldLabel { text: screen.t.branchAddress }
    CorvatTextField {
        id: address
        objectName: "serverUrl"
        width: parent.width
        text: settingsState.address
        onTextEdited: settingsState.address = text
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        helperText: screen.t.branchAddressHelp
        errorText: settingsState.problemText
        Keys.onReturnPressed: settingsState.startSave()
        Keys.onEnterPressed: settingsState.startSave()
        Keys.onEscapePressed: event => { event.accepted = true; if (!settingsState.saving) screen.done(false) }
    }
    Item { width: 1; height: 20 }
    CorvatButton {
        objectName: "saveConnection"
        label: screen.t.save
        busy: settingsState.saving
        enabled: !settingsState.saving
        onPressed: settingsState.startSave()
    }
    Item { width: 1; height: 10 }
    CorvatButton {
        objectName: "closeConnectionSettings"
        kind: "secondary"
        label: screen.t.close
        enabled: !settingsState.saving
        onPressed: screen.done(false)
    }
}
