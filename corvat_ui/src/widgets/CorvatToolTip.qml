import QtQuick
import QtQuick.Templates as T
import Corvat

// A tooltip: small text on a rounded panel (text colour on light, border colour on dark).
T.ToolTip {
    id: control

    readonly property var tipStyle: CorvatTheme.tooltip

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 6
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    margins: 6
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    delay: 500
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: CorvatMotion.of(150); easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: CorvatMotion.of(100) }
    }

    contentItem: CorvatText {
        text: control.text
        font: control.tipStyle.content.font
        color: control.tipStyle.content.color
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        radius: control.tipStyle.radius
        color: control.tipStyle.color
    }
}
