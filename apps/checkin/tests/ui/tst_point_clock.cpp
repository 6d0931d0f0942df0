#include "PointFixture.h"
#include "ui/PointClock.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

QDateTime local(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2026, 12, 21), QTime(h, m, s, ms), Qt::LocalTime).toUTC();
}

} // namespace

class TestPointClock : public QObject {
    Q_OBJECT

private slots:
    void clockText_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::newRow("morning") << local(9, 5, 59, 999) << QStringLiteral("09:05");
        QTest::newRow("afternoon") << local(17, 30, 0) << QStringLiteral("17:30");
        QTest::newRow("midnight") << local(0, 0, 1) << QStringLiteral("00:00");
        QTest::newRow("last minute") << local(23, 59, 30) << QStringLiteral("23:59");
    }
    void clockText()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(PointClock::clockText(now), text);
    }

    // The tick lands just past the turn of the second, wherever in the second it starts.
    void alignedToTheSecond()
    {
        QCOMPARE(PointClock::untilNextSecond(local(10, 0, 0, 250)), 755ms);
        QCOMPARE(PointClock::untilNextSecond(local(10, 0, 0, 0)), 1005ms);
        QCOMPARE(PointClock::untilNextSecond(local(10, 0, 0, 999)), 6ms);
    }

    // With a rotating code the tick keeps step with the server's second: just after each
    // whole second before the renewal plus the 300 ms lag, and just after the turn of
    // the wall-clock minute when that comes first; without one, the wall-clock second.
    void tickInStepWithTheServer_data()
    {
        QTest::addColumn<QDateTime>("wall");
        QTest::addColumn<qint64>("serverAhead"); // ms; none: no rotating code
        QTest::addColumn<qint64>("renewalIn");   // ms of server time
        QTest::addColumn<qint64>("until");
        QTest::newRow("no code") << local(10, 0, 0, 250) << qint64(-1) << qint64(0) << qint64(755);
        QTest::newRow("5.2 s to renewal") << local(10, 0, 10, 0) << qint64(0) << qint64(5'200) << qint64(505);
        QTest::newRow("0.7 s to renewal") << local(10, 0, 10, 0) << qint64(0) << qint64(700) << qint64(1'005);
        QTest::newRow("server 123.4 s ahead") << local(10, 0, 10, 0) << qint64(123'400) << qint64(9'950) << qint64(255);
        QTest::newRow("renewal passed, code awaited")
            << local(10, 0, 10, 0) << qint64(0) << qint64(-100) << qint64(205);
        QTest::newRow("the minute turns first") << local(10, 0, 59, 900) << qint64(0) << qint64(5'200) << qint64(105);
    }
    void tickInStepWithTheServer()
    {
        QFETCH(QDateTime, wall);
        QFETCH(qint64, serverAhead);
        QFETCH(qint64, renewalIn);
        QFETCH(qint64, until);
        std::optional<QDateTime> serverNow;
        std::optional<QDateTime> renewal;
        if (serverAhead >= 0) {
            serverNow = wall.addMSecs(serverAhead);
            renewal = serverNow->addMSecs(renewalIn);
        }
        QCOMPARE(PointClock::untilNextTick(wall, serverNow, renewal).count(), until);
    }

    // The clock and the countdown follow the controller's clock and code; each tells only
    // when its own text changes.
    void tellsOnlyWhatChanged()
    {
        PointFixture point;
        point.now = local(12, 0, 58, 100);
        PointClock clock;
        clock.setController(&point.controller);
        QCOMPARE(clock.time(), QStringLiteral("12:00"));
        QCOMPARE(clock.seconds(), 0); // no code yet

        QSignalSpy time(&clock, &PointClock::timeChanged);
        QSignalSpy seconds(&clock, &PointClock::secondsChanged);
        PointCode code;
        code.qr = QStringLiteral("Q1");
        code.refreshAt = point.now.addMSecs(12'300);
        PointControllerPrivate::setCode(point.controller, code);
        emit point.controller.changed(); // a new code shows at once
        QCOMPARE(clock.seconds(), 13);
        QCOMPARE(seconds.size(), 1);
        QCOMPARE(time.size(), 0);

        // The next second, within the minute: only the countdown.
        point.now = point.now.addSecs(1);
        emit point.controller.changed();
        QCOMPARE(clock.seconds(), 12);
        QCOMPARE(seconds.size(), 2);
        QCOMPARE(time.size(), 0);

        // The minute turns.
        point.now = point.now.addSecs(1);
        emit point.controller.changed();
        QCOMPARE(clock.time(), QStringLiteral("12:01"));
        QCOMPARE(time.size(), 1);

        // Nothing moved: nobody is told.
        emit point.controller.changed();
        QCOMPARE(time.size(), 1);
        QCOMPARE(seconds.size(), 3);
    }

    // Left to itself the clock ticks once a second.
    void ticks()
    {
        PointFixture point;
        point.now = local(8, 59, 59, 500);
        PointClock clock;
        clock.setController(&point.controller);
        clock.componentComplete();
        QCOMPARE(clock.time(), QStringLiteral("08:59"));
        point.now = local(9, 0, 0, 10);
        QTRY_COMPARE_WITH_TIMEOUT(clock.time(), QStringLiteral("09:00"), 1500);
    }
};

QTEST_GUILESS_MAIN(TestPointClock)
#include "tst_point_clock.moc"
