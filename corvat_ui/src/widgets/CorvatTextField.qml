pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Corvat

// A text field in the theme's look: a box filled with surface, its border telling the
// state (enabled, focused, error, disabled), the hint inside while empty and the helper
// or error text under the box (error wins; at most four lines each). An item given as
// `trailing` (a show-password toggle, say) sits at the right inside the box.
T.TextField {
    id: control

    property string errorText: ""
    property string helperText: ""
    property Item trailing: null
    readonly property var fieldStyle: CorvatTheme.textField
    readonly property bool hasError: errorText.length > 0
    readonly property real boxHeight: Math.max(56, contentHeight + fieldStyle.paddingY * 2)

    implicitWidth: Math.max(200, implicitBackgroundWidth + leftInset + rightInset)
    implicitHeight: boxHeight + bottomInset
    bottomInset: below.text.length > 0 ? below.implicitHeight + 6 : 0

    leftPadding: fieldStyle.paddingX
    rightPadding: fieldStyle.paddingX + (trailing ? trailing.width + 4 : 0)
    topPadding: fieldStyle.paddingY
    bottomPadding: fieldStyle.paddingY + bottomInset
    verticalAlignment: TextInput.AlignVCenter

    font: fieldStyle.input.font
    color: enabled ? fieldStyle.input.color : fieldStyle.disabledInputColor
    placeholderTextColor: fieldStyle.hint.color
    selectionColor: fieldStyle.selectionColor
    selectedTextColor: fieldStyle.selectedTextColor
    selectByMouse: true

    onTrailingChanged: {
        if (!trailing)
            return
        trailing.parent = control
        trailing.x = Qt.binding(() => control.width - control.fieldStyle.paddingX + 8 - trailing.width)
        trailing.y = Qt.binding(() => (control.boxHeight - trailing.height) / 2)
    }

    cursorDelegate: Rectangle {
        id: cursor
        width: 2
        color: control.fieldStyle.cursorColor
        visible: control.activeFocus && !control.readOnly && control.selectionStart === control.selectionEnd && blink.shown

        Timer {
            id: blink
            property bool shown: true
            // Qt.styleHints is a QStyleHints, which qmllint 6.4 knows only as a QObject.
            interval: Qt.styleHints.cursorFlashTime / 2 // qmllint disable type
            running: control.activeFocus && !control.readOnly && interval > 0
            repeat: true
            onRunningChanged: shown = true
            onTriggered: shown = !shown
        }
        Connections {
            target: control
            function onCursorPositionChanged() { blink.shown = true; blink.restart() }
        }
    }

    CorvatText {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.boxHeight - control.topPadding - control.fieldStyle.paddingY
        verticalAlignment: Text.AlignVCenter
        text: control.placeholderText
        font: control.fieldStyle.hint.font
        color: control.placeholderTextColor
        elide: Text.ElideRight
        visible: !control.length && !control.preeditText
    }

    CorvatText {
        id: below
        x: control.fieldStyle.paddingX
        y: control.boxHeight + 6
        width: control.width - control.fieldStyle.paddingX * 2
        text: control.hasError ? control.errorText : control.helperText
        font: control.hasError ? control.fieldStyle.error.font : control.fieldStyle.helper.font
        color: control.hasError ? control.fieldStyle.error.color : control.fieldStyle.helper.color
        wrapMode: Text.Wrap
        maximumLineCount: control.hasError ? control.fieldStyle.errorMaxLines : control.fieldStyle.helperMaxLines
        elide: Text.ElideRight
        visible: text.length > 0
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 56
        radius: control.fieldStyle.radius
        color: control.fieldStyle.fill
        border.color: !control.enabled ? control.fieldStyle.disabledBorderColor
                    : control.hasError ? control.fieldStyle.errorBorderColor
                    : control.activeFocus ? control.fieldStyle.focusedBorderColor
                    : control.fieldStyle.borderColor
        border.width: !control.enabled ? control.fieldStyle.disabledBorderWidth
                    : control.hasError ? (control.activeFocus ? control.fieldStyle.focusedErrorBorderWidth : control.fieldStyle.errorBorderWidth)
                    : control.activeFocus ? control.fieldStyle.focusedBorderWidth
                    : control.fieldStyle.borderWidth
    }
}
