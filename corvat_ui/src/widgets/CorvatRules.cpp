/*
 * Computes the layout decisions of the shared controls from plain numbers: row or column, dialog
 * placement, sheet kind, segment fitting and the mark's letter. The logic sits in free functions
 * and in CorvatDialogLayout, and the CorvatRules methods mostly unpack QML arguments and forward
 * to them. For a dialog, forWindow gives the rules, page the usable rectangle, maxCardSize the
 * limit and keptPosition the final place inside that rectangle. Nothing is stored between calls.
 */
#include "widgets/CorvatRules.h"

#include "theme/BrandPalette.h"
#include "theme/CorvatFonts.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

// Larger text needs more room: a breakpoint of 400 at scale 1.5 asks for a width of 600.
bool corvatButtonRowIsRow(double width, double breakpoint, double textScale)
{
    return width >= breakpoint * textScale;
}

// The 16 taken off the reserve is the margin page() already adds. With safeTop 24 the reserve is
// 64 - 24 - 16 = 24, which puts the card's highest place at 24 + 16 + 24 = 64 in the window; from
// safeTop 48 on it is 0.
CorvatDialogLayout CorvatDialogLayout::forWindow(QSizeF window, double safeTop)
{
    const bool compact = window.width() < 600;
    CorvatDialogLayout layout;
    layout.anchored = compact || window.height() >= 800;
    // Phones keep the card below their top 56 points (the app bar's place) and 8 more.
    if (compact)
        layout.topReserve = std::max(0.0, 56 + 8 - safeTop - 16);
    return layout;
}

// A 400 × 800 window with a top inset of 24 and a keyboard of 300 gives a page at (16, 40), 368
// wide and 444 high. Sizes stop at 0 when the insets exceed the window.
QRectF CorvatDialogLayout::page(QSizeF window, QMarginsF safeArea, double keyboardHeight)
{
    const double left = safeArea.left() + 16;
    const double top = safeArea.top() + 16;
    const double right = safeArea.right() + 16;
    const double bottom = safeArea.bottom() + 16 + std::max(0.0, keyboardHeight);
    return QRectF(left, top, std::max(0.0, window.width() - left - right),
                  std::max(0.0, window.height() - top - bottom));
}

QSizeF CorvatDialogLayout::maxCardSize(QSizeF available) const
{
    const double height = anchored ? available.height() - topReserve : available.height();
    return QSizeF(std::min(available.width(), maxWidth), std::max(0.0, height));
}

// In a page 700 high with a reserve of 24, a card of 660 would centre at 20 and is moved down to
// 24. A card of 680 does not fit below the reserve, so it is centred at 10.
QPointF CorvatDialogLayout::cardPosition(QSizeF available, QSizeF card) const
{
    const double x = (available.width() - card.width()) / 2;
    const double centre = (available.height() - card.height()) / 2;
    if (card.height() > available.height() - topReserve)
        return QPointF(x, centre);
    return QPointF(x, std::max(topReserve, centre));
}

QPointF CorvatDialogLayout::keptPosition(QSizeF available, QSizeF card, double keptTop) const
{
    const QPointF placed = cardPosition(available, card);
    // The kept top is tested against the page's bottom only; the reserve matters just for a fresh
    // placement.
    if (keptTop < 0 || keptTop + card.height() > available.height())
        return placed;
    return QPointF(placed.x(), keptTop);
}

// maxWidth is not compared, as forWindow leaves it at its default.
bool CorvatDialogLayout::needsRelayout(const CorvatDialogLayout &old) const
{
    return topReserve != old.topReserve || anchored != old.anchored;
}

bool corvatSheetIsSide(double windowWidth)
{
    return windowWidth >= 1024;
}

