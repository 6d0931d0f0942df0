import QtQuick
import QtQuick.Templates as T
import Corvat

// Page navigation with the application's page transition: a new page fades in while
// rising 12 pixels into place over 220 ms (ease-out cubic); the page underneath stays
// still; a removed page leaves the same way backwards. With reduced motion pages change
// at once.
T.StackView {
    id: control

    readonly property int duration: CorvatMotion.of(220)

    pushEnter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: control.duration; easing.type: Easing.OutCubic }
            NumberAnimation { property: "y"; from: 12; to: 0; duration: control.duration; easing.type: Easing.OutCubic }
        }
    }
    pushExit: Transition {
        PauseAnimation { duration: control.duration }
    }
    popEnter: Transition {}
    popExit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: control.duration; easing.type: Easing.InCubic }
            NumberAnimation { property: "y"; from: 0; to: 12; duration: control.duration; easing.type: Easing.InCubic }
        }
    }
    replaceEnter: pushEnter
    replaceExit: pushExit
}
