/*
 * Exercises the update controller against local servers: which version the point's server
 * requires, which environment it names, how a release is fetched, verified, kept and run or opened
 * elsewhere, and when the next check comes. Each test builds its own World, which holds the
 * answers, the counters and a temporary folder, and gets a controller from make(). It then awaits
 * the controller's coroutines or turns the event loop until a condition holds, and compares public
 * state, private state, files on disk and the requests received. The World has to be declared
 * before its controller, whose callbacks point back into it. quiet() settles a controller whose
 * checks or timer would otherwise run on past the test.
 */
#include "CoroTest.h"
#include "FloodServer.h"
#include "RecordingInstaller.h"
#include "TestServer.h"
#include "update/CorvatUpdate.h"
#include "update/CorvatUpdate_p.h"
#include "update/CorvatUpdateLook.h"
#include "update/InstallerFetch.h"

#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

using namespace std::chrono_literals;
using Reply = TestServer::Reply;
using State = CorvatUpdate::State;
// The storeLinks table keeps this enum in a test data column, which passes through QVariant, so
// the type has to be declared to the meta-type system, and at global scope.
Q_DECLARE_METATYPE(CorvatInstallSource)

namespace {

// The controller's inside: its settings, its steps and what it keeps.
CorvatUpdatePrivate *inside(CorvatUpdate &update)
{
    return CorvatUpdatePrivate::get(&update);
}

// Both paths start at the root. The address a World hands out ends in /api/v1, so a request for
// the environment path shows that the controller dropped that part instead of appending to it.
const QString environmentPath = QStringLiteral("/.well-known/corvat-environment");
const QString manifestPath = QStringLiteral("/manifest.json");

// Gives 64 lower-case hexadecimal characters, the form a release's sha256 takes in the manifest.
// publish() relies on that length when it alters the character at index 63.
QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Takes a JSON value instead of a string so that a table row can also put something in the
// version's place that is no text at all, such as the number 1.5.
QJsonObject required(const QJsonValue &checkin)
{
    return QJsonObject{{"minAppVersions", QJsonObject{{"checkin", checkin}}}};
}

// What the point's server and the download server do for one test.
struct World {
    // The counters and answers below are read and written through a captured pointer to this
    // object, so a World must stay where it was built and outlive both its controllers and the
    // version calls they began.
    TestServer server;
    QTemporaryDir local;
    // What serverVersion yields: a value, none (unbound), a failure or a slow answer.
    std::optional<QJsonValue> versionAnswer = QJsonObject{};
    // Looked at after the delay and before versionAnswer, so a failure wins over a value that is
    // still set, and a slow failure is possible too.
    bool versionFails = false;
    std::chrono::milliseconds versionDelay{0};
    int versionCalls = 0;
    int versionsRunning = 0; // asked and not yet answered (a late one is still running)
    // Read again on each call from the controller, so a test can move the program to another
    // server, or leave it with no address, by assigning here.
    std::optional<QString> address;
    // Nothing calls these by itself. A test invokes an entry to play the program's return to the
    // foreground, and the size of the list shows how many listeners were registered.
    QList<std::function<void()>> resumeCallbacks;
    QList<QUrl> opened;
    QList<bool> openAnswers; // what the opener answers, in turn; true when it runs out
    // A fixed time that moves only when a test assigns it, which lets the planned time of the next
    // check be compared exactly instead of within a tolerance.
    QDateTime now = QDateTime(QDate(2026, 12, 21), QTime(10, 0), Qt::UTC);

    World()
    {
        // The environment has to point into the temporary folder before a controller exists, so
        // that kept updates and run copies land there and not in the user's own folders. The tmp
        // folder is created first because QDir::tempPath() is expected to name a folder that
        // exists.
        qputenv("LOCALAPPDATA", local.path().toLocal8Bit());
        QDir().mkpath(local.filePath("tmp"));
        qputenv("TMPDIR", local.filePath("tmp").toLocal8Bit());
        qputenv("TARVO_INSTALLER_RECORD", record().toLocal8Bit());
        address = server.url("/api/v1");
        server.on("GET", environmentPath, Reply::text(200, "development\n"));
        // The default manifest is well formed but lists no application, so a test that publishes
        // nothing exercises "no release" and not "manifest missing".
        server.on("GET", manifestPath, Reply::json(200, QJsonObject{{"apps", QJsonObject{}}}));
    }
    ~World()
    {
        // A version call may still be asleep after the controller has timed out and gone. It will
        // touch versionsRunning and the answer fields when it wakes, so the destructor lets such
        // calls finish, for up to ten seconds, while the members still exist.
        runEventLoopUntil([this] { return versionsRunning == 0; }, 10s);
        qunsetenv("LOCALAPPDATA");
        qunsetenv("TMPDIR");
    }

    QString record() const { return local.filePath("record.txt"); }
    QString folder() const { return local.filePath("Tarvo/updates/checkin"); }

    // Publishes a release in the manifest and serves its installer.
    AppVersion publish(const QByteArray &bytes, const QString &version = "0.2.0", qint64 build = 18,
                       bool wrongDigest = false, const QString &list = "checkin", const QString &name = {})
    {
        // With the defaults the path is /downloads/tarvo-checkin-0.2.0-18.exe. A given name
        // replaces only the last part, so downloads() still counts the request.
        const QString file = QStringLiteral("/downloads/")
            + (name.isEmpty() ? QStringLiteral("tarvo-checkin-%1-%2.exe").arg(version).arg(build) : name);
        // For a wrong digest only the last character is exchanged, 0 for 1 or anything else for 0.
        // The result is still 64 hexadecimal characters, so the release parses and the mismatch
        // comes to light only once the bytes have been hashed.
        QString digest = sha256Of(bytes);
        if (wrongDigest)
            digest[63] = digest[63] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        const QJsonObject latest{{"version", version},   {"build", build},   {"url", server.url(file)},
                                 {"size", bytes.size()}, {"sha256", digest}, {"date", "2026-12-20T08:00:00Z"}};
        // The later answer for a path takes the place of the earlier one, so publishing again
        // replaces the whole manifest. It then holds the one list named by the argument, whatever
        // was published before.
        server.on("GET", manifestPath,
                  Reply::json(200, QJsonObject{{"apps", QJsonObject{{list, QJsonObject{{"latest", latest}}}}}}));
        server.on("GET", file, Reply::text(200, bytes, "application/octet-stream"));
        // The result is unwrapped without a check, so the arguments must form a release that
        // AppVersion accepts. Tests that need a malformed or oversized entry write their manifest
        // by hand.
        return *AppVersion::fromJson(latest);
    }
    // Counts requests and not successes: a refused or dropped download adds one as well, since a
    // true comparison adds 1. The manifest and a redirect's target outside /downloads/ are left
    // out.
    int downloads() const
    {
        int count = 0;
        for (const auto &request : server.requests())
            count += request.path.startsWith("/downloads/");
        return count;
    }

