import QtQuick
import Corvat

// Covers the window while the server no longer accepts this version: why, the versions,
// how to get the new one, what went wrong, the progress, and the buttons to update and
// to check again.
CorvatUpdateFrame {
    id: screen

    property CorvatUpdate update: null
    readonly property int revision: update ? update.revision : 0

    objectName: "update-required"
    title: CorvatSharedTexts.t.updateRequiredTitle
    parts: (revision, CorvatSharedTexts.code, CorvatUpdateLook.required(update))
    actions: (revision, CorvatSharedTexts.code, CorvatUpdateLook.requiredButtons(update))

    Accessible.role: Accessible.AlertMessage
    Accessible.name: title

    onAct: (calls) => {
        if (calls === "install")
            update.pressInstall()
        else if (calls === "openStore")
            update.pressOpenStore()
        else
            update.pressCheckAgain()
    }
}
