pragma ComponentBehavior: Bound

import QtQuick
import Corvat

// Covers the window while the server no longer accepts this version: why, the versions,
// how to get the new one, what went wrong, the progress, and the buttons to update and
// to check again.
CorvatUpdateFrame {
    id: screen

    property CorvatUpdate update: null
    readonly property CorvatUpdateViewModel look: CorvatUpdateViewModel { update: screen.update }

    objectName: "update-required"
    title: CorvatSharedTexts.p.text("updateRequiredTitle")
    parts: look.requiredParts
    actions: look.requiredActions

    Accessible.role: Accessible.AlertMessage
    Accessible.name: title

    onAct: (calls) => {
        if (calls === "install")
            screen.update.pressInstall()
        else if (calls === "openStore")
            screen.update.pressOpenStore()
        else
            screen.update.pressCheckAgain()
    }
}
