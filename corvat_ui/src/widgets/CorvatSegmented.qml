pragma ComponentBehavior: Bound
import QtQuick
import Corvat

// A choice among a few labelled values: a row of segments when their labels fit the
// width the parent offers, otherwise a column of them (CorvatRules._fitsInRow). The
// selected segment has the brand's soft tint and a 1.5-point border in the action
// colour. A tap on a segment reports its value, also when it is the selected one.
//   CorvatSegmented {
//       segments: [{ value: "ru", label: "Русский", key: "language.ru" },
//                  { value: "kk", label: "Қазақша", key: "language.kk" }]
//       selected: language.value
//       expand: true
//       onActivated: (value) => language.pick(value)
//   }
// The layout carries the key "corvatSegmented.row" or "corvatSegmented.column"; each
// segment carries its own key.
Rectangle {
    id: root

    signal activated(var value)

    // { value, label, key }, in display order.
    property var segments: []
    property var selected
    // The least height of a segment; none (NaN) gives the touch target of 44.
    property real segmentHeight: NaN
    property bool compact: false
    property bool expand: false
    property real spacing: 4
    // The width offered; unbounded (Infinity) always gives a row.
    property real availableWidth: parent ? parent.width : Infinity

    readonly property var labels: segments.map(s => s.label)
    readonly property bool fits: CorvatRules._fitsInRow(availableWidth, labels, compact, expand,
                                                         CorvatTextScale.value)
    readonly property real minHeight: isNaN(segmentHeight) ? CorvatSizes.touchTarget(44) : segmentHeight
    readonly property real sidePadding: compact ? 6 : 8
    readonly property real endPadding: minHeight >= 40 ? 8 : 4
    readonly property font labelFont: CorvatTextScale.scaled.font(compact ? 14 : 15, 700)
    readonly property bool bounded: isFinite(availableWidth)
    readonly property real slotWidth: (availableWidth - 8 - (segments.length - 1) * spacing) / Math.max(1, segments.length)

    implicitWidth: layout.implicitWidth + 8
    implicitHeight: layout.implicitHeight + 8
    width: (!fits || expand) && bounded ? availableWidth : implicitWidth
    radius: 14
    color: CorvatTheme.neutrals.canvas

    Grid {
        id: layout
        objectName: root.fits ? "corvatSegmented.row" : "corvatSegmented.column"
        x: 4
        y: 4
        columns: root.fits ? Math.max(1, root.segments.length) : 1
        spacing: root.spacing

        Repeater {
            model: root.segments

            CorvatPressable {
                id: segment

                required property var modelData
                readonly property bool isSelected: modelData.value === root.selected
                readonly property real naturalWidth: label.implicitWidth + 2 * root.sidePadding

                objectName: modelData.key !== undefined && modelData.key !== null ? modelData.key : ""
                borderRadius: 10
                width: !root.fits ? root.width - 8
                     : root.expand && root.bounded ? root.slotWidth
                     : naturalWidth
                implicitWidth: naturalWidth
                implicitHeight: Math.max(root.minHeight, label.implicitHeight + 2 * root.endPadding)
                height: implicitHeight

                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: isSelected
                onTap: root.activated(modelData.value)

                Rectangle {
                    radius: 10
                    color: segment.isSelected ? CorvatTheme.palette.soft : "transparent"

                    Behavior on color { ColorAnimation { duration: CorvatMotion.of(100) } }

                    CorvatText {
                        id: label
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 2 * root.sidePadding)
                        horizontalAlignment: Text.AlignHCenter
                        text: segment.modelData.label
                        font: CorvatTextScale.scaled.font(root.compact ? 14 : 15, segment.isSelected ? 700 : 600)
                        color: segment.isSelected ? CorvatTheme.palette.onSoft : CorvatTheme.neutrals.textMuted
                        elide: Text.ElideRight
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: "transparent"
                        border.width: 1.5
                        border.color: CorvatTheme.action
                        opacity: segment.isSelected ? 1 : 0

                        Behavior on opacity { NumberAnimation { duration: CorvatMotion.of(100) } }
                    }
                }
            }
        }
    }
}
