/*
 * Checks tarvoPath(), which turns the text of an outline into a QPainterPath, by reading back the
 * path's elements and probing points inside and outside it. Text it cannot draw must end in a
 * TarvoPathError that names the command at fault. The count of parsed texts is shared by the whole
 * process, so the caching test compares it before and after a call and never with a fixed number.
 */
#include "brand/TarvoDrawing.h"
#include "brand/TarvoPath.h"
#include "brand/TarvoPath_p.h"

#include <QTest>

class TestTarvoPath : public QObject {
    Q_OBJECT

private slots:
    void closedTriangle()
    {
        // The pairs after M are lines; Z closes back to the start.
        const QPainterPath path = tarvoPath(QStringLiteral("M0 0 10 0 10 10Z"));
        // Three corners and the line that Z adds back to the start make four elements.
        QCOMPARE(path.elementCount(), 4);
        QCOMPARE(QPointF(path.elementAt(0)), QPointF(0, 0));
        QVERIFY(path.elementAt(0).isMoveTo());
        QCOMPARE(QPointF(path.elementAt(1)), QPointF(10, 0));
        QVERIFY(path.elementAt(1).isLineTo());
        QCOMPARE(QPointF(path.elementAt(2)), QPointF(10, 10));
        QCOMPARE(QPointF(path.elementAt(3)), QPointF(0, 0));
        // The triangle covers the side where x is greater than y, so (8, 2) is inside and (2, 8)
        // is not.
        QVERIFY(path.contains(QPointF(8, 2)));
        QVERIFY(!path.contains(QPointF(2, 8)));
    }

    void commands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QPointF>>("points"); // every element's point in order
        QTest::addColumn<QPointF>("inside");

