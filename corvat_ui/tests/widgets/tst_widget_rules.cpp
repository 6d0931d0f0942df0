/*
 * Checks the layout and behaviour rules behind the widgets by calling them directly with numbers,
 * without loading any QML. Most tests come in pairs: a slot ending in _data fills a table and the
 * slot of the same name runs once for each row. The rows sit on both sides of a limit, so a
 * changed constant or a < in place of <= shows up. Fonts are loaded once before the first test
 * because some results depend on measured text. The text scale is shared by the whole process, and
 * the test that changes it leaves it at 1.0.
 */
#include "theme/CorvatFonts.h"
#include "widgets/CorvatFiveTaps_p.h"
#include "widgets/CorvatRules.h"
#include "widgets/CorvatSystemBars.h"
#include "widgets/CorvatTextScale.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <limits>

// Declared in a source file, so the moc output has to be included at the end of it; without that
// the slots and the meta-object are not there to link.
class TestWidgetRules : public QObject {
    Q_OBJECT

private slots:
    // When this fails Qt Test runs none of the tests, which is wanted: labels measured in a
    // fallback font would give other widths.
    void initTestCase() { QVERIFY(corvatLoadFonts()); }

    // The breakpoint grows with the text and belongs to the row: 440 × 1.5 = 660 is a row, 659 is
    // not. The last entry, 500 at 1.5, would be a row if the bare 440 were used.
    void buttonRow_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("row");
        QTest::newRow("440 at 1.0") << 440.0 << 1.0 << true;
        QTest::newRow("439 at 1.0") << 439.0 << 1.0 << false;
        QTest::newRow("660 at 1.5") << 660.0 << 1.5 << true;
        QTest::newRow("659 at 1.5") << 659.0 << 1.5 << false;
        QTest::newRow("500 at 1.5") << 500.0 << 1.5 << false;
    }
    void buttonRow()
    {
        QFETCH(double, width);
        QFETCH(double, scale);
        QFETCH(bool, row);
        QCOMPARE(corvatButtonRowIsRow(width, 440, scale), row);
    }

    void segmentsFit_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<double>>("labels");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("expand");
        QTest::addColumn<bool>("fits");
        const double inf = std::numeric_limits<double>::infinity();
        // Expanded in 200: each slot is (200 − 8 − 4) / 2 = 94, a segment is label + 16.
        QTest::newRow("expand, both 78") << 200.0 << QList<double>{78, 78} << false << true << true;
        // The widest label decides, not the sum: 79 + 16 = 95 is over the 94 slot, although 60 +
        // 79 is less than the 78 + 78 that fits above.
        QTest::newRow("expand, one 79") << 200.0 << QList<double>{60, 79} << false << true << false;
        // Compact segments take 12 at the sides: 82 fits a 94 slot.
        QTest::newRow("expand, compact 82") << 200.0 << QList<double>{82, 82} << true << true << true;
        // Three unexpanded: labels + 3 × 16 + 2 × 4 + 8 must be at most the width.
        QTest::newRow("three, exactly") << 200.0 << QList<double>{45, 45, 46} << false << false << true;
        // 45 + 45 + 47 = 137, and 137 + 48 + 8 + 8 = 201, one more than the width. With 46 as the
        // last label the sum is exactly 200 and still fits.
        QTest::newRow("three, one over") << 200.0 << QList<double>{45, 45, 47} << false << false << false;
        // Without a bound on the width a row is right however long the labels are, expanded or
        // not.
        QTest::newRow("unbounded") << inf << QList<double>{900, 900, 900} << false << false << true;
        QTest::newRow("unbounded, expand") << inf << QList<double>{900, 900} << false << true << true;
        // A comparison with NaN is false, so the outcome would hang on which way round the rule is
        // written. The row fixes it: a width that is not a number is treated like an unbounded
        // one.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QList<double>{900} << false << true
                                      << true;
    }
    void segmentsFit()
    {
        QFETCH(double, width);
        QFETCH(QList<double>, labels);
        QFETCH(bool, compact);
        QFETCH(bool, expand);
        QFETCH(bool, fits);
        QCOMPARE(corvatSegmentsFitInRow(width, labels, compact, expand), fits);
    }

    // The language switch's labels in a 200-wide expanded switch: measured, plus 16,
    // against the 94 slot; larger text pushes them into a column.
    void languageLabelsMeasured()
    {
        // Real labels in place of made-up widths, so this test depends on the fonts loaded in
        // initTestCase.
        const QStringList labels = {QStringLiteral("Русский"), QStringLiteral("Қазақша")};
        for (double scale : {1.0, 1.3, 2.0}) {
            // Expanded segments share the width equally, so the wider label alone decides whether
            // both fit.
            const double widest = std::max(corvatSegmentLabelWidth(labels[0], false, scale),
                                           corvatSegmentLabelWidth(labels[1], false, scale));
            // The right side is the same rule worked out by hand: (200 − 8 − 4) / 2 = 94 for a
            // slot, and 16 around the label.
            QCOMPARE(CorvatRules::_fitsInRow(200, labels, false, true, scale), widest + 16 <= 94);
        }
        // The loop only shows that the rule and the measurement agree. These two lines fix the
        // outcome itself: a row at normal text size, a column at double.
        QVERIFY(CorvatRules::_fitsInRow(200, labels, false, true, 1.0));
        QVERIFY(!CorvatRules::_fitsInRow(200, labels, false, true, 2.0));
        // Doubling the scale should about double the width; 1.9 leaves room for the rounding of
        // glyph widths.
        QVERIFY(corvatSegmentLabelWidth(labels[0], false, 2.0) > 1.9 * corvatSegmentLabelWidth(labels[0], false, 1.0));
        // Compact labels are narrower at the same scale, which is a gain on top of the smaller
        // side padding.
        QVERIFY(corvatSegmentLabelWidth(labels[0], true, 1.0) < corvatSegmentLabelWidth(labels[0], false, 1.0));
    }

    // On the narrow windows the reserve is what the safe inset leaves of 48, and never negative:
    // 48 − 47 = 1, 48 − 20 = 28, and 48 − 60 gives 0. The wide windows have no reserve.
    void dialogLayout_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("safeTop");
        QTest::addColumn<double>("reserve");
        QTest::addColumn<bool>("anchored");
        QTest::newRow("phone, inset 47") << QSizeF(390, 844) << 47.0 << 1.0 << true;
        QTest::newRow("phone, inset 20") << QSizeF(390, 844) << 20.0 << 28.0 << true;
        QTest::newRow("phone, inset 60") << QSizeF(390, 844) << 60.0 << 0.0 << true;
        // A narrow window is anchored even when it is short; the height counts only for the wide
        // ones below, where 700 is not anchored and 800 is.
        QTest::newRow("599 wide, short") << QSizeF(599, 500) << 0.0 << 48.0 << true;
        QTest::newRow("desktop 1280x700") << QSizeF(1280, 700) << 0.0 << 0.0 << false;
        QTest::newRow("desktop 1280x800") << QSizeF(1280, 800) << 0.0 << 0.0 << true;
    }
    void dialogLayout()
    {
        QFETCH(QSizeF, window);
        QFETCH(double, safeTop);
        QFETCH(double, reserve);
        QFETCH(bool, anchored);
        const CorvatDialogLayout layout = CorvatDialogLayout::forWindow(window, safeTop);
        QCOMPARE(layout.topReserve, reserve);
        QCOMPARE(layout.anchored, anchored);
        // The widest a card may get is the same for every window; a phone's card is narrower only
        // because its page is.
        QCOMPARE(layout.maxWidth, 560.0);
    }

    void dialogPlacement()
    {
        // 1280 × 700, not anchored: the card may take the whole page and is centred.
        const QRectF page = CorvatDialogLayout::page(QSizeF(1280, 700), QMarginsF(), 0);
        // The page is the window less 16 on each side: 1280 − 32 = 1248 and 700 − 32 = 668.
        QCOMPARE(page, QRectF(16, 16, 1248, 668));
        const CorvatDialogLayout desktop = CorvatDialogLayout::forWindow(QSizeF(1280, 700), 0);
        // The width stops at 560; the height is the whole page because this window has no reserve.
        QCOMPARE(desktop.maxCardSize(page.size()), QSizeF(560, 668));
        // Positions are counted from the page's corner, not the window's: (1248 − 560) / 2 = 344
        // and (668 − 300) / 2 = 184.
        QCOMPARE(desktop.cardPosition(page.size(), QSizeF(560, 300)), QPointF(344, 184));
        QCOMPARE(desktop.cardPosition(page.size(), QSizeF(560, 668)), QPointF(344, 0));

        // A phone with a 47-point inset: the page starts at 63; reserve 1.
        const QRectF phonePage = CorvatDialogLayout::page(QSizeF(390, 844), QMarginsF(0, 47, 0, 34), 0);
        // The insets come on top of the margin: the top is 47 + 16 = 63 and the height 844 − 47 −
        // 34 − 32 = 731.
        QCOMPARE(phonePage, QRectF(16, 63, 358, 731));
        const CorvatDialogLayout phone = CorvatDialogLayout::forWindow(QSizeF(390, 844), 47);
        // The page is narrower than 560, so its 358 is the limit; the height gives up the reserve
        // of 1.
        QCOMPARE(phone.maxCardSize(phonePage.size()), QSizeF(358, 730));
        // A short card sits centred; centred lower than the reserve anyway.
        QCOMPARE(phone.cardPosition(phonePage.size(), QSizeF(358, 200)).y(), (731 - 200) / 2.0);
        // With a larger reserve a card whose centre would rise above it is pushed down.
        const CorvatDialogLayout reserved = CorvatDialogLayout::forWindow(QSizeF(390, 844), 0);
        // No inset at the top, so the full 48 is reserved. Centring a card of 620 in 700 would put
        // it at 40, above the reserve, so it moves to 48, where 48 + 620 = 668 still fits. A card
        // of 680 does not fit in the 652 below the reserve and is centred at 10.
        QCOMPARE(reserved.topReserve, 48.0);
        QCOMPARE(reserved.cardPosition(QSizeF(358, 700), QSizeF(358, 620)).y(), 48.0);
        // A card taller than the space below the reserve is centred, not pushed down.
        QCOMPARE(reserved.cardPosition(QSizeF(358, 700), QSizeF(358, 680)).y(), 10.0);

        // A card shown keeps its top while it grows or shrinks and still fits below it
        // (an error line appearing or going); past the foot it is placed again.
        QCOMPARE(desktop.keptPosition(page.size(), QSizeF(560, 320), 184), QPointF(344, 184));
        // Centring afresh would give (668 − 280) / 2 = 194 and make the card jump by 10 while it
        // is being read.
        QCOMPARE(desktop.keptPosition(page.size(), QSizeF(560, 280), 184), QPointF(344, 184));
        // 184 + 600 = 784 is past the page's 668, so the old top is given up and the card is
        // centred: (668 − 600) / 2 = 34.
        QCOMPARE(desktop.keptPosition(page.size(), QSizeF(560, 600), 184), QPointF(344, 34));
        // A negative top means that no position is kept yet, and the card is placed as if it were
        // new.
        QCOMPARE(desktop.keptPosition(page.size(), QSizeF(560, 300), -1), QPointF(344, 184));

        // The on-screen keyboard raises the page's foot.
        QCOMPARE(CorvatDialogLayout::page(QSizeF(390, 844), QMarginsF(), 300).height(), 844 - 32 - 300.0);

        // Starts from an equal copy and changes one field at a time, so each check shows that this
        // field alone asks for a new layout.
        CorvatDialogLayout changed = phone;
        QVERIFY(!changed.needsRelayout(phone));
        changed.topReserve = 28;
        QVERIFY(changed.needsRelayout(phone));
        // Back to the equal copy; otherwise the reserve changed above would hide the effect of the
        // anchoring.
        changed = phone;
        changed.anchored = false;
        QVERIFY(changed.needsRelayout(phone));
    }

    // The side form starts at a width of 1024 itself, so 1023 is the widest window with a bottom
    // sheet.
    void sheetForm()
    {
        QVERIFY(corvatSheetIsSide(1024));
        QVERIFY(!corvatSheetIsSide(1023));
        QVERIFY(corvatSheetIsSide(1920));
        QVERIFY(!corvatSheetIsSide(390));
    }

    // The mark is the first visible character in upper case, where a character is what the reader
    // sees as one and may take several UTF-16 units. A name with nothing but blanks gives C.
    void markCharacter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mark");
        QTest::newRow("blanks before a Cyrillic word") << QStringLiteral("  кофейня") << QStringLiteral("К");
        QTest::newRow("empty") << QString() << QStringLiteral("C");
        QTest::newRow("blank") << QStringLiteral(" \t ") << QStringLiteral("C");
        QTest::newRow("Latin") << QStringLiteral("tarvo cafe") << QStringLiteral("T");
        QTest::newRow("Kazakh letter") << QStringLiteral("қымыз") << QStringLiteral("Қ");
        // A family: four people joined by zero-width joiners, eleven UTF-16 units.
        QTest::newRow("joined emoji") << QStringLiteral(
            "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 Дом")
                                      << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
        // A flag is two code points, four UTF-16 units; taking the first unit or the first code
        // point would leave half of it.
        QTest::newRow("flag") << QStringLiteral("\U0001F1F0\U0001F1FF Kazakh")
                              << QStringLiteral("\U0001F1F0\U0001F1FF");
        // Upper case changes the letter and keeps the combining accent that follows it.
        QTest::newRow("letter with accent") << QStringLiteral("e\u0301clair") << QStringLiteral("E\u0301");
    }
    void markCharacter()
    {
        QFETCH(QString, name);
        QFETCH(QString, mark);
        QCOMPARE(corvatMarkCharacter(name), mark);
    }

    // The screen multiplies the size by the scale again, so the theme's size has to shrink above
    // 1.3: 14 × 1.3 / 2.0 = 9.1, and 9.1 × 2.0 = 18.2 on screen. Up to and including 1.3 the size
    // stays at 14.
    void labelCap_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("size");
        QTest::newRow("2.0") << 2.0 << 9.1;
        QTest::newRow("1.5") << 1.5 << 14 * 1.3 / 1.5;
        QTest::newRow("1.3") << 1.3 << 14.0;
        QTest::newRow("1.2") << 1.2 << 14.0;
        QTest::newRow("1.0") << 1.0 << 14.0;
    }
    void labelCap()
    {
        QFETCH(double, scale);
        QFETCH(double, size);
        const CorvatThemeData light = corvatTheme(BrandPalette::corvat(), CorvatColors::Brightness::light);
        // The rows are worked out from 14, so a change of the theme's label size is reported here
        // rather than as a wrong cap.
        QCOMPARE(light.textField.label.size, 14.0);
        const CorvatSystemBars bars = corvatSystemBars(light, scale);
        QCOMPARE(bars.theme.textField.label.size, size);
        // On screen at most 1.3 times the designed size: 18.2 at a scale of 2.0.
        QVERIFY(bars.theme.textField.label.size * scale <= 14 * std::max(1.3, scale) + 1e-9);
        // Only the size of the label is touched: its letter spacing and the size of the text typed
        // in the field stay as the theme has them.
        QCOMPARE(bars.theme.textField.label.letterSpacing, light.textField.label.letterSpacing);
        QCOMPARE(bars.theme.textField.input.size, light.textField.input.size);
        // A size of 0 is taken as the usual 14, hence again 14 × 1.3 / 2.0.
        QCOMPARE(corvatCappedLabelSize(0, 2.0), 9.1);
    }

    void systemBarsFollowTheTheme()
    {
        const CorvatThemeData light = corvatTheme(BrandPalette::corvat(), CorvatColors::Brightness::light);
        const CorvatThemeData dark = corvatTheme(BrandPalette::corvat(), CorvatColors::Brightness::dark);
        const CorvatSystemBarsStyle l = corvatSystemBars(light, 1.0).bars;
        const CorvatSystemBarsStyle d = corvatSystemBars(dark, 1.0).bars;
        // The flags speak of the icons, not the bar: the light theme needs dark icons to be seen,
        // the dark theme light ones.
        QVERIFY(l.darkStatusIcons && l.darkNavigationIcons);
        QVERIFY(!d.darkStatusIcons && !d.darkNavigationIcons);
        QCOMPARE(l.navigationBar, QColor(QStringLiteral("#F4F5F7")));
        QCOMPARE(d.navigationBar, QColor(QStringLiteral("#121418")));
    }

    // Tap times in milliseconds from the start; which taps fire.
    void fiveTaps_data()
    {
        // Firing taps are given by index from 0, so 4 means the fifth tap.
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QList<int>>("firing");
        // The fifth tap comes 3700 ms after the first, which has gone out of the 3-second span by
        // then and leaves only four or fewer to count.
        QTest::newRow("four, a pause, one") << QList<int>{0, 200, 400, 600, 3700} << QList<int>{};
        QTest::newRow("five within 3 s") << QList<int>{0, 500, 1000, 1500, 2000} << QList<int>{4};
        // Taps 1 to 5 also lie within 3 seconds, but firing clears the count, so the sixth tap is
        // the first of a new series.
        QTest::newRow("a sixth right after starts anew") << QList<int>{0, 100, 200, 300, 400, 500} << QList<int>{4};
        // The second firing needs five new taps after the first, which puts it at index 9.
        QTest::newRow("ten quick taps: twice") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{4, 9};
        // The first tap is exactly 3 s older than the fifth: still counted.
        QTest::newRow("exactly 3 s") << QList<int>{0, 1000, 2000, 2500, 3000} << QList<int>{4};
        QTest::newRow("just over 3 s") << QList<int>{0, 1000, 2000, 2500, 3001} << QList<int>{};
        // Any five taps in a row span 4 × 800 = 3200 ms, so going on tapping at this pace does not
        // help.
        QTest::newRow("800 ms apart: never five in 3 s") << QList<int>{0, 800, 1600, 2400, 3200, 4000} << QList<int>{};
    }
    void fiveTaps()
    {
        QFETCH(QList<int>, taps);
        QFETCH(QList<int>, firing);
        qint64 now = 0;
        CorvatFiveTaps trigger;
        // The test moves the time itself, so no row has to wait. The clock reads now by reference,
        // so now is declared before the trigger and outlives it.
        CorvatFiveTapsPrivate::setClock(trigger, [&now] { return now; });
        QSignalSpy triggered(&trigger, &CorvatFiveTaps::triggered);
        QList<int> fired;
        for (qsizetype i = 0; i < taps.size(); ++i) {
            // The clock counts in microseconds, so the table's milliseconds are multiplied by
            // 1000. The large base gives times of the size a real clock has instead of starting at
            // 0.
            now = 1'700'000'000'000'000 + qint64(taps[i]) * 1000;
            if (trigger.tap())
                fired.append(int(i));
        }
        QCOMPARE(fired, firing);
        // tap() tells its caller and the signal tells listeners; the two must agree on how often
        // it fired.
        QCOMPARE(triggered.count(), firing.size());
    }

    void hardKeyboard()
    {
        // Linux and Windows both have one.
        QVERIFY(corvatHasHardKeyboard());
    }

    // The object is shared by the process. The first check needs it untouched by the tests before,
    // and the invalid values at the end leave it at 1.0 again.
    void textScale()
    {
        CorvatTextScale *scale = CorvatTextScale::instance();
        QCOMPARE(scale->value(), 1.0);
        QSignalSpy changed(scale, &CorvatTextScale::valueChanged);
        scale->setValue(1.5);
        // Setting the value in force must be silent, which is why one signal is expected after two
        // calls.
        scale->setValue(1.5);
        QCOMPARE(changed.count(), 1);
        // A scale that is negative or not a number falls back to 1.0 and is not kept, so sizes
        // multiplied by it stay usable.
        scale->setValue(-2);
        QCOMPARE(scale->value(), 1.0);
        scale->setValue(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(scale->value(), 1.0);
        // The last argument caps the scale, not the size: 24 × 1.25 = 30 in place of 48. A scale
        // of 1.1 is below the cap and is used as it is, and without a cap 14 × 2.0 gives 28.
        QCOMPARE(CorvatTextScale::scaled(24, 2.0, 1.25), 30.0);
        QCOMPARE(CorvatTextScale::scaled(24, 1.1, 1.25), 24 * 1.1);
        QCOMPARE(CorvatTextScale::scaled(14, 2.0), 28.0);
    }
};

int main(int argc, char **argv)
{
    // Fonts and text measurement need a QGuiApplication, so it exists before any test runs.
    QGuiApplication app(argc, argv);
    TestWidgetRules test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_widget_rules.moc"
