/*
 * Works out the point screen's sizes in one pass, with no state kept between calls. The
 * arrangement and scale come first, then the margins and body height, and last the code's square,
 * which depends on them. The methods reuse the stored gaps to fit the square into the space it is
 * given.
 */
#include "ui/PointLayout.h"

#include <QtGlobal>

#include <algorithm>

namespace {

double limited(double value, double low, double high)
{
    // std::clamp needs low <= high; in the QR call the upper bound is at least 460 x 0.7 = 322,
    // above 200.
    return std::clamp(value, low, high);
}

} // namespace

PointLayout pointLayout(double width, double height)
{
    PointLayout l;
    l.width = width;
    l.height = height;
    l.wide = width >= 1.15 * height && width >= 700;
    l.scale = l.wide ? limited(std::min(width / 1280, height / 800), 0.7, 1.4) : limited(width / 820, 0.46, 1.2);
    const double s = l.scale;

    l.sideMargin = l.wide ? 40 * s : width >= 500 ? 32 * s : 16;
    l.topMargin = 20 * limited(s, 0.8, 1.2);
    l.headerGap = 12 * s;
    l.contentWidth = std::max(0.0, width - 2 * l.sideMargin);
    // At 1280 x 800 the scale is 1, so 800 - 40 - 48 - 12 leaves 700; qrSide is then 610 limited
    // to 460.
    l.bodyHeight = std::max(0.0, height - 2 * l.topMargin - l.headerHeight - l.headerGap);

    l.logoSize = limited(24 * s, 20, 30);
    l.linkText = width >= 600;

    l.branchSize = 22 * limited(s, 0.8, 1.2);
    l.branchGap = 12 * s;
    l.clockSize = (l.wide ? 112 : 88) * s;
    l.clockGap = 16 * s;
    l.titleSize = (l.wide ? 40 : 30) * limited(s, 0.7, 1.2);
    l.stepsGap = (l.wide ? 24 : 20) * s;

    // The steps take the screen's scale within 0.75-1.2, and no more than 1.1 when tall.
    l.stepsScale = limited(l.wide ? s : limited(s, 0.75, 1.1), 0.75, 1.2);
    const double k = l.stepsScale;
    l.stepCircle = 34 * k;
    l.stepNumberSize = 16 * k;
    l.stepTextGap = 14 * k;
    l.stepTextSize = 20 * k;
    l.stepTextDrop = 5 * k;
    l.stepSpace = 14 * k;

    l.columnGap = 56 * s;
    l.leadGap = 16 * s;
    l.countdownSize = 16 * limited(s, 0.9, 1.2);
    l.boxGap = 16 * limited(s, 0.8, 1.2);

    if (l.wide) {
        // From the body's height, within 200 and 460 x scale.
        l.qrSide = limited(l.bodyHeight - 90 * s, 200, 460 * s);
        l.maxSide = l.qrSide;
    } else {
        l.qrSide = 0;
        l.maxSide = std::min(l.contentWidth, PointLayout::largestSide);
    }
    return l;
}

double PointLayout::below(bool bar) const
{
    return boxGap + (bar ? barHeight + barGap : 0);
}

double PointLayout::codeAreaMinHeight(bool bar) const
{
    return below(bar) + smallestTallSide;
}

double PointLayout::squareSide(double givenWidth, double givenHeight, bool bar) const
{
    // With boxGap 16 and the bar, a height of 274 leaves 240; too little space gives 0, never a
    // negative side.
    return std::max(0.0, std::min({givenWidth, givenHeight - below(bar), maxSide}));
}

double PointLayout::quietMargin(double side)
{
    return 0.064 * side;
}
