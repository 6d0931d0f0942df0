import QtQuick
import Corvat
import Checkin

// What a bound point shows all day: the header with the logo, the link and the settings
// button; the branch, the clock, the call to action and the three steps; the shift code
// in a white square with its countdown. Every size comes from PointLayoutRules.of(width,
// height); the one-second tick (PointClock) changes only the clock and the countdown.
//   PointScreen { controller: pointController; texts: pointTexts }
Rectangle {
    id: screen

    required property PointController controller
    required property PointTexts texts
    // The texts, a map by name (tst_qml_texts checks every name used).
    readonly property var t: texts.t

    readonly property var layout: PointLayoutRules.of(width, height)
    readonly property bool hasCode: controller.hasCode
    readonly property bool showBar: hasCode && !controller.staticCode
    // The link as its name: "online", "byEdge" or "offline".
    readonly property string link: controller.link === PointLink.ByEdge ? "byEdge"
                                 : controller.link === PointLink.Offline ? "offline" : "online"

    color: CorvatTheme.neutrals.canvas

    PointClock {
        id: tick
        controller: screen.controller
    }

    Header {
        id: header
        x: screen.layout.sideMargin
        y: screen.layout.topMargin
        width: screen.layout.contentWidth
        height: screen.layout.headerHeight
    }

    Loader {
        id: body
        x: screen.layout.sideMargin
        y: header.y + header.height + screen.layout.headerGap
        width: screen.layout.contentWidth
        height: screen.layout.bodyHeight
        sourceComponent: screen.layout.wide ? wideBody : tallBody
    }

    // Qt 6.4 cannot make a bound component from a Loader ("Cannot instantiate bound
    // component outside its creation context"), so this file is not Bound, and qmllint
    // cannot tell that the components below reach the document's ids.
    // qmllint disable unqualified
    Component {
        id: wideBody

        Item {
            Lead {
                id: wideLead
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - screen.layout.columnGap - screen.layout.qrSide
                wide: true
                withSteps: true
            }
            Code {
                anchors.verticalCenter: parent.verticalCenter
                x: parent.width - width
                width: screen.layout.qrSide
                fixedSide: screen.layout.qrSide
            }
        }
    }

    Component {
        id: tallBody

        CorvatFlickable {
            id: scroller
            objectName: "scroll"
            contentWidth: width
            contentHeight: column.height
            flickableDirection: Flickable.VerticalFlick

            Item {
                id: column
                width: scroller.width
                // As tall as the window, or taller when the content needs it: the code
                // area never gets less than its least height, so the square keeps 240.
                readonly property real others: tallLead.height + screen.layout.leadGap
                                               + screen.layout.stepsGap + tallSteps.height
                height: Math.max(scroller.height, others + tallCode.leastHeight)

                Lead {
                    id: tallLead
                    width: parent.width
                    wide: false
                    withSteps: false
                }
                Code {
                    id: tallCode
                    y: tallLead.height + screen.layout.leadGap
                    width: parent.width
                    height: column.height - column.others
                    fixedSide: 0
                }
                Steps {
                    id: tallSteps
                    y: tallCode.y + tallCode.height + screen.layout.stepsGap
                    width: parent.width
                }
            }
        }
    }

    // The logo with the link state, the link text, the settings button.
    component Header: Item {
        TarvoLogo {
            id: logo
            anchors.verticalCenter: parent.verticalCenter
            width: implicitWidth
            height: implicitHeight
            app: TarvoApp.Checkin
            layout: TarvoLayout.Horizontal
            size: screen.layout.logoSize
            link: screen.link === "online" ? CorvatLink.Online : CorvatLink.Offline
            label: screen.t.appTitle
            language: screen.texts.code
        }
        CorvatText {
            objectName: "linkState"
            visible: screen.layout.linkText
            anchors.verticalCenter: parent.verticalCenter
            x: logo.width + 16
            width: Math.max(0, settingsButton.x - 12 - x)
            text: screen.link === "online" ? screen.t.linkOnline
                : screen.link === "byEdge" ? screen.t.linkByEdge
                : screen.t.linkOffline
            font: CorvatTheme.font(16, 600)
            color: CorvatTheme.neutrals.textMuted
            horizontalAlignment: Text.AlignRight
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        CorvatRoundButton {
            id: settingsButton
            objectName: "settings"
            anchors.verticalCenter: parent.verticalCenter
            x: parent.width - width
            icon: "settings"
            label: screen.t.settings
            outlined: true
            onPressed: PointSettings.showPointSettings(settingsButton, screen.controller, screen.texts)
        }
    }

    // Branch, clock and title; the steps under them in the wide arrangement.
    component Lead: Column {
        id: lead

        property bool wide: true
        property bool withSteps: true
        readonly property int align: wide ? Text.AlignLeft : Text.AlignHCenter

        CorvatText {
            objectName: "branch"
            width: lead.width
            text: screen.controller.restaurantName
            font: CorvatTheme.font(screen.layout.branchSize, 600)
            color: CorvatTheme.neutrals.textMuted
            horizontalAlignment: lead.align
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Item {
            width: 1
            height: screen.layout.branchGap
        }
        // One line as high as its font size; shrunk to the width when too wide.
        Item {
            width: lead.width
            height: screen.layout.clockSize * clockText.fit

            CorvatTabularText {
                id: clockText
                objectName: "clock"
                readonly property real fit: implicitWidth > lead.width ? lead.width / implicitWidth : 1
                text: tick.time
                font: {
                    const f = CorvatTheme.font(screen.layout.clockSize, 800)
                    f.letterSpacing = -2
                    return f
                }
                color: CorvatTheme.neutrals.textSecondary
                inkAtStart: lead.wide
                width: implicitWidth
                height: implicitHeight
                x: lead.wide ? 0 : (lead.width - width) / 2
                y: (parent.height - height) / 2
                scale: fit
                transformOrigin: lead.wide ? Item.Left : Item.Center
            }
        }
        Item {
            width: 1
            height: screen.layout.clockGap
        }
        CorvatText {
            objectName: "title"
            width: lead.width
            text: screen.t.title
            font: CorvatTheme.font(screen.layout.titleSize, 800)
            lineHeight: 1.15
            horizontalAlignment: lead.align
            wrapMode: Text.Wrap
        }
        Item {
            visible: lead.withSteps
            width: 1
            height: screen.layout.stepsGap
        }
        Steps {
            visible: lead.withSteps
            width: lead.width
        }
    }

    // The three numbered instructions.
    component Steps: Column {
        id: steps

        Repeater {
            model: [screen.t.step1, screen.t.step2, screen.t.step3]

            Item {
                id: step
                required property string modelData
                required property int index

                width: steps.width
                height: Math.max(circle.height, stepText.y + stepText.height) + screen.layout.stepSpace

                Rectangle {
                    id: circle
                    width: screen.layout.stepCircle
                    height: width
                    radius: width / 2
                    color: CorvatTheme.neutrals.surface
                    border.width: 1
                    border.color: CorvatTheme.neutrals.border

                    CorvatText {
                        anchors.centerIn: parent
                        text: String(step.index + 1)
                        font: CorvatTheme.font(screen.layout.stepNumberSize, 800)
                        color: CorvatTheme.neutrals.textSecondary
                    }
                }
                CorvatText {
                    id: stepText
                    x: circle.width + screen.layout.stepTextGap
                    y: screen.layout.stepTextDrop
                    width: step.width - x
                    text: step.modelData
                    font: CorvatTheme.font(screen.layout.stepTextSize)
                    lineHeight: 1.3
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // A word of the countdown line; empty, it takes no place.
    component CountdownWord: CorvatText {
        visible: text.length > 0
        font: CorvatTheme.font(screen.layout.countdownSize)
        color: CorvatTheme.neutrals.textMuted
    }

    // The white square with the code or the waiting text, the countdown bar, the
    // countdown line and the link notice. With a fixed side (wide) the square has that
    // side; without (tall) it takes what the area leaves, never less than 240.
    component Code: Item {
        id: code

        property real fixedSide: 0
        readonly property bool tall: fixedSide <= 0
        readonly property string note: screen.link === "offline" ? screen.t.offlineNote
                                     : screen.link === "byEdge" ? screen.t.byEdgeNote : ""
        readonly property real below: screen.layout.below(screen.showBar)
        // Tall: the least height of the whole area.
        readonly property real leastHeight: screen.layout.codeAreaMinHeight(screen.showBar) + after.height
        readonly property real squareAreaHeight: tall ? Math.max(height - after.height,
                                                                 screen.layout.codeAreaMinHeight(screen.showBar))
                                                      : fixedSide + below
        readonly property real side: tall ? screen.layout.squareSide(width, squareAreaHeight, screen.showBar)
                                          : fixedSide
        readonly property real noteWidth: tall ? screen.layout.maxSide : fixedSide

        implicitHeight: squareAreaHeight + after.height

        Column {
            id: whole
            anchors.horizontalCenter: parent.horizontalCenter
            y: code.tall ? (code.height - height) / 2 : 0

            // The square takes its side from the area it is given; the square, its bar
            // and the lines under it sit together in the middle of the area.
            Item {
                id: squareArea
                width: code.side
                height: code.side + code.below
                anchors.horizontalCenter: parent.horizontalCenter

                Column {
                    anchors.horizontalCenter: parent.horizontalCenter

                    Rectangle {
                        id: box
                        width: code.side
                        height: code.side
                        radius: PointLayoutRules.quietMargin(code.side)
                        color: "#FFFFFF"

                        CorvatText {
                            visible: !screen.hasCode
                            anchors.centerIn: parent
                            width: parent.width - 2 * PointLayoutRules.quietMargin(code.side)
                            text: screen.t.waitingCode
                            font: CorvatTheme.font(18)
                            color: "#5B5F68"
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                        }
                        CorvatQrCode {
                            objectName: "qr"
                            visible: screen.hasCode
                            anchors.fill: parent
                            margin: PointLayoutRules.quietMargin(code.side)
                            radius: margin
                            text: screen.hasCode ? screen.controller.qr : ""
                            Accessible.role: Accessible.Graphic
                            Accessible.name: screen.t.qrLabel
                        }
                    }
                    Item {
                        width: 1
                        height: screen.layout.boxGap
                    }
                    CorvatProgressBar {
                        objectName: "refreshBar"
                        visible: screen.showBar
                        width: code.side
                        thickness: 6
                        value: tick.progress
                        trackColor: CorvatTheme.neutrals.border
                        color: CorvatTheme.palette.color
                    }
                    Item {
                        visible: screen.showBar
                        width: 1
                        height: 12
                    }
                }
            }
            Column {
                id: after
                anchors.horizontalCenter: parent.horizontalCenter

                // As wide as the square (wider only when it must be), so the line
                // changing every second moves nothing around it: the column keeps its
                // size and place and only the line itself is drawn again. Its words are
                // three texts, the words before the number, the number and the words
                // after it, set end to end by bindings at the tick itself (a Row would
                // place them while the frame is made, and what it moved then asked for
                // a second frame every second). The first word stays where the widest
                // line of the language, centred, begins: the line does not shift as the
                // number changes, and each second only the number and what follows it
                // are drawn again.
                Item {
                    id: countdown
                    objectName: "refreshIn"
                    readonly property var parts: screen.controller.staticCode ? [screen.t.printed]
                        : (screen.texts.code, screen.texts.p.refreshInParts(tick.seconds))
                    readonly property string text: parts.join(" ")
                    readonly property font font: CorvatTheme.font(screen.layout.countdownSize)
                    readonly property real space: countdownMetrics.advanceWidth(" ")
                    readonly property real widest: {
                        if (screen.controller.staticCode)
                            return countdownMetrics.advanceWidth(screen.t.printed)
                        screen.texts.code
                        let most = 0
                        for (let n = 0; n <= 30; ++n) {
                            const words = screen.texts.p.refreshInParts(n)
                            let width = (words.length - 1) * space
                            for (const word of words)
                                width += countdownMetrics.advanceWidth(word)
                            most = Math.max(most, width)
                        }
                        return most
                    }

                    visible: screen.hasCode
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.max(code.side, widest)
                    height: wordBefore.implicitHeight

                    FontMetrics {
                        id: countdownMetrics
                        font: countdown.font
                    }
                    CountdownWord {
                        id: wordBefore
                        objectName: "refreshInBefore"
                        x: Math.max(0, (countdown.width - countdown.widest) / 2)
                        text: countdown.parts[0] ?? ""
                    }
                    CountdownWord {
                        id: wordNumber
                        objectName: "refreshInNumber"
                        x: wordBefore.x + (wordBefore.text.length > 0 ? wordBefore.implicitWidth + countdown.space : 0)
                        text: countdown.parts[1] ?? ""
                    }
                    CountdownWord {
                        id: wordAfter
                        objectName: "refreshInAfter"
                        x: wordNumber.x + (wordNumber.text.length > 0 ? wordNumber.implicitWidth + countdown.space : 0)
                        text: countdown.parts[2] ?? ""
                    }
                }
                Item {
                    visible: code.note.length > 0
                    width: 1
                    height: 12
                }
                CorvatNotice {
                    objectName: "linkNote"
                    visible: code.note.length > 0
                    width: code.noteWidth
                    status: CorvatStatus.Attention
                    text: code.note
                }
            }
        }
    }
}
