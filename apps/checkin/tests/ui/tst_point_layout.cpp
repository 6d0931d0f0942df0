#include "ui/PointLayout.h"

#include <QTest>

namespace {

void near(double actual, double expected, const char *what)
{
    QVERIFY2(qAbs(actual - expected) < 1e-6,
             qPrintable(QStringLiteral("%1: %2, expected %3").arg(QLatin1String(what)).arg(actual).arg(expected)));
}

} // namespace

class TestPointLayout : public QObject {
    Q_OBJECT

private slots:
    // The arrangement and the sizes that follow from it, for the windows the point meets.
    void sizes_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("sideMargin");
        QTest::addColumn<double>("topMargin");
        QTest::addColumn<double>("qrSide"); // wide: the fixed side; tall: 0
        QTest::addColumn<double>("maxSide");
        QTest::addColumn<bool>("linkText");
        QTest::addColumn<double>("logoSize");
        QTest::addColumn<double>("clockSize");
        QTest::addColumn<double>("titleSize");
        QTest::addColumn<double>("stepsScale");

        // min(1.5, 1.35); the height leaves more than 460 x 1.35 for the square.
        QTest::newRow("1920x1080") << 1920.0 << 1080.0 << true << 1.35 << 54.0 << 24.0 << 621.0 << 621.0 << true << 30.0
                                   << 151.2 << 48.0 << 1.2;
        // The reference size: 800 - 40 - 48 - 12 - 90 leaves 610, capped at 460.
        QTest::newRow("1280x800") << 1280.0 << 800.0 << true << 1.0 << 40.0 << 20.0 << 460.0 << 460.0 << true << 24.0
                                  << 112.0 << 40.0 << 1.0;
        // Portrait: the tall arrangement caps the square at 520 (800 - 2 x 31.2 is more).
        QTest::newRow("800x1280") << 800.0 << 1280.0 << false << 800.0 / 820 << 32 * 800.0 / 820 << 20 * 800.0 / 820
                                  << 0.0 << 520.0 << true << 24 * 800.0 / 820 << 88 * 800.0 / 820 << 30 * 800.0 / 820
                                  << 800.0 / 820;
        // Phone size: the scale at its floor, fixed 16 margins, no link text.
        QTest::newRow("360x640") << 360.0 << 640.0 << false << 0.46 << 16.0 << 16.0 << 0.0 << 328.0 << false << 20.0
                                 << 88 * 0.46 << 21.0 << 0.75;
        // 700 >= 1.15 x 600 = 690 and 700 >= 700: wide, at the scale's floor of 0.7;
        // the square takes its cap of 460 x 0.7.
        QTest::newRow("700x600") << 700.0 << 600.0 << true << 0.7 << 28.0 << 16.0 << 322.0 << 322.0 << true << 20.0
                                 << 78.4 << 28.0 << 0.75;
        // One pixel narrower is tall.
        QTest::newRow("699x600") << 699.0 << 600.0 << false << 699.0 / 820 << 32 * 699.0 / 820 << 20 * 699.0 / 820
                                 << 0.0 << 520.0 << true << 24 * 699.0 / 820 << 88 * 699.0 / 820 << 30 * 699.0 / 820
                                 << 699.0 / 820;
        // Wide enough but not 1.15 times the height: tall, scale capped at 1.2, the steps
        // at 1.1.
        QTest::newRow("1000x900") << 1000.0 << 900.0 << false << 1.2 << 38.4 << 24.0 << 0.0 << 520.0 << true << 28.8
                                  << 105.6 << 36.0 << 1.1;
        // Flat: the square keeps its floor of 200 although the body is lower.
        QTest::newRow("800x300") << 800.0 << 300.0 << true << 0.7 << 28.0 << 16.0 << 200.0 << 200.0 << true << 20.0
                                 << 78.4 << 28.0 << 0.75;
        // Below 600 wide the header drops its link text.
        QTest::newRow("599x900") << 599.0 << 900.0 << false << 599.0 / 820 << 32 * 599.0 / 820 << 16.0 << 0.0 << 520.0
                                 << false << 20.0 << 88 * 599.0 / 820 << 30 * 0.73048780 << 0.75;
        QTest::newRow("600x900") << 600.0 << 900.0 << false << 600.0 / 820 << 32 * 600.0 / 820 << 16.0 << 0.0 << 520.0
                                 << true << 20.0 << 88 * 600.0 / 820 << 30 * 600.0 / 820 << 0.75;
    }
    void sizes()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, wide);
        QFETCH(double, scale);
        QFETCH(double, sideMargin);
        QFETCH(double, topMargin);
        QFETCH(double, qrSide);
        QFETCH(double, maxSide);
        QFETCH(bool, linkText);
        QFETCH(double, logoSize);
        QFETCH(double, clockSize);
        QFETCH(double, titleSize);
        QFETCH(double, stepsScale);

        const PointLayout l = pointLayout(width, height);
        QCOMPARE(l.wide, wide);
        near(l.scale, scale, "scale");
        near(l.sideMargin, sideMargin, "side margin");
        near(l.topMargin, topMargin, "top margin");
        near(l.headerGap, 12 * scale, "header gap");
        near(l.qrSide, qrSide, "QR side");
        near(l.maxSide, maxSide, "largest side");
        QCOMPARE(l.linkText, linkText);
        near(l.logoSize, logoSize, "logo");
        near(l.clockSize, clockSize, "clock");
        QVERIFY2(qAbs(l.titleSize - titleSize) < 1e-4, qPrintable(QString::number(l.titleSize)));
        near(l.stepsScale, stepsScale, "steps scale");
        near(l.stepCircle, 34 * stepsScale, "step circle");
        near(l.stepTextSize, 20 * stepsScale, "step text");
        near(l.contentWidth, width - 2 * sideMargin, "content width");
        near(l.bodyHeight, height - 2 * topMargin - 48 - 12 * scale, "body height");
        if (wide) {
            near(l.columnGap, 56 * scale, "column gap");
            // The square fits the body with room for the countdown under it.
            QVERIFY(l.qrSide <= qMax(200.0, l.bodyHeight - 90 * scale) + 1e-9);
        }
    }

    // Tall: the code area claims at least 240 plus what goes under the square, and the
    // square takes what it is given up to the largest side.
    void tallCodeArea()
    {
        const PointLayout phone = pointLayout(360, 640);
        near(phone.boxGap, 16 * 0.8, "gap under the box");
        near(phone.below(false), 12.8, "below without bar");
        near(phone.below(true), 12.8 + 18, "below with bar");
        near(phone.codeAreaMinHeight(true), 270.8, "least code area");
        near(phone.squareSide(328, phone.codeAreaMinHeight(true), true), 240, "square at the least area");
        near(phone.squareSide(328, 900, true), 328, "square limited by the width");
        near(phone.squareSide(328, 100, false), 100 - 12.8, "short without bar");
        near(phone.squareSide(328, 10, false), 0, "no room");

        const PointLayout portrait = pointLayout(800, 1280);
        near(portrait.squareSide(737.6, 1000, true), 520, "square limited to 520");
        near(portrait.squareSide(737.6, 400, true), 400 - portrait.below(true), "square limited by the height");
        near(PointLayout::quietMargin(500), 32, "quiet margin");
    }
};

QTEST_APPLESS_MAIN(TestPointLayout)
#include "tst_point_layout.moc"
