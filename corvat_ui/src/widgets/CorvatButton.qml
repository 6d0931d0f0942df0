import QtQuick
import QtQuick.Layouts
import Corvat

// The text button in its kinds:
//   "main"      filled in the action colour, label in onAction; at least 64 × 54
//   "secondary" outlined: surface with a 1-point outline, label in text
//   "danger"    filled #B42318 with a white label
//   "row"       the compact bar button of the update bar: the brand look, outlined on
//               the soft tint (dark soft in dark mode) with a 1.5-point border in the
//               action colour and a bold label in onSoft (dark accent in dark mode)
// With an icon (a CorvatIcon name) before the label; wide (the default) it takes the
// whole width its parent gives; compact it is the small form used inside bars (label 14,
// 14 points at the sides, at least 48 × 40). Disabled (enabled: false) the theme greys
// it. It shrinks a little while pressed. Busy, a turning arc stands before the label
// (in the icon's place) while an action it started runs.
//   CorvatButton { label: texts.t.retry; icon: "refresh"; kind: "secondary"; wide: false
//                  onPressed: controller.retry() }
Item {
    id: root

    // Runs when the button is activated (a tap, or Enter or Space while focused).
    signal pressed()

    property string label: ""
    property string icon: ""
    property bool wide: true
    property bool compact: false
    property string kind: "main"
    // An action the button started runs: a progress arc before the label.
    property bool busy: false
    readonly property bool down: button.down
    readonly property alias button: button

    readonly property bool brandLook: kind === "row"
    readonly property var look: kind === "secondary" ? CorvatTheme.outlinedButton : CorvatTheme.filledButton

    implicitWidth: scaler.implicitWidth
    implicitHeight: scaler.implicitHeight
    width: wide && parent ? parent.width : implicitWidth
    Layout.fillWidth: wide
    activeFocusOnTab: false

    Accessible.ignored: true

    CorvatPressScale {
        id: scaler
        anchors.fill: parent
        pressed: button.down

        CorvatStyledButton {
            id: button
            objectName: root.objectName.length > 0 ? root.objectName + ".button" : ""
            text: root.label
            buttonStyle: root.look
            focusPolicy: Qt.StrongFocus
            iconSize: root.compact ? 18 : 20

            backgroundColor: root.kind === "danger" ? "#B42318"
                           : root.brandLook ? CorvatTheme.palette.soft
                           : buttonStyle.background
            foregroundColor: root.kind === "danger" ? "white"
                           : root.brandLook ? CorvatTheme.palette.onSoft
                           : buttonStyle.foreground
            disabledBackgroundColor: root.brandLook ? CorvatTheme.neutrals.surface : buttonStyle.disabledBackground
            disabledForegroundColor: root.brandLook ? CorvatTheme.neutrals.textMuted : buttonStyle.disabledForeground
            overlayColor: root.kind === "danger" ? "white" : root.brandLook ? CorvatTheme.palette.onSoft : buttonStyle.overlay
            borderColor: root.brandLook ? (enabled ? CorvatTheme.action : CorvatTheme.neutrals.outline) : buttonStyle.borderColor
            borderWidth: root.brandLook ? 1.5 : buttonStyle.borderWidth

            minimumWidth: root.compact ? 48 : buttonStyle.minWidth
            minimumHeight: root.compact ? 40 : root.kind === "main" ? 54 : buttonStyle.minHeight
            leftPadding: root.compact ? 14 : buttonStyle.paddingX
            rightPadding: root.compact ? 14 : buttonStyle.paddingX
            topPadding: root.compact ? 0 : buttonStyle.paddingY
            bottomPadding: root.compact ? 0 : buttonStyle.paddingY
            font: root.compact ? CorvatTextScale.scaled.font(14, root.brandLook ? 700 : 600)
                               : CorvatTextScale.scaled.font(15, root.brandLook ? 700 : 600)

            Accessible.name: root.label

            onClicked: root.pressed()
            Keys.onReturnPressed: (event) => { event.accepted = true; root.pressed() }
            Keys.onEnterPressed: (event) => { event.accepted = true; root.pressed() }

            // The label's row is laid out by id, so the content item is made at once
            // rather than deferred, as it always was.
            contentItem: Item { // qmllint disable deferred-property-id
                id: content
                readonly property real iconPart: root.icon.length > 0 || root.busy ? button.iconSize + line.spacing : 0
                implicitWidth: iconPart + labelText.implicitWidth
                implicitHeight: Math.max(labelText.implicitHeight, iconPart > 0 ? button.iconSize : 0)

                Row {
                    id: line
                    anchors.centerIn: parent
                    spacing: 8

                    CorvatSpinner {
                        objectName: "buttonSpinner"
                        visible: root.busy
                        anchors.verticalCenter: parent.verticalCenter
                        size: button.iconSize
                        color: button.currentForeground
                    }
                    CorvatIcon {
                        visible: root.icon.length > 0 && !root.busy
                        anchors.verticalCenter: parent.verticalCenter
                        name: root.icon
                        size: button.iconSize
                        color: button.currentForeground
                    }
                    CorvatText {
                        id: labelText
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.label
                        font: button.font
                        color: button.currentForeground
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, Math.max(0, button.availableWidth - content.iconPart))
                    }
                }
            }
        }
    }
}
