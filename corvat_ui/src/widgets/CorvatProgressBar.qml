import QtQuick
import QtQuick.Templates as T
import Corvat

// A progress line with rounded ends: the indicator in the theme's progress colour on a
// fill track. Indeterminate, a segment runs along the track (it stands still when motion
// is reduced).
T.ProgressBar {
    id: control

    property real thickness: 4
    property color color: CorvatTheme.progress.color
    property color trackColor: CorvatTheme.progress.linearTrack

    implicitWidth: 200
    implicitHeight: thickness

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: control.thickness
        radius: height / 2
        color: control.trackColor
    }

    // The runner's animation reaches it by id, so the content item is made at once
    // rather than deferred, as it always was.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: 200
        implicitHeight: control.thickness
        clip: true

        Rectangle {
            visible: !control.indeterminate
            width: control.visualPosition * parent.width
            height: parent.height
            radius: height / 2
            color: control.color
        }

        Rectangle {
            id: runner
            visible: control.indeterminate
            width: parent.width * 0.35
            height: parent.height
            radius: height / 2
            color: control.color

            SequentialAnimation on x {
                running: control.indeterminate && control.visible && !CorvatMotion.reduced
                loops: Animation.Infinite
                NumberAnimation {
                    from: -runner.width
                    to: runner.parent.width
                    duration: 1400
                    easing.type: Easing.InOutCubic
                }
            }
        }
    }
}
