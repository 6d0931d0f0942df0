#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The layout rules of the shared controls that are given by number, as small functions
// the QML controls bind to and tests call without a window. Sizes are logical pixels.

// The foot of a dialog: one row when the width is at least breakpoint × the text scale,
// otherwise a column (last button on top).
bool corvatButtonRowIsRow(double width, double breakpoint, double textScale);

// The placement of a dialog card in the page a dialog route leaves for it.
struct CorvatDialogLayout {
    static constexpr double kMaxWidth = 560;

    double maxWidth = kMaxWidth;
    double topReserve = 0; // 0 or more
    bool anchored = false;

    // For a window of this size whose safe area starts safeTop below its top: compact
    // below 600 wide; on compact windows the card keeps clear of the top 56 points
    // (56 + 8 − safeTop − 16, at least 0); anchored when compact or at least 800 high.
    static CorvatDialogLayout forWindow(QSizeF window, double safeTop);
    // The page inside the safe area: 16 from the left, top and right, 16 plus the
    // on-screen keyboard from the bottom.
    static QRectF page(QSizeF window, QMarginsF safeArea, double keyboardHeight);

    // The largest card in a page of that size: at most maxWidth wide; as high as the
    // page, less the top reserve when anchored.
    QSizeF maxCardSize(QSizeF available) const;
    // Where the card sits in the page: centred across; down the page centred, or at the
    // top reserve when the centre lies above it and the card fits below it.
    QPointF cardPosition(QSizeF available, QSizeF card) const;
    // The same for a card already shown with its top at keptTop (none: below 0): the
    // top stays while the card still fits below it, so a line that appears in it or
    // goes does not move it; otherwise the card is placed as above.
    QPointF keptPosition(QSizeF available, QSizeF card, double keptTop) const;
    // Whether a card placed by `old` must be placed again.
    bool needsRelayout(const CorvatDialogLayout &old) const;
};

// A sheet is a side panel on windows at least 1024 wide and a bottom sheet below.
bool corvatSheetIsSide(double windowWidth);

// The segmented choice: whether its segments fit in one row of the given width (not a
// finite number: always). labelWidths are the labels measured in one line in the
// segment style at the text scale in force (corvatSegmentLabelWidth).
bool corvatSegmentsFitInRow(double width, const QList<double> &labelWidths, bool compact, bool expand);
// A segment's label in one line: Inter bold at 14 (compact) or 15 points × the text scale.
double corvatSegmentLabelWidth(const QString &label, bool compact, double textScale);

// The character a network's mark shows: the first user-perceived character of the name
// without the blanks around it, upper-cased; "C" for a blank name.
QString corvatMarkCharacter(const QString &name);

// Whether the platform normally has a hardware keyboard: Windows, macOS and Linux
// (not Android). Fields that should take the focus at once on a desktop ask it.
bool corvatHasHardKeyboard();

// The rules as the QML singleton `CorvatRules`. Callers pass the text scale
// (CorvatTextScale.value), so that their bindings follow it.
class CorvatRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasHardKeyboard READ hasHardKeyboard CONSTANT)

public:
    explicit CorvatRules(QObject *parent = nullptr);

    static bool hasHardKeyboard() { return corvatHasHardKeyboard(); }
    // White or #15171C, whichever reads better on the colour.
    Q_INVOKABLE static QColor readableOn(const QColor &background);

    Q_INVOKABLE static bool buttonRowIsRow(double width, double breakpoint, double textScale);
    // The segmented fitting test over the labels themselves.
    Q_INVOKABLE static bool _fitsInRow(double width, const QStringList &labels, bool compact, bool expand,
                                       double textScale);
    // {maxWidth, topReserve, anchored} for a window and its safe area's top.
    Q_INVOKABLE static QVariantMap dialogLayout(double windowWidth, double windowHeight, double safeTop);
    // The page a dialog card is placed in (CorvatDialogLayout::page).
    Q_INVOKABLE static QRectF dialogPage(double windowWidth, double windowHeight, double safeLeft, double safeTop,
                                         double safeRight, double safeBottom, double keyboardHeight);
    Q_INVOKABLE static double dialogMaxCardHeight(double availableHeight, double topReserve, bool anchored);
    Q_INVOKABLE static double dialogCardY(double availableHeight, double cardHeight, double topReserve,
                                          double keptTop = -1);
    Q_INVOKABLE static bool sheetIsSide(double windowWidth);
    Q_INVOKABLE static QString markCharacter(const QString &name);
};