        QTest::newRow("H and V from the current point")
            << "M1 1 H9 V9 H1 Z" << QList<QPointF>{{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}} << QPointF(5, 5);
        // QPainterPath stores a quadratic curve as a cubic, whose control points lie two thirds of
        // the way from each end to the given one: from (0, 0) towards (5, 10) that is (10/3,
        // 20/3), and from (10, 0) it is (20/3, 20/3).
        QTest::newRow("Q: control point, end")
            << "M0 0 Q5 10 10 0 Z"
            << QList<QPointF>{{0, 0}, {10.0 / 3, 20.0 / 3}, {20.0 / 3, 20.0 / 3}, {10, 0}, {0, 0}} << QPointF(5, 3);
        // Twelve numbers after one C make two curves of three points each; with the start and the
        // closing line that is eight elements.
        QTest::newRow("C repeats while numbers follow")
            << "M0 0 C0 5 5 5 5 0 5 -5 10 -5 10 0 Z"
            << QList<QPointF>{{0, 0}, {0, 5}, {5, 5}, {5, 0}, {5, -5}, {10, -5}, {10, 0}, {0, 0}} << QPointF(2.5, 2);
        // The skipped letters do not end the command in force: the pair after `x` is still drawn
        // as a line by the L before it.
        QTest::newRow("separators, blanks and lower case skipped; decimals and signs")
            << "M-1.5,-.5 l L 3.25;-0.5 x 3.25 2 Z"
            << QList<QPointF>{{-1.5, -0.5}, {3.25, -0.5}, {3.25, 2}, {-1.5, -0.5}} << QPointF(3, 0);
        QTest::newRow("minus sign glued to the number before")
            << "M0 0L10 0L10-10Z" << QList<QPointF>{{0, 0}, {10, 0}, {10, -10}, {0, 0}} << QPointF(8, -2);
    }
    void commands()
    {
        QFETCH(QString, text);
        QFETCH(QList<QPointF>, points);
        QFETCH(QPointF, inside);
        const QPainterPath path = tarvoPath(text);
        QList<QPointF> got;
        for (int i = 0; i < path.elementCount(); ++i)
            got.append(QPointF(path.elementAt(i)));
        // Checked before the loop, which uses the index of `got` on both lists.
        QCOMPARE(got.size(), points.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(qAbs(got[i].x() - points[i].x()) < 1e-9 && qAbs(got[i].y() - points[i].y()) < 1e-9,
                     qPrintable(QStringLiteral("element %1: %2,%3").arg(i).arg(got[i].x()).arg(got[i].y())));
        QVERIFY(path.contains(inside));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // No command has been read yet, so the message has nothing between its quotation marks.
        QTest::newRow("a number before any command") << "10 10 L20 20"
                                                     << "TarvoLogo: the command «» is not drawn";
        QTest::newRow("an arc command") << "M0 0 A5 5 0 0 1 10 10"
                                        << "TarvoLogo: the command «A» is not drawn";
        // Z takes no numbers and is not followed by an implied command, so the first number after
        // it is refused under Z's own name.
        QTest::newRow("numbers after Z") << "M0 0 L5 5 Z 3 3"
                                         << "TarvoLogo: the command «Z» is not drawn";
        QTest::newRow("a pair cut short") << "M0 0 L5"
                                          << "TarvoLogo: the command «L» is short of numbers";
        // C needs six numbers and has five when Z arrives; the error names the unfinished command,
        // not the one that cut it short.
        QTest::newRow("a curve cut short by a command") << "M0 0 C1 1 2 2 3 Z"
                                                        << "TarvoLogo: the command «C» is short of numbers";
    }
    void refused()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            tarvoPath(text);
            // QFAIL returns from the test, so a text accepted by mistake does not get past this
            // line.
            QFAIL("no error");
        } catch (const TarvoPathError &error) {
            QCOMPARE(QString::fromStdString(error.what()), message);
            QCOMPARE(error.source(), text);
        }
    }

    void eachTextIsParsedOnce()
    {
        // No other test here uses this text, so the first call has to parse it and the second has
        // to find it already done.
        const QString text = QStringLiteral("M0 0 L7 0 L7 7 Z");
        const int before = tarvoPathsParsed();
        const QPainterPath first = tarvoPath(text);
        QCOMPARE(tarvoPathsParsed(), before + 1);
        const QPainterPath again = tarvoPath(text);
        QCOMPARE(tarvoPathsParsed(), before + 1);
        QCOMPARE(again, first);

        // The wordmark's outline is one text shared by the light and dark drawings.
        const QString outline = *tarvoWordmark(false).shapes.at(0).path;
        QCOMPARE(*tarvoWordmark(true).shapes.at(0).path, outline);
        const int beforeWordmark = tarvoPathsParsed();
        tarvoPath(outline);
        tarvoPath(*tarvoWordmark(true).shapes.at(0).path);
        // At most one more, not exactly one: the outline may have been parsed earlier in the
        // process, and then neither call adds to the count.
        QVERIFY(tarvoPathsParsed() <= beforeWordmark + 1);
    }

    void wordmarkStaysInsideItsBounds()
    {
        const TarvoDrawing &d = tarvoWordmark(false);
        const QRectF outline = tarvoPath(*d.shapes.at(0).path).boundingRect();
        // The small margin absorbs rounding in the outline's numbers; the message gives left, top,
        // right and bottom.
        QVERIFY2(d.bounds.adjusted(-0.05, -0.05, 0.05, 0.05).contains(outline),
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(outline.left())
                                .arg(outline.top())
                                .arg(outline.right())
                                .arg(outline.bottom())));
        // The outline reaches the left and the bottom of the bounds; the dots the top.
        QVERIFY(qAbs(outline.left() - d.bounds.left()) < 0.5);
        QVERIFY(qAbs(outline.bottom() - d.bounds.bottom()) < 0.5);
        // The status dot is no part of the outline, so its edges come from centre and radius: its
        // top lies on the top of the bounds and its right edge must not pass theirs.
        QCOMPARE(d.dotCentre.y() - d.dotRadius, d.bounds.top());
        QVERIFY(d.dotCentre.x() + d.dotRadius <= d.bounds.right());
    }
};

// Building and measuring a QPainterPath needs no window system, so a plain core application is
// enough.
QTEST_GUILESS_MAIN(TestTarvoPath)
#include "tst_tarvo_path.moc"
