// A simulated day of the bound point against the development server: the point and the
// server share one clock that moves only when the test moves it, so 24 hours of
// 30-second codes (2,880 renewals) take seconds and no real time enters a figure. Every pending refresh is run as soon as the clock reaches it;
// now and then the link is lost for one refresh. Throughout, exactly one refresh is
// pending and every renewal comes right after the server's; at the end no request is
// left and the heap is where it was.

#include "BoundPoint.h"
#include "TestOptions.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#  include <malloc.h>
#endif

using namespace std::chrono_literals;

namespace {

// Bytes in use on the heap.
qint64 heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}

} // namespace

class TestSimulatedDay : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    // The one clock of the point and the server.
    QDateTime m_now = QDateTime::currentDateTimeUtc();
    std::unique_ptr<devserver::DevServer> m_server;

    // Every server of the network refuses connections, or none.
    void everyServerRefuses(bool refuses)
    {
        devserver::World &world = m_server->world();
        QStringList services{QStringLiteral("edge:") + branch};
        for (const devserver::Server &server : world.state.servers)
            services.append(server.id);
        for (const QString &service : services) {
            if (refuses)
                world.outages.insert(service, devserver::Outage::refuse);
            else
                world.outages.remove(service);
        }
    }

private slots:
    void initTestCase()
    {
        devserver::DevServerOptions options = devserver::test::testServerOptions(m_folder.path());
        options.clock = [this] { return m_now; };
        m_server = std::make_unique<devserver::DevServer>(options);
        m_server->start();
    }
    void cleanupTestCase() { m_server.reset(); }

    void aDayOfCodes()
    {
        constexpr int renewals = 2880;
        constexpr std::chrono::milliseconds retry = 5s;
        Point point(
            *m_server, [this] { return m_now; }, retry);
        PointController &controller = *point.controller;
        QTimer &timer = PointControllerPrivate::timer(controller);

        int probed = 0;
        // Moves the clock to the pending refresh and runs it; gives the time it ran.
        const auto runPending = [&] {
            if (!PointControllerPrivate::timerPending(controller))
                throw std::runtime_error("no refresh pending");
            // The probes of the server's time due before it run first, each at its moment.
            QTimer &probes = PointControllerPrivate::probeTimer(controller);
            while (probes.isActive()
                   && PointControllerPrivate::probeDue(controller) < PointControllerPrivate::due(controller)) {
                m_now = QDateTime::fromMSecsSinceEpoch(PointControllerPrivate::probeDue(controller).count(), Qt::UTC);
                probes.stop();
                await(PointControllerPrivate::probe(controller));
                ++probed;
            }
            m_now = QDateTime::fromMSecsSinceEpoch(PointControllerPrivate::due(controller).count(), Qt::UTC);
            QEventLoop loop;
            const auto connection = connect(&controller, &PointController::changed, &loop, &QEventLoop::quit);
            // A timer of this scope: a single-shot one would outlive it by its wait.
            QTimer giveUp;
            giveUp.setSingleShot(true);
            connect(&giveUp, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
            giveUp.start(10s);
            const QDateTime ran = m_now;
            timer.start(0);
            const int failed = loop.exec();
            disconnect(connection);
            if (failed)
                throw std::runtime_error("the refresh did not end");
            return ran;
        };

        qint64 heapAtStart = 0;
        qint64 latest = 0;
        std::vector<qint64> lates;
        int losses = 0;
        for (int renewal = 1; renewal <= renewals; ++renewal) {
            QVERIFY(controller.code());
            const QDateTime due = controller.code()->refreshAt;
            if (renewal % 97 == 0) {
                // The link is lost: the code stays, the retry is the one pending refresh.
                everyServerRefuses(true);
                runPending();
                everyServerRefuses(false);
                QCOMPARE(controller.link(), PointLink::Offline);
                QVERIFY(controller.code());
                QVERIFY(PointControllerPrivate::timerPending(controller));
                QCOMPARE(PointControllerPrivate::timerDelay(controller), retry);
                ++losses;
            }
            // How far the point's estimate of the server's time may be behind it.
            const qint64 width = PointControllerPrivate::serverClock(controller).width().value_or(1000ms).count();
            const qint64 late = due.msecsTo(runPending());
            QCOMPARE(controller.link(), PointLink::Online);
            QVERIFY(PointControllerPrivate::timerPending(controller));
            if (renewal % 97 != 0) {
                // Right after the server's renewal: 300 ms, plus how far the estimate of
                // the server's time was behind it (at most the bounds' width, which the
                // probes between renewals keep narrow).
                QVERIFY2(
                    late >= 300 && late < 300 + width + 1000,
                    qPrintable(
                        QStringLiteral("renewal %1: %2 ms late, bounds %3 ms wide").arg(renewal).arg(late).arg(width)));
                latest = std::max(latest, late);
                lates.push_back(late);
            }
            // The next code, none skipped.
            QCOMPARE(controller.code()->refreshAt, due.addSecs(30));
            if (renewal == 100)
                heapAtStart = heapInUse();
        }
        QCOMPARE(losses, renewals / 97);
        // Once the bounds are narrow the renewals come right after the server's: the
        // typical one within a few tens of milliseconds of the 300 ms lag.
        std::nth_element(lates.begin(), lates.begin() + std::ptrdiff_t(lates.size() / 2), lates.end());
        const qint64 median = lates[lates.size() / 2];
        QVERIFY2(median < 300 + 50, qPrintable(QStringLiteral("median %1 ms late").arg(median)));
        QVERIFY(QTest::qWaitFor([&] { return controller.findChildren<QNetworkReply *>().isEmpty(); }, 2000));
        const qint64 grown = heapInUse() - heapAtStart;
        qInfo("%d renewals, %d link losses, %d probes, latest renewal %lld ms after the server's, heap grown by %lld "
              "bytes",
              renewals, losses, probed, qlonglong(latest), qlonglong(grown));
        QVERIFY2(grown < 2 * 1024 * 1024, qPrintable(QString::number(grown)));
    }
};

QTEST_GUILESS_MAIN(TestSimulatedDay)
#include "tst_simulated_day.moc"
