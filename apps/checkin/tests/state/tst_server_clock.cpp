#include "state/PointModel.h"
#include "state/ServerClock.h"

#include <QTest>

using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

namespace {

// A renewal of the server's codes, on a whole second as the server's are.
const qint64 renewalBase = QDateTime(QDate(2026, 12, 21), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();

QDateTime at(qint64 serverMs)
{
    return QDateTime::fromMSecsSinceEpoch(serverMs, Qt::UTC);
}

// A server whose clock reads monotonic time + `offset` ms, answering `roundTrip` ms
// after the ask, reading its clock halfway; its "date" counts whole seconds.
struct Server {
    qint64 offset;
    qint64 roundTrip;

    // Asks at monotonic `sent`; gives the answer to the clock, and the server's time
    // of the read.
    qint64 ask(ServerClock &clock, qint64 sent) const
    {
        const qint64 read = sent + roundTrip / 2 + offset;
        const qint64 whole = read - ((read % 1000) + 1000) % 1000;
        clock.answered(at(whole), ms(sent), ms(sent + roundTrip));
        return read;
    }
};

qint64 estimateError(const ServerClock &clock, const Server &server, qint64 monotonic)
{
    return server.offset + monotonic - clock.serverTime(ms(monotonic))->toMSecsSinceEpoch();
}

} // namespace

class TestServerClock : public QObject {
    Q_OBJECT

private slots:
    // The point asks for each renewal as the clock says; wherever in the server's second
    // the first answer fell, the bounds close in to about the round trip within five
    // renewals, and no ask ever reaches the server before renewal + 300 ms.
    void convergesToTheRoundTrip_data()
    {
        QTest::addColumn<qint64>("fraction"); // of the server's second at the first answer
        QTest::addColumn<qint64>("roundTrip");
        for (const qint64 roundTrip : {2, 10}) {
            for (const qint64 fraction : {0, 1, 299, 500, 701, 999}) {
                QTest::addRow("first at .%03lld, round trip %lld ms", fraction, roundTrip) << fraction << roundTrip;
            }
        }
        QTest::addRow("round trip 120 ms") << qint64(400) << qint64(120);
    }
    void convergesToTheRoundTrip()
    {
        QFETCH(qint64, fraction);
        QFETCH(qint64, roundTrip);
        ServerClock clock;
        // The first answer, 20 s before a renewal, read at that place in the second.
        const qint64 start = 5'000'000;
        const Server server{renewalBase - 20'000 + fraction - roundTrip / 2 - start, roundTrip};
        server.ask(clock, start);
        QCOMPARE(*clock.width(), ms(1000 + roundTrip));
        qint64 renewal = renewalBase;
        qint64 monotonic = start + roundTrip;
        const qint64 enough = ServerClock::tightEnough.count() + roundTrip;
        for (int renewed = 1; renewed <= 8; ++renewed) {
            const ms lag = clock.lagAfter(at(renewal), renewalLag, ms(monotonic));
            QVERIFY(lag >= renewalLag);
            // Sent when the estimate reaches the renewal plus the lag.
            const qint64 sent = renewal + lag.count() - (clock.serverTime(ms(0))->toMSecsSinceEpoch());
            QVERIFY(sent >= monotonic);
            const qint64 read = server.ask(clock, sent);
            QVERIFY2(read >= renewal + 300,
                     qPrintable(QStringLiteral("renewal %1 read %2 ms after").arg(renewed).arg(read - renewal)));
            monotonic = sent + roundTrip;
            // Never ahead of the server: asks are never early.
            const qint64 error = estimateError(clock, server, monotonic);
            QVERIFY2(error >= 0 && error <= clock.width()->count(), qPrintable(QString::number(error)));
            if (renewed >= 5) {
                QVERIFY2(clock.width()->count() <= enough,
                         qPrintable(QStringLiteral("renewal %1: %2 ms wide").arg(renewed).arg(clock.width()->count())));
                // Tight: from here on the plain lag.
                QCOMPARE(clock.lagAfter(at(renewal + 30'000), renewalLag, ms(monotonic)), renewalLag);
            }
            renewal += 30'000;
        }
    }

    // Answers read at chosen places in the server's second: each bound comes from the
    // answer nearest to a turn of the second, so the bounds are as wide as the gap
    // between the latest reading before a turn and the earliest after it.
    void boundsFromChosenFractions_data()
    {
        QTest::addColumn<QList<qint64>>("fractions");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("error"); // of the estimate
        QTest::newRow("one answer") << QList<qint64>{400} << qint64(1000) << qint64(400);
        QTest::newRow("just after and just before a turn") << QList<qint64>{10, 990} << qint64(20) << qint64(10);
        QTest::newRow("halves") << QList<qint64>{500, 250, 125, 875} << qint64(250) << qint64(125);
        QTest::newRow("same place every time") << QList<qint64>{300, 300, 300, 300} << qint64(1000) << qint64(300);
        QTest::newRow("at the turn itself") << QList<qint64>{0, 999} << qint64(1) << qint64(0);
    }
    void boundsFromChosenFractions()
    {
        QFETCH(QList<qint64>, fractions);
        QFETCH(qint64, width);
        QFETCH(qint64, error);
        ServerClock clock;
        const Server server{renewalBase, 0}; // no round trip: the bounds show the fractions alone
        qint64 monotonic = 0;
        for (const qint64 fraction : fractions) {
            monotonic += 30'000 - (monotonic % 1000) + fraction;
            server.ask(clock, monotonic);
        }
        QCOMPARE(clock.width()->count(), width);
        QCOMPARE(estimateError(clock, server, monotonic), error);
    }

    // The server's clock set (or a cached, replayed answer): bounds that do not meet
    // the kept ones start the window again from that answer; a change within the
    // bounds only narrows them.
    void serverClockSet_data()
    {
        QTest::addColumn<qint64>("change");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("back an hour") << qint64(-3'600'000) << true;
        QTest::newRow("back 5 s") << qint64(-5'000) << true;
        QTest::newRow("forward 5 s") << qint64(5'000) << true;
        QTest::newRow("forward 5 min") << qint64(300'000) << true;
        QTest::newRow("forward 800 ms") << qint64(800) << true;
        QTest::newRow("back 800 ms") << qint64(-800) << true;
        QTest::newRow("unchanged") << qint64(0) << false;
    }
    void serverClockSet()
    {
        QFETCH(qint64, change);
        QFETCH(bool, restarts);
        ServerClock clock;
        Server server{renewalBase, 4};
        // Tight first: answers at fractions that halve the bounds.
        qint64 monotonic = 1'000'000;
        for (const qint64 fraction : {500, 250, 125, 62, 31, 15, 7, 900, 990, 998}) {
            monotonic += 30'000 - (monotonic % 1000) + fraction;
            server.ask(clock, monotonic);
        }
        QVERIFY(clock.width()->count() <= 20);
        server.offset += change;
        monotonic += 30'000 - (monotonic % 1000) + 300;
        const qint64 read = server.ask(clock, monotonic);
        if (restarts) {
            // Exactly the one answer: its date at its arrival, a second and a round trip wide.
            QCOMPARE(clock.width()->count(), 1004);
            QCOMPARE(clock.serverTime(ms(monotonic + 4))->toMSecsSinceEpoch(), read - read % 1000);
        } else {
            QVERIFY(clock.width()->count() <= 20);
        }
        // Either way the estimate is of the server's clock as it is now.
        const qint64 error = estimateError(clock, server, monotonic + 4);
        QVERIFY2(error >= 0 && error <= clock.width()->count(), qPrintable(QString::number(error)));
    }

    // An answer without a usable "date" leaves the estimate; none before any answer with one.
    void answersWithoutDate()
    {
        ServerClock clock;
        clock.answered(std::nullopt, 0ms, 5ms);
        QVERIFY(!clock.known());
        QVERIFY(!clock.serverTime(10ms));
        QCOMPARE(clock.lagAfter(at(renewalBase), renewalLag, 10ms), renewalLag);
        clock.answered(QDateTime(), 0ms, 5ms); // unparsable
        QVERIFY(!clock.known());

        clock.answered(at(renewalBase), 1'000ms, 1'010ms);
        const QDateTime estimate = *clock.serverTime(2'000ms);
        const ms wide = *clock.width();
        clock.answered(std::nullopt, 3'000ms, 3'010ms);
        QCOMPARE(*clock.serverTime(2'000ms), estimate);
        QCOMPARE(*clock.width(), wide);
    }

    // Bounds older than the window leave it: with the best lower bound ageing, asks are
    // aimed again until a fresh answer holds it.
    void windowAges()
    {
        ServerClock clock;
        const Server server{renewalBase, 2};
        qint64 monotonic = 0;
        for (const qint64 fraction : {500, 250, 125, 62, 31, 15, 7, 3, 990, 998}) {
            monotonic += 30'000 - (monotonic % 1000) + fraction;
            server.ask(clock, monotonic);
        }
        const qint64 tight = clock.width()->count();
        QVERIFY(tight <= 20);
        QCOMPARE(clock.lagAfter(at(renewalBase), renewalLag, ms(monotonic)), renewalLag);
        // Half a window on it still holds; a minute before it leaves, it is old.
        const qint64 half = monotonic + std::chrono::milliseconds(ServerClock::window).count() / 2;
        QCOMPARE(clock.lagAfter(at(renewalBase), renewalLag, ms(half)), renewalLag);
        const qint64 later = monotonic + std::chrono::milliseconds(ServerClock::window - 1min).count() + 1'000;
        QVERIFY(clock.lagAfter(at(renewalBase), renewalLag, ms(later)) > renewalLag);
        // A window on, the old answers are gone: a plain answer leaves the bounds wide.
        const qint64 gone = monotonic + std::chrono::milliseconds(ServerClock::window).count() + 1'000;
        server.ask(clock, gone - (gone % 1000) + 300);
        QVERIFY(clock.width()->count() > 900);
    }
};

QTEST_GUILESS_MAIN(TestServerClock)
#include "tst_server_clock.moc"
