// The bound point under the faults of its network, against the development server
// (in-process, on ports the system picks): every server refusing, hanging, answering a
// gateway's page or its own 503; the edge down or showing a certificate that is not the
// pinned one; the branch without internet; the local clock five minutes off; the device
// revoked or no longer a point; a secure store that cannot be read at start-up. For
// each: what the screen shows (link, code, notice), whether the binding is kept, and that
// the point recovers once the fault is gone.
//
// The faults of the point's own storage have rows of their own: the secure store
// unavailable or locked at start-up and at bind and failing to delete at disconnect or
// revocation, and the preferences unwritable at bind and for the theme, language and
// network theme, in tst_storage_faults beside this file; the disk full while an update
// is kept and a kept update damaged on disk in tst_updates_with_devserver
// (apps/checkin/tests/updates); an installer that cannot start in tst_corvat_update.

#include "BoundPoint.h"
#include "Control.h"
#include "CoroTest.h"
#include "DevServer.h"
#include "MemoryStores.h"
#include "TestOptions.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "net/ServerErrors.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/Strings.h"
#include "state/PointController.h"
#include "state/PointController_p.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace devserver;
using namespace std::chrono_literals;

namespace {

enum class Fault {
    none,
    refuse,
    silent,
    gateway,
    unavailable,
    edgeDown,
    edgeWrongCertificate,
    wrongCertificateCloudDown,
    branchCut,
    clockAhead,
    clockBehind,
    revoked,
    notAPoint
};

enum class Screen { code, offlineWithCode, codeByEdge, unbound, unboundRevoked };

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Screen)