    // The running program is 0.1.0 build 17 by default and publish() offers 0.2.0 build 18, so a
    // plain make() and publish() pair yields an update that is newer. The controller keeps
    // callbacks into this World and must be destroyed first.
    std::unique_ptr<CorvatUpdate> make(qint64 build = 17, CorvatInstallSource source = CorvatInstallSource::unknown,
                                       const QString &packageId = {})
    {
        auto update = std::make_unique<CorvatUpdate>([this] { return address; }, QStringLiteral("0.1.0"), build, source,
                                                     packageId,
                                                     [this]() -> QCoro::Task<std::optional<QJsonValue>> {
                                                         ++versionCalls;
                                                         ++versionsRunning;
                                                         // The guard lowers the count on every way out of the
                                                         // coroutine, whether it returns, throws or is
                                                         // destroyed while asleep. Without it a failing call
                                                         // would leave the count up and the waits for zero
                                                         // would run to their limit.
                                                         auto answered = qScopeGuard([this] { --versionsRunning; });
                                                         if (versionDelay > 0ms)
                                                             co_await QCoro::sleepFor(versionDelay);
                                                         if (versionFails)
                                                             throw std::runtime_error("the server is down");
                                                         co_return versionAnswer;
                                                     });
        // The intervals between checks are deliberately left at the controller's own values, which
        // schedule() verifies. Only the waits a test would really sit through are shortened.
        inside(*update)->manifestUrl = server.url(manifestPath);
        // Set explicitly so that the Windows path, from download to launch, is exercised on
        // whatever platform the tests run.
        inside(*update)->windowsInstallers = true;
        // Several tests depend on how their delays relate to this limit: an answer after 100 ms is
        // in time, one after 700 ms is late, and a server that hangs is given up after 400 ms.
        inside(*update)->queryTimeout = 400ms;
        inside(*update)->downloadTimeout = 3s;
        inside(*update)->launchWatchdog = 200ms;
        inside(*update)->clock = [this] { return now; };
        inside(*update)->onResume = [this](std::function<void()> callback) {
            resumeCallbacks.append(std::move(callback));
        };
        // Records the address before answering, so links whose opening is refused are listed in
        // world.opened too. takeFirst() uses up one prepared answer per attempt.
        inside(*update)->openUrl = [this](QUrl url) -> QCoro::Task<bool> {
            opened.append(url);
            co_return openAnswers.isEmpty() ? true : openAnswers.takeFirst();
        };
        return update;
    }

    // Ends a test with no check in flight and no short timer left.
    static void quiet(CorvatUpdate &update)
    {
        // Both intervals are raised before waiting, since a check that ends during the wait may
        // schedule its successor from them. Raising them afterwards could leave a short timer
        // behind that fires in the middle of the next test.
        inside(update)->checkEvery = inside(update)->retryEvery = 1h;
        runEventLoopUntil([&] { return inside(update)->checksRunning == 0; }, 10s);
        // A timer armed earlier still has its old, possibly short delay. One more check makes the
        // controller plan again, now with an hour in either case, whether the server answers or
        // not.
        if (inside(update)->checkPending())
            await(update.check());
    }
};

// Sends the requests to one host name through a proxy on this machine, every other
// request directly.
class ProxyFor : public QNetworkProxyFactory {
public:
    ProxyFor(QString host, quint16 port) : m_host(std::move(host)), m_port(port) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        // The name is matched exactly and the request is sent to the given port on this machine,
        // where a TestServer answers as if it were that host. The name itself never has to
        // resolve.
        if (query.peerHostName() == m_host)
            return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_port)};
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }

private:
    QString m_host;
    quint16 m_port;
};

// Runs a task without waiting and sets `done` when it has ended.
QCoro::Task<> markWhenDone(QCoro::Task<> task, bool *done)
{
    // The task is a by-value parameter, so it lives in this coroutine's frame for as long as the
    // wait lasts. An exception would skip the next line and leave the flag false. The flag itself
    // must outlive the task, as only a pointer to it is held.
    co_await std::move(task);
    *done = true;
}

// The states the controller announced, in order (a notification of something else
// adds nothing).
struct States {
    QStringList seen;
    QString last;
    QMetaObject::Connection connection;
    // Starting from the present state keeps it out of the list: a recorder made when the
    // controller is already ready shows only what follows.
    explicit States(CorvatUpdate &update) : last(CorvatUpdate::stateName(update.state()))
    {
        // The connection captures this object's address, so a recorder must not be copied or
        // moved, and it has to go before or while the controller still lives. The destructor cuts
        // the connection for the case where the controller goes on announcing.
        connection = QObject::connect(&update, &CorvatUpdate::changed, [this, &update] {
            const QString now = CorvatUpdate::stateName(update.state());
            // Only a change of name is recorded. Three notifications during downloading,
            // downloading and ready give the two entries "downloading" and "ready", so progress or
            // a new environment does not disturb the comparison.
            if (now != last)
                seen.append(now);
            last = now;
        });
    }
    ~States() { QObject::disconnect(connection); }
};

} // namespace

class TestCorvatUpdate : public QObject {
    Q_OBJECT

private slots:
    // --- The server's accepted versions -----------------------------------------------

