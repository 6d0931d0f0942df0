import QtQuick
import Corvat

// Covers the window while the kept installer is being started at start-up.
CorvatUpdateFrame {
    objectName: "update-launch"
    title: CorvatSharedTexts.t.updateInstallingTitle
    parts: [{ key: "update-installing-text", text: CorvatSharedTexts.t.updateInstallingText, progress: true }]

    Accessible.role: Accessible.AlertMessage
    Accessible.name: title
}
