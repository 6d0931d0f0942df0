import QtQuick
import QtQuick.Templates as T
import Corvat

// A scrollable area with the application's scroll behaviour: any pointer drags it, the
// quiet scrollbars show while it scrolls, and when it scrolls only sideways a mouse wheel
// moves it across.
Flickable {
    id: root

    readonly property bool across: flickableDirection === Flickable.HorizontalFlick
                                   || (flickableDirection === Flickable.AutoFlickDirection
                                       && contentWidth > width && contentHeight <= height)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: true

    T.ScrollBar.vertical: CorvatScrollbar {}
    T.ScrollBar.horizontal: CorvatScrollbar {}

    CorvatWheelScrollsAcross {
        flickable: root
        enabled: root.across
    }
}