    void askServer_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        // An empty text stands for "no requirement". The rows compare against the running version
        // 0.1.0: 0.2 counts as newer, while 0.1 equals 0.1.0 and does not block, yet is still
        // reported in the words the server used.
        QTest::addColumn<QString>("requiredVersion");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("no minAppVersions") << QJsonValue(QJsonObject{}) << "" << false;
        QTest::newRow("0.1.1 blocks 0.1.0") << QJsonValue(required("0.1.1")) << "0.1.1" << true;
        QTest::newRow("0.2 blocks") << QJsonValue(required("0.2")) << "0.2" << true;
        QTest::newRow("0.1 does not block 0.1.0") << QJsonValue(required("0.1")) << "0.1" << false;
        QTest::newRow("0.1.0 does not block") << QJsonValue(required("0.1.0")) << "0.1.0" << false;
        QTest::newRow("1 is no version") << QJsonValue(required("1")) << "" << false;
        QTest::newRow("1.2.3.4 is no version") << QJsonValue(required("1.2.3.4")) << "" << false;
        QTest::newRow("a number") << QJsonValue(required(1.5)) << "" << false;
        QTest::newRow("another application only")
            << QJsonValue(QJsonObject{{"minAppVersions", QJsonObject{{"crm", "9.0.0"}}}}) << "" << false;
        QTest::newRow("minAppVersions not a map")
            << QJsonValue(QJsonObject{{"minAppVersions", "0.2.0"}}) << "" << false;
        // The array holds an entry that would block if it were the answer itself, so the row shows
        // that the controller does not look inside a wrongly shaped answer.
        QTest::newRow("answer not a map") << QJsonValue(QJsonArray{required("0.2.0")}) << "" << false;
    }
    void askServer()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(QString, requiredVersion);
        QFETCH(bool, blocked);
        World world;
        world.versionAnswer = answer;
        auto update = world.make();
        // True even for the malformed rows: an answer did arrive, though nothing usable was in it.
        // False is kept for a server that gave none, which is what later decides between the long
        // and the short interval.
        QVERIFY(await(inside(*update)->askServer()));
        QCOMPARE(update->requiredVersion().value_or(QString()), requiredVersion);
        // The comparison above maps a missing value to empty text, so this line is needed to tell
        // "no requirement" from a requirement that is an empty string.
        QCOMPARE(update->requiredVersion().has_value(), !requiredVersion.isEmpty());
        QCOMPARE(update->blocked(), blocked);
    }

    // A failure the controller gets over leaves a trace in corvat.update and nowhere
    // else: nothing is written by default, the failure's own words once the category is on.
    void failuresItGetsOverAreRecorded()
    {
        World world;
        world.versionFails = true;
        world.server.on("GET", manifestPath, Reply::drop());
        auto update = world.make();
        // The pattern matches any message with at least one character, so from here on every
        // unexpected warning fails the test. The two expected later are exempted one by one with
        // ignoreMessage.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QVERIFY(!await(inside(*update)->askServer()));
        await(update->install());
        QCOMPARE(update->state(), State::failed);

        QLoggingCategory::setFilterRules(QStringLiteral("corvat.update.warning=true"));
        // Logging rules apply to the whole process. The guard restores them even when a check
        // below returns early, so that later tests still run with the category off.
        const auto off = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        // The expectation has to be in place before the call that logs. It works both ways: the
        // matching warning is let through, and its absence by the end fails the test.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("version answer failed: the server is down")));
        QVERIFY(!await(inside(*update)->askServer()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not download: .+")));
        // Takes the controller out of the failed state the first attempt left, so that the second
        // attempt starts from where a user's retry would.
        update->again();
        await(update->install());
        QCOMPARE(update->state(), State::failed);
    }

    // A requirement holds only as long as the server confirms it. If the old one outlived a silent
    // server, the program could stay blocked with nobody there to lift it.
    void serverThatDoesNotAnswerLiftsTheBlock_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("unbound") << "unbound";
        QTest::newRow("fails") << "fails";
        QTest::newRow("slower than the time-out") << "slow";
    }
    void serverThatDoesNotAnswerLiftsTheBlock()
    {
        QFETCH(QString, how);
        World world;
        world.versionAnswer = required("0.2.0");
        auto update = world.make();
        QSignalSpy changed(update.get(), &CorvatUpdate::changed);
        QVERIFY(await(inside(*update)->askServer()));
        QVERIFY(update->blocked());
        QCOMPARE(changed.count(), 1);

        // All three must look the same from outside. In the slow case the answer takes 700 ms
        // against a limit of 400 ms and still carries 0.2.0, so it arrives after the controller
        // has already counted the server as silent.
        if (how == "unbound")
            world.versionAnswer.reset();
        else if (how == "fails")
            world.versionFails = true;
        else
            world.versionDelay = 700ms;
        QVERIFY(!await(inside(*update)->askServer()));
        QVERIFY(!update->blocked());
        QVERIFY(!update->requiredVersion());
        QCOMPARE(changed.count(), 2);
        // Nothing changes the second time: nothing is announced.
        QVERIFY(!await(inside(*update)->askServer()));
        QCOMPARE(changed.count(), 2);
        // The late answers come and are dropped.
        runEventLoopUntil([&] { return world.versionsRunning == 0; }, 5s);
        // The late answer asked for 0.2.0, so a value here would mean that a call already given up
        // had brought the block back.
        QVERIFY(!update->requiredVersion());
    }

    // --- The server's environment -----------------------------------------------------

    void environment_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("word");
        // An accepted word other than production marks a test server. No word at all gives false,
        // so a server that does not say what it is does not count as one.
        QTest::addColumn<bool>("testServer");
        QTest::newRow("staging") << 200 << QByteArray("staging") << "staging" << true;
        QTest::newRow("production with blanks") << 200 << QByteArray(" production\n") << "production" << false;
        QTest::newRow("development") << 200 << QByteArray("development\r\n") << "development" << true;
        // The bound sits between this row and the next: one "a" and 31 "b" make 32 characters and
        // are accepted, one more makes 33 and the whole word is dropped, not shortened.
        QTest::newRow("32 characters") << 200 << QByteArray("a").append(31, 'b') << "a" + QString(31, 'b') << true;
        QTest::newRow("33 characters") << 200 << QByteArray("a").append(32, 'b') << "" << false;
        QTest::newRow("capitals") << 200 << QByteArray("Staging") << "" << false;
        QTest::newRow("digit first") << 200 << QByteArray("1st") << "" << false;
        QTest::newRow("two words") << 200 << QByteArray("pre prod") << "" << false;
        QTest::newRow("empty") << 200 << QByteArray() << "" << false;
        // The body alone would be acceptable, so this row shows that the status is checked before
        // the text is read.
        QTest::newRow("not found") << 404 << QByteArray("staging") << "" << false;
    }
    void environment()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, word);
        QFETCH(bool, testServer);
        World world;
        world.server.on("GET", environmentPath, Reply::text(status, body));
        auto update = world.make();
        await(inside(*update)->askEnvironment());
        QCOMPARE(update->serverEnvironment().value_or(QString()), word);
        QCOMPARE(update->testServer(), testServer);
        // The address is remembered after refused answers as well. The next test but one depends
        // on it: a failure keeps the old word only when it comes from the address asked last time.
        QCOMPARE(inside(*update)->lastEnvironmentAddress, world.address);
        // The address's path is replaced, not added to.
        QCOMPARE(world.server.requestsTo("GET", environmentPath).size(), 1);
    }

    void environmentOnlyFromAUsableAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("none") << "";
        QTest::newRow("other scheme") << "ftp://127.0.0.1/api/v1";
        QTest::newRow("no host") << "http:///api/v1";
        QTest::newRow("not an address") << "::";
    }
    void environmentOnlyFromAUsableAddress()
    {
        QFETCH(QString, address);
        World world;
        auto update = world.make();
        // A word is planted first so that the test can tell clearing from never having set one.
        // With no server to ask, the old word must not go on describing it.
        inside(*update)->serverEnvironment = "staging";
        // The empty row becomes an address that is absent, which is a different case from a text
        // that cannot be parsed or has no host.
        world.address = address.isEmpty() ? std::nullopt : std::optional<QString>(address);
        await(inside(*update)->askEnvironment());
        QVERIFY(!update->serverEnvironment());
        QCOMPARE(inside(*update)->lastEnvironmentAddress, world.address);
        QVERIFY(world.server.requests().isEmpty());
    }

    void environmentKeptThroughAFailureOfTheSameServer()
    {
        World world;
        world.server.on("GET", environmentPath, Reply::text(200, "staging"));
        auto update = world.make();
        await(inside(*update)->askEnvironment());
        QVERIFY(update->testServer());

        QSignalSpy changed(update.get(), &CorvatUpdate::changed);
        // The server takes the request and never answers, so the 400 ms limit ends the wait. The
        // known word stays and nothing is announced, because a passing fault says nothing new
        // about the same server.
        world.server.on("GET", environmentPath, Reply::hang());
        await(inside(*update)->askEnvironment());
        QCOMPARE(update->serverEnvironment(), std::optional<QString>("staging"));
        QCOMPARE(changed.count(), 0);

        // Another server that fails has no word.
        TestServer other;
        other.on("GET", environmentPath, Reply::hang());
        // The word belonged to the former address. Keeping it here would label the new server with
        // the old one's environment, so the same kind of failure now clears it, with one
        // announcement.
        world.address = other.url("/api/v1");
        await(inside(*update)->askEnvironment());
        QVERIFY(!update->serverEnvironment());
        QCOMPARE(changed.count(), 1);
    }

    // --- The download -------------------------------------------------------------------

    void quietDownloadKeepsAVerifiedInstaller()
    {
        World world;
        const QByteArray bytes = "MZ installer 0.2.0";
        const AppVersion release = world.publish(bytes);
        auto update = world.make();
        {
            States states(*update);
            await(update->check());
            QCOMPARE(states.seen, (QStringList{"downloading", "ready"}));
        }
        // Kept and not tried is the condition under which the next start launches the installer by
        // itself; prepare() in the start-up tests reads exactly this mark.
        QCOMPARE(inside(*update)->keptUpdate->release, release);
        QVERIFY(!inside(*update)->keptUpdate->tried);
        QCOMPARE(world.downloads(), 1);
        // Reads the update back from the folder, so the test does not rest on the copy in memory,
        // which is lost when the program ends.
        const std::optional<KeptUpdate> onDisk = await(inside(*update)->installer.kept("checkin"));
        QCOMPARE(onDisk->bytes, bytes);
        // Not started: no next check is scheduled by a check of its own.
        QVERIFY(!inside(*update)->checkPending());

        // The same release again: no download, nothing announced.
        QSignalSpy changed(update.get(), &CorvatUpdate::changed);
        await(update->check());
        // The manifest may be asked again, but its release equals the kept one, so the installer
        // is not. The state never leaves ready, hence no announcement either.
        QCOMPARE(world.downloads(), 1);
        QCOMPARE(changed.count(), 0);
    }

    // An installer named like the folder's own description is kept under the default
    // name, so the description stays and the next start finds the update.
    void installerNamedLikeTheDescriptionSticks()
    {
        World world;
        const QByteArray bytes = "MZ installer 0.2.0";
        world.publish(bytes, "0.2.0", 18, false, "checkin", "update.json");
        auto update = world.make();
        await(update->check());
        QCOMPARE(update->state(), State::ready);

        // A second controller in the same World plays the next start of the program: it shares the
        // folder on disk but nothing in memory.
        auto next = world.make();
        await(next->prepare());
        QVERIFY(inside(*next)->keptUpdate);
        QCOMPARE(inside(*next)->keptUpdate->bytes, bytes);
        QCOMPARE(next->state(), State::installing);
        QVERIFY(QFile::exists(QDir(world.folder()).filePath("setup.exe")));
    }

    void failedDownloadKeepsNothing_data()
    {
        QTest::addColumn<QString>("how");
        // The same fault ends differently depending on who asked. A quiet download, as a scheduled
        // check makes it, goes back to none, while a loud one, as the button makes it, ends in
        // failed so that the user sees a result.
        QTest::addColumn<bool>("loud");
        QTest::addColumn<QStringList>("states");
        QTest::newRow("wrong digest, quiet") << "digest" << false << QStringList{"downloading", "none"};
        QTest::newRow("wrong digest, loud") << "digest" << true << QStringList{"downloading", "failed"};
        QTest::newRow("not found, quiet") << "404" << false << QStringList{"downloading", "none"};
        QTest::newRow("connection dropped, quiet") << "drop" << false << QStringList{"downloading", "none"};
        QTest::newRow("connection dropped, loud") << "drop" << true << QStringList{"downloading", "failed"};
    }
    void failedDownloadKeepsNothing()
    {
        QFETCH(QString, how);
        QFETCH(bool, loud);
        QFETCH(QStringList, states);
        World world;
        // Size and transfer are right in the digest case, so the mismatch is the sole reason for
        // refusal. The other cases replace the installer's answer after publishing, since
        // publish() registers the good one.
        const AppVersion release = world.publish("MZ 0.2.0", "0.2.0", 18, how == "digest");
        if (how == "404")
            world.server.on("GET", release.url.path(), Reply::error(404, "NOT_FOUND", "нет"));
        if (how == "drop")
            world.server.on("GET", release.url.path(), Reply::drop());
        auto update = world.make();
        States seen(*update);
        await(inside(*update)->download(loud));
        QCOMPARE(seen.seen, states);
        QVERIFY(!inside(*update)->keptUpdate);
        // Not even an empty folder may remain, as the next start looks there for a kept update.
        QVERIFY(!QDir(world.folder()).exists());
    }

    // Updates come over https, or plain http to this machine only, and no redirect
    // leads to another host. A plain-http host elsewhere is played by a proxy, so that
    // nothing leaves this machine: it answers for "updates.example.kz" as that host would.
    void updatesOnlyFromWhereTheyShouldCome_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("kept");
        QTest::newRow("manifest over plain http elsewhere") << "manifest elsewhere" << false;
        QTest::newRow("installer over plain http elsewhere") << "installer elsewhere" << false;
        QTest::newRow("manifest redirected to another host") << "manifest redirected" << false;
        QTest::newRow("installer redirected to another host") << "installer redirected" << false;
        QTest::newRow("installer redirected on the same host") << "installer moved" << true;
    }
    void updatesOnlyFromWhereTheyShouldCome()
    {
        QFETCH(QString, how);
        QFETCH(bool, kept);
        World world;
        TestServer elsewhere; // as a proxy, and as another host
        const QString named = QStringLiteral("http://updates.example.kz");
        const QByteArray bytes = "MZ installer 0.2.0";
        const AppVersion release = world.publish(bytes);
        const QString file = release.url.path();
        // Only the address is exchanged; version, build, size and digest stay those of the real
        // bytes. If a row is refused, it is for where the installer lies and not for what it
        // contains.
        const auto manifestWith = [&](const QString &installerUrl) {
            QJsonObject latest = release.toJson();
            latest.insert("url", installerUrl);
            return TestServer::Reply::json(
                200, QJsonObject{{"apps", QJsonObject{{"checkin", QJsonObject{{"latest", latest}}}}}});
        };
        auto update = world.make();
        QNetworkAccessManager proxied;
        // The manager takes ownership of the factory, so it is not deleted here.
        proxied.setProxyFactory(new ProxyFor(QStringLiteral("updates.example.kz"), elsewhere.port()));
        inside(*update)->client = &proxied;
        // Every forbidden route leads to a complete and correct answer on the other server. A
        // controller that followed it would end up with a kept update and a counted request, so
        // the refusals below cannot come from a missing page.
        if (how == "manifest elsewhere") {
            elsewhere.on("GET", manifestPath, manifestWith(named + file));
            elsewhere.on("GET", file, TestServer::Reply::text(200, bytes, "application/octet-stream"));
            inside(*update)->manifestUrl = named + manifestPath;
        } else if (how == "installer elsewhere") {
            world.server.on("GET", manifestPath, manifestWith(named + file));
            elsewhere.on("GET", file, TestServer::Reply::text(200, bytes, "application/octet-stream"));
        } else if (how == "manifest redirected") {
            world.server.on("GET", manifestPath,
                            TestServer::Reply::empty(302).withHeader("Location", elsewhere.url(manifestPath).toUtf8()));
            elsewhere.on("GET", manifestPath, manifestWith(elsewhere.url(file)));
            elsewhere.on("GET", file, TestServer::Reply::text(200, bytes, "application/octet-stream"));
        } else if (how == "installer redirected") {
            world.server.on("GET", file,
                            TestServer::Reply::empty(302).withHeader("Location", elsewhere.url(file).toUtf8()));
            elsewhere.on("GET", file, TestServer::Reply::text(200, bytes, "application/octet-stream"));
        } else {
            // The Location has no host, so it resolves against the server already in use. This is
            // the one redirect that must be followed, and the file is then verified as usual.
            world.server.on("GET", file, TestServer::Reply::empty(302).withHeader("Location", "/moved.exe"));
            world.server.on("GET", "/moved.exe", TestServer::Reply::text(200, bytes, "application/octet-stream"));
        }
        await(inside(*update)->download(true));
        QCOMPARE(inside(*update)->keptUpdate.has_value(), kept);
        QCOMPARE(update->state(), kept ? State::ready : State::failed);
        // Zero also in the refused cases: the address has to be judged before the request goes
        // out, not after the answer has come.
        QCOMPARE(elsewhere.requests().size(), 0);
        World::quiet(*update);
    }

    // A server that sends far more than the manifest announces, with or without saying
    // so in its head: the transfer stops at the announced size, memory stays flat and
    // the screens' thread keeps turning while it lasts. A release announced larger than
    // any installer may be is not fetched at all.
    void installerPastItsSize_data()
    {
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<bool>("toldInTheHead");
        QTest::newRow("256 MiB sent for 4 MiB, no length") << qint64(4) * 1024 * 1024 << false;
        QTest::newRow("256 MiB sent for 4 MiB, length told") << qint64(4) * 1024 * 1024 << true;
        // One byte past the bound is the smallest size that must be refused, and the refusal comes
        // from the manifest alone.
        QTest::newRow("announced past the bound") << maxInstallerBytes + 1 << false;
    }
    void installerPastItsSize()
    {
        QFETCH(qint64, announced);
        QFETCH(bool, toldInTheHead);
        constexpr qint64 sent = 256 * 1024 * 1024;
        World world;
        FloodServer flood(sent, "MZ", toldInTheHead);
        // Written by hand because publish() takes the size from real bytes. The digest is 64 times
        // "a", well formed so that the entry parses.
        QJsonObject latest{{"version", "0.2.0"},
                           {"build", 18},
                           {"url", flood.url("/setup.exe")},
                           {"size", double(announced)},
                           {"sha256", QString(64, u'a')},
                           {"date", "2026-12-20T08:00:00Z"}};
        world.server.on(
            "GET", manifestPath,
            Reply::json(200, QJsonObject{{"apps", QJsonObject{{"checkin", QJsonObject{{"latest", latest}}}}}}));
        auto update = world.make();
        // The 3 s from make() could end a slow transfer first, and the test would then pass
        // through the time-out without showing that the size limit works.
        inside(*update)->downloadTimeout = 20s;
        LoopWatch watch;
        await(inside(*update)->download(true));
        const QString problems = watch.afterAttack(flood, 48 * 1024 * 1024);
        QCOMPARE(update->state(), State::failed);
        QVERIFY(!inside(*update)->keptUpdate);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        // One request for the two oversized answers, so a transfer that was cut off is not started
        // again within the same download.
        QCOMPARE(flood.requests(), announced > maxInstallerBytes ? 0 : 1);
        QVERIFY(QDir(WindowsUpdateInstaller::downloadFolder("checkin")).isEmpty());
        QVERIFY(!QDir(world.folder()).exists());
    }

    void failedDownloadReturnsToTheKeptRelease()
    {
        World world;
        world.publish("MZ 0.2.0");
        auto update = world.make();
        await(update->check());
        QCOMPARE(update->state(), State::ready);

        // A newer release with a wrong digest: 0.3.0 is worth fetching but cannot be verified.
        world.publish("MZ 0.3.0", "0.3.0", 19, true);
        States seen(*update);
        await(update->check());
        // The failure falls back to ready and not to none, because 0.2.0 is still there. The kept
        // installer must therefore not be removed or overwritten until its successor has been
        // verified.
        QCOMPARE(seen.seen, (QStringList{"downloading", "ready"}));
        QCOMPARE(inside(*update)->keptUpdate->release.version, QStringLiteral("0.2.0"));
        QCOMPARE(await(inside(*update)->installer.kept("checkin"))->release.version, QStringLiteral("0.2.0"));
    }

    void nothingNewerToInstall_data()
    {
        QTest::addColumn<QString>("manifest");
        QTest::newRow("the running build") << "same";
        QTest::newRow("an older one") << "older";
        QTest::newRow("no list") << "empty";
        QTest::newRow("manifest server error") << "500";
    }
    void nothingNewerToInstall()
    {
        QFETCH(QString, manifest);
        World world;
        if (manifest == "same")
            world.publish("MZ", "0.1.0", 17);
        // Build 40 is higher than the running 17, yet 0.0.9 is below 0.1.0. The version is
        // compared first, and the build number cannot make an older version count as newer.
        if (manifest == "older")
            world.publish("MZ", "0.0.9", 40);
        if (manifest == "500")
            world.server.on("GET", manifestPath, Reply::text(500, "oops"));
        auto update = world.make();
        QSignalSpy changed(update.get(), &CorvatUpdate::changed);
        await(inside(*update)->download(false));
        // A quiet look that finds nothing passes unnoticed, even when the manifest's server fails.
        // The button below meets the same situation but must show an outcome, so it ends in
        // failed.
        QCOMPARE(changed.count(), 0);
        // The update button with nothing to install.
        await(update->install());
        QCOMPARE(update->state(), State::failed);
        QCOMPARE(world.downloads(), 0);
    }

    void buildBelowOneStillAsksTheServer()
    {
        World world;
        world.publish("MZ 0.2.0");
        world.versionAnswer = required("0.2.0");
        world.server.on("GET", environmentPath, Reply::text(200, "staging"));
        // Build 0 switches the installer path off while the questions to the point's server go on
        // as usual, so the block and the environment below still have to appear.
        auto update = world.make(0);
        QVERIFY(!update->enabled());
        // A valid, newer and untried update is put on disk, exactly what prepare() would launch
        // for a normal build. Without it, the state none below would prove little.
        await(inside(*update)->installer.keep("checkin", world.publish("MZ 0.2.0"), "MZ 0.2.0"));
        await(update->prepare());
        QCOMPARE(update->state(), State::none);
        await(update->start());
        await(update->install());
        QCOMPARE(update->state(), State::none);
        QVERIFY(update->blocked());
        QVERIFY(update->testServer());
        QCOMPARE(world.server.requestsTo("GET", manifestPath).size(), 0);
        QCOMPARE(world.downloads(), 0);
        World::quiet(*update);
    }

    // The check at start and the one of the window's first activation run together:
    // the manifest and the installer are fetched once.
    void checksTogetherDownloadOnce()
    {
        World world;
        world.publish("MZ installer 0.2.0");
        auto update = world.make();
        bool started = false;
        auto starting = markWhenDone(update->start(), &started);
        // The listener is there before the first wait inside start(), as the event loop has not
        // turned since. That lets the second check begin while the first is still under way.
        QCOMPARE(world.resumeCallbacks.size(), 1);
        world.resumeCallbacks.first()();
        runEventLoopUntil([&] { return started && inside(*update)->checksRunning == 0; }, 5s);
        QCOMPARE(update->state(), State::ready);
        QCOMPARE(world.server.requestsTo("GET", manifestPath).size(), 1);
        QCOMPARE(world.downloads(), 1);
        World::quiet(*update);
    }

    void installWhileDownloadingDoesNothing()
    {
        World world;
        const AppVersion release = world.publish(recordingInstaller);
        // The delay holds the download open for 400 ms, long enough for the button to be pressed
        // in the middle of it. It stays far below the download limit of 3 s.
        world.server.on("GET", release.url.path(),
                        Reply::text(200, recordingInstaller, "application/octet-stream").withDelay(400ms));
        auto update = world.make();
        bool checked = false;
        auto checking = markWhenDone(update->check(), &checked);
        runEventLoopUntil([&] { return update->state() == State::downloading; }, 5s);
        // Returns at once, without queueing an installation for later: once the download ends, the
        // state stays at ready and no record file appears.
        await(update->install());
        QCOMPARE(update->state(), State::downloading);
        runEventLoopUntil([&] { return checked; }, 5s);
        QCOMPARE(update->state(), State::ready);
        QCOMPARE(world.downloads(), 1);
        QVERIFY(!QFile::exists(world.record()));
    }

    void destroyedWhileDownloading()
    {
        // The download's wait wakes when the controller's client goes with it, and ends
        // without touching the controller.
        World world;
        const AppVersion release = world.publish("MZ 0.2.0");
        world.server.on("GET", release.url.path(), Reply::hang());
        auto update = world.make();
        bool checked = false;
        auto checking = markWhenDone(update->check(), &checked);
        runEventLoopUntil([&] { return update->state() == State::downloading; }, 5s);
        // The coroutine is suspended at this moment. The flag awaited next shows that it was woken
        // and ran to its end, instead of hanging or throwing after its controller was gone.
        update.reset();
        runEventLoopUntil([&] { return checked; }, 5s);
        QVERIFY(!QDir(world.folder()).exists());
    }

    // --- The update button ----------------------------------------------------------------

    void installRunsTheKeptInstaller()
    {
        World world;
        world.publish(recordingInstaller);
        auto update = world.make();
        await(update->check());
        QCOMPARE(update->state(), State::ready);

        States seen(*update);
        await(update->install());
        QCOMPARE(seen.seen, QStringList{"installing"});
        // The installer runs as a process of its own, so its output is waited for. The recorded
        // arguments come in a fixed order, and the positions below are those
        // keptAndUntriedLaunchesOnce lists in full.
        const QStringList lines = waitForRecord(world.record());
        QCOMPARE(lines.value(0), QStringLiteral("arg:/SILENT"));
        QCOMPARE(lines.value(3), QStringLiteral("arg:/CLOSEAPPLICATIONS"));
        // The button neither marks it tried nor arms the watchdog.
        QVERIFY(!await(inside(*update)->installer.kept("checkin"))->tried);
        QVERIFY(!inside(*update)->watchdogPending());
        QCOMPARE(update->state(), State::installing);
    }

    // The run copy an earlier run left in the temporary folder goes at the next start,
    // and so does what a download cut short left; nothing else there is touched.
    void leftoversGoAtTheNextStart()
    {
        World world;
        world.publish(recordingInstaller);
        auto update = world.make();
        await(update->check());
        await(update->install());
        QVERIFY(!waitForRecord(world.record()).isEmpty());
        QDir temporary(QDir::tempPath());
        // Running the installer leaves one folder with this prefix in the temporary folder. The
        // clean-up below goes by the prefix, which is why a folder with another name is planted
        // beside it.
        QCOMPARE(temporary.entryList({"tarvo-update*"}, QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        QVERIFY(temporary.mkdir("someone-else"));
        QVERIFY(QDir().mkpath(WindowsUpdateInstaller::downloadFolder("checkin")));
        QFile cut(QDir(WindowsUpdateInstaller::downloadFolder("checkin")).filePath("old.exe.part"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.close();

        auto next = world.make();
        await(next->prepare());
        QCOMPARE(temporary.entryList({"tarvo-update*"}, QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(temporary.exists("someone-else"));
        QVERIFY(!QFile::exists(cut.fileName()));
        QVERIFY(inside(*next)->keptUpdate); // the kept update stays
    }

    void installDownloadsFirst()
    {
        World world;
        world.publish(recordingInstaller);
        auto update = world.make();
        States seen(*update);
        await(update->install());
        QCOMPARE(seen.seen, (QStringList{"downloading", "ready", "installing"}));
        QVERIFY(!waitForRecord(world.record()).isEmpty());
    }

    void installOfADamagedOrUnstartableInstaller_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("damaged since it was kept") << true;
        QTest::newRow("cannot be started") << false;
    }
    void installOfADamagedOrUnstartableInstaller()
    {
        QFETCH(bool, damaged);
        World world;
        // The digest is computed from these very bytes, so verification succeeds and the start
        // itself is what fails in the undamaged case.
        world.publish("MZ this is no program here");
        auto update = world.make();
        await(update->check());
        QCOMPARE(update->state(), State::ready);
        // The copy in memory is altered after it was verified, so install() has to hash it again
        // before running it. The mismatch is found before installing is announced, hence the
        // single state failed.
        if (damaged)
            inside(*update)->keptUpdate->bytes[0] = 'X';
        States seen(*update);
        await(update->install());
        QCOMPARE(seen.seen, (damaged ? QStringList{"failed"} : QStringList{"installing", "failed"}));
        // A damaged update is useless and is removed from memory and disk. One that merely did not
        // start is still what was published, so it stays for another try.
        QCOMPARE(inside(*update)->keptUpdate.has_value(), !damaged);
        QCOMPARE(QDir(world.folder()).exists(), !damaged);
    }

    void again_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("state");
        QTest::newRow("kept") << true << true << "ready";
        QTest::newRow("known release") << false << true << "available";
        QTest::newRow("nothing") << false << false << "none";
    }
    void again()
    {
        QFETCH(bool, kept);
        QFETCH(bool, known);
        QFETCH(QString, state);
        World world;
        const AppVersion release = world.publish("MZ");
        auto update = world.make();
        // Sets the fields directly to reach each combination without a real failure. The first row
        // has both a kept update and a known release, and ready shows that the kept one takes
        // precedence.
        inside(*update)->state = State::failed;
        if (kept)
            inside(*update)->keptUpdate = KeptUpdate{release, "MZ", false};
        if (known)
            inside(*update)->latestRelease = release;
        QSignalSpy changed(update.get(), &CorvatUpdate::changed);
        update->again();
        QCOMPARE(CorvatUpdate::stateName(update->state()), state);
        QCOMPARE(changed.count(), 1);
    }

    void laterAndCheckAgain()
    {
        World world;
        auto update = world.make();
        update->later();
        QVERIFY(update->dismissed());

        // Repeated values are folded as in States, so the list shows the turns of checking() and
        // not the number of notifications.
        QList<bool> checkingSeen;
        connect(update.get(), &CorvatUpdate::changed, [&] {
            if (checkingSeen.isEmpty() || checkingSeen.last() != update->checking())
                checkingSeen.append(update->checking());
        });
        // Long enough for the second press to fall into the running check, and short enough to
        // stay under the 400 ms limit, so the server still counts as having answered.
        world.versionDelay = 100ms;
        bool done = false;
        auto first = markWhenDone(update->checkAgain(), &done);
        // Already true when the call returns, since the coroutine runs up to its first wait at
        // once. The guard against a second press depends on that.
        QVERIFY(update->checking());
        await(update->checkAgain()); // a second press while checking: nothing
        runEventLoopUntil([&] { return done; }, 5s);
        QCOMPARE(checkingSeen, (QList<bool>{true, false}));
        QCOMPARE(world.versionCalls, 1);
        // Checking again must not bring back what the user has put off, as long as the check found
        // nothing new.
        QVERIFY(update->dismissed());
    }

    // --- Start-up --------------------------------------------------------------------------

    // Where the platform's own packages update the program: a published release is
    // neither downloaded nor run, nor is one kept by an earlier version started; the
    // required version and the environment still come, and the update button does
    // nothing.
    void withoutWindowsInstallersNothingIsDownloadedOrRun()
    {
        World world;
        world.versionAnswer = required("0.2.0");
        auto update = world.make();
        // Overrides the setting make() turned on. It has to happen before prepare(), which
        // otherwise would pick up the kept installer placed next.
        inside(*update)->windowsInstallers = false;
        await(inside(*update)->installer.keep("checkin", world.publish(recordingInstaller), recordingInstaller));
        await(update->prepare());
        QVERIFY(!update->launching());
        QCOMPARE(update->state(), State::none);
        await(update->start());
        QVERIFY(update->blocked());
        QVERIFY(update->testServer());
        await(update->install());
        QCOMPARE(update->state(), State::none);
        QVERIFY(!inside(*update)->keptUpdate);
        // Looks at the requests themselves, because a manifest that was fetched and then ignored
        // would leave no mark in the state.
        for (const auto &request : world.server.requests())
            QVERIFY2(request.path != manifestPath && !request.path.startsWith("/downloads/"), qPrintable(request.path));
        // Absence can only be watched for a while: an installer started by mistake would need a
        // moment to write its record, so 300 ms are allowed for it.
        QVERIFY(waitForRecord(world.record(), 300ms).isEmpty());
        QCOMPARE(CorvatUpdateLook::wayOf(*update), UpdateWay::package);
        World::quiet(*update);
    }

    void keptAndTriedStartsReady()
    {
        World world;
        auto update = world.make();
        await(inside(*update)->installer.keep("checkin", world.publish(recordingInstaller), recordingInstaller));
        // The mark is what parts this test from the next one. With it, prepare() offers the update
        // and leaves the launch to the user, which prevents an installer that did not work from
        // running at every start.
        await(inside(*update)->installer.tried("checkin"));
        await(update->prepare());
        QCOMPARE(update->state(), State::ready);
        QVERIFY(!update->launching());
        await(update->start());
        // With nothing to launch, start() goes straight to the first check. The manifest still
        // names the kept release, so no download follows.
        QCOMPARE(world.versionCalls, 1);
        QCOMPARE(world.downloads(), 0);
        QVERIFY(waitForRecord(world.record(), 300ms).isEmpty());
        QCOMPARE(update->state(), State::ready);
        World::quiet(*update);
    }

    void keptAndUntriedLaunchesOnce()
    {
        World world;
        auto update = world.make();
        // The usual 200 ms could pass while the record is awaited, and the checks for a running
        // launch would then find it over.
        inside(*update)->launchWatchdog = 1500ms;
        await(inside(*update)->installer.keep("checkin", world.publish(recordingInstaller), recordingInstaller));
        // prepare() only decides and sets the state; the installer is run by start(). The split
        // gives the window a chance to show the launch before the process begins.
        await(update->prepare());
        QCOMPARE(update->state(), State::installing);
        QVERIFY(update->launching());

        await(update->start());
        const QStringList lines = waitForRecord(world.record());
        QCOMPARE(lines.mid(0, 4),
                 (QStringList{"arg:/SILENT", "arg:/SUPPRESSMSGBOXES", "arg:/NORESTART", "arg:/CLOSEAPPLICATIONS"}));
        QVERIFY(lines.value(4).startsWith("arg:/LOG="));
        QVERIFY(await(inside(*update)->installer.kept("checkin"))->tried);
        // No checks while the installer is expected to close the application.
        QCOMPARE(world.versionCalls, 0);
        QCOMPARE(inside(*update)->resumeListeners, 0);
        QVERIFY(inside(*update)->watchdogPending());
        QVERIFY(update->launching());

        // Still running when the watchdog runs out: the update is offered, checks begin.
        runEventLoopUntil([&] { return !update->launching(); }, 5s);
        QCOMPARE(update->state(), State::ready);
        runEventLoopUntil([&] { return inside(*update)->checksRunning == 0 && world.versionCalls == 1; }, 5s);
        QVERIFY(inside(*update)->checkPending());
        QCOMPARE(inside(*update)->checkDelay(), inside(*update)->checkEvery);
        QCOMPARE(inside(*update)->resumeListeners, 1);
        QCOMPARE(world.resumeCallbacks.size(), 1);

        // Once only.
        await(update->start());
        // Still one call: a repeated start() neither runs the installer again nor begins a second
        // round of checks.
        QCOMPARE(world.versionCalls, 1);
        World::quiet(*update);
    }

    // An installer that cannot be started at start-up: the update bar offers it again
    // (it was marked tried before the attempt, so no later start runs it by itself), and
    // normal checking begins. The update button then fails the same way: failed, with a
    // retry, and the kept update stays as it was.
    void launchThatCannotStartFallsBack()
    {
        World world;
        auto update = world.make();
        const QByteArray bytes = "MZ no program here";
        await(inside(*update)->installer.keep("checkin", world.publish(bytes), bytes));
        await(update->prepare());
        QVERIFY(update->launching());
        // The cover belongs to the time between prepare() and the outcome of the launch. Once the
        // launch has failed it has to go, or the user could not reach the program behind it.
        QCOMPARE(CorvatUpdateLook::coverOf(update.get()), QStringLiteral("launch"));
        await(update->start());
        QVERIFY(!update->launching());
        QCOMPARE(update->state(), State::ready);
        QVERIFY(!inside(*update)->watchdogPending());
        QCOMPARE(CorvatUpdateLook::coverOf(update.get()), QString());
        QVERIFY(CorvatUpdateLook::barShown(*update));
        QCOMPARE(CorvatUpdateLook::barMessageKey(*update), QStringLiteral("updateAvailable"));
        QCOMPARE(CorvatUpdateLook::barAction(*update), QStringLiteral("now"));
        QVERIFY(await(inside(*update)->installer.kept("checkin"))->tried);
        runEventLoopUntil([&] { return inside(*update)->checksRunning == 0 && world.versionCalls == 1; }, 5s);
        QCOMPARE(inside(*update)->resumeListeners, 1);

        await(update->install());
        QCOMPARE(update->state(), State::failed);
        QCOMPARE(CorvatUpdateLook::barMessageKey(*update), QStringLiteral("updateFailed"));
        QCOMPARE(CorvatUpdateLook::barAction(*update), QStringLiteral("retry"));
        const std::optional<KeptUpdate> kept = await(inside(*update)->installer.kept("checkin"));
        QVERIFY(kept && kept->tried);
        // A failed start must not alter what is stored, as a retry hashes the same bytes again.
        QCOMPARE(kept->bytes, bytes);
        World::quiet(*update);

        auto next = world.make();
        await(next->prepare());
        QVERIFY(!next->launching());
        QCOMPARE(next->state(), State::ready);
    }

    void keptButNotUsableIsForgotten_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("damaged") << "0.2.0" << qint64(18) << true;
        QTest::newRow("the running build") << "0.1.0" << qint64(17) << false;
        QTest::newRow("older") << "0.0.9" << qint64(90) << false;
    }
    void keptButNotUsableIsForgotten()
    {
        QFETCH(QString, version);
        QFETCH(qint64, build);
        QFETCH(bool, damaged);
        World world;
        auto update = world.make();
        const AppVersion release = world.publish("MZ", version, build);
        // The damaged row stores MX under the digest of MZ. The length is the same, so only the
        // digest can tell them apart when prepare() reads the folder.
        await(inside(*update)->installer.keep("checkin", release, damaged ? QByteArray("MX") : QByteArray("MZ")));
        QSignalSpy changed(update.get(), &CorvatUpdate::changed);
        await(update->prepare());
        // Forgetting happens without an announcement, because the state was none before and is
        // none after. The folder goes too, so the next start does not meet the same update again.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(update->state(), State::none);
        QVERIFY(!inside(*update)->keptUpdate);
        QVERIFY(!QDir(world.folder()).exists());
    }

    // --- The schedule -----------------------------------------------------------------------

    void schedule_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<int>("seconds");
        // 1800 s is half an hour and 60 s the retry after silence. Starting from the fixed clock
        // at 10:00, the next check is planned for 10:30 or 10:01.
        QTest::newRow("the server answered") << true << 1800;
        QTest::newRow("the server did not answer") << false << 60;
    }
    void schedule()
    {
        QFETCH(bool, answers);
        QFETCH(int, seconds);
        World world;
        // The failure is a thrown exception, which has to end as a shorter wait and not as a
        // schedule that stops.
        world.versionFails = !answers;
        auto update = world.make();
        QCOMPARE(inside(*update)->checkEvery, 1800s);
        QCOMPARE(inside(*update)->retryEvery, 60s);
        await(update->start());
        QVERIFY(inside(*update)->checkPending());
        QCOMPARE(inside(*update)->checkDelay(), std::chrono::milliseconds(std::chrono::seconds(seconds)));
        QCOMPARE(inside(*update)->nextCheckAt, world.now.addSecs(seconds));
        World::quiet(*update);
    }

    void oneTimerAndOneResumeListener()
    {
        World world;
        auto update = world.make();
        await(update->start());
        QCOMPARE(world.versionCalls, 1);
        QCOMPARE(world.resumeCallbacks.size(), 1);

        // Overlapping checks (the timer, a return to the foreground, the user's request)
        // leave one pending check.
        inside(*update)->checkEvery = 150ms;
        world.resumeCallbacks.first()();
        await(update->checkAgain());
        runEventLoopUntil([&] { return inside(*update)->checksRunning == 0; }, 5s);
        // One call from start(), one from the resume callback and one from checkAgain(). Requests
        // made by the user or by a return to the foreground are not dropped, but together they
        // leave a single timer.
        QCOMPARE(world.versionCalls, 3);
        QVERIFY(inside(*update)->checkPending());
        // The short timer runs the next check by itself.
        runEventLoopUntil([&] { return world.versionCalls >= 4; }, 5s);
        // Checks that follow must not register again, or each return to the foreground would start
        // more checks than the last.
        QCOMPARE(inside(*update)->resumeListeners, 1);
        QCOMPARE(world.resumeCallbacks.size(), 1);
        World::quiet(*update);
    }

    // --- The mobile paths ---------------------------------------------------------------------

    void serverSourceOpensTheDownload()
    {
        World world;
        // A program installed from the server reads the list checkin-android, not checkin, so its
        // release has to be published under that name.
        const AppVersion release = world.publish("APK", "0.2.0", 18, false, "checkin-android");
        auto update = world.make(17, CorvatInstallSource::server);
        QVERIFY(update->downloads());
        QVERIFY(!update->enabled());
        await(update->check());
        // The state is available and not ready, since the release is only known: the file is never
        // fetched here but handed to the system by its address.
        QCOMPARE(update->state(), State::available);
        QCOMPARE(inside(*update)->latestRelease, release);
        QCOMPARE(world.downloads(), 0);

        await(update->install());
        QCOMPARE(world.opened, QList<QUrl>{release.url});
        world.openAnswers = {false};
        await(update->install());
        QCOMPARE(update->state(), State::failed);
    }

    void serverSourceWithoutARelease()
    {
        World world;
        // The release would be newer, but it is in the wrong list. Offering it would send a phone
        // to a Windows installer.
        world.publish("EXE"); // only the Windows list
        auto update = world.make(17, CorvatInstallSource::server);
        await(update->check());
        QCOMPARE(update->state(), State::none);
        await(update->install());
        QCOMPARE(update->state(), State::failed);
        QVERIFY(world.opened.isEmpty());
    }

    void storeLinks_data()
    {
        QTest::addColumn<CorvatInstallSource>("source");
        QTest::addColumn<QString>("packageId");
        QTest::addColumn<int>("trackId"); // what the lookup answers; 0: no result
        // The order matters: openStore() tries the links from the front, so the store
        // application's own scheme comes first and the web page is the fallback.
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<bool>("opensStore");
        QTest::newRow("Google Play") << CorvatInstallSource::googlePlay << "kz.tarvo.checkin" << 0
                                     << QStringList{"market://details?id=kz.tarvo.checkin",
                                                    "https://play.google.com/store/apps/details?id=kz.tarvo.checkin"}
                                     << true;
        // The links are still built, with an empty id, but opensStore() is false, so the program
        // does not offer a store it could not point to.
        QTest::newRow("Google Play without a package")
            << CorvatInstallSource::googlePlay << "" << 0
            << QStringList{"market://details?id=", "https://play.google.com/store/apps/details?id="} << false;
        QTest::newRow("TestFlight") << CorvatInstallSource::testFlight << "" << 0
                                    << QStringList{"itms-beta://", "https://testflight.apple.com"} << true;
        QTest::newRow("App Store, looked up")
            << CorvatInstallSource::appStore << "kz.tarvo.checkin" << 6471234
            << QStringList{"itms-apps://apps.apple.com/app/id6471234", "https://apps.apple.com/app/id6471234"} << true;
        QTest::newRow("App Store, not found")
            << CorvatInstallSource::appStore << "kz.tarvo.checkin" << 0 << QStringList{"itms-apps://"} << true;
        QTest::newRow("App Tester") << CorvatInstallSource::appTester << "kz.tarvo.checkin" << 0 << QStringList{}
                                    << false;
    }
    void storeLinks()
    {
        QFETCH(CorvatInstallSource, source);
        QFETCH(QString, packageId);
        QFETCH(int, trackId);
        QFETCH(QStringList, links);
        QFETCH(bool, opensStore);
        World world;
        // A track id of 0 gives an empty result list, which is a successful lookup that knows no
        // such application and not a failed request.
        const QJsonArray results = trackId ? QJsonArray{QJsonObject{{"trackId", trackId}}} : QJsonArray{};
        world.server.on("GET", "/lookup", Reply::json(200, QJsonObject{{"results", results}}));
        auto update = world.make(17, source, packageId);
        inside(*update)->storeLookupUrl = world.server.url("/lookup");
        // Given in capitals on purpose: the lookup below expects "kz", so the code has to be
        // lowered on the way.
        inside(*update)->countryCode = "KZ";
        QCOMPARE(update->opensStore(), opensStore);
        QStringList made;
        for (const QUrl &url : await(inside(*update)->storeLinks()))
            made.append(url.toString());
        QCOMPARE(made, links);
        if (source == CorvatInstallSource::appStore) {
            QStringList asked;
            for (const auto &request : world.server.requestsTo("GET", "/lookup"))
                asked.append(request.path);
            QCOMPARE(asked.first(), QStringLiteral("/lookup?bundleId=kz.tarvo.checkin&country=kz"));
            // An application may be missing from one country's store, so an empty result leads to
            // a second question without the country. A hit at the first question ends the search.
            QCOMPARE(asked.size(), trackId ? 1 : 2);
            if (!trackId)
                QCOMPARE(asked.last(), QStringLiteral("/lookup?bundleId=kz.tarvo.checkin"));
        }
    }

    void openStore()
    {
        World world;
        auto update = world.make(17, CorvatInstallSource::testFlight);
        QSignalSpy changed(update.get(), &CorvatUpdate::changed);
        // The first link is refused and the second accepted. One success is enough, so
        // storeFailed() stays false and nothing is announced.
        world.openAnswers = {false, true};
        await(update->openStore());
        QCOMPARE(world.opened.size(), 2);
        QVERIFY(!update->storeFailed());
        QCOMPARE(changed.count(), 0);

        world.openAnswers = {false, false};
        await(update->openStore());
        QVERIFY(update->storeFailed());
        // The mark for an opening in progress must be cleared after a failure too, or it would
        // still claim one was under way.
        QVERIFY(!inside(*update)->openingStore);
        QCOMPARE(changed.count(), 1);

        // Not a store source: nothing is opened.
        auto windows = world.make();
        // Cleared because the World still holds the four attempts made by the first controller,
        // and the check below has to see only this one's.
        world.opened.clear();
        await(windows->openStore());
        QVERIFY(world.opened.isEmpty());
    }
};

// Supplies main() with an application object, which the event loop and the network classes need.
// The class is declared in this source file and not in a header, so its generated meta-object code
// has to be included after it.
QTEST_MAIN(TestCorvatUpdate)
#include "tst_corvat_update.moc"