class TestFaultMatrix : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<DevServer> m_server;

    void control(const QString &command, const QJsonObject &args)
    {
        if (test::controlCommand(*m_server, command, args).status != 200)
            throw std::runtime_error("control " + command.toStdString() + " refused");
    }
    void everyServer(const QString &mode)
    {
        control(QStringLiteral("outage"), {{"service", "cloud"}, {"mode", mode}});
        control(QStringLiteral("outage"), {{"service", "edge:" + branch}, {"mode", mode}});
    }
    void apply(Fault fault, const QString &device, bool on)
    {
        switch (fault) {
        case Fault::none:
        case Fault::clockAhead:
        case Fault::clockBehind: return;
        case Fault::refuse: return everyServer(on ? QStringLiteral("refuse") : QStringLiteral("up"));
        case Fault::silent: return everyServer(on ? QStringLiteral("silent") : QStringLiteral("up"));
        case Fault::gateway: return everyServer(on ? QStringLiteral("gateway") : QStringLiteral("up"));
        case Fault::unavailable: return everyServer(on ? QStringLiteral("unavailable") : QStringLiteral("up"));
        case Fault::edgeDown:
            return control(QStringLiteral("outage"), {{"service", "edge:" + branch}, {"mode", on ? "refuse" : "up"}});
        case Fault::wrongCertificateCloudDown:
            return control(QStringLiteral("outage"), {{"service", "cloud"}, {"mode", on ? "refuse" : "up"}});
        case Fault::edgeWrongCertificate:
            return control(QStringLiteral("edge-cert"), {{"branch", branch}, {"mode", on ? "wrong" : "kept"}});
        case Fault::branchCut:
            return control(on ? QStringLiteral("cut") : QStringLiteral("restore"), {{"branch", branch}});
        case Fault::revoked:
            if (on)
                control(QStringLiteral("revoke"), {{"device", device}});
            return;
        case Fault::notAPoint:
            return control(QStringLiteral("device-kind"),
                           {{"device", device}, {"kind", on ? "KIOSK" : "CHECKIN_POINT"}});
        }
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<DevServer>(test::testServerOptions(m_folder.path()));
        m_server->start();
        // A fresh point signs in for every case: more than the directory's lookups of a
        // phone in a minute allow.
        control(QStringLiteral("limits"), {{"lookupsPerMinute", 10000}});
    }
    void cleanupTestCase() { m_server.reset(); }

    void eachFault_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Screen>("screen");
        QTest::newRow("no fault") << Fault::none << Screen::code;
        QTest::newRow("every server refuses connections") << Fault::refuse << Screen::offlineWithCode;
        QTest::newRow("every server hangs") << Fault::silent << Screen::offlineWithCode;
        QTest::newRow("a gateway's page") << Fault::gateway << Screen::offlineWithCode;
        QTest::newRow("the server's own 503") << Fault::unavailable << Screen::offlineWithCode;
        QTest::newRow("the edge down") << Fault::edgeDown << Screen::code;
        QTest::newRow("the edge's certificate not the pinned one") << Fault::edgeWrongCertificate << Screen::code;
        QTest::newRow("wrong edge certificate, cloud down")
            << Fault::wrongCertificateCloudDown << Screen::offlineWithCode;
        QTest::newRow("the branch without internet") << Fault::branchCut << Screen::codeByEdge;
        QTest::newRow("local clock 5 minutes ahead") << Fault::clockAhead << Screen::code;
        QTest::newRow("local clock 5 minutes behind") << Fault::clockBehind << Screen::code;
        QTest::newRow("binding revoked (401)") << Fault::revoked << Screen::unboundRevoked;
        QTest::newRow("not a point (403)") << Fault::notAPoint << Screen::unbound;
    }
    void eachFault()
    {
        QFETCH(Fault, fault);
        QFETCH(Screen, screen);
        const std::chrono::milliseconds shift = fault == Fault::clockAhead ? 5min
            : fault == Fault::clockBehind                                  ? -5min
                                                                           : 0ms;
        // A certificate fault is in place before the point binds: a connection the
        // point already holds to the edge was checked when it was made.
        const bool certificate = fault == Fault::edgeWrongCertificate || fault == Fault::wrongCertificateCloudDown;
        if (certificate)
            apply(Fault::edgeWrongCertificate, QString(), true);
        std::unique_ptr<Point> bound;
        try {
            bound = std::make_unique<Point>(*m_server, shift);
        } catch (const std::exception &error) {
            if (certificate)
                apply(Fault::edgeWrongCertificate, QString(), false);
            QFAIL(error.what());
        }
        Point &point = *bound;
        PointController &controller = *point.controller;
        const QString device = controller.device()->id;
        const std::optional<QString> token = await(point.secure->readToken());
        const QString server = point.prefs.values.value(QStringLiteral("coreUrl"));
        QVERIFY(token && !server.isEmpty());

        if (fault != Fault::edgeWrongCertificate)
            apply(fault, device, true);
        const auto lift = qScopeGuard([&] {
            try {
                apply(fault, device, false);
                if (certificate)
                    apply(Fault::edgeWrongCertificate, device, false);
            } catch (const std::exception &) {
            }
        });
        const QDateTime refreshed = QDateTime::currentDateTimeUtc();
        await(controller.refresh());

        switch (screen) {
        case Screen::code:
        case Screen::codeByEdge:
        case Screen::offlineWithCode: {
            // The binding is kept whole: token, address, device.
            QVERIFY(controller.bound());
            QCOMPARE(await(point.secure->readToken()), token);
            QCOMPARE(point.prefs.values.value(QStringLiteral("coreUrl")), server);
            QVERIFY(controller.device());
            QVERIFY(!controller.notice());
            QVERIFY(controller.code());
            QCOMPARE(controller.link(),
                     screen == Screen::code             ? PointLink::Online
                         : screen == Screen::codeByEdge ? PointLink::ByEdge
                                                        : PointLink::Offline);
            // Exactly one refresh is pending: the retry when offline, else 300 ms after
            // the server's renewal on its own clock, whatever the local clock says. The
            // point's server time is the lower bound of what the answers' "date" headers
            // (whole seconds) allow: never ahead of the server, and behind it by at most
            // the bounds' width. The wait was set within the refresh, some time before
            // now: 300 ms after the renewal on that estimate (the limit below leaves a
            // second more).
            QVERIFY(PointControllerPrivate::timerPending(controller));
            if (screen == Screen::offlineWithCode) {
                QCOMPARE(PointControllerPrivate::timerDelay(controller), controller.retry());
            } else {
                const QDateTime serverNow = QDateTime::currentDateTimeUtc();
                const qint64 behind = controller.serverNow().msecsTo(serverNow);
                const qint64 width = PointControllerPrivate::serverClock(controller).width().value_or(0ms).count();
                QVERIFY2(behind >= -1 && behind <= width + 1,
                         qPrintable(QStringLiteral("%1 ms behind, bounds %2 ms wide").arg(behind).arg(width)));
                const qint64 untilRenewal = serverNow.msecsTo(controller.code()->refreshAt);
                const qint64 refreshTook = refreshed.msecsTo(serverNow);
                // Clock readings and the wait are in whole milliseconds: one each way.
                QVERIFY2(PointControllerPrivate::timerDelay(controller).count() >= untilRenewal + 300 - 1
                             && PointControllerPrivate::timerDelay(controller).count()
                                 <= untilRenewal + behind + 300 + 1000 + refreshTook + 1,
                         qPrintable(QStringLiteral("waits %1 ms, renewal in %2 ms, the refresh took %3 ms")
                                        .arg(PointControllerPrivate::timerDelay(controller).count())
                                        .arg(untilRenewal)
                                        .arg(refreshTook)));
                QVERIFY(controller.secondsLeft() >= 0 && controller.secondsLeft() <= 30);
            }
            break;
        }
        case Screen::unbound:
        case Screen::unboundRevoked:
            // The binding is forgotten: no token, no code; the notice says why.
            QVERIFY(!controller.bound());
            QCOMPARE(await(point.secure->readToken()), std::nullopt);
            QVERIFY(!controller.code());
            QCOMPARE(controller.revoked(), screen == Screen::unboundRevoked);
            QCOMPARE(controller.notice(),
                     std::optional<QString>(screen == Screen::unboundRevoked ? controller.s().deviceRevoked()
                                                                             : controller.s().notAPoint()));
            QVERIFY(!PointControllerPrivate::timerPending(controller));
            return;
        }

        // Once the fault is gone the next refresh brings the point back online.
        apply(fault, device, false);
        if (certificate)
            apply(Fault::edgeWrongCertificate, device, false);
        await(controller.refresh());
        QVERIFY(controller.bound());
        QVERIFY(controller.code());
        QCOMPARE(controller.link(), PointLink::Online);
    }

    // A secure store that cannot be read at start-up (unavailable or locked): the point
    // starts unbound and says why, and nothing of the binding is deleted, so the next
    // start with the store readable is bound again with the same token. Nor is it
    // unbound for good: it reads the store again until it opens (a kiosk's keyring
    // unlocked after the point started), and is then bound with the same token.
    void secureStoreUnreadableAtStart()
    {
        const std::chrono::milliseconds noShift{0};
        Point point(*m_server, noShift);
        const std::optional<QString> token = point.secure->token;
        const QString server = point.prefs.values.value(QStringLiteral("coreUrl"));
        point.controller.reset();

        const auto restart = [&](bool readable) {
            PointControllerOptions options;
            options.storeRetry = 100ms;
            auto store = std::make_unique<MemorySecureStore>();
            store->token = token;
            store->failReads = !readable;
            MemorySecureStore *kept = store.get();
            options.secure = std::move(store);
            auto controller = std::make_unique<PointController>(&point.language, &point.join, &point.prefs,
                                                                &point.themeChoice, std::move(options));
            await(controller->start());
            return std::make_pair(std::move(controller), kept);
        };

        {
            const auto [controller, store] = restart(false);
            QVERIFY(!controller->bound());
            QCOMPARE(controller->notice(), std::optional<QString>(controller->s().secureStore()));
            QCOMPARE(store->deletes, 0);
            QCOMPARE(store->token, token);
            QCOMPARE(point.prefs.values.value(QStringLiteral("coreUrl")), server);

            // Still closed at the next reads; then open.
            QTest::qWait(350);
            QVERIFY(!controller->bound());
            store->failReads = false;
            QTRY_VERIFY_WITH_TIMEOUT(controller->bound() && controller->code(), 10000);
            QCOMPARE(controller->api()->deviceToken, token);
            QVERIFY(!controller->notice());
            QCOMPARE(store->deletes, 0);
        }
        const auto [controller, store] = restart(true);
        QVERIFY(controller->bound());
        QCOMPARE(controller->api()->deviceToken, token);
        QVERIFY(controller->code());
        QVERIFY(!controller->notice());
    }
};

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_fault_matrix.moc"
