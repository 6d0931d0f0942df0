// The update controller and the installer runner against the development server: a
// bound point asks the cloud for "/version" and its environment word, reads the
// server's manifest and downloads the installers it publishes.

#include "Control.h"
#include "CoroTest.h"
#include "DevServer.h"
#include "FileSizeLimit.h"
#include "MemoryStores.h"
#include "TestOptions.h"
#include "api/PointApi.h"
#include "i18n/CorvatLanguage.h"
#include "platform/SharedPreferencesThemeStore.h"
#include "update/CorvatUpdate.h"
#include "update/CorvatUpdate_p.h"
#include "update/CorvatUpdateLook.h"
#include "i18n/CorvatStrings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace devserver;
using namespace std::chrono_literals;
using State = CorvatUpdate::State;

namespace {

// The controller's inside: its settings, its steps and what it keeps.
CorvatUpdatePrivate *inside(CorvatUpdate &update)
{
    return CorvatUpdatePrivate::get(&update);
}

QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The disk full from the moment the controller starts a download until this is gone:
// the installer comes in whole, and the keep runs out of room a quarter of the way in.
class FullWhileDownloading {
public:
    explicit FullWhileDownloading(CorvatUpdate &update)
    {
        m_connection = QObject::connect(&update, &CorvatUpdate::changed, [this, &update] {
            if (update.state() == State::downloading && !m_full)
                m_full.emplace(64 * 1024);
        });
    }
    ~FullWhileDownloading() { QObject::disconnect(m_connection); }
    bool happened() const { return m_full.has_value(); }

private:
    std::optional<FileSizeLimit> m_full;
    QMetaObject::Connection m_connection;
};

} // namespace

class TestUpdatesWithDevServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QTemporaryDir m_local;
    std::unique_ptr<DevServer> m_server;
    MemoryPrefsStore m_prefs;
    SharedPreferencesThemeStore m_store{&m_prefs};
    CorvatLanguage m_ru{&m_store, QStringLiteral("ru")};
    QNetworkAccessManager m_client;
    std::unique_ptr<PointApi> m_point;

    QString cloud() const { return m_server->addresses().cloudBase(QStringLiteral("main")); }
    QString updateFolder() const { return m_local.filePath("Tarvo/updates/checkin"); }

    QJsonObject control(const QString &command, const QJsonObject &args)
    {
        const DevReply reply = test::controlCommand(*m_server, command, args);
        if (reply.status != 200)
            qWarning() << "control" << command << reply.status;
        return reply.json();
    }

    // The controller as the entry builds it, over this bound point: on Windows unless
    // told otherwise (the installer path), or as this platform builds it.
    std::unique_ptr<CorvatUpdate> controller(bool asOnWindows = true)
    {
        const PointApi *point = m_point.get();
        auto update = std::unique_ptr<CorvatUpdate>(
            CorvatUpdate::released([point] { return std::optional<QString>(point->baseUrl); }, CorvatAppInfo::current(),
                                   [point]() -> QCoro::Task<std::optional<QJsonValue>> {
                                       return [](const PointApi *api) -> QCoro::Task<std::optional<QJsonValue>> {
                                           co_return (co_await api->get(QStringLiteral("/version"))).body;
                                       }(point);
                                   }));
        inside(*update)->manifestUrl = m_server->addresses().manifestUrl();
        inside(*update)->onResume = [](std::function<void()>) {};
        if (asOnWindows)
            inside(*update)->windowsInstallers = true;
        return update;
    }

    static void quiet(CorvatUpdate &update)
    {
        inside(update)->checkEvery = inside(update)->retryEvery = 1h;
        runEventLoopUntil([&] { return inside(update)->checksRunning == 0; }, 10s);
        if (inside(update)->checkPending())
            await(update.check());
    }

