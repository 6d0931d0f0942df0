import QtQuick
import Corvat

// The keyboard focus ring of every pressable thing: a 2-point line 3 points inside the
// control's edge, following its corners, in the theme's action colour (a button gives
// its label colour, which stands out on its own fill), so that it never looks like the
// hover shade (a fill) or a selected border (on the edge, in the text colour). Inside,
// because the columns that hold full-width controls clip at their edges.
//   CorvatFocusRing { shown: control.visualFocus && control.enabled; controlRadius: 12 }
Rectangle {
    id: ring

    property bool shown: false
    property color lineColor: CorvatTheme.action
    // The corner radius of the control it goes round.
    property real controlRadius: 0
    readonly property real gap: 3

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: gap
    z: 3
    radius: Math.max(0, controlRadius - gap)
    color: "transparent"
    border.width: 2
    border.color: lineColor
    visible: shown
}
