import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Corvat

// A push button drawn from one of the theme's button looks (CorvatTheme.filledButton,
// outlinedButton, textButton): label, colours per state, press and hover overlay,
// padding, minimum size and corner radius. Single colours can be replaced, e.g. for a
// destructive button.
T.Button {
    id: control

    property var buttonStyle: CorvatTheme.filledButton
    property color backgroundColor: buttonStyle.background
    property color disabledBackgroundColor: buttonStyle.disabledBackground
    property color foregroundColor: buttonStyle.foreground
    property color disabledForegroundColor: buttonStyle.disabledForeground
    property color overlayColor: buttonStyle.overlay
    property color borderColor: buttonStyle.borderColor
    property real borderWidth: buttonStyle.borderWidth
    property real radius: buttonStyle.radius
    property real minimumWidth: buttonStyle.minWidth
    property real minimumHeight: buttonStyle.minHeight
    property real iconSize: 20

    readonly property color currentForeground: enabled ? foregroundColor : disabledForegroundColor

    implicitWidth: Math.max(minimumWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(minimumHeight, implicitContentHeight + topPadding + bottomPadding)

    leftPadding: buttonStyle.paddingX
    rightPadding: buttonStyle.paddingX
    topPadding: buttonStyle.paddingY
    bottomPadding: buttonStyle.paddingY
    spacing: 8
    font: buttonStyle.label.font

    icon.width: iconSize
    icon.height: iconSize
    icon.color: currentForeground

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.currentForeground
    }

    background: Rectangle {
        implicitWidth: control.minimumWidth
        implicitHeight: control.minimumHeight
        radius: control.radius
        color: control.enabled ? control.backgroundColor : control.disabledBackgroundColor
        border.color: control.borderColor
        border.width: control.borderWidth

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.overlayColor
            opacity: !control.enabled ? 0
                   : control.down ? control.buttonStyle.pressedOverlayOpacity
                   : control.hovered ? control.buttonStyle.overlayOpacity : 0
        }
        CorvatFocusRing {
            objectName: "buttonFocusRing"
            controlRadius: control.radius
            lineColor: control.foregroundColor
            shown: control.visualFocus && control.enabled
        }
    }
}
