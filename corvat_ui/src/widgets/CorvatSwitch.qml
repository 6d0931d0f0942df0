import QtQuick
import QtQuick.Templates as T
import Corvat

// An on/off switch: selected, a track in the action colour with an onAction thumb;
// otherwise a fill track outlined in the control colour with a textMuted thumb.
T.Switch {
    id: control

    readonly property var switchStyle: CorvatTheme.switches

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding, 48)
    spacing: 12
    font: CorvatTheme.type.bodyLarge.font

    indicator: Rectangle {
        implicitWidth: 52
        implicitHeight: 32
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? control.switchStyle.selectedTrack : control.switchStyle.track
        border.width: 2
        border.color: control.checked ? control.switchStyle.selectedOutline : control.switchStyle.outline
        opacity: control.enabled ? 1 : 0.38

        Rectangle {
            readonly property real size: control.checked || control.down ? 24 : 16
            width: size
            height: size
            radius: size / 2
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? parent.width - width - (parent.height - height) / 2 : (parent.height - height) / 2
            color: control.checked ? control.switchStyle.selectedThumb : control.switchStyle.thumb

            Behavior on x {
                NumberAnimation { duration: CorvatMotion.of(150); easing.type: Easing.OutCubic }
            }
        }
    }

    contentItem: CorvatText {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        verticalAlignment: Text.AlignVCenter
        opacity: control.enabled ? 1 : 0.38
    }
}
