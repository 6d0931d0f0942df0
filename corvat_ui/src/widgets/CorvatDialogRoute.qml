pragma ComponentBehavior: Bound
import QtQuick
import Corvat

// One open dialog over the whole window (made by CorvatModals): a barrier in #15171C at
// about 45 % that taps do not pass and that does not close the dialog, and the card,
// placed by the dialog layout rules inside the page the safe area and the on-screen
// keyboard leave. The card fades in rising 12 points into place over 220 ms (at once
// with reduced motion) and leaves the same way.
Item {
    id: root
    // The shared texts, a map by name (tst_qml_texts checks every name used).
    readonly property var t: CorvatSharedTexts.t

    // Ends the route: emitted once, after the card has gone, with the value it was
    // closed with.
    signal closed(var value)

    property Component content
    property var contentProperties: ({})
    // The safe area of the window (the system's insets) and the on-screen keyboard.
    property real safeLeft: 0
    property real safeTop: 0
    property real safeRight: 0
    property real safeBottom: 0
    // Qt.inputMethod is a QInputMethod, which qmllint 6.4 knows only as a QObject.
    readonly property real keyboardHeight: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0 // qmllint disable type

    readonly property bool opened: card.item !== null
    readonly property Item item: card.item
    readonly property var layout: CorvatRules.dialogLayout(width, height, safeTop)
    readonly property rect page: CorvatRules.dialogPage(width, height, safeLeft, safeTop, safeRight, safeBottom,
                                                        keyboardHeight)
    readonly property real maxCardHeight: CorvatRules.dialogMaxCardHeight(page.height, layout.topReserve,
                                                                          layout.anchored)
    property real progress: 0
    property bool closing: false
    property var _value: undefined

    // Closes the dialog with a value (none: undefined).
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
        const made = content.createObject(card, contentProperties) as Item
        if (!made)
            return
        const frame = made as CorvatDialogFrame
        if (frame)
            frame.route = root
        card.item = made
        made.width = Qt.binding(() => card.width)
        made.height = Qt.binding(() => card.height)
        // The keyboard goes to the surface, not to the page under it.
        root.forceActiveFocus()
        root._keepTop()
        if (CorvatMotion.reduced)
            progress = 1
        else
            entrance.start()
    }

    objectName: "corvatDialogRoute"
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

    // The card's top as first placed: kept while its height changes, placed again when
    // the page changes. It follows the card while the content lays itself out (until its
    // height has held for 100 ms), then stays.
    function _keepTop(): void {
        card.keptTop = -1
        settling.restart()
    }
    Timer {
        id: settling
        interval: 100
        onTriggered: card.keptTop = card.y
    }

    function _moveFocus(forward: bool): void {
        const current = root.Window.activeFocusItem
        let next = current ? current.nextItemInFocusChain(forward) : null
        if (next && !root._contains(next))
            next = null
        if (!next && card.item)
            next = card.item.nextItemInFocusChain(forward)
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

    Rectangle {
        id: barrier
        objectName: "corvatDialogBarrier"
        anchors.fill: parent
        color: Qt.rgba(0x15 / 255, 0x17 / 255, 0x1C / 255, 0x73 / 255)
        opacity: root.progress
        Accessible.role: Accessible.Button
        Accessible.name: root.t.close

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => { wheel.accepted = true }
        }
    }

    Item {
        id: pageArea
        x: root.page.x
        y: root.page.y
        width: root.page.width
        height: root.page.height
        onWidthChanged: if (card.item) root._keepTop()
        onHeightChanged: if (card.item) root._keepTop()

        Rectangle {
            id: card
            objectName: "corvatDialogCard"
            property Item item: null
            property real keptTop: -1
            // While not placed, the card waits for its content to stop changing.
            onHeightChanged: if (keptTop < 0 && item) settling.restart()

            width: Math.min(pageArea.width, root.layout.maxWidth)
            height: item ? Math.min(item.implicitHeight, root.maxCardHeight) : 0
            x: (pageArea.width - width) / 2
            y: CorvatRules.dialogCardY(pageArea.height, height, root.layout.topReserve, keptTop)
            radius: 24
            clip: true
            color: CorvatTheme.neutrals.surface
            opacity: CorvatMotion.reduced ? 1 : root.progress
            transform: Translate { y: CorvatMotion.reduced ? 0 : (1 - root.progress) * 12 }

            Behavior on color { ColorAnimation { duration: CorvatMotion.of(200) } }
        }
    }
}
