/*
 * Drives a PointController from stored binding to shown code against in-process HTTP servers and
 * test-controlled clocks. A typical test registers canned replies on a TestServer, builds a Point
 * whose preferences and secure store hold the address and token, and awaits start(). It then moves
 * a clock or swaps a reply, awaits refresh() or emits the timer's timeout by hand, and checks the
 * code, link, notice, token, timer delay and number of requests per path. PointControllerPrivate
 * gives the tests access to setters, timers and routes that the public interface does not offer.
 * Replies are fixed when registered, so they must be in place before the request that reads them.
 */
#include "MemoryStores.h"
#include "CoroTest.h"
#include "TestServer.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/Strings.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"
#include "state/PointController.h"
#include "state/PointController_p.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"

#include <QJsonObject>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The conversion to UTC makes the text end in Z, and the milliseconds keep the fraction of the
// second, as in 2026-12-21T10:00:30.437Z. Dropping them would move a renewal by up to a second,
// more than the 300 ms lag several tests check.
QString iso(const QDateTime &instant)
{
    return instant.toUTC().toString(Qt::ISODateWithMs);
}

// An empty argument leaves its key out instead of sending an empty string, so the default record
// describes a point with no edge, for which the cloud is the sole route. The kind matters:
// refusalsForgetTheBinding shows that a record of another kind ends the binding.
QJsonObject deviceRecord(const QString &edgeUrl = {}, const QString &fingerprint = {})
{
    QJsonObject record{{"id", "dev-1"},
                       {"kind", "CHECKIN_POINT"},
                       {"companyId", "c-1"},
                       {"restaurantName", "Достык"},
                       {"name", "Касса 1"}};
    if (!edgeUrl.isEmpty())
        record.insert("branchEdgeUrl", edgeUrl);
    if (!fingerprint.isEmpty())
        record.insert("branchEdgeFingerprint", fingerprint);
    return record;
}

