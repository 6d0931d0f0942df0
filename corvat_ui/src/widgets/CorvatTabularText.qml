pragma ComponentBehavior: Bound
import QtQuick
import Corvat

// A line whose digits sit in cells of one width, so that a clock or a countdown does not
// shift as its digits change (tabular figures). Runs of other characters are set as
// ordinary text with their kerning. One line; no wrapping. With inkAtStart (left
// aligned), the line moves left by the space before the ink of its first character (half
// the spare of a narrow digit's cell, and the glyph's own side bearing), so that it
// starts on the same edge as ordinary text above or below it.
Item {
    id: root

    property string text: ""
    property font font: CorvatTheme.type.bodyMedium.font
    property color color: CorvatTheme.neutrals.text
    // Where the line sits when the item is wider than the text.
    property int horizontalAlignment: Text.AlignLeft
    property bool inkAtStart: false
    // The space before the first character's ink, as set in its cell.
    readonly property real leadingSpace: {
        metrics.font
        if (text.length === 0)
            return 0
        const first = text.charAt(0)
        const cell = first >= "0" && first <= "9" ? (digitWidth - metrics.advanceWidth(first)) / 2 : 0
        return Math.max(0, cell + metrics.tightBoundingRect(first).x)
    }
    readonly property var runs: text.length > 0 ? text.match(/[0-9]|[^0-9]+/g) : []
    readonly property real trimmed: inkAtStart && horizontalAlignment === Text.AlignLeft ? leadingSpace : 0

    // The widest digit of the font plus its letter spacing: the width of every digit cell.
    readonly property real digitWidth: {
        // Measured again whenever the font changes.
        metrics.font
        let widest = 0
        for (let d = 0; d < 10; ++d)
            widest = Math.max(widest, metrics.advanceWidth(String(d)))
        return widest
    }

    implicitWidth: line.implicitWidth - trimmed
    implicitHeight: metrics.height
    baselineOffset: metrics.ascent

    FontMetrics {
        id: metrics
        font: root.font
    }

    Row {
        id: line
        x: root.horizontalAlignment === Text.AlignHCenter ? (root.width - width) / 2
         : root.horizontalAlignment === Text.AlignRight ? root.width - width : -root.trimmed

        Repeater {
            // Each digit on its own, everything between digits as one run. The model is
            // their count, so that a clock turning from 11:59 to 12:00 keeps its five
            // texts and only their characters change: nothing is made again, and with
            // the digits in cells of one width, nothing moves.
            model: root.runs.length

            Text {
                required property int index
                readonly property string run: root.runs[index] ?? ""
                readonly property bool digit: run >= "0" && run <= "9" && run.length === 1

                width: digit ? root.digitWidth : implicitWidth
                horizontalAlignment: Text.AlignHCenter
                text: run
                font: root.font
                color: root.color
                textFormat: Text.PlainText
            }
        }
    }
}