private slots:
    void initTestCase()
    {
        qputenv("LOCALAPPDATA", m_local.path().toLocal8Bit());
        QDir().mkpath(m_local.filePath("tmp"));
        qputenv("TMPDIR", m_local.filePath("tmp").toLocal8Bit());
        m_server = std::make_unique<DevServer>(test::testServerOptions(m_folder.path()));
        m_server->start();

        // Bound as the point binds itself.
        const PointApi admin(cloud(), std::nullopt, QStringLiteral("CLOUD"), &m_ru, &m_client);
        PointApi::Options login;
        login.auth = false;
        login.body = QJsonObject{{"login", "+77001000001"}, {"password", test::demoPassword(1)}};
        const Answer signedIn = await(admin.send(QStringLiteral("POST"), QStringLiteral("/auth/login"), login));
        PointApi::Options bind;
        bind.bearer = signedIn.body->toObject().value("accessToken").toString();
        bind.body = QJsonObject{{"restaurantId", "br-abaya"}, {"kind", "CHECKIN_POINT"}, {"name", "Касса"}};
        const Answer bound = await(admin.send(QStringLiteral("POST"), QStringLiteral("/devices/bind"), bind));
        m_point = std::make_unique<PointApi>(cloud(), bound.body->toObject().value("deviceToken").toString(),
                                             QStringLiteral("CLOUD"), &m_ru, &m_client);
    }
    void cleanupTestCase()
    {
        m_server.reset();
        qunsetenv("LOCALAPPDATA");
        qunsetenv("TMPDIR");
    }

    // The first release the server publishes is the running build: nothing to do.
    void theRunningBuildIsCurrent()
    {
        auto update = controller();
        await(update->start());
        QCOMPARE(update->state(), State::none);
        QVERIFY(!update->blocked());
        QCOMPARE(update->serverEnvironment(), std::optional<QString>("development"));
        QVERIFY(update->testServer());
        QCOMPARE(inside(*update)->checkDelay(), std::chrono::milliseconds(1800s));
        quiet(*update);
    }

    void aNewerReleaseIsDownloadedKeptAndOffered()
    {
        const QJsonObject published = control("publish", {{"version", "0.2.0"}, {"build", 18}});
        auto update = controller();
        await(update->start());
        QCOMPARE(update->state(), State::ready);
        QCOMPARE(inside(*update)->keptUpdate->release.version, QStringLiteral("0.2.0"));
        QCOMPARE(inside(*update)->keptUpdate->release.sha256, published.value("sha256").toString());
        QCOMPARE(QDir(updateFolder()).entryList(QDir::Files, QDir::Name),
                 (QStringList{published.value("file").toString(), "update.json"}));
        quiet(*update);
    }

    // The next start finds it kept and starts it once by itself, from a run copy with the
    // silent switches (the server's development installer only records how it was
    // started), and offers it again when the launch watchdog ends.
    void theNextStartLaunchesTheKeptInstaller()
    {
        const QString record = m_local.filePath(QStringLiteral("installer-record"));
        qputenv("TARVO_INSTALLER_RECORD", QFile::encodeName(record));
        auto update = controller();
        inside(*update)->launchWatchdog = 500ms;
        await(update->prepare());
        QVERIFY(update->launching());
        QCOMPARE(update->state(), State::installing);
        await(update->start());
        QVERIFY(await(inside(*update)->installer.kept("checkin"))->tried);
        const QStringList runs = QDir(m_local.filePath("tmp")).entryList({"tarvo-update*"}, QDir::Dirs);
        QCOMPARE(runs.size(), 1);
        runEventLoopUntil([&] { return QFileInfo(record).size() > 0; }, 10s);
        QFile written(record);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QStringList started = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        qunsetenv("TARVO_INSTALLER_RECORD");
        QCOMPARE(started.size(), 7);
        QVERIFY(started.first().contains(runs.first()));
        QCOMPARE(started.mid(1, 4), (QStringList{"/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS"}));
        QVERIFY(started.at(5).startsWith(QStringLiteral("/LOG=")));
        QCOMPARE(started.last(), QStringLiteral("--"));
        runEventLoopUntil([&] { return !update->launching(); }, 10s);
        QCOMPARE(update->state(), State::ready);
        runEventLoopUntil([&] { return inside(*update)->checksRunning == 0; }, 10s);
        quiet(*update);

        // Marked tried: the start after that only offers it.
        auto again = controller();
        await(again->prepare());
        QVERIFY(!again->launching());
        QCOMPARE(again->state(), State::ready);
    }

    void aWrongDigestKeepsNothing()
    {
        control("publish", {{"version", "0.3.0"}, {"build", 19}, {"wrongDigest", true}});
        // Over the kept 0.2.0: back to it.
        auto update = controller();
        await(update->prepare());
        await(update->check());
        QCOMPARE(update->state(), State::ready);
        QCOMPARE(inside(*update)->keptUpdate->release.version, QStringLiteral("0.2.0"));
        QCOMPARE(await(inside(*update)->installer.kept("checkin"))->release.version, QStringLiteral("0.2.0"));
        // With nothing kept: nothing, and the update button fails.
        await(inside(*update)->installer.forget("checkin"));
        auto fresh = controller();
        await(fresh->check());
        QCOMPARE(fresh->state(), State::none);
        QVERIFY(!QDir(updateFolder()).exists());
        await(fresh->install());
        QCOMPARE(fresh->state(), State::failed);
        QVERIFY(!QDir(updateFolder()).exists());
    }

    void aMinimumVersionBlocksUntilLifted()
    {
        auto update = controller();
        control("min-version", {{"version", "0.1.1"}});
        await(update->check());
        QVERIFY(update->blocked());
        QCOMPARE(update->requiredVersion(), std::optional<QString>("0.1.1"));
        control("min-version", {{"version", "0.1"}});
        await(update->check());
        QVERIFY(!update->blocked());
        control("min-version", {{"version", "0.2.0"}});
        await(update->check());
        QVERIFY(update->blocked());
        control("min-version", {{"version", ""}});
        await(update->check());
        QVERIFY(!update->blocked());
        QVERIFY(!update->requiredVersion());
    }

    void theEnvironmentWord()
    {
        auto update = controller();
        control("environment", {{"word", "staging"}});
        await(update->check());
        QCOMPARE(update->serverEnvironment(), std::optional<QString>("staging"));
        QVERIFY(update->testServer());
        control("environment", {{"word", "production"}});
        await(update->check());
        QVERIFY(!update->testServer());
        control("environment", {{"word", "Staging"}, {"broken", true}});
        await(update->check());
        QVERIFY(!update->serverEnvironment());
    }

    // The disk fills while an installer downloads (it is written to its partial file as
    // it comes). Quiet (a check): the state is the one before, with the release kept
    // before still offered, and still kept whole on the disk, for the next start. Loud
    // (the update button with nothing kept): failed, and the bar offers a retry. With
    // room again the next check keeps it whole.
    void aFullDiskWhileKeeping()
    {
        control("publish", {{"version", "0.4.0"}, {"build", 20}});
        auto update = controller();
        await(update->check());
        QCOMPARE(update->state(), State::ready);
        QCOMPARE(inside(*update)->keptUpdate->release.version, QStringLiteral("0.4.0"));

        const QJsonObject newer = control("publish", {{"version", "0.5.0"}, {"build", 21}});
        {
            const FullWhileDownloading full(*update);
            await(update->check());
            QVERIFY(full.happened());
        }
        QCOMPARE(update->state(), State::ready);
        QCOMPARE(inside(*update)->keptUpdate->release.version, QStringLiteral("0.4.0"));
        const std::optional<KeptUpdate> before = await(inside(*update)->installer.kept("checkin"));
        QVERIFY(before);
        QCOMPARE(before->release.version, QStringLiteral("0.4.0"));
        QCOMPARE(sha256Of(before->bytes), before->release.sha256);
        {
            auto restarted = controller();
            await(restarted->prepare());
            QVERIFY(restarted->launching());
            QCOMPARE(inside(*restarted)->keptUpdate->release.version, QStringLiteral("0.4.0"));
        }

        // Nothing kept any more: the loud form.
        await(inside(*update)->installer.forget("checkin"));
        auto next = controller();
        await(next->prepare());
        QVERIFY(!next->launching());
        QCOMPARE(next->state(), State::none);

        {
            const FullWhileDownloading full(*next);
            await(next->install());
            QVERIFY(full.happened());
        }
        QCOMPARE(next->state(), State::failed);
        QVERIFY(!inside(*next)->keptUpdate);
        QCOMPARE(CorvatUpdateLook::barMessageKey(*next), QStringLiteral("updateFailed"));
        QCOMPARE(CorvatUpdateLook::barAction(*next), QStringLiteral("retry"));
        QVERIFY(!QDir(updateFolder()).exists());

        next->again();
        QCOMPARE(next->state(), State::none);
        await(next->check());
        QCOMPARE(next->state(), State::ready);
        const std::optional<KeptUpdate> kept = await(inside(*next)->installer.kept("checkin"));
        QVERIFY(kept);
        QCOMPARE(kept->release.sha256, newer.value("sha256").toString());
        QCOMPARE(sha256Of(kept->bytes), kept->release.sha256);
        quiet(*update);
        quiet(*next);
    }

    // A kept update damaged on the disk since it was kept is neither run nor offered at
    // the next start: one whose bytes no longer match its digest is deleted; one whose
    // description does not read counts as nothing kept, and the next keep replaces it.
    // The start's own check then keeps the release again, whole.
    void aDamagedKeptUpdate_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a byte changed") << "byte";
        QTest::newRow("cut short") << "short";
        QTest::newRow("its description broken") << "description";
    }
    void aDamagedKeptUpdate()
    {
        QFETCH(QString, damage);
        auto update = controller();
        await(update->check());
        QCOMPARE(update->state(), State::ready);
        quiet(*update);
        const std::optional<KeptUpdate> sound = await(inside(*update)->installer.kept("checkin"));
        QVERIFY(sound);
        const QString installer = updateFolder() + "/" + sound->release.fileName();
        if (damage == QLatin1String("byte")) {
            QByteArray changed = sound->bytes;
            changed[changed.size() / 2] = char(changed.at(changed.size() / 2) ^ 1);
            QFile file(installer);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(changed), changed.size());
        } else if (damage == QLatin1String("short")) {
            QVERIFY(QFile::resize(installer, sound->bytes.size() / 2));
        } else {
            QFile file(updateFolder() + "/update.json");
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(R"({"version": "0.5.0", "build": 2)");
        }

        const QString record = m_local.filePath(QStringLiteral("damaged-record"));
        qputenv("TARVO_INSTALLER_RECORD", QFile::encodeName(record));
        const auto unset = qScopeGuard([] { qunsetenv("TARVO_INSTALLER_RECORD"); });
        auto next = controller();
        await(next->prepare());
        QVERIFY(!next->launching());
        QCOMPARE(next->state(), State::none);
        QVERIFY(!inside(*next)->keptUpdate);
        QCOMPARE(QFile::exists(installer), damage == QLatin1String("description"));

        await(next->start());
        QCOMPARE(next->state(), State::ready);
        const std::optional<KeptUpdate> kept = await(inside(*next)->installer.kept("checkin"));
        QVERIFY(kept);
        QVERIFY(!kept->tried);
        QCOMPARE(sha256Of(kept->bytes), kept->release.sha256);
        QCOMPARE(kept->release.sha256, sound->release.sha256);
        QVERIFY(!QFile::exists(record));
        quiet(*next);
    }

    // The Linux program is updated by its package: with a newer release published and a
    // Windows installer kept and never tried (the folder as the tests above leave it), it
    // starts nothing, downloads nothing and offers nothing; the server's required version
    // and environment still reach the cover, whose way out names the package.
    void theLinuxProgramNeverRunsAnInstaller()
    {
#ifdef Q_OS_WIN
        QSKIP("the Windows program runs its installers");
#endif
        const QJsonObject published = control("publish", {{"version", "0.6.0"}, {"build", 22}});
        const std::optional<KeptUpdate> before = await(inside(*controller())->installer.kept("checkin"));
        QVERIFY(before && !before->tried);
        const QStringList files = QDir(updateFolder()).entryList(QDir::Files, QDir::Name);
        const QString record = m_local.filePath(QStringLiteral("linux-record"));
        qputenv("TARVO_INSTALLER_RECORD", QFile::encodeName(record));
        const auto unset = qScopeGuard([this] {
            qunsetenv("TARVO_INSTALLER_RECORD");
            control("min-version", {{"version", ""}});
            control("environment", {{"word", "development"}});
        });
        control("min-version", {{"version", "0.6.0"}});
        control("environment", {{"word", "staging"}});

        auto update = controller(false);
        await(update->prepare());
        QVERIFY(!update->launching());
        await(update->start());
        QVERIFY(update->blocked());
        QVERIFY(update->testServer());
        QCOMPARE(CorvatUpdateLook::coverOf(update.get()), QStringLiteral("required"));
        QCOMPARE(CorvatUpdateLook::wayOf(*update), UpdateWay::package);
        const CorvatStrings ru;
        const QList<CorvatUpdateLook::Part> parts = CorvatUpdateLook::requiredParts(*update, ru);
        QVERIFY(parts.contains(CorvatUpdateLook::Part{"update-how", ru.updateHowPackage()}));
        QCOMPARE(CorvatUpdateLook::requiredActions(*update, ru).size(), 1);
        QVERIFY(!CorvatUpdateLook::barShown(*update));

        await(update->install());
        QCOMPARE(update->state(), State::none);
        QVERIFY(!inside(*update)->keptUpdate);
        QTest::qWait(300);
        QVERIFY(!QFile::exists(record));
        QCOMPARE(QDir(updateFolder()).entryList(QDir::Files, QDir::Name), files);
        QVERIFY(!files.contains(published.value("file").toString()));
        quiet(*update);
    }
};

QTEST_GUILESS_MAIN(TestUpdatesWithDevServer)
#include "tst_updates_with_devserver.moc"