// Without extra the code has neither "mode" nor "byEdge", so it counts as rotating and its link as
// Online. Extra keys go in last and replace a key of the same name.
QJsonObject shiftCode(const QString &qr, const QDateTime &refreshAt, const QJsonObject &extra = {})
{
    QJsonObject code{{"qr", qr}, {"refreshAt", iso(refreshAt)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        code.insert(it.key(), it.value());
    return code;
}

// Builds an error answer in an envelope of code and message. The tests tell cases apart by the
// HTTP status; the message is filler.
TestServer::Reply error(int status, const char *code)
{
    return TestServer::Reply::json(status, QJsonObject{{"error", QJsonObject{{"code", code}, {"message", "x"}}}});
}

// Counts over the server's whole life and compares the path alone, not the method. A test
// interested in one step therefore takes the count before it and compares the difference.
int count(const TestServer &server, const QString &path)
{
    int n = 0;
    for (const auto &request : server.requests())
        n += request.path == path;
    return n;
}

// Runs the task without waiting for it; `ended` turns true once it has ended.
QCoro::Task<> track(QCoro::Task<> task, bool &ended)
{
    // Swallowing the exception lets the flag turn true for a task that fails as well as for one
    // that returns. The task itself is held by this coroutine, but the flag is a reference, so the
    // caller's bool must outlive the task.
    try {
        co_await std::move(task);
    } catch (...) {
    }
    ended = true;
}

const QString devicesMe = QStringLiteral("/api/v1/devices/me");
const QString shiftQr = QStringLiteral("/api/v1/shift-qr/current");

// A point with a stored binding to the cloud test server, ready to start.
struct Point {
    // The order of these members matters. The store points to prefs, the language and theme choice
    // point to the store, and join points to the directory. C++ builds members in declaration
    // order and destroys them in reverse, so the controller, declared near the end, goes before
    // the objects it was given. The lambdas capture this, so a Point must stay where it was built.
    MemoryPrefsStore prefs;
    SharedPreferencesThemeStore store{&prefs};
    CorvatLanguage language{&store, QStringLiteral("ru")};
    CorvatThemeChoice themeChoice{&store, std::nullopt};
    NetworkDirectory directory{QString()};
    NetworkJoin join{&directory, [this](QString key, std::optional<QString> value) { return prefs.write(key, value); },
                     std::nullopt};
    // options() hands this pointer over to made.secure, so Point itself never deletes it. The raw
    // copy lets a test inspect the token and the delete count; treat it as gone once owned has
    // been reset.
    MemorySecureStore *secure = new MemorySecureStore;
    // The controller's wall clock and monotonic clock; none: the real ones.
    std::function<QDateTime()> clock;
    // The controller's monotonic clock as a test sets it; none: the real one, moved on
    // by `elapsed`.
    std::function<std::chrono::milliseconds()> monotonic;
    // Tests set this as the total shift from the real clock, not as a step: 299 s followed by 301
    // s means two seconds more, not 600.
    std::chrono::milliseconds elapsed{0};
    std::unique_ptr<PointController> owned;
    PointController &controller;

    // `probes`: the point probes the server's time between renewals (off: the requests
    // counted are those of the matter tested).
    explicit Point(const QString &cloudBase = {}, std::optional<QString> token = QStringLiteral("tok"),
                   std::chrono::milliseconds retry = 5s, bool probes = false)
        : owned(std::make_unique<PointController>(&language, &join, &prefs, &themeChoice, options(retry, probes)))
        , controller(*owned)
    {
        // These values are stored after the controller is built, which works because start() is
        // what looks for them. An empty cloudBase leaves the address unset, which gives a point
        // with a token but no server.
        if (!cloudBase.isEmpty())
            prefs.values.insert(QStringLiteral("coreUrl"), cloudBase);
        secure->token = std::move(token);
    }

    // Runs in the initializer of owned, while Point is still being built, so it may use only
    // members declared above owned. The secure store and the clock members are, and they must stay
    // there.
    PointControllerOptions options(std::chrono::milliseconds retry, bool probes)
    {
        PointControllerOptions made;
        made.probes = probes;
        // The function looks at the clock member on each call, so a test can install or replace
        // its clock after the controller exists, even between two refreshes.
        made.clock = [this] { return clock ? clock() : QDateTime::currentDateTimeUtc(); };
        made.monotonic = [this] {
            // The plus binds tighter than the conditional, so elapsed is added to the real clock
            // alone. A test that installs monotonic has to advance its own value; setting elapsed
            // then has no effect.
            return monotonic ? monotonic()
                             : std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                    + elapsed;
        };
        made.retry = retry;
        // Bounds how long an unanswered request can hold up a test. It must stay well above the
        // 400 ms delay used in whileARequestIsSuspended, or the late answer would turn into a
        // timeout.
        made.apiTimeout = 2s;
        made.secure.reset(secure);
        return made;
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Each test builds its own servers and Point, so no binding, code or request count
// carries over from one row to the next.
class TestPointController : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the trust it sets up is in force
    // for every test below.
    void initTestCase() { TestServer::trustTestAuthority(); }

    // Each change tells only its own group, so a binding that reads something else is
    // not evaluated again; changed() follows every change once.
    void eachChangeTellsOnlyItsGroup()
    {
        // No server is needed here: the changes go straight through the private setters, and
        // notify() then sends the signals for whatever differs.
        const QDateTime refreshAt = QDateTime::currentDateTimeUtc().addSecs(20);
        // Sets just the text and the renewal, so two codes built here differ in those alone. That
        // lets the rows change one at a time.
        const auto codeOf = [&](const char *qr, const QDateTime &at) {
            PointCode code;
            code.qr = QString::fromLatin1(qr);
            code.refreshAt = at;
            return code;
        };
        using Change = std::function<void(PointController &)>;
        // Each told list must follow the order of groups below, because the result is gathered by
        // walking that list: "unbound" expects deviceChanged before codeChanged. The row with the
        // same text and a later renewal proves that the renewal time counts as part of the code.
        const struct {
            const char *row;
            Change change;
            QStringList told;
        } rows[] = {
            {"nothing", [](PointController &) {}, {}},
            {"a new code",
             [&](PointController &c) { PointControllerPrivate::setCode(c, codeOf("code-2", refreshAt.addSecs(30))); },
             {"codeChanged"}},
            {"the same text renewed later",
             [&](PointController &c) { PointControllerPrivate::setCode(c, codeOf("code-1", refreshAt.addSecs(30))); },
             {"codeChanged"}},
            {"the link lost",
             [](PointController &c) { PointControllerPrivate::setLink(c, PointLink::Offline); },
             {"linkChanged"}},
            {"the device record renamed",
             [](PointController &c) {
                 // Inserting an existing key replaces its value, so this record differs from the
                 // first in the name alone.
                 QJsonObject renamed = deviceRecord();
                 renamed.insert("name", "Касса 2");
                 PointControllerPrivate::setDevice(c, PointDevice::fromJson(renamed));
                 // A failing QCOMPARE returns from the lambda, not from the test function. The
                 // test still fails, but the rest of the row's checks run.
                 QCOMPARE(c.device()->name, QStringLiteral("Касса 2"));
             },
             {"deviceChanged"}},
            {"an administrator signs in",
             [](PointController &c) {
                 PointControllerPrivate::setAdmin(c,
                                                  BindingAdmin{"https://core.example.org/api/v1",
                                                               "adm",
                                                               "Айгерим",
                                                               std::nullopt,
                                                               {CorvatBindBranch{"r-1", "Достык"}}});
             },
             {"adminChanged"}},
            {"unbound",
             [](PointController &c) {
                 // Binding, device and code are cleared before a single notify(), so the row also
                 // shows that several changes are told together, with changed() sent once.
                 PointControllerPrivate::unbind(c);
                 PointControllerPrivate::setDevice(c, std::optional<PointDevice>());
                 PointControllerPrivate::setCode(c, std::nullopt);
             },
             {"deviceChanged", "codeChanged"}},
        };
        const QStringList groups{"loadingChanged", "deviceChanged", "codeChanged", "linkChanged",
                                 "noticeChanged",  "serverChanged", "adminChanged"};
        for (const auto &row : rows) {
            // A fresh Point for each row keeps one row's change from becoming the starting state
            // of the next.
            Point point({}, std::nullopt);
            PointController &controller = point.controller;
            PointControllerPrivate::bind(controller, QStringLiteral("https://core.example.org/api/v1"), "tok");
            PointControllerPrivate::setDevice(controller, PointDevice::fromJson(deviceRecord()));
            PointControllerPrivate::setCode(controller, codeOf("code-1", refreshAt));
            // Sends the signals of the set-up while nobody is listening. Without this call the
            // binding, device and first code would still be pending, and would be counted as part
            // of the row's change.
            PointControllerPrivate::notify(controller);

            std::vector<std::unique_ptr<QSignalSpy>> spies;
            for (const QString &group : groups) {
                // The leading 2 is the mark that Qt's SIGNAL macro puts before a signature. It is
                // added by hand because the signal's name is known only at run time.
                const QByteArray signal = "2" + group.toLatin1() + "()";
                spies.push_back(std::make_unique<QSignalSpy>(&controller, signal.constData()));
            }
            QSignalSpy changed(&controller, &PointController::changed);
            row.change(controller);
            PointControllerPrivate::notify(controller);
            QStringList told;
            for (std::size_t i = 0; i < spies.size(); ++i) {
                if (spies[i]->count() > 0)
                    told.append(groups[int(i)]);
                // A group may be told once at most per notify(), even when several setters ran
                // before it.
                QVERIFY2(spies[i]->count() <= 1, row.row);
            }
            QVERIFY2(told == row.told, qPrintable(QStringLiteral("%1: %2").arg(row.row, told.join(' '))));
            // This holds for the "nothing" row too: notify() sends changed() even if no group has
            // anything to tell.
            QCOMPARE(changed.count(), 1);
        }
    }

    void firstRunEndsUnbound()
    {
        // With neither token nor address, start() has to end the loading state and stop there,
        // with no timer left behind.
        Point point({}, std::nullopt);
        QSignalSpy changed(&point.controller, &PointController::changed);
        QVERIFY(point.controller.loading());
        await(point.controller.start());
        QVERIFY(!point.controller.loading());
        QVERIFY(!point.controller.api());
        QVERIFY(!PointControllerPrivate::timerPending(point.controller));
        // The end of loading is announced in a single signal.
        QCOMPARE(changed.count(), 1);
    }

    void tokenWithoutAddressStaysStoredAndUnbound()
    {
        Point point({}, QStringLiteral("tok"));
        await(point.controller.start());
        QVERIFY(!point.controller.api());
        // A missing address must not cost the point its token. The delete count is checked as
        // well, so a token deleted and written back would not pass.
        QCOMPARE(point.secure->token, std::optional<QString>(QStringLiteral("tok")));
        QCOMPARE(point.secure->deletes, 0);
    }

    void unreadableSecureStoreStartsUnboundWithNotice()
    {
        TestServer cloud;
        Point point(cloud.url(QStringLiteral("/api/v1")));
        // The address is stored and the server is up, so the failing read is the one obstacle.
        // Without a token no request may go out, which the empty request list confirms.
        point.secure->failReads = true;
        await(point.controller.start());
        QVERIFY(!point.controller.loading());
        QVERIFY(!point.controller.api());
        // Compared with the string the controller itself uses for its current language, so the
        // test does not depend on the wording.
        QCOMPARE(point.controller.notice(), std::optional<QString>(point.controller.s().secureStore()));
        QVERIFY(cloud.requests().isEmpty());
    }

    void startLoadsDeviceAndFirstCode()
    {
        TestServer cloud;
        const QDateTime refreshAt = QDateTime::currentDateTimeUtc().addSecs(20);
        // Both replies are registered before start(), which reads the device record first and asks
        // for the code in the same run.
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        cloud.on("GET", shiftQr, TestServer::Reply::json(200, shiftCode("code-1", refreshAt)));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        await(point.controller.start());

        QVERIFY(!point.controller.loading());
        QVERIFY(point.controller.api());
        QCOMPARE(point.controller.device()->restaurantName, QStringLiteral("Достык"));
        QCOMPARE(point.controller.code()->qr, QStringLiteral("code-1"));
        QCOMPARE(point.controller.link(), PointLink::Online);
        QVERIFY(PointControllerPrivate::timerPending(point.controller));
        // The last request is the one for the code. It names the route taken and carries the
        // stored token under the Device scheme.
        QCOMPARE(cloud.requests().constLast().header("X-Corvat-Route"), QByteArray("CLOUD"));
        QCOMPARE(cloud.requests().constLast().header("Authorization"), QByteArray("Device tok"));
    }

    // The renewal is aimed at the server's clock: a server 5 minutes behind
    // with a code renewed 20 s from its now is asked again about 20.3 s later.
    void refreshAimsAtServerClock()
    {
        TestServer cloud;
        cloud.setDateShift(-5min);
        // The renewal lies 20 s after the server's now but 280 s before the local now. A delay
        // worked out on the local clock would see a renewal long past and come out at the
        // one-second minimum.
        const QDateTime serverNow = QDateTime::currentDateTimeUtc().addSecs(-300);
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        cloud.on("GET", shiftQr, TestServer::Reply::json(200, shiftCode("c", serverNow.addSecs(20))));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        await(point.controller.start());
        QVERIFY(point.controller.code());
        // The offset is the server's time minus the local time, here about -300,000 ms. An HTTP
        // date has whole seconds, so the value can be off by up to a second plus the time of the
        // exchange, hence the 1.5 s of tolerance.
        QVERIFY2(qAbs(point.controller.code()->offset.count() + 300'000) <= 1'500,
                 qPrintable(QString::number(point.controller.code()->offset.count())));
        // The aim is 20 s plus a 300 ms lag. The cut-off fraction of the server's date can
        // lengthen that by up to a second, and the time already spent in the test can shorten it.
        const auto delay = PointControllerPrivate::timerDelay(point.controller);
        QVERIFY2(delay >= 19'500ms && delay <= 21'500ms, qPrintable(QString::number(delay.count())));
    }

    // The server's clock a fraction of a second off the monotonic one, the wall clock
    // 5 minutes off both. Between renewals the point probes the device record (never the
    // code) just before turns of the server's second; from the second renewal on, every
    // code request reaches the server 300 ms after its renewal plus at most the bounds'
    // width, a few milliseconds, and never before it. Offline, no probe is planned.
    void probesBetweenRenewals()
    {
        TestServer cloud;
        // The monotonic clock starts at an arbitrary 1,000,000 ms, and serverNow subtracts the
        // same amount, so moving passed moves the server's time by the same step.
        std::chrono::milliseconds passed{1'000'000};
        const qint64 serverStart = QDateTime(QDate(2026, 12, 21), QTime(10, 0, 3), Qt::UTC).toMSecsSinceEpoch() + 437;
        const auto serverNow = [&] { return serverStart + passed.count() - 1'000'000; };
        // Rounds up to the next multiple of 30 s. The server starts at 10:00:03.437, so the first
        // renewal is at 10:00:30.000.
        qint64 refreshAt = serverStart - serverStart % 30'000 + 30'000;
        // The server as it is at `passed`: its "date" on every answer, its current code.
        const auto answerNow = [&] {
            // The date is cut down to the whole second, as an HTTP date is. At 10:00:03.437 the
            // client reads 10:00:03 and can't see the 437 ms; it can only narrow them down by
            // catching the second as it turns.
            const qint64 read = serverNow();
            const QByteArray date = TestServer::httpDate(QDateTime::fromMSecsSinceEpoch(read - read % 1000, Qt::UTC));
            // The code's number is its renewal divided by 30 s, so each half minute has its own
            // code and a request sent too early would bring back the old one.
            const qint64 renewal = read - read % 30'000 + 30'000;
            const QString qr = QStringLiteral("code-%1").arg(renewal / 30'000);
            cloud.on("GET", shiftQr,
                     TestServer::Reply::json(200, shiftCode(qr, QDateTime::fromMSecsSinceEpoch(renewal, Qt::UTC)))
                         .withHeader("Date", date));
            cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()).withHeader("Date", date));
        };
        // The replies are computed here, not when a request arrives. Every move of passed must be
        // followed by another call before the next request, or the server would answer with a
        // stale date and code.
        answerNow();
        Point point(cloud.url(QStringLiteral("/api/v1")), QStringLiteral("tok"), 5s, true);
        point.monotonic = [&passed] { return passed; };
        // Five minutes ahead of the server. If a timing below read the wall clock, the checks on
        // lateness would miss by minutes.
        point.clock = [&] { return QDateTime::fromMSecsSinceEpoch(serverNow() + 300'000, Qt::UTC); };
        await(point.controller.start());
        PointController &controller = point.controller;
        QTimer &probes = PointControllerPrivate::probeTimer(controller);
        QVERIFY(probes.isActive());

        int probed = 0;
        for (int renewal = 1; renewal <= 6; ++renewal) {
            // The probes planned before the renewal, each at its moment.
            while (probes.isActive()
                   && PointControllerPrivate::probeDue(controller) < PointControllerPrivate::due(controller)) {
                // Jumps straight to the planned moment, so the test runs through minutes of server
                // time without waiting for them.
                passed = PointControllerPrivate::probeDue(controller);
                answerNow();
                // The timer runs on real time. It is stopped so that it can't start the same probe
                // again while the event loop runs inside await; the probe called next arms it
                // again if another is planned.
                probes.stop();
                await(PointControllerPrivate::probe(controller));
                ++probed;
            }
            // The width is how far apart the bounds on the server's clock are. It is read before
            // the refresh, because the answer to that refresh may change the bounds, and the
            // request being judged was planned on these.
            const qint64 width = PointControllerPrivate::serverClock(controller).width()->count();
            passed = PointControllerPrivate::due(controller);
            // The time at which the request would reach the server, measured from the true
            // renewal, which the controller does not know exactly.
            const qint64 late = serverNow() - refreshAt;
            QVERIFY2(late >= 300, qPrintable(QStringLiteral("renewal %1 asked %2 ms after").arg(renewal).arg(late)));
            // With bounds 5 ms apart, for instance, the request may come 300 to 305 ms after the
            // renewal. The width itself must not exceed the slack that the probes are planned
            // with.
            QVERIFY2(late <= 300 + width && width <= ServerClock::probeSlack.count(),
                     qPrintable(QStringLiteral("renewal %1: %2 ms late, %3 wide").arg(renewal).arg(late).arg(width)));
            // The server is now at least 300 ms past the renewal, so it serves the next period's
            // code, which is why the check below expects the old renewal's number plus one.
            answerNow();
            await(controller.refresh());
            QCOMPARE(controller.code()->qr, QStringLiteral("code-%1").arg(refreshAt / 30'000 + 1));
            refreshAt += 30'000;
        }
        // The probes asked the device record alone: one code request a renewal.
        QVERIFY(probed >= 3 && probed <= 16);
        // One code request from start() and one from each of the six refreshes.
        QCOMPARE(count(cloud, shiftQr), 1 + 6);
        // One read from start() and one per probe. The sixth renewal is at 10:03:00, about 177 s
        // after the start, so the five-minute re-check never falls due and adds nothing to this
        // count.
        QCOMPARE(count(cloud, devicesMe), 1 + probed);

        // No route: offline, and no probe until a code is answered again.
        TestServer::Reply down;
        down.status = 502;
        down.body = "<html>Bad Gateway</html>";
        // An HTML page from a gateway is no answer from the server itself, so the route counts as
        // failed.
        cloud.on("GET", shiftQr, down);
        await(controller.refresh());
        QCOMPARE(controller.link(), PointLink::Offline);
        QVERIFY(!probes.isActive());
    }

    // A static code, or no binding: no probe planned, and one run anyway asks nothing.
    void noProbeForAStaticCodeNorUnbound()
    {
        TestServer cloud;
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        // Probes are switched on for this point, so the static mode is what keeps the probe timer
        // idle.
        cloud.on(
            "GET", shiftQr,
            TestServer::Reply::json(
                200, shiftCode("c", QDateTime::currentDateTimeUtc().addSecs(20), QJsonObject{{"mode", "STATIC"}})));
        Point point(cloud.url(QStringLiteral("/api/v1")), QStringLiteral("tok"), 5s, true);
        // A frozen monotonic clock and a "date" on a whole second: the first probe is
        // planned half a second on, never during this test's steps.
        point.monotonic = [] { return 1'000'000ms; };
        await(point.controller.start());
        QVERIFY(point.controller.code() && point.controller.code()->isStatic);
        QVERIFY(!PointControllerPrivate::probeTimer(point.controller).isActive());
        // Called by hand although no timer was running: the probe itself has to notice that there
        // is nothing to measure. The count stays at the one read made by start().
        await(PointControllerPrivate::probe(point.controller));
        QCOMPARE(count(cloud, devicesMe), 1);

        const QDateTime date = QDateTime(QDate(2026, 12, 21), QTime(10, 0, 10), Qt::UTC);
        // Now a rotating code with an explicit date. Its renewal is 20 s after that date, far
        // enough away to leave room for a probe.
        cloud.on("GET", shiftQr,
                 TestServer::Reply::json(200, shiftCode("c", date.addSecs(20)))
                     .withHeader("Date", TestServer::httpDate(date)));
        await(point.controller.refresh());
        QVERIFY(PointControllerPrivate::probeTimer(point.controller).isActive());
        // The frozen clock reads 1,000,000 ms and the first probe is due 500 ms later.
        QCOMPARE(PointControllerPrivate::probeDue(point.controller).count(), 1'000'500);
        // Dropping the binding must also stop the probe planned a moment ago. The probe run by
        // hand afterwards has no server to ask, so the count does not move.
        await(PointControllerPrivate::forget(point.controller));
        QVERIFY(!PointControllerPrivate::probeTimer(point.controller).isActive());
        await(PointControllerPrivate::probe(point.controller));
        QCOMPARE(count(cloud, devicesMe), 1);
    }

    // Every timing reads the server's time from the monotonic clock: the computer's wall
    // clock set 5 minutes either way between two answers changes neither the delay to
    // the next refresh, nor the countdown, nor whether an old code is past its grace.
    void wallClockJumpChangesNoDelay_data()
    {
        QTest::addColumn<qint64>("jumpMs");
        QTest::newRow("no jump") << 0LL;
        QTest::newRow("5 min forward") << 300'000LL;
        QTest::newRow("5 min back") << -300'000LL;
    }
    void wallClockJumpChangesNoDelay()
    {
        QFETCH(qint64, jumpMs);
        // Falls on a whole second, so cutting the date to seconds loses nothing and the expected
        // delays can be exact.
        const QDateTime served(QDate(2026, 12, 21), QTime(10, 0, 10), Qt::UTC);
        TestServer cloud;
        // Registers a code together with the date its answer will carry. The caller moves passed
        // by the same amount, or the server's clock would seem to jump.
        const auto codeAt = [&](const QString &qr, const QDateTime &date, const QDateTime &refreshAt) {
            cloud.on(
                "GET", shiftQr,
                TestServer::Reply::json(200, shiftCode(qr, refreshAt)).withHeader("Date", TestServer::httpDate(date)));
        };
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        codeAt("a", served, served.addSecs(20));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        std::chrono::milliseconds passed{1'000'000};
        point.monotonic = [&passed] { return passed; };
        qint64 jump = 0;
        // At the first answer both terms are zero, so the wall clock and the server agree. From
        // then on jump is their whole difference.
        point.clock = [&] { return served.addMSecs(passed.count() - 1'000'000 + jump); };
        await(point.controller.start());
        PointControllerPrivate::forgetDeviceCheck(point.controller);

        // 30 s on, the wall clock set meanwhile.
        passed += 30s;
        jump = jumpMs;
        codeAt("b", served.addSecs(30), served.addSecs(50));
        await(point.controller.refresh());
        QCOMPARE(point.controller.code()->qr, QStringLiteral("b"));
        // 20 s to the renewal, and the lag.
        QCOMPARE(PointControllerPrivate::timerDelay(point.controller), 20'300ms);
        // The offset does follow the wall clock: with the clock 5 minutes forward, the server is
        // 300,000 ms behind it. It is the timings that must not use it.
        QCOMPARE(point.controller.code()->offset.count(), -jumpMs);
        // Set again while waiting for the renewal.
        jump = -jumpMs;
        // The clock has now swung from one side to the other, ten minutes in the rows with a jump,
        // with no new answer in between. The countdown still shows the 20 s of the last one.
        QCOMPARE(point.controller.secondsLeft(), 20);
        QCOMPARE(point.controller.serverNow(), served.addSecs(30));

        // No route: the code is kept 29 s past its renewal, dropped at 31 s, whatever the wall clock says.
        cloud.on("GET", shiftQr, error(503, "DOWN"));
        // The renewal was 20 s away, so 49 s more puts the server's time 29 s past it, still
        // within the 30 s of grace. The next step of 2 s makes it 31 s.
        passed += 49s;
        await(point.controller.refresh());
        QVERIFY(point.controller.code());
        passed += 2s;
        await(point.controller.refresh());
        QVERIFY(!point.controller.code());
    }

    void nextRefreshDelay_data()
    {
        QTest::addColumn<qint64>("refreshInMs"); // refreshAt minus the server's now
        QTest::addColumn<qint64>("offsetMs");
        QTest::addColumn<bool>("isStatic");
        QTest::addColumn<qint64>("delayMs");
        // The rule behind these rows is the time to the renewal plus 300 ms, never less than 1000
        // ms. The three rows with different offsets give the same delay, because both times are on
        // the server's clock.
        QTest::newRow("20 s ahead, clocks agree") << 20'000LL << 0LL << false << 20'300LL;
        QTest::newRow("20 s ahead, server 5 min behind") << 20'000LL << -300'000LL << false << 20'300LL;
        QTest::newRow("20 s ahead, server 5 min ahead") << 20'000LL << 300'000LL << false << 20'300LL;
        // A renewal already past gives the one-second minimum, not zero or a negative delay, so a
        // server that keeps sending an old renewal is not asked in a tight loop.
        QTest::newRow("already passed") << -5'000LL << 0LL << false << 1'000LL;
        QTest::newRow("just before the server's now") << -10LL << 0LL << false << 1'000LL;
        QTest::newRow("half a second ahead") << 500LL << 0LL << false << 1'000LL;
        // The edge of the minimum: 700 + 300 is exactly 1000 ms. In the next row 800 + 300 gives
        // 1100 ms, and the lag shows again.
        QTest::newRow("0.7 s ahead") << 700LL << 0LL << false << 1'000LL;
        QTest::newRow("0.8 s ahead, server 5 min behind") << 800LL << -300'000LL << false << 1'100LL;
        // A static code ignores its renewal time and is asked for again every minute.
        QTest::newRow("static") << 20'000LL << 0LL << true << 60'000LL;
    }
    void nextRefreshDelay()
    {
        QFETCH(qint64, refreshInMs);
        QFETCH(qint64, offsetMs);
        QFETCH(bool, isStatic);
        QFETCH(qint64, delayMs);
        const QDateTime now(QDate(2026, 12, 21), QTime(10, 0), Qt::UTC);
        // The renewal is written in the server's time, the local now plus the offset plus the
        // wait, and the code carries the same offset.
        PointCode code{QStringLiteral("q"), now.addMSecs(offsetMs + refreshInMs), isStatic,
                       std::chrono::milliseconds(offsetMs)};
        // Timed on the server's time.
        QCOMPARE(::nextRefreshDelay(code, now.addMSecs(offsetMs)).count(), delayMs);
    }

    void secondsLeft_data()
    {
        QTest::addColumn<qint64>("refreshInMs");
        QTest::addColumn<int>("seconds");
        // The countdown is capped at 30, so a renewal 45 s away does not show 45.
        QTest::newRow("45 s ahead") << 45'000LL << 30;
        // Part of a second counts as a whole one, so the display reaches 0 only when the renewal
        // has come.
        QTest::newRow("0.2 s ahead") << 200LL << 1;
        QTest::newRow("exactly 3 s") << 3'000LL << 3;
        // Past renewals stay at 0 and never turn negative, however old the code is.
        QTest::newRow("just past") << -1LL << 0;
        QTest::newRow("long past") << -90'000LL << 0;
    }
    void secondsLeft()
    {
        QFETCH(qint64, refreshInMs);
        QFETCH(int, seconds);
        const QDateTime now(QDate(2026, 12, 21), QTime(10, 0), Qt::UTC);
        // The server's clock 2 minutes ahead: secondsLeft counts on it.
        PointCode code{QStringLiteral("q"), now.addSecs(120).addMSecs(refreshInMs), false, 120s};
        // The caller passes the server's now. Passing the local time would make the renewal look
        // 120 s further off, and the cap would hide the real countdown.
        QCOMPARE(code.secondsLeft(now.addSecs(120)), seconds);
    }

    void routes_data()
    {
        QTest::addColumn<QString>("edgeUrl");
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<QStringList>("bases");
        const QString fp(64, u'a');
        // An edge is used only if it has both an https address and a fingerprint. The first four
        // rows each lack one or both of these and leave the cloud alone.
        QTest::newRow("no edge") << ""
                                 << "" << QStringList{"CLOUD"};
        QTest::newRow("http edge") << "http://edge.lan:8443" << fp << QStringList{"CLOUD"};
        QTest::newRow("edge without fingerprint") << "https://edge.lan:8443"
                                                  << "" << QStringList{"CLOUD"};
        QTest::newRow("fingerprint without edge") << "" << fp << QStringList{"CLOUD"};
        // The API base is added once and without a double slash. The next row already ends in it
        // and must not get it twice.
        QTest::newRow("edge with slash") << "https://edge.lan:8443/" << fp
                                         << QStringList{"EDGE https://edge.lan:8443/api/v1", "CLOUD"};
        QTest::newRow("edge with base") << "https://edge.lan:8443/api/v1" << fp
                                        << QStringList{"EDGE https://edge.lan:8443/api/v1", "CLOUD"};
        // The scheme is accepted in lower case alone, so this address is treated like one without
        // TLS.
        QTest::newRow("edge, upper-case scheme") << "HTTPS://edge.lan" << fp << QStringList{"CLOUD"};
    }
    void routes()
    {
        QFETCH(QString, edgeUrl);
        QFETCH(QString, fingerprint);
        QFETCH(QStringList, bases);
        // Neither address nor token comes from storage here and start() is not called. The binding
        // and device are set directly, so the list of routes is built without a request.
        Point point;
        PointControllerPrivate::bind(point.controller, QStringLiteral("https://core.example.org/api/v1"),
                                     QStringLiteral("tok"));
        PointControllerPrivate::setDevice(point.controller, PointDevice::fromJson(deviceRecord(edgeUrl, fingerprint)));
        QStringList got;
        for (const auto &route : PointControllerPrivate::routes(point.controller)) {
            QCOMPARE(route->deviceToken, std::optional<QString>(QStringLiteral("tok")));
            // The edge's address goes into the compared text because normalising it is the point
            // of the rows. The cloud's address is the same in each row and is checked on its own.
            // Comparing lists also fixes the order, edge before cloud.
            got << (route->route == u"EDGE" ? QStringLiteral("EDGE ") + route->baseUrl : route->route);
            if (route->route == u"CLOUD")
                QCOMPARE(route->baseUrl, point.controller.serverUrl());
        }
        QCOMPARE(got, bases);
    }

    void deviceRecordReading_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<bool>("reads");
        // The id is the one required field, and it must be a string. Another field may be missing
        // or null, but a name of the wrong type makes the whole record unreadable, so a garbled
        // answer is not taken in part.
        QTest::newRow("only id") << QJsonObject{{"id", "d"}} << true;
        QTest::newRow("no id") << QJsonObject{{"name", "n"}} << false;
        QTest::newRow("id a number") << QJsonObject{{"id", 5}} << false;
        QTest::newRow("name a number") << QJsonObject{{"id", "d"}, {"name", 5}} << false;
        QTest::newRow("edge null") << QJsonObject{{"id", "d"}, {"branchEdgeUrl", QJsonValue::Null}} << true;
    }
    void deviceRecordReading()
    {
        QFETCH(QJsonObject, record);
        QFETCH(bool, reads);
        const auto device = PointDevice::fromJson(record);
        QCOMPARE(device.has_value(), reads);
        // Missing names become empty strings. Rows that have a name are left out because they test
        // its type instead.
        if (device && !record.contains("name"))
            QVERIFY(device->name.isEmpty() && device->companyId.isEmpty() && device->restaurantName.isEmpty());
    }

    // The edge is asked first over pinned TLS; when it fails the cloud answers in
    // the same refresh and no offline state shows.
    void edgeFailureFallsBackToCloud_data()
    {
        QTest::addColumn<int>("edgeStatus"); // 0: the edge is unreachable
        QTest::addColumn<bool>("cloudByEdge");
        QTest::addColumn<PointLink>("link");
        QTest::newRow("edge 500") << 500 << false << PointLink::Online;
        QTest::newRow("edge unreachable") << 0 << false << PointLink::Online;
        // The link follows what the answer says, not the route it came by: a cloud answer with
        // byEdge set shows as ByEdge.
        QTest::newRow("edge 500, cloud says byEdge") << 500 << true << PointLink::ByEdge;
    }
    void edgeFailureFallsBackToCloud()
    {
        QFETCH(int, edgeStatus);
        QFETCH(bool, cloudByEdge);
        QFETCH(PointLink, link);
        TestServer cloud;
        TestServer edge{TestServer::Tls::selfSigned};
        const QDateTime refreshAt = QDateTime::currentDateTimeUtc().addSecs(20);
        QString edgeUrl = edge.origin();
        // The inner server lives just long enough to hand out an address. Its port is closed at
        // the end of the block, so connections to it are refused, while the fingerprint in the
        // record is still that of the live edge.
        if (edgeStatus == 0) {
            TestServer gone{TestServer::Tls::selfSigned};
            edgeUrl = gone.origin();
        }
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord(edgeUrl, edge.fingerprint())));
        cloud.on("GET", shiftQr,
                 TestServer::Reply::json(200, shiftCode("from-cloud", refreshAt, {{"byEdge", cloudByEdge}})));
        edge.on("GET", shiftQr, error(edgeStatus ? edgeStatus : 500, "INTERNAL"));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        QSignalSpy changed(&point.controller, &PointController::changed);
        await(point.controller.start());
        QCOMPARE(point.controller.code()->qr, QStringLiteral("from-cloud"));
        QCOMPARE(point.controller.link(), link);
        // A failing edge is asked once and not tried again in the same refresh. In the unreachable
        // row the record points to the closed port, so the live edge sees nothing.
        QCOMPARE(count(edge, shiftQr), edgeStatus ? 1 : 0);
        QCOMPARE(count(cloud, shiftQr), 1);
        if (edgeStatus)
            QCOMPARE(edge.requests().constLast().header("X-Corvat-Route"), QByteArray("EDGE"));
    }

    void edgeAnswersWhenPinned()
    {
        TestServer cloud;
        TestServer edge{TestServer::Tls::selfSigned};
        const QDateTime refreshAt = QDateTime::currentDateTimeUtc().addSecs(20);
        // The edge's certificate is self-signed, so the fingerprint in the record is what allows
        // the connection. The added slash covers the normalised address over a real connection.
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord(edge.origin() + "/", edge.fingerprint())));
        edge.on("GET", shiftQr, TestServer::Reply::json(200, shiftCode("from-edge", refreshAt, {{"byEdge", true}})));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        await(point.controller.start());
        QCOMPARE(point.controller.code()->qr, QStringLiteral("from-edge"));
        QCOMPARE(point.controller.link(), PointLink::ByEdge);
        // The cloud has no code registered at all, so the code shown can only be the edge's; the
        // count proves that the cloud was not asked as well.
        QCOMPARE(count(cloud, shiftQr), 0);
        QCOMPARE(PointControllerPrivate::edgeFingerprint(point.controller), std::optional<QString>(edge.fingerprint()));
    }

    // 401 anywhere forgets the binding as revoked; 403 on the code forgets it as
    // not a point, without asking the cloud.
    void refusalsForgetTheBinding_data()
    {
        QTest::addColumn<QString>("where"); // which answer refuses
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("revoked");
        // A 401 means that the token is no longer valid, wherever it comes from, and sets revoked.
        // A 403 on the code, or a record of another kind, means that the token works but this
        // device is not a point.
        QTest::newRow("401 on the device load") << "device" << 401 << true;
        QTest::newRow("401 from the edge") << "edge" << 401 << true;
        QTest::newRow("401 from the cloud") << "cloud" << 401 << true;
        QTest::newRow("403 from the edge") << "edge" << 403 << false;
        QTest::newRow("403 from the cloud") << "cloud" << 403 << false;
        QTest::newRow("device of another kind") << "kind" << 200 << false;
    }
    void refusalsForgetTheBinding()
    {
        QFETCH(QString, where);
        QFETCH(int, status);
        QFETCH(bool, revoked);
        TestServer cloud;
        TestServer edge{TestServer::Tls::selfSigned};
        const QDateTime refreshAt = QDateTime::currentDateTimeUtc().addSecs(20);
        QJsonObject record = deviceRecord(edge.origin(), edge.fingerprint());
        if (where == u"kind")
            record.insert("kind", "STAFF_PHONE");
        cloud.on("GET", devicesMe,
                 where == u"device" ? error(status, "UNAUTHORIZED") : TestServer::Reply::json(200, record));
        // When the refusal is to come from the cloud, the edge answers 500, so the controller goes
        // on to the next route. In the device and kind rows the binding ends before a route is
        // tried.
        edge.on("GET", shiftQr, where == u"edge" ? error(status, "REFUSED") : error(500, "DOWN"));
        cloud.on("GET", shiftQr,
                 where == u"cloud" ? error(status, "REFUSED")
                                   : TestServer::Reply::json(200, shiftCode("c", refreshAt)));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        await(point.controller.start());

        QVERIFY(!point.controller.api());
        QVERIFY(!point.controller.device());
        QVERIFY(!point.controller.code());
        QVERIFY(!PointControllerPrivate::timerPending(point.controller));
        QCOMPARE(point.controller.revoked(), revoked);
        // A refusal is an answer, so the point must not show as offline.
        QCOMPARE(point.controller.link(), PointLink::Online);
        // The token has to leave the secure store too, or the next start would bring the refused
        // binding back.
        QCOMPARE(point.secure->token, std::nullopt);
        const Strings &s = point.controller.s();
        QCOMPARE(point.controller.notice(), std::optional<QString>(revoked ? s.deviceRevoked() : s.notAPoint()));
        // The notice follows a language switch.
        QSignalSpy changed(&point.controller, &PointController::changed);
        // The notice must be worked out from the current language when read. Had its text been
        // kept from the moment of the refusal, it would stay in Russian here.
        await(point.language.choose(QStringLiteral("kk")));
        QVERIFY(changed.count() > 0);
        const Strings &kk = stringsFor(QStringLiteral("kk"));
        const QString shown = revoked ? kk.deviceRevoked() : kk.notAPoint();
        QCOMPARE(point.controller.notice(), std::optional<QString>(shown));
        // The same text is read through the property system, which is the way a QML binding gets
        // it.
        QCOMPARE(point.controller.property("notice").toString(), shown);
        // A refusal from the edge is final. Falling back to the cloud is for routes that fail, not
        // for those that say no.
        if (where == u"edge")
            QCOMPARE(count(cloud, shiftQr), 0);
        // The server address stays for signing in again.
        QCOMPARE(point.controller.serverUrl(), cloud.url(QStringLiteral("/api/v1")));
    }

    void revokedOnDeviceRecheck()
    {
        TestServer cloud;
        const QDateTime refreshAt = QDateTime::currentDateTimeUtc().addSecs(20);
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        cloud.on("GET", shiftQr, TestServer::Reply::json(200, shiftCode("c", refreshAt)));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        await(point.controller.start());
        QCOMPARE(count(cloud, devicesMe), 1);

        // Before five minutes no re-check; after, the record is read again first.
        point.elapsed = 299s;
        await(point.controller.refresh());
        QCOMPARE(count(cloud, devicesMe), 1);
        cloud.on("GET", devicesMe, error(401, "UNAUTHORIZED"));
        point.elapsed = 301s;
        const int codesBefore = count(cloud, shiftQr);
        await(point.controller.refresh());
        QCOMPARE(count(cloud, devicesMe), 2);
        // The re-check comes before the code within a refresh, so a revoked point makes no further
        // request for a code.
        QCOMPARE(count(cloud, shiftQr), codesBefore);
        QVERIFY(point.controller.revoked());
        QVERIFY(!point.controller.api());
        QCOMPARE(point.secure->token, std::nullopt);
    }

    // The re-check counts five minutes on the monotonic clock: the local clock set back
    // an hour does not hold it off, and set forward an hour does not bring it sooner.
    void recheckWhateverTheLocalClockDoes_data()
    {
        QTest::addColumn<int>("localShiftMinutes");
        QTest::addColumn<int>("elapsedSeconds");
        QTest::addColumn<int>("rechecks");
        // With the local clock alone, the first row would see 3299 s less than at the start and
        // never re-check; the second would see 3660 s more and re-check too soon.
        QTest::newRow("local clock back an hour, 5 min pass") << -60 << 301 << 1;
        QTest::newRow("local clock ahead an hour, 1 min passes") << 60 << 60 << 0;
    }
    void recheckWhateverTheLocalClockDoes()
    {
        QFETCH(int, localShiftMinutes);
        QFETCH(int, elapsedSeconds);
        QFETCH(int, rechecks);
        TestServer cloud;
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        cloud.on("GET", shiftQr,
                 TestServer::Reply::json(200, shiftCode("c", QDateTime::currentDateTimeUtc().addSecs(20))));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        await(point.controller.start());
        QCOMPARE(count(cloud, devicesMe), 1);
        // Taken after start(), so the shift applies to the second half of the test and the first
        // device read happens on the real clock.
        const QDateTime start = QDateTime::currentDateTimeUtc();
        point.clock = [&] { return start.addSecs(localShiftMinutes * 60 + elapsedSeconds); };
        point.elapsed = std::chrono::seconds(elapsedSeconds);
        await(point.controller.refresh());
        QCOMPARE(count(cloud, devicesMe), 1 + rechecks);
    }

    void recheckPicksUpANewEdge()
    {
        TestServer cloud;
        TestServer edge{TestServer::Tls::selfSigned};
        const QDateTime refreshAt = QDateTime::currentDateTimeUtc().addSecs(20);
        // A queued reply is used once and before the standing one. The first read therefore finds
        // no edge, and the re-check finds the new one.
        cloud.queue("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord(edge.origin(), edge.fingerprint())));
        cloud.on("GET", shiftQr, TestServer::Reply::json(200, shiftCode("cloud", refreshAt)));
        edge.on("GET", shiftQr, TestServer::Reply::json(200, shiftCode("edge", refreshAt)));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        await(point.controller.start());
        QCOMPARE(point.controller.code()->qr, QStringLiteral("cloud"));
        point.elapsed = 301s;
        await(point.controller.refresh());
        // The new edge is used in the same refresh that learned of it, so the routes have to be
        // put together after the record is read.
        QCOMPARE(point.controller.code()->qr, QStringLiteral("edge"));
    }

    // While no route answers a rotating code stays 30 s past its renewal, then goes;
    // a static code stays however long the outage lasts.
    void offlineGrace_data()
    {
        QTest::addColumn<bool>("isStatic");
        QTest::addColumn<int>("secondsPastRenewal");
        QTest::addColumn<bool>("kept");
        QTest::newRow("rotating, 29 s past") << false << 29 << true;
        QTest::newRow("rotating, 31 s past") << false << 31 << false;
        // The renewal is 18,000 s in the past. A static code does not go stale by the clock, so
        // the grace does not apply to it.
        QTest::newRow("static, hours past") << true << 5 * 3600 << true;
    }
    void offlineGrace()
    {
        QFETCH(bool, isStatic);
        QFETCH(int, secondsPastRenewal);
        QFETCH(bool, kept);
        TestServer cloud;
        cloud.setSendDate(false); // the local clock is trusted
        const QDateTime refreshAt = QDateTime::currentDateTimeUtc().addSecs(10);
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        cloud.on("GET", shiftQr,
                 TestServer::Reply::json(
                     200, shiftCode("c", refreshAt, isStatic ? QJsonObject{{"mode", "STATIC"}} : QJsonObject{})));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        await(point.controller.start());
        QVERIFY(point.controller.code());
        // Without a date in the answers nothing shows a difference between the clocks, so the
        // offset is zero and moving the wall clock is enough to age the code below.
        QCOMPARE(point.controller.code()->offset, 0ms);
        // Static: every minute; rotating: 300 ms after its renewal 10 s ahead.
        const auto delay = PointControllerPrivate::timerDelay(point.controller);
        if (isStatic)
            QCOMPARE(delay, 60'000ms);
        else
            QVERIFY2(delay > 9'000ms && delay <= 10'300ms, qPrintable(QString::number(delay.count())));

        TestServer::Reply down;
        down.status = 502;
        down.body = "<html>Bad Gateway</html>";
        cloud.on("GET", shiftQr, down);
        PointControllerPrivate::forgetDeviceCheck(point.controller); // no re-check in this test
        point.clock = [&] { return refreshAt.addSecs(secondsPastRenewal); };
        QSignalSpy changed(&point.controller, &PointController::changed);
        await(point.controller.refresh());
        QCOMPARE(point.controller.link(), PointLink::Offline);
        QCOMPARE(point.controller.code().has_value(), kept);
        // The link changes and in one row the code goes too, yet a refresh reports them in one
        // signal.
        QCOMPARE(changed.count(), 1);
        // After a failure the retry interval applies to both kinds of code, and a static one is
        // not left waiting for its usual minute.
        QCOMPARE(PointControllerPrivate::timerDelay(point.controller), 5000ms);
        QVERIFY(point.controller.api());
    }

    // Qt's timer holds no more than an int of milliseconds: a renewal 30 days ahead is
    // reached in steps of at most a minute, so the timer really runs. A step that is not
    // yet the renewal asks for no code (the code is asked for when it is due), and the
    // five-minute re-check (with its revocation) goes on meanwhile.
    void renewalFarAhead()
    {
        TestServer cloud;
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        // 30 days are 2,592,000,000 ms, more than the 2,147,483,647 an int holds. Given to the
        // timer in one piece, the delay would overflow.
        cloud.on("GET", shiftQr,
                 TestServer::Reply::json(200, shiftCode("c", QDateTime::currentDateTimeUtc().addDays(30))));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        // Starts at zero, so a monotonic reading of 0 must count as a real time and not as "not
        // set".
        std::chrono::milliseconds passed{0};
        point.monotonic = [&passed] { return passed; };
        await(point.controller.start());
        QVERIFY(point.controller.code());
        QVERIFY(PointControllerPrivate::timerPending(point.controller));
        QTimer &timer = PointControllerPrivate::timer(point.controller);
        QVERIFY2(timer.remainingTime() > 0 && timer.remainingTime() <= 60'000,
                 qPrintable(QString::number(timer.remainingTime())));

        // A minute's step: the timer is armed again, nothing is asked.
        const int codes = count(cloud, shiftQr);
        const int records = count(cloud, devicesMe);
        passed += 60s;
        // Emits the signal as if the minute were over. Nothing waits for the real timer, and the
        // controller judges by passed how far along it is.
        QVERIFY(QMetaObject::invokeMethod(&timer, "timeout"));
        QVERIFY(PointControllerPrivate::timerPending(point.controller));
        // A request would be sent from the event loop, so the loop has to run for a moment before
        // the unchanged counts mean anything.
        QTest::qWait(50);
        QCOMPARE(count(cloud, shiftQr), codes);
        QCOMPARE(count(cloud, devicesMe), records);

        // Five minutes on: the device record is read again, still no code.
        cloud.on("GET", devicesMe, error(401, "UNAUTHORIZED"));
        point.clock = [] { return QDateTime::currentDateTimeUtc().addSecs(301); };
        // 60 s and 241 s make 301 s since the record was read, just past the five minutes.
        passed += 241s;
        QVERIFY(QMetaObject::invokeMethod(&timer, "timeout"));
        // The emitted signal merely begins the re-check. The 401 arrives later through the event
        // loop, so the test has to wait for its effect.
        QTRY_VERIFY(point.controller.revoked());
        QVERIFY(!point.controller.bound());
        QCOMPARE(count(cloud, shiftQr), codes);
    }

    // The code renewed a day ahead is asked for when it is due, on the monotonic clock.
    void renewalFarAheadAskedWhenDue()
    {
        TestServer cloud;
        cloud.setSendDate(false);
        const QDateTime start = QDateTime::currentDateTimeUtc();
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        cloud.on("GET", shiftQr, TestServer::Reply::json(200, shiftCode("c", start.addSecs(150))));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        std::chrono::milliseconds passed{0};
        point.monotonic = [&passed] { return passed; };
        // With no date from the server the wall clock stands in for the server's, so it has to
        // move together with the monotonic one.
        point.clock = [&] { return start.addMSecs(passed.count()); };
        await(point.controller.start());
        PointControllerPrivate::forgetDeviceCheck(point.controller);
        QTimer &timer = PointControllerPrivate::timer(point.controller);
        const int codes = count(cloud, shiftQr);
        // Steps of a minute, then the rest: 150.3 s in all.
        for (const auto step : {60s, 60s}) {
            passed += step;
            QVERIFY(QMetaObject::invokeMethod(&timer, "timeout"));
            QCOMPARE(count(cloud, shiftQr), codes);
        }
        // 150.3 s less the two minutes already passed leaves 30.3 s. That is under a minute, so
        // the last step ends exactly when the code is due.
        QCOMPARE(PointControllerPrivate::timerDelay(point.controller), 30'300ms);
        cloud.on("GET", shiftQr, TestServer::Reply::json(200, shiftCode("d", start.addSecs(180))));
        passed += 30'300ms;
        QVERIFY(QMetaObject::invokeMethod(&timer, "timeout"));
        QTRY_COMPARE(point.controller.code()->qr, QStringLiteral("d"));
        // One request in total since the start also shows that neither of the one-minute steps
        // asked for a code.
        QCOMPARE(count(cloud, shiftQr), codes + 1);
    }

    // Whatever happens while a request of an operation waits, the operation acts only
    // on the binding its answer belongs to and touches nothing that is gone.
    void whileARequestIsSuspended_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("event");
        // Three operations and five events give 15 rows, so each point of suspension meets each
        // way of losing what it was working on.
        for (const char *operation : {"refresh", "device load", "device re-check"}) {
            for (const char *event :
                 {"forgotten", "replaced", "replaced, stale 401", "controller destroyed", "manager destroyed"})
                QTest::addRow("%s, %s", operation, event)
                    << QString::fromLatin1(operation) << QString::fromLatin1(event);
        }
    }
    void whileARequestIsSuspended()
    {
        QFETCH(QString, operation);
        QFETCH(QString, event);
        TestServer cloud;
        const QDateTime refreshAt = QDateTime::currentDateTimeUtc().addSecs(20);
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        cloud.on("GET", shiftQr, TestServer::Reply::json(200, shiftCode("c", refreshAt)));
        Point point(cloud.url(QStringLiteral("/api/v1")));

        // The request that waits, and its late answer.
        const QString path = operation == u"refresh" ? shiftQr : devicesMe;
        // The 401 is an answer to the old token. If it were taken as a verdict on the present
        // binding, a point just bound again would be revoked for its predecessor's sake.
        const TestServer::Reply late = event == u"replaced, stale 401" ? error(401, "UNAUTHORIZED")
            : path == shiftQr ? TestServer::Reply::json(200, shiftCode("late", refreshAt))
                              : TestServer::Reply::json(200, deviceRecord());
        // The device load is part of start(), so there start() is itself the operation under test.
        // The other two need a started point, and the re-check needs more than five minutes to
        // have passed as well.
        if (operation != u"device load") {
            await(point.controller.start());
            QVERIFY(point.controller.code());
            if (operation == u"device re-check")
                point.elapsed = 301s;
        }
        // Queued for one request alone, and delayed by 400 ms so that the event strikes while the
        // answer is still on its way.
        cloud.queue("GET", path, late.withDelay(400ms));
        const int before = count(cloud, path);
        bool ended = false;
        auto running =
            track(operation == u"device load" ? point.controller.start() : point.controller.refresh(), ended);
        // Waits until the server has the request in hand. Without this the event could come before
        // anything was sent, and the row would test nothing.
        QTRY_COMPARE(count(cloud, path), before + 1);

        // The client is destroyed while the controller lives on, or the controller goes with its
        // request still open, or the binding is dropped or swapped. Exactly one of these happens
        // in each row.
        if (event == u"forgotten")
            await(PointControllerPrivate::forget(point.controller));
        else if (event.startsWith(u"replaced"))
            PointControllerPrivate::replaceBinding(point.controller, QStringLiteral("tok2"));
        else if (event == u"controller destroyed")
            point.owned.reset();
        else
            PointControllerPrivate::destroyClient(point.controller);
        // The task must end in every row, the destroyed controller included: a coroutine left
        // suspended for good would never free what it holds.
        QTRY_VERIFY_WITH_TIMEOUT(ended, 5000);
        QTest::qWait(50);

        if (event == u"controller destroyed")
            return; // nothing touched what is gone (the sanitizer tree sees it)
        const PointController &controller = point.controller;
        if (event == u"manager destroyed") {
            // The dropped request counts as not reaching the server; the point stays
            // bound with its one timer.
            QVERIFY(controller.bound());
            QVERIFY(PointControllerPrivate::timerPending(controller));
            return;
        }
        // For a dropped or replaced binding the late answer must leave no trace: its code, its
        // device record and a failed link would each belong to the old one.
        QVERIFY(!controller.code());
        QVERIFY(!controller.device());
        QCOMPARE(controller.link(), PointLink::Online);
        // Replacing the binding here starts no refresh, so a pending timer could only come from
        // the stale operation.
        QVERIFY(!PointControllerPrivate::timerPending(controller));
        QVERIFY(!controller.revoked());
        if (event == u"forgotten") {
            QVERIFY(!controller.bound());
        } else {
            // The new binding stays, and so does its token.
            QVERIFY(controller.bound());
            QCOMPARE(controller.api()->deviceToken, std::optional<QString>(QStringLiteral("tok2")));
            // The stale 401 must not delete the stored token, which by now may belong to the new
            // binding.
            QCOMPARE(point.secure->deletes, 0);
        }
    }

    // A server that is gone, or an address the client cannot make a request to at
    // all: the route failed, the point is offline.
    void startOfflineStaysBoundAndRetries_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("server gone") << "http";
        QTest::newRow("a request the client cannot make") << "gopher";
    }
    void startOfflineStaysBoundAndRetries()
    {
        QFETCH(QString, scheme);
        quint16 port;
        {
            // The server exists just to obtain a port, which is free again when the block ends, so
            // that connecting to it fails.
            TestServer gone;
            port = gone.port();
        }
        Point point(QStringLiteral("%1://127.0.0.1:%2/api/v1").arg(scheme).arg(port));
        await(point.controller.start());
        QVERIFY(!point.controller.loading());
        QVERIFY(point.controller.api());
        // Both kinds of failure end in the same state: loading is over, the binding and its token
        // are kept, and the retry timer is set to 5 s.
        QCOMPARE(point.controller.link(), PointLink::Offline);
        QVERIFY(PointControllerPrivate::timerPending(point.controller));
        QCOMPARE(PointControllerPrivate::timerDelay(point.controller), 5000ms);
        QCOMPARE(point.secure->token, std::optional<QString>(QStringLiteral("tok")));
    }

    // The retry timer keeps loading the device until the server comes back, then
    // the code follows; every failed attempt leaves exactly one timer.
    void retriesUntilTheServerAnswers()
    {
        TestServer cloud;
        // Four attempts follow from these replies. The first gets a 500, the second an array
        // instead of an object, the third a good record but a code without its renewal time, and
        // the fourth a full code.
        cloud.queue("GET", devicesMe, error(500, "DOWN"));
        TestServer::Reply notObject = TestServer::Reply::json(200, QJsonArray{1});
        cloud.queue("GET", devicesMe, notObject);
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        cloud.queue("GET", shiftQr, TestServer::Reply::json(200, QJsonObject{{"qr", "no renewal time"}}));
        cloud.on("GET", shiftQr,
                 TestServer::Reply::json(200, shiftCode("c", QDateTime::currentDateTimeUtc().addSecs(20))));
        // A retry of 50 ms lets the real timer drive the attempts without making the test slow.
        Point point(cloud.url(QStringLiteral("/api/v1")), QStringLiteral("tok"), 50ms);
        await(point.controller.start());
        QVERIFY(!point.controller.loading());
        QVERIFY(!point.controller.device());
        QVERIFY(PointControllerPrivate::timerPending(point.controller));
        QTRY_VERIFY_WITH_TIMEOUT(point.controller.code().has_value(), 5000);
        // Three reads of the record and two of the code: once the record is loaded, the fourth
        // attempt goes straight to the code.
        QCOMPARE(count(cloud, devicesMe), 3);
        QCOMPARE(count(cloud, shiftQr), 2);
        QCOMPARE(point.controller.link(), PointLink::Online);
    }

    // A code no QR symbol can hold is a malformed answer: the route counts as failed
    // (the code shown before stays through its grace), not as a blank code "online".
    void codeNoSymbolHoldsIsMalformed_data()
    {
        QTest::addColumn<QString>("qr");
        QTest::addColumn<bool>("accepted");
        // These are the limits of the largest QR symbol at its lowest error correction. Digits are
        // packed three to 10 bits, so 7089 of them fit although they are far more than 2953 bytes;
        // the check has to look at the content and not just its length.
        QTest::newRow("2953 bytes, the most a symbol holds") << QString(2953, u'a') << true;
        QTest::newRow("2954 bytes") << QString(2954, u'a') << false;
        QTest::newRow("7089 digits") << QString(7089, u'7') << true;
        QTest::newRow("7090 digits") << QString(7090, u'7') << false;
        QTest::newRow("empty") << QString() << false;
    }
    void codeNoSymbolHoldsIsMalformed()
    {
        QFETCH(QString, qr);
        QFETCH(bool, accepted);
        TestServer cloud;
        const QDateTime refreshAt = QDateTime::currentDateTimeUtc().addSecs(20);
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        cloud.on("GET", shiftQr, TestServer::Reply::json(200, shiftCode("first", refreshAt)));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        await(point.controller.start());
        QCOMPARE(point.controller.code()->qr, QStringLiteral("first"));

        cloud.on("GET", shiftQr, TestServer::Reply::json(200, shiftCode(qr, refreshAt)));
        await(point.controller.refresh());
        // The first code is still before its renewal, so it stays on display when the new one is
        // turned down.
        QCOMPARE(point.controller.code()->qr, accepted ? qr : QStringLiteral("first"));
        QCOMPARE(point.controller.link(), accepted ? PointLink::Online : PointLink::Offline);
        // A malformed code is followed by the usual retry after a failure, not by a wait for the
        // renewal time it came with.
        if (!accepted)
            QCOMPARE(PointControllerPrivate::timerDelay(point.controller), 5000ms);
    }

    void languageChangeNotifiesAndRefreshesOnce()
    {
        TestServer cloud;
        cloud.on("GET", devicesMe, TestServer::Reply::json(200, deviceRecord()));
        cloud.on("GET", shiftQr,
                 TestServer::Reply::json(200, shiftCode("c", QDateTime::currentDateTimeUtc().addSecs(20))));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        await(point.controller.start());
        const int before = count(cloud, shiftQr);
        QSignalSpy changed(&point.controller, &PointController::changed);
        await(point.language.choose(QStringLiteral("kk")));
        QVERIFY(changed.count() >= 1);
        // The new request is started by the change of language and goes on after choose() has
        // ended, so its arrival is waited for.
        QTRY_COMPARE(count(cloud, shiftQr), before + 1);
        // The chosen language comes first, and Russian follows with a lower weight as the
        // fallback.
        QCOMPARE(cloud.requests().constLast().header("Accept-Language"), QByteArray("kk, ru;q=0.5"));
        // Leaves time for a second request to show up. A change of language that reached the
        // controller twice would otherwise pass unnoticed.
        QTest::qWait(100);
        QCOMPARE(count(cloud, shiftQr), before + 1);
        QVERIFY(PointControllerPrivate::timerPending(point.controller));
    }
};

// Runs the tests under a QCoreApplication, which gives timers and network requests their event
// loop without needing a display. The moc output is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPointController)
#include "tst_point_controller.moc"
