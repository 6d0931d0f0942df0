#pragma once

#include <QMetaType>
#include <QObject>
#include <QtQml/qqml.h>

// Every size of the point screen, worked out from the width and height the page has
// after the system insets. Nothing on the screen is measured: the arrangement, the
// scale, the margins, the QR square and the text sizes all come from here.
//
// Wide (side by side) when width >= 1.15 x height and width >= 700; tall (stacked,
// scrolling) otherwise. Sizes are logical pixels; font sizes are pixel sizes.
class PointLayout {
    Q_GADGET
    Q_PROPERTY(bool wide MEMBER wide CONSTANT)
    Q_PROPERTY(double width MEMBER width CONSTANT)
    Q_PROPERTY(double height MEMBER height CONSTANT)
    Q_PROPERTY(double scale MEMBER scale CONSTANT)
    Q_PROPERTY(double sideMargin MEMBER sideMargin CONSTANT)
    Q_PROPERTY(double topMargin MEMBER topMargin CONSTANT)
    Q_PROPERTY(double headerHeight MEMBER headerHeight CONSTANT)
    Q_PROPERTY(double headerGap MEMBER headerGap CONSTANT)
    Q_PROPERTY(double contentWidth MEMBER contentWidth CONSTANT)
    Q_PROPERTY(double bodyHeight MEMBER bodyHeight CONSTANT)
    Q_PROPERTY(double logoSize MEMBER logoSize CONSTANT)
    Q_PROPERTY(bool linkText MEMBER linkText CONSTANT)
    Q_PROPERTY(double branchSize MEMBER branchSize CONSTANT)
    Q_PROPERTY(double branchGap MEMBER branchGap CONSTANT)
    Q_PROPERTY(double clockSize MEMBER clockSize CONSTANT)
    Q_PROPERTY(double clockGap MEMBER clockGap CONSTANT)
    Q_PROPERTY(double titleSize MEMBER titleSize CONSTANT)
    Q_PROPERTY(double stepsGap MEMBER stepsGap CONSTANT)
    Q_PROPERTY(double stepsScale MEMBER stepsScale CONSTANT)
    Q_PROPERTY(double stepCircle MEMBER stepCircle CONSTANT)
    Q_PROPERTY(double stepNumberSize MEMBER stepNumberSize CONSTANT)
    Q_PROPERTY(double stepTextGap MEMBER stepTextGap CONSTANT)
    Q_PROPERTY(double stepTextSize MEMBER stepTextSize CONSTANT)
    Q_PROPERTY(double stepTextDrop MEMBER stepTextDrop CONSTANT)
    Q_PROPERTY(double stepSpace MEMBER stepSpace CONSTANT)
    Q_PROPERTY(double columnGap MEMBER columnGap CONSTANT)
    Q_PROPERTY(double leadGap MEMBER leadGap CONSTANT)
    Q_PROPERTY(double qrSide MEMBER qrSide CONSTANT)
    Q_PROPERTY(double maxSide MEMBER maxSide CONSTANT)
    Q_PROPERTY(double countdownSize MEMBER countdownSize CONSTANT)
    Q_PROPERTY(double boxGap MEMBER boxGap CONSTANT)

public:
    bool wide = false;
    double width = 0, height = 0;
    double scale = 1;
    double sideMargin = 0;
    double topMargin = 0;     // above the header and below the body
    double headerHeight = 48; // the settings button's diameter; the logo is smaller
    double headerGap = 0;     // header to body
    double contentWidth = 0;  // width within the side margins
    double bodyHeight = 0;    // height left to the body under the header
    double logoSize = 24;
    bool linkText = true; // the header's link text shows from 600 wide

    // The lead: branch, clock, title.
    double branchSize = 22;
    double branchGap = 12; // branch to clock
    double clockSize = 112;
    double clockGap = 16; // clock to title
    double titleSize = 40;
    double stepsGap = 24; // to the steps: below the title (wide), below the code (tall)

    // The three steps at their own scale.
    double stepsScale = 1;
    double stepCircle = 34;
    double stepNumberSize = 16;
    double stepTextGap = 14;
    double stepTextSize = 20;
    double stepTextDrop = 5;
    double stepSpace = 14;

    double columnGap = 56; // wide: text column to the code
    double leadGap = 16;   // tall: lead to the code area

    // The code: wide, the square's fixed side; tall, no fixed side (0) and the largest
    // side the square may take; squareSide gives the side for the space it is given.
    double qrSide = 0;
    double maxSide = 0;
    double countdownSize = 16; // the line under the square
    double boxGap = 16;        // under the white box

    // Space under the box: its gap, plus the bar's 6 and the 12 after it when shown.
    Q_INVOKABLE double below(bool bar) const;
    // Tall: the least height the code area claims, so the square never drops under 240
    // (the page scrolls instead).
    Q_INVOKABLE double codeAreaMinHeight(bool bar) const;
    // Tall: the square's side in the space given to the code area.
    Q_INVOKABLE double squareSide(double givenWidth, double givenHeight, bool bar) const;
    // The white box's inner margin and corner radius for a side.
    Q_INVOKABLE static double quietMargin(double side);

    static constexpr double largestSide = 520;
    static constexpr double smallestTallSide = 240;
    static constexpr double barHeight = 6;
    static constexpr double barGap = 12;
};

// The point screen's sizes for the width and height available to its page.
PointLayout pointLayout(double width, double height);

// The rules that give the layout, for QML: PointLayoutRules.of(width, height) is the
// PointLayout of that page (.wide, .qrSide, ...).
class PointLayoutRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static PointLayout of(double width, double height) { return pointLayout(width, height); }
    Q_INVOKABLE static double quietMargin(double side) { return PointLayout::quietMargin(side); }
};

struct PointLayoutForeign {
    Q_GADGET
    QML_FOREIGN(PointLayout)
    QML_ANONYMOUS
};

Q_DECLARE_METATYPE(PointLayout)
