pragma ComponentBehavior: Bound
import QtQuick
import Corvat

// One open sheet over the whole window (made by CorvatModals).
// Windows at least 1024 wide: a side panel 440 wide at the right, 12 from every edge,
// as tall as the window allows, on a barrier of black at 32 % that does not close it;
// it fades in sliding 24 points from the right over 220 ms.
// Narrower windows: a bottom sheet at most 520 wide with a drag handle, rising from the
// foot over 220 ms; a tap on the barrier or a drag downwards closes it (with undefined).
// With reduced motion both come and go at once.
Item {
    id: root
    // The shared texts, a map by name (tst_qml_texts checks every name used).
    readonly property var t: CorvatSharedTexts.t

    signal closed(var value)

    property Component content
    property var contentProperties: ({})
    property real safeLeft: 0
    property real safeTop: 0
    property real safeRight: 0
    property real safeBottom: 0

    readonly property bool side: CorvatRules.sheetIsSide(width)
    readonly property bool opened: panel.item !== null
    readonly property Item item: panel.item
    // Whether the sheet's own close button may close it (always, here).
    readonly property bool canClose: true
    property real progress: 0
    property bool closing: false
    property var _value: undefined
    // How far the narrow sheet is dragged down.
    property real dragOffset: 0

    function close(value) {
        if (closing)
            return
        closing = true
        _value = value
        entrance.stop()
        if (CorvatMotion.reduced || progress === 0) {
            progress = 0
            closed(_value)
        } else {
            leaving.from = progress
            leaving.start()
        }
    }

    // The item that had the focus before, given it back once the surface has gone
    // (unless another surface has taken it meanwhile).
    property Item _focusBefore: null
    onClosed: {
        const now = root.Window.activeFocusItem
        if (_focusBefore && (!now || root._contains(now)))
            _focusBefore.forceActiveFocus()
    }

    function start(): void {
        _focusBefore = root.Window.activeFocusItem
        const made = content.createObject(panel.holder, contentProperties) as Item
        if (!made)
            return
        const sheet = made as CorvatSheet
        if (sheet)
            sheet.route = root
        panel.item = made
        made.width = Qt.binding(() => panel.holder.width)
        made.height = Qt.binding(() => panel.holder.height)
        // The keyboard goes to the surface, not to the page under it.
        root.forceActiveFocus()
        if (CorvatMotion.reduced)
            progress = 1
        else
            entrance.start()
    }

    objectName: "corvatSheetRoute"
    anchors.fill: parent
    z: 1000
    focus: true
    // Escape closes the surface like its close button, except while the surface says an
    // attempt runs (its content's busy).
    Keys.onEscapePressed: event => {
        event.accepted = true
        if (!(root.item && root.item.busy === true))
            root.close(undefined)
    }
    // Tab and Backtab move among the surface's own controls only.
    Keys.onTabPressed: (event) => { event.accepted = true; root._moveFocus(true) }
    Keys.onBacktabPressed: (event) => { event.accepted = true; root._moveFocus(false) }

    function _moveFocus(forward: bool): void {
        const current = root.Window.activeFocusItem
        let next = current ? current.nextItemInFocusChain(forward) : null
        if (next && !root._contains(next))
            next = null
        if (!next && panel.item)
            next = panel.item.nextItemInFocusChain(forward)
        if (next && root._contains(next))
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }
    function _contains(item: Item): bool {
        for (let i = item; i; i = i.parent)
            if (i === root)
                return true
        return false
    }

    NumberAnimation {
        id: entrance
        target: root
        property: "progress"
        to: 1
        duration: CorvatMotion.of(220)
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: leaving
        target: root
        property: "progress"
        to: 0
        duration: CorvatMotion.of(220)
        easing.type: Easing.OutCubic
        onFinished: root.closed(root._value)
    }
    NumberAnimation {
        id: settleBack
        target: root
        property: "dragOffset"
        to: 0
        duration: CorvatMotion.of(150)
        easing.type: Easing.OutCubic
    }

    Rectangle {
        objectName: "corvatSheetBarrier"
        anchors.fill: parent
        color: root.side ? Qt.rgba(0, 0, 0, 0.32) : Qt.rgba(0, 0, 0, 0.54)
        opacity: root.progress
        Accessible.role: Accessible.Button
        Accessible.name: root.t.close

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => { wheel.accepted = true }
            onClicked: if (!root.side) root.close(undefined)
        }
    }

    Rectangle {
        id: panel
        objectName: root.side ? "corvatSideSheet" : "corvatBottomSheet"

        property Item item: null
        readonly property alias holder: holder
        // The bottom sheet's drag handle takes 48 at its top; the side panel keeps 12
        // above its title so that the close button clears the rounded corner.
        readonly property real handleHeight: root.side ? 12 : 48
        readonly property real bottomWidth: Math.min(root.width, 520)
        readonly property real bottomMaxHeight: Math.max(0, root.height - root.safeTop) * 9 / 16

        width: root.side ? Math.min(440, root.width - 24) : bottomWidth
        height: root.side ? root.height - 24
              : Math.min(bottomMaxHeight, (item ? item.implicitHeight : 0) + handleHeight + root.safeBottom)
        x: root.side ? root.width - 12 - width + (CorvatMotion.reduced ? 0 : (1 - root.progress) * 24)
                     : (root.width - width) / 2
        y: root.side ? 12
                     : root.height - height * (CorvatMotion.reduced ? (root.progress > 0 ? 1 : 0) : root.progress)
                       + root.dragOffset
        opacity: root.side && !CorvatMotion.reduced ? root.progress : (root.progress > 0 ? 1 : 0)
        radius: 28
        color: CorvatTheme.neutrals.surface
        border.width: root.side ? 1 : 0
        border.color: CorvatTheme.neutrals.border
        clip: true

        Behavior on color { ColorAnimation { duration: CorvatMotion.of(200) } }

        // Taps on the sheet stay on it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => { wheel.accepted = false }
        }

        // The square foot of the bottom sheet: only its top corners are round.
        Rectangle {
            visible: !root.side
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }

        Rectangle {
            objectName: "corvatSheetHandle"
            visible: !root.side
            width: 32
            height: 4
            radius: 2
            x: (parent.width - width) / 2
            y: 22
            color: CorvatTheme.neutrals.outline
        }

        DragHandler {
            id: drag
            enabled: !root.side
            target: null
            yAxis.enabled: true
            xAxis.enabled: false
            onTranslationChanged: if (active) root.dragOffset = Math.max(0, translation.y)
            onActiveChanged: {
                if (active)
                    return
                if (root.dragOffset > panel.height / 4 || centroid.velocity.y > 700)
                    root.close(undefined)
                else
                    settleBack.start()
            }
        }

        Item {
            id: holder
            x: root.side ? 0 : root.safeLeft
            y: panel.handleHeight
            width: parent.width - (root.side ? 0 : root.safeLeft + root.safeRight)
            height: parent.height - panel.handleHeight - (root.side ? 0 : root.safeBottom)
        }
    }
}
