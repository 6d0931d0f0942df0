import QtQuick
import QtQuick.Templates as T
import Corvat

// Makes its content pressable the way every tappable thing of the application is: a
// faint shade while the pointer hovers, a 2-point ring just inside its edge while it has
// the keyboard focus,
// Enter or Space or a tap runs it, it shrinks a little while pressed, and the pointer
// turns into the hand. Disabled (enabled: false) it does none of this.
//   CorvatPressable { borderRadius: 12; onTap: open(); CorvatText { text: "…" } }
T.AbstractButton {
    id: root

    signal tap()
    // Corners of the shade and the ring.
    property real borderRadius: 0
    default property alias content: scaler.content
    // The colour of the shade: the theme's on-surface colour.
    readonly property color inkColor: CorvatTheme.scheme.onSurface
    readonly property bool shaded: hovered && enabled
    readonly property bool ringShown: visualFocus && enabled

    hoverEnabled: enabled
    focusPolicy: Qt.StrongFocus
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight

    onClicked: root.tap()
    Keys.onReturnPressed: (event) => { event.accepted = true; if (root.enabled) root.tap() }
    Keys.onEnterPressed: (event) => { event.accepted = true; if (root.enabled) root.tap() }

    // The content alias needs the scaler's id, so the content item is made at once
    // rather than deferred, as it always was.
    contentItem: CorvatPressScale { // qmllint disable deferred-property-id
        id: scaler
        pressed: root.pressed && root.enabled
    }

    HoverHandler {
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
    }

    Rectangle {
        objectName: "pressableShade"
        anchors.fill: parent
        z: 2
        radius: root.borderRadius
        color: root.inkColor
        opacity: 0.05
        visible: root.shaded
    }

    CorvatFocusRing {
        objectName: "pressableRing"
        controlRadius: root.borderRadius
        shown: root.ringShown
    }
}
