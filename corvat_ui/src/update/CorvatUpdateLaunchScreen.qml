pragma ComponentBehavior: Bound

import QtQuick
import Corvat

// Covers the window while the kept installer is being started at start-up.
CorvatUpdateFrame {
    id: screen

    objectName: "update-launch"
    title: CorvatSharedTexts.p.text("updateInstallingTitle")
    parts: [{ key: "update-installing-text", text: CorvatSharedTexts.p.text("updateInstallingText"), progress: true }]

    Accessible.role: Accessible.AlertMessage
    Accessible.name: screen.title
}
