import QtQuick
import QtQuick.Templates as T
import Corvat

// The quiet scrollbar: a thin rounded thumb in textMuted at half opacity, no track,
// shown only while its own scrollable scrolls, then after 700 ms faded out over 300 ms
// (at once with reduced motion). It cannot be grabbed.
//   ScrollBar.vertical: CorvatScrollbar {}
T.ScrollBar {
    id: control

    readonly property bool touchPlatform: Qt.platform.os === "android" || Qt.platform.os === "ios"
    readonly property real thickness: touchPlatform ? 3 : 4
    readonly property real lengthAvailable: orientation === Qt.Horizontal ? availableWidth : availableHeight

    // The colour of every scrollbar: textMuted at 50 %.
    readonly property color thumbColor: Qt.rgba(CorvatTheme.neutrals.textMuted.r, CorvatTheme.neutrals.textMuted.g,
                                                 CorvatTheme.neutrals.textMuted.b, 0.5)

    interactive: false
    policy: T.ScrollBar.AsNeeded
    minimumSize: lengthAvailable > 0 ? Math.min(1, 24 / lengthAvailable) : 0

    // 4 along the scroll direction, 2 across it.
    leftPadding: orientation === Qt.Horizontal ? 4 : 2
    rightPadding: orientation === Qt.Horizontal ? 4 : 2
    topPadding: orientation === Qt.Horizontal ? 2 : 4
    bottomPadding: orientation === Qt.Horizontal ? 2 : 4

    implicitWidth: orientation === Qt.Horizontal ? 100 : thickness + leftPadding + rightPadding
    implicitHeight: orientation === Qt.Horizontal ? thickness + topPadding + bottomPadding : 100

    visible: size < 1.0 && policy !== T.ScrollBar.AlwaysOff

    contentItem: Rectangle {
        objectName: control.orientation === Qt.Horizontal ? "horizontalThumb" : "verticalThumb"
        implicitWidth: control.thickness
        implicitHeight: control.thickness
        radius: control.thickness / 2
        color: control.thumbColor
        opacity: 0

        states: State {
            name: "shown"
            when: control.active
            PropertyChanges { target: control.contentItem; opacity: 1 }
        }
        transitions: Transition {
            from: "shown"
            SequentialAnimation {
                PauseAnimation { duration: CorvatMotion.reduced ? 0 : 700 }
                NumberAnimation { property: "opacity"; to: 0; duration: CorvatMotion.of(300) }
            }
        }
    }
}
