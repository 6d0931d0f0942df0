import QtQuick
import QtQuick.Templates as T
import Corvat

// A list with the application's scroll behaviour: any pointer drags it, the quiet
// scrollbar shows while it scrolls, and a horizontal list also moves with the mouse wheel.
ListView {
    id: root

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: true

    T.ScrollBar.vertical: CorvatScrollbar { visible: root.orientation === ListView.Vertical && size < 1.0 }
    T.ScrollBar.horizontal: CorvatScrollbar { visible: root.orientation === ListView.Horizontal && size < 1.0 }

    CorvatWheelScrollsAcross {
        flickable: root
        enabled: root.orientation === ListView.Horizontal
    }
}
