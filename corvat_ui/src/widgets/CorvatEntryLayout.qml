import QtQuick
import Corvat

// The frame of the screens a point shows before it works (sign-in, branch choice,
// unbound notice, connection settings), on the surface colour:
// - a top row with the compact language switch at its end, scaled down when short;
// - below it a scrolling page 24 from the sides and 16 from the foot, its column at most
//   maxWidth wide and centred: a flexible space, the brand logo with its caption, the
//   content, and a second flexible space, the two sharing the free height, then the
//   bottom link. So a short screen sits in the middle with the link at the foot, and a
//   long one scrolls with the link after the content. Once placed, the column keeps its
//   top while the content changes height (an error line appearing or going), as long as
//   it fits; a new size of the page, or recentre() (a new step), places it again.
// With settingsEnabled, five taps on the logo within 3 s emit settings().
//   CorvatEntryLayout {
//       caption: texts.t.tarvoCaption; language: appLanguage; maxWidth: 400
//       settingsEnabled: true; onSettings: openConnectionSettings()
//       bottomLink: CorvatQuietLink { text: texts.t.notMyNetwork; onPressed: forget() }
//       CorvatTextField { ... }
//       CorvatButton { ... }
//   }
Rectangle {
    id: root

    signal settings()

    property int app: TarvoApp.Checkin
    property string caption: ""
    // The CorvatLanguage of the language switch.
    property CorvatLanguage language: null
    property bool settingsEnabled: false
    property Item bottomLink: null
    property real maxWidth: 400
    default property alias content: contentColumn.data
    readonly property alias flickable: scroller
    readonly property alias fiveTaps: fiveTaps

    // Centres the column again: it follows its content while a new step lays itself out
    // (until its height has held for 100 ms), then keeps the top it has.
    function recentre(): void {
        page.keptSpare = -1
        settling.restart()
    }
    Component.onCompleted: recentre()
    // The column keeps its top now.
    readonly property bool columnPlaced: page.keptSpare >= 0
    Timer {
        id: settling
        interval: 100
        onTriggered: page.keptSpare = page.spare / 2
    }

    color: CorvatTheme.neutrals.surface

    onBottomLinkChanged: {
        if (bottomLink) {
            bottomLink.parent = linkHolder
            bottomLink.width = Qt.binding(() => linkHolder.width)
        }
    }

    Item {
        id: topRow
        objectName: "entryTopRow"
        x: 16
        y: 8
        width: root.width - 32
        height: languageSwitch.height * languageSwitch.scale

        CorvatLanguageSwitch {
            id: languageSwitch
            language: root.language
            large: false
            x: parent.width - width
            transformOrigin: Item.TopRight
            scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
        }
    }

    CorvatFlickable {
        id: scroller
        objectName: "entryScroll"
        x: 24
        y: topRow.y + topRow.height
        width: root.width - 48
        height: root.height - y - 16
        contentWidth: width
        contentHeight: page.height
        flickableDirection: Flickable.VerticalFlick
        onHeightChanged: root.recentre()
        onWidthChanged: root.recentre()

        Item {
            id: page
            readonly property real columnWidth: Math.min(scroller.width, root.maxWidth)
            readonly property real natural: 24 + logo.height + 24 + contentColumn.height + 32 + linkHolder.height
            readonly property real spare: Math.max(0, scroller.height - 16 - natural)
            // The free height above the logo as placed; below 0 while not placed.
            property real keptSpare: -1
            // While not placed, the column waits for its content to stop changing.
            onNaturalChanged: if (keptSpare < 0) settling.restart()
            readonly property real topSpare: keptSpare < 0 ? spare / 2 : Math.min(keptSpare, spare)

            x: (scroller.width - columnWidth) / 2
            width: columnWidth
            height: Math.max(scroller.height - 16, natural)

            TarvoLogo {
                id: logo
                objectName: "entryLogo"
                y: page.topSpare + 24
                app: root.app
                layout: TarvoLayout.Vertical
                size: 32
                link: CorvatLink.Online
                label: root.caption
                language: root.language ? root.language.value : "ru"
                width: implicitWidth
                height: implicitHeight

                MouseArea {
                    objectName: "serviceLogo"
                    anchors.fill: parent
                    enabled: root.settingsEnabled
                    Accessible.ignored: true
                    onClicked: fiveTaps.tap()
                }
            }

            CorvatFiveTaps {
                id: fiveTaps
                onTriggered: root.settings()
            }

            Column {
                id: contentColumn
                objectName: "entryContent"
                y: logo.y + logo.height + 24
                width: page.width
                spacing: 0
            }

            Item {
                id: linkHolder
                objectName: "entryBottomLink"
                y: page.height - height
                width: page.width
                height: root.bottomLink ? root.bottomLink.height : 0
            }
        }
    }
}
