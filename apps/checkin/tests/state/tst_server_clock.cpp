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
    qint64 ask(ServerClock &clock, qint64 sent, bool probe = false) const
    {
        const qint64 read = sent + roundTrip / 2 + offset;
        const qint64 whole = read - ((read % 1000) + 1000) % 1000;
        clock.answered(at(whole), ms(sent), ms(sent + roundTrip), probe);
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
    // After the first answer the point probes: each probe is aimed at the middle of the
    // bounds just before a turn of the server's second and brings them to half their
    // width plus half a round trip, whichever side of the turn it lands; within a few
    // probes the bounds are as tight as the round trips allow and the probes stop.
    // From then on every renewal asked on the estimate reaches the server after its
    // renewal + 300 ms and within the bounds' width and a round trip of it.
    void probesConvergeToTheRoundTrip_data()
    {
        QTest::addColumn<qint64>("fraction"); // of the server's second at the first answer
        QTest::addColumn<qint64>("roundTrip");
        for (const qint64 roundTrip : {0, 2, 10}) {
            for (const qint64 fraction : {0, 1, 299, 500, 701, 999}) {
                QTest::addRow("first at .%03lld, round trip %lld ms", fraction, roundTrip) << fraction << roundTrip;
            }
        }
        QTest::addRow("round trip 120 ms") << qint64(400) << qint64(120);
    }
    void probesConvergeToTheRoundTrip()
    {
        QFETCH(qint64, fraction);
        QFETCH(qint64, roundTrip);
        ServerClock clock;
        // The first answer, 20 s before a renewal, read at that place in the second.
        const qint64 start = 5'000'000;
        const Server server{renewalBase - 20'000 + fraction - roundTrip / 2 - start, roundTrip};
        server.ask(clock, start);
        QCOMPARE(*clock.width(), ms(1000 + roundTrip));
        qint64 monotonic = start + roundTrip;
        int probes = 0;
        while (const auto probeAt = clock.probeAt(ms(monotonic))) {
            QVERIFY(++probes <= 10);
            QVERIFY(probeAt->count() >= monotonic);
            // Sent just before a turn of the second on the estimate, by half the bounds
            // and half a round trip.
            const qint64 wide = clock.width()->count();
            const qint64 estimate = clock.serverTime(*probeAt)->toMSecsSinceEpoch();
            QCOMPARE((estimate + (wide + roundTrip + 1) / 2) % 1000, 0);
            server.ask(clock, probeAt->count(), true);
            monotonic = probeAt->count() + roundTrip;
            QVERIFY2(clock.width()->count() <= (wide + roundTrip + 1) / 2,
                     qPrintable(QStringLiteral("%1 ms wide after %2").arg(clock.width()->count()).arg(wide)));
            const qint64 error = estimateError(clock, server, monotonic);
            QVERIFY2(error >= 0 && error <= clock.width()->count(), qPrintable(QString::number(error)));
        }
        QVERIFY(probes >= 1);
        QVERIFY(clock.width()->count() <= roundTrip + ServerClock::probeSlack.count());
        QVERIFY(monotonic - start < 20'000); // tight before the first renewal
        // The renewals, each asked at renewal + 300 ms on the estimate: none early, none
        // late by more than the bounds and a round trip, and no probe between them.
        for (qint64 renewal = renewalBase; renewal < renewalBase + 8 * 30'000; renewal += 30'000) {
            const qint64 sent = renewal + renewalLag.count() - clock.serverTime(0ms)->toMSecsSinceEpoch();
            QVERIFY(sent >= monotonic);
            const qint64 read = server.ask(clock, sent);
            QVERIFY2(read >= renewal + 300 && read <= renewal + 300 + clock.width()->count() + roundTrip,
                     qPrintable(QStringLiteral("read %1 ms after the renewal").arg(read - renewal)));
            monotonic = sent + roundTrip;
            QVERIFY(!clock.probeAt(ms(monotonic)));
        }
    }

    // Round trips that vary: the bounds stop at what the round trips allow, and the
    // probes stop with them (never more than the most a minute allows).
    void probesStopWithVaryingRoundTrips()
    {
        ServerClock clock;
        const qint64 offset = renewalBase + 437;
        const qint64 trips[] = {3, 9, 2, 14, 4, 6, 2, 30, 5, 3};
        qint64 monotonic = 0;
        clock.answered(at(offset - offset % 1000), ms(monotonic), ms(monotonic + 3));
        int probes = 0;
        while (const auto probeAt = clock.probeAt(ms(monotonic))) {
            const qint64 trip = trips[probes % std::size(trips)];
            const qint64 read = probeAt->count() + trip / 3 + offset;
            clock.answered(at(read - read % 1000), *probeAt, *probeAt + ms(trip), true);
            monotonic = probeAt->count() + trip;
            QVERIFY(++probes <= ServerClock::mostProbesAMinute);
            const qint64 error = offset + monotonic - clock.serverTime(ms(monotonic))->toMSecsSinceEpoch();
            QVERIFY2(error >= 0 && error <= clock.width()->count(), qPrintable(QString::number(error)));
        }
        QVERIFY2(clock.width() <= *clock.enoughWidth(), qPrintable(QString::number(clock.width()->count())));
        QVERIFY(clock.width()->count() <= 30);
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
            // Probes start again, aimed at the middle of the new bounds.
            const auto probeAt = clock.probeAt(ms(monotonic + 4));
            QVERIFY(probeAt);
            QCOMPARE((clock.serverTime(*probeAt)->toMSecsSinceEpoch() + (1004 + 4 + 1) / 2) % 1000, 0);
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
        QVERIFY(!clock.probeAt(10ms));
        clock.answered(QDateTime(), 0ms, 5ms); // unparsable
        QVERIFY(!clock.known());

        clock.answered(at(renewalBase), 1'000ms, 1'010ms);
        const QDateTime estimate = *clock.serverTime(2'000ms);
        const ms wide = *clock.width();
        clock.answered(std::nullopt, 3'000ms, 3'010ms);
        QCOMPARE(*clock.serverTime(2'000ms), estimate);
        QCOMPARE(*clock.width(), wide);
    }

    // Forty minutes of renewals every 30 s, probes sent when planned: after the first
    // probes, the bounds stay tight at every renewal (probes start again a minute before
    // the best answers leave the window) and only a few probes go in each window.
    void probesResumeBeforeTheWindowLeaves_data()
    {
        QTest::addColumn<qint64>("fraction");
        QTest::addColumn<qint64>("roundTrip");
        QTest::addColumn<bool>("varies"); // by up to 3 ms from one ask to the next
        for (const qint64 fraction : {0, 180, 563, 999})
            for (const qint64 roundTrip : {1, 3, 8})
                for (const bool varies : {false, true})
                    QTest::addRow("at .%03lld, round trip %lld ms%s", fraction, roundTrip, varies ? ", varying" : "")
                        << fraction << roundTrip << varies;
    }
    void probesResumeBeforeTheWindowLeaves()
    {
        QFETCH(qint64, fraction);
        QFETCH(qint64, roundTrip);
        QFETCH(bool, varies);
        ServerClock clock;
        Server server{renewalBase + fraction, roundTrip};
        int asks = 0;
        // Each ask with its round trip.
        const auto next = [&]() -> const Server & {
            const qint64 extra[] = {0, 2, 1, 3, 0, 1};
            server.roundTrip = roundTrip + (varies ? extra[asks++ % 6] : 0);
            return server;
        };
        qint64 monotonic = 10'000;
        next().ask(clock, monotonic);
        qint64 renewal = renewalBase + 30'000;
        const qint64 windowMs = std::chrono::milliseconds(ServerClock::window).count();
        std::vector<qint64> probed;
        qint64 widest = 0;
        while (monotonic < 4 * windowMs) {
            const qint64 renewalAsk = renewal + renewalLag.count() - clock.serverTime(0ms)->toMSecsSinceEpoch();
            const auto probeAt = clock.probeAt(ms(monotonic));
            if (probeAt && probeAt->count() < renewalAsk) {
                next().ask(clock, probeAt->count(), true);
                probed.push_back(probeAt->count());
                monotonic = probeAt->count() + server.roundTrip;
                continue;
            }
            const qint64 read = next().ask(clock, renewalAsk);
            QVERIFY(read >= renewal + 300);
            if (renewalAsk > windowMs / 10)
                widest = std::max(widest, read - renewal - 300);
            monotonic = renewalAsk + server.roundTrip;
            renewal += 30'000;
        }
        // Never late by more than the tight bounds and a round trip.
        QVERIFY2(widest <= 2 * (roundTrip + (varies ? 3 : 0)) + ServerClock::probeSlack.count() + 1,
                 qPrintable(QString::number(widest)));
        // The first probes, then a few a window.
        QVERIFY(probed.size() >= 2);
        for (qint64 from = windowMs; from + windowMs <= 4 * windowMs; from += windowMs) {
            const auto n =
                std::count_if(probed.begin(), probed.end(), [&](qint64 t) { return t >= from && t < from + windowMs; });
            QVERIFY2(n >= 1 && n <= 5, qPrintable(QStringLiteral("%1 probes from %2 min").arg(n).arg(from / 60'000)));
        }
    }
};

QTEST_GUILESS_MAIN(TestServerClock)
#include "tst_server_clock.moc"