// The row has 8 of outer padding and gaps of 4. Labels of 40 and 80, not compact, make segments of
// 56 and 96, so they need 4 + 8 + 152 = 164. With expand the slots are equal, (164 - 12) / 2 = 76,
// and the 96 segment does not fit: the widest label decides. An empty list never reaches the
// division by n.
bool corvatSegmentsFitInRow(double width, const QList<double> &labelWidths, bool compact, bool expand)
{
    if (!std::isfinite(width))
        return true;
    const auto n = double(labelWidths.size());
    double total = (n - 1) * 4 + 8;
    const double sides = compact ? 2 * 6 : 2 * 8;
    for (double label : labelWidths) {
        const double segment = label + sides;
        if (expand) {
            const double slot = (width - 8 - (n - 1) * 4) / n;
            if (segment > slot)
                return false;
        }
        total += segment;
    }
    return expand || total <= width;
}

double corvatSegmentLabelWidth(const QString &label, bool compact, double textScale)
{
    const double size = compact ? 14 : 15;
    const QFontMetricsF metrics(corvatFont(size * textScale, 700));
    return metrics.horizontalAdvance(label);
}

QString corvatMarkCharacter(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("C");
    // Cutting at a grapheme boundary keeps a letter with its combining accents, or an emoji
    // sequence, whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : trimmed.size()).toUpper();
}

// Android must be tested first, because Qt defines Q_OS_LINUX there as well.
bool corvatHasHardKeyboard()
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return false;
#elif defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(Q_OS_LINUX)
    return true;
#else
    return false;
#endif
}

CorvatRules::CorvatRules(QObject *parent) : QObject(parent) {}

QColor CorvatRules::readableOn(const QColor &background)
{
    // The leading :: is needed: without it the method would call itself.
    return ::readableOn(background);
}

bool CorvatRules::buttonRowIsRow(double width, double breakpoint, double textScale)
{
    return corvatButtonRowIsRow(width, breakpoint, textScale);
}

bool CorvatRules::_fitsInRow(double width, const QStringList &labels, bool compact, bool expand, double textScale)
{
    QList<double> widths;
    widths.reserve(labels.size());
    for (const QString &label : labels)
        widths.append(corvatSegmentLabelWidth(label, compact, textScale));
    return corvatSegmentsFitInRow(width, widths, compact, expand);
}

QVariantMap CorvatRules::dialogLayout(double windowWidth, double windowHeight, double safeTop)
{
    const CorvatDialogLayout layout = CorvatDialogLayout::forWindow(QSizeF(windowWidth, windowHeight), safeTop);
    return {{QStringLiteral("maxWidth"), layout.maxWidth},
            {QStringLiteral("topReserve"), layout.topReserve},
            {QStringLiteral("anchored"), layout.anchored}};
}

QRectF CorvatRules::dialogPage(double windowWidth, double windowHeight, double safeLeft, double safeTop,
                               double safeRight, double safeBottom, double keyboardHeight)
{
    return CorvatDialogLayout::page(QSizeF(windowWidth, windowHeight),
                                    QMarginsF(safeLeft, safeTop, safeRight, safeBottom), keyboardHeight);
}

double CorvatRules::dialogMaxCardHeight(double availableHeight, double topReserve, bool anchored)
{
    // Only the height is read from the result, so the width passed in can be 0.
    CorvatDialogLayout layout;
    layout.topReserve = topReserve;
    layout.anchored = anchored;
    return layout.maxCardSize(QSizeF(0, availableHeight)).height();
}

double CorvatRules::dialogCardY(double availableHeight, double cardHeight, double topReserve, double keptTop)
{
    // `anchored` stays at its default because keptPosition does not use it.
    CorvatDialogLayout layout;
    layout.topReserve = topReserve;
    return layout.keptPosition(QSizeF(0, availableHeight), QSizeF(0, cardHeight), keptTop).y();
}

bool CorvatRules::sheetIsSide(double windowWidth)
{
    return corvatSheetIsSide(windowWidth);
}

QString CorvatRules::markCharacter(const QString &name)
{
    return corvatMarkCharacter(name);
}
