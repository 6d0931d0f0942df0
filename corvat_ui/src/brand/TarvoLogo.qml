import QtQuick
import Corvat

// The Tarvo wordmark with the application's name, its last dot showing the link:
// green while linked, amber when offline, breathing while it synchronises.
//   TarvoLogo { layout: TarvoLayout.Vertical; size: 48; link: CorvatLink.Syncing
//               label: appTitle; language: texts.code }
// Announced as one image: label + ", " + the state.
Item {
    id: root

    property int app: TarvoApp.Checkin
    property int layout: TarvoLayout.Vertical
    // Height of the wordmark in pixels.
    property real size: 48
    property int link: CorvatLink.Online
    property string label: ""
    property string language: "ru"

    readonly property alias mark: mark
    readonly property real k: mark.scale
    readonly property bool vertical: layout === TarvoLayout.Vertical
    readonly property bool hasCaption: mark.caption.length > 0
    readonly property color captionColor: CorvatTheme.dark ? "#C9CCD2" : "#5B5F68"
    readonly property real captionSize: vertical ? 447 * k : 0.7 * size
    readonly property real gap: 0.32 * size

    implicitWidth: !hasCaption ? mark.width
                 : vertical ? Math.max(mark.width, 39 * k + caption.implicitWidth)
                 : mark.width + gap + caption.implicitWidth
    implicitHeight: !hasCaption ? mark.height
                  : vertical ? mark.height + 587 * k
                  : Math.max(mark.height, captionSize)

    Accessible.role: Accessible.Graphic
    Accessible.name: mark.accessibleName

    TarvoMark {
        id: mark
        objectName: "tarvoMark"
        app: root.app
        layout: root.layout
        size: root.size
        link: root.link
        label: root.label
        language: root.language
        width: implicitWidth
        height: implicitHeight
        y: root.vertical ? 0 : root.height - height
        Accessible.ignored: true
    }

    FontMetrics {
        id: captionMetrics
        font: caption.font
    }

    Text {
        id: caption
        objectName: "tarvoCaption"
        visible: root.hasCaption
        text: mark.caption
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        color: root.captionColor
        font.family: CorvatTheme.fontFamily
        font.pixelSize: Math.max(1, Math.round(root.captionSize))
        font.weight: root.vertical ? Font.Medium : Font.DemiBold
        font.letterSpacing: 0
        Accessible.ignored: true

        // Vertical: indented by 39 units, the baseline 535 units below the wordmark.
        // Horizontal: a line box as high as the font size at the foot of the row, the
        // baseline where the font's ascent puts it within that box.
        x: root.vertical ? 39 * root.k : mark.width + root.gap
        y: root.vertical
           ? mark.height + 535 * root.k - baselineOffset
           : root.height - root.captionSize
             + root.captionSize * captionMetrics.ascent / (captionMetrics.ascent + captionMetrics.descent)
             - baselineOffset
    }
}
