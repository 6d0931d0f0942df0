// The point under the faults of its own storage, against the development server
// (in-process, on ports the system picks), with the start-up's own objects: the secure
// store unavailable when the point binds (the platform's store with no service behind
// it, or one that refuses the write), locked at start-up and at bind (the platform's
// store in a private Secret Service), and failing to delete the token when the binding
// ends (disconnect, revoked); the preferences unwritable (the real settings file in a
// folder it may not write, or itself not writable) when the point binds (the binding
// undone) and when the theme, the language and the network theme are kept. For each: what the screen shows,
// whether the point is bound now and at the next start, and every stored file as it
// was.

#include "BoundPoint.h"
#include "DevBind.h"
#include "Control.h"
#include "CoroTest.h"
#include "DevServer.h"
#include "MemoryStores.h"
#include "SecretService.h"
#include "TestOptions.h"
#include "app/PointThemeSession.h"
#include "app/Startup.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/Strings.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"
#include "state/PointController.h"
#include "state/PointController_p.h"
#include "state/PointModel.h"
#include "theme/CorvatThemeChoice.h"
#include "theme/NetworkTheme.h"
#include "ui/BindScreen.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace devserver;
using namespace std::chrono_literals;

namespace {

enum class SecureFault { noService, refusesWrites };
enum class Unwritable { folder, file };
enum class Ending { disconnect, revoked };

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// This thread's file-access overrides (held by root: the test may run as root) on or
// off; with them off, the permission bits hold for this process as for any user.
bool fileAccessOverrides(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        const quint32 bit = 1u << (cap % 32);
        if (on)
            data[cap / 32].effective |= data[cap / 32].permitted & bit;
        else
            data[cap / 32].effective &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

// The settings file made unwritable, the folder or the file itself, until destroyed.
class MadeUnwritable {
public:
    MadeUnwritable(Unwritable how, const QString &path)
        : m_how(how)
        , m_path(path)
        , m_folder(QFileInfo(path).absolutePath())
    {
        fileAccessOverrides(false);
        if (how == Unwritable::folder)
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        else
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    ~MadeUnwritable()
    {
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        fileAccessOverrides(true);
    }
    // Whether this process can no longer write there.
    bool holds() const
    {
        QFile probe(m_how == Unwritable::folder ? QDir(m_folder).filePath(QStringLiteral("probe")) : m_path);
        return !probe.open(QIODevice::Append);
    }

private:
    Unwritable m_how;
    QString m_path;
    QString m_folder;
};

} // namespace

Q_DECLARE_METATYPE(SecureFault)
Q_DECLARE_METATYPE(Unwritable)
Q_DECLARE_METATYPE(Ending)

class TestStorageFaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<DevServer> m_server;

    void control(const QString &command, const QJsonObject &args)
    {
        if (test::controlCommand(*m_server, command, args).status != 200)
            throw std::runtime_error("control " + command.toStdString() + " refused");
    }

    // The point's objects as the entry builds them, over these stores, and started.
    std::unique_ptr<CheckinObjects> started(std::unique_ptr<PrefsStore> prefs, std::unique_ptr<SecureStore> secure)
    {
        StartupPlatform platform;
        platform.prefs = std::move(prefs);
        platform.secure = std::move(secure);
        platform.directoryUrl = m_server->addresses().directoryBase();
        auto objects = await(CheckinObjects::build(std::move(platform)));
        await(objects->controller()->start());
        return objects;
    }

    // What a settings file holds, read as the next run of the point reads it: from a
    // copy, since this process keeps what it could not write in memory.
    static QHash<QString, QString> storedIn(const QString &path)
    {
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("copy.ini"));
        QFile::copy(path, copy);
        QSettings settings(copy, QSettings::IniFormat);
        QHash<QString, QString> values;
        for (const QString &key : settings.allKeys())
            values.insert(key, settings.value(key).toString());
        return values;
    }

private slots:
    void initTestCase()
    {
        // The platform's secure store finds no service here, whatever runs on this
        // machine, except inside the private Secret Service of secureStoreLocked.
        if (qEnvironmentVariableIsEmpty("TARVO_REAL_KEYCHAIN"))
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvo-test-bus");
        m_server = std::make_unique<DevServer>(test::testServerOptions(m_folder.path()));
        m_server->start();
        control(QStringLiteral("limits"), {{"lookupsPerMinute", 10000}});
    }
    void cleanupTestCase() { m_server.reset(); }

    // A device token that cannot be stored fails the binding with SecureStoreUnavailable;
    // the place screen says so with the administrator still signed in, nothing of the
    // binding is stored, and the next start shows the bind screen. (A locked store:
    // secureStoreLocked.)
    void secureStoreAtBind_data()
    {
        QTest::addColumn<SecureFault>("fault");
        QTest::newRow("the platform's store with no service") << SecureFault::noService;
        QTest::newRow("a store that refuses the write") << SecureFault::refusesWrites;
    }
    void secureStoreAtBind()
    {
        QFETCH(SecureFault, fault);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("prefs.ini"));
        std::unique_ptr<SecureStore> secure;
        MemorySecureStore *memory = nullptr;
        if (fault == SecureFault::noService) {
            secure = std::make_unique<KeychainSecureStore>(QStringLiteral("tarvo-checkin-test"), 2s);
        } else {
            auto refusing = std::make_unique<MemorySecureStore>();
            refusing->failWrites = true;
            memory = refusing.get();
            secure = std::move(refusing);
        }
        auto objects = started(std::make_unique<SettingsPrefsStore>(path), std::move(secure));
        PointController &controller = *objects->controller();
        signInAdministrator(controller);

        std::exception_ptr failure;
        try {
            await(controller.administration()->bind(branch, QStringLiteral("Касса 1")));
        } catch (...) {
            failure = std::current_exception();
        }
        QVERIFY(failure);
        QCOMPARE(PointFailure::of(failure).kind, PointFailure::SecureStoreUnavailable);
        QCOMPARE(problemText(failure, controller.s()), controller.s().secureStore());
        QVERIFY(!controller.bound());
        QVERIFY(controller.administration()->admin());
        QVERIFY(!controller.code());
        QVERIFY(!PointControllerPrivate::timerPending(controller));
        const QHash<QString, QString> stored = storedIn(path);
        QVERIFY2(!stored.contains(QStringLiteral("coreUrl")) && !stored.contains(NetworkJoin::storageKey),
                 qPrintable(QStringList(stored.keys()).join(u',')));
        if (memory)
            QCOMPARE(memory->token, std::nullopt);
        objects.reset();

        // The next start, with a store that works: nothing bound, the bind screen.
        auto next = started(std::make_unique<SettingsPrefsStore>(path), std::make_unique<MemorySecureStore>());
        QVERIFY(!next->controller()->loading());
        QVERIFY(!next->controller()->bound());
        QVERIFY(!next->controller()->api());
    }

    // The platform's store locked while the point is bound (as the desktop locks it):
    // the next start cannot read the token and says so, as for a store that is not
    // there, and keeps the address for when the store opens again; a binding made
    // meanwhile fails as for any store that cannot take the token. Runs only inside the
    // private Secret Service (tst_storage_faults_locked_keychain).
    void secureStoreLocked()
    {
        if (qEnvironmentVariableIsEmpty("TARVO_REAL_KEYCHAIN"))
            QSKIP("needs the private Secret Service; run by tst_storage_faults_locked_keychain");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("prefs.ini"));
        const auto keychain = [] {
            return std::make_unique<KeychainSecureStore>(QStringLiteral("tarvo-checkin-test"), 5s);
        };
        auto objects = started(std::make_unique<SettingsPrefsStore>(path), keychain());
        signInAdministrator(*objects->controller());
        await(objects->controller()->administration()->bind(branch, QStringLiteral("Касса 1")));
        QVERIFY(objects->controller()->bound());
        const QString server = objects->controller()->serverUrl();
        objects.reset();

        QVERIFY(lockSecretService());
        auto next = started(std::make_unique<SettingsPrefsStore>(path), keychain());
        PointController &controller = *next->controller();
        QVERIFY(!controller.loading());
        QVERIFY(!controller.bound());
        QVERIFY(!controller.revoked());
        QCOMPARE(controller.notice(), std::optional<QString>(controller.s().secureStore()));
        QCOMPARE(storedIn(path).value(QStringLiteral("coreUrl")), server);

        signInAdministrator(controller);
        std::exception_ptr failure;
        try {
            await(controller.administration()->bind(branch, QStringLiteral("Касса 2")));
        } catch (...) {
            failure = std::current_exception();
        }
        QCOMPARE(problemText(failure, controller.s()), controller.s().secureStore());
        QVERIFY(!controller.bound());
    }

    // Once the store takes the token, the same administrator binds at the next try.
    void bindAgainOnceTheStoreWorks()
    {
        auto refusing = std::make_unique<MemorySecureStore>();
        refusing->failWrites = true;
        MemorySecureStore *store = refusing.get();
        auto objects = started(std::make_unique<MemoryPrefsStore>(), std::move(refusing));
        PointController &controller = *objects->controller();
        signInAdministrator(controller);
        QVERIFY_THROWS_EXCEPTION(SecureStoreUnavailable,
                                 await(controller.administration()->bind(branch, QStringLiteral("Касса 1"))));
        store->failWrites = false;
        await(controller.administration()->bind(branch, QStringLiteral("Касса 1")));
        QVERIFY(controller.bound());
        QVERIFY(controller.code());
        QCOMPARE(controller.api()->deviceToken, store->token);
    }

    // A token that cannot be deleted when the binding ends is forgotten all the same:
    // the point ends unbound at once. The token left in the store belongs to a device the
    // server no longer accepts, so the next start meets a 401 and shows the unbound page.
    void secureStoreAtForget_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::newRow("disconnect") << Ending::disconnect;
        QTest::newRow("binding revoked (401)") << Ending::revoked;
    }
    void secureStoreAtForget()
    {
        QFETCH(Ending, ending);
        const std::chrono::milliseconds noShift{0};
        Point point(*m_server, noShift);
        PointController &controller = *point.controller;
        const std::optional<QString> token = point.secure->token;
        point.secure->failDeletes = true;

        if (ending == Ending::disconnect) {
            await(
                controller.administration()->disconnect(QStringLiteral("+77001000001"), QStringLiteral("demo-pass-1")));
        } else {
            control(QStringLiteral("revoke"), {{"device", controller.device()->id}});
            await(controller.refresh());
        }
        QVERIFY(!controller.bound());
        QVERIFY(!controller.code());
        QVERIFY(!controller.device());
        QVERIFY(!PointControllerPrivate::timerPending(controller));
        QCOMPARE(controller.revoked(), ending == Ending::revoked);
        QCOMPARE(controller.notice(),
                 ending == Ending::revoked ? std::optional<QString>(controller.s().deviceRevoked()) : std::nullopt);
        QCOMPARE(point.secure->token, token);
        point.controller.reset();

        // The next start: the left token is refused, then deleted.
        PointControllerOptions options;
        auto store = std::make_unique<MemorySecureStore>();
        store->token = token;
        MemorySecureStore *kept = store.get();
        options.secure = std::move(store);
        PointController next(&point.language, &point.join, &point.prefs, &point.themeChoice, std::move(options));
        await(next.start());
        QVERIFY(!next.bound());
        QVERIFY(next.revoked());
        QCOMPARE(next.notice(), std::optional<QString>(next.s().deviceRevoked()));
        QCOMPARE(kept->token, std::nullopt);
    }

    // tarvo_devbind reports bound only when the binding is kept: with preferences that
    // cannot be written it fails, with a clear message, whatever the bind itself did.
    void devbindWithPreferencesUnwritable_data()
    {
        QTest::addColumn<std::optional<Unwritable>>("how");
        QTest::newRow("preferences written") << std::optional<Unwritable>();
        QTest::newRow("in a folder that cannot be written") << std::optional<Unwritable>(Unwritable::folder);
        QTest::newRow("a file that cannot be written") << std::optional<Unwritable>(Unwritable::file);
    }
    void devbindWithPreferencesUnwritable()
    {
        QFETCH(std::optional<Unwritable>, how);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("prefs.ini"));
        {
            SettingsPrefsStore first(path);
            await(first.write(QStringLiteral("corvat.lang"), QStringLiteral("ru")));
        }
        std::optional<MadeUnwritable> unwritable;
        if (how) {
            unwritable.emplace(*how, path);
            if (!unwritable->holds())
                QSKIP("this process writes wherever it likes (the permission bits are not kept here)");
        }
        DevBindRequest request;
        request.directory = m_server->addresses().directoryBase();
        request.login = QStringLiteral("+77001000001");
        request.branch = branch;
        request.name = QStringLiteral("Касса 1");
        StartupPlatform platform;
        platform.prefs = std::make_unique<SettingsPrefsStore>(path);
        platform.secure = std::make_unique<MemorySecureStore>();
        const DevBindOutcome outcome =
            await(devBind(request, QStringLiteral("demo-pass-1"), std::nullopt, std::move(platform)));
        QCOMPARE(outcome.status, how ? 1 : 0);
        QVERIFY2(outcome.text.contains(how ? QStringLiteral("preferences could not be written")
                                           : QStringLiteral("bound to")),
                 qPrintable(outcome.text));
    }

    // Preferences that cannot be written: a binding whose server address (or network
    // link) they would not keep fails with PreferencesUnavailable and is undone, so
    // nothing is left half bound: the token it stored is deleted, the device the
    // server made for it is deactivated, and the administrator stays for another try.
    // The theme and language chosen meanwhile are in force for the run; no write
    // reaches the file, which stays as it was, byte for byte. The next start reads the
    // old values: the theme and language chosen before, no server address and no token,
    // so it shows the bind screen.
    void preferencesUnwritable_data()
    {
        QTest::addColumn<Unwritable>("how");
        QTest::newRow("in a folder that cannot be written") << Unwritable::folder;
        QTest::newRow("a file that cannot be written") << Unwritable::file;
    }
    void preferencesUnwritable()
    {
        QFETCH(Unwritable, how);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("prefs.ini"));
        {
            SettingsPrefsStore first(path);
            await(first.write(QStringLiteral("corvat.theme"), QStringLiteral("dark")));
            await(first.write(QStringLiteral("corvat.lang"), QStringLiteral("ru")));
        }
        const QByteArray before = bytesOf(path);
        const QHash<QString, QString> old = storedIn(path);
        QCOMPARE(old.value(QStringLiteral("corvat.theme")), QStringLiteral("dark"));

        auto secure = std::make_unique<MemorySecureStore>();
        MemorySecureStore *store = secure.get();
        {
            const MadeUnwritable unwritable(how, path);
            if (!unwritable.holds())
                QSKIP("this process writes wherever it likes (the permission bits are not kept here)");

            auto objects = started(std::make_unique<SettingsPrefsStore>(path), std::move(secure));
            PointController &controller = *objects->controller();
            signInAdministrator(controller);
            const QString server = controller.administration()->admin()->server;
            const QString serverBefore = controller.serverUrl();
            const qsizetype devices = m_server->world().state.devices.size();
            QVERIFY_THROWS_EXCEPTION(PreferencesUnavailable,
                                     await(controller.administration()->bind(branch, QStringLiteral("Касса 1"))));
            QVERIFY(!controller.bound());
            QVERIFY(controller.administration()->admin());
            QCOMPARE(controller.serverUrl(), serverBefore);
            QCOMPARE(store->token, std::nullopt);
            QVERIFY(store->deletes > 0);
            // The device the server made for it is deactivated.
            const auto &made = m_server->world().state.devices;
            QCOMPARE(made.size(), devices + 1);
            QVERIFY(made.last().deactivatedAt.isValid());
            // The bind place screen says what went wrong.
            QCOMPARE(problemText(std::make_exception_ptr(PreferencesUnavailable()), controller.s()),
                     controller.s().preferencesStore());

            await(objects->themeChoice()->choose(CorvatThemeMode::light));
            await(objects->language()->choose(QStringLiteral("kk")));
            QCOMPARE(objects->themeChoice()->value(), std::optional<CorvatThemeMode>(CorvatThemeMode::light));
            QCOMPARE(objects->language()->value(), QStringLiteral("kk"));

            // The facade says so to a caller that asks.
            SettingsPrefsStore prefs(path);
            QVERIFY_THROWS_EXCEPTION(PrefsStoreError, await(prefs.write(QStringLiteral("coreUrl"), server)));
            QCOMPARE(bytesOf(path), before);
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("prefs.ini")});
        }
        QCOMPARE(bytesOf(path), before);
        QCOMPARE(storedIn(path), old);

        // The next start, over what the file holds.
        const QString copy = folder.filePath(QStringLiteral("next.ini"));
        QVERIFY(QFile::copy(path, copy));
        auto objects = started(std::make_unique<SettingsPrefsStore>(copy), std::make_unique<MemorySecureStore>());
        QVERIFY(!objects->controller()->bound());
        QVERIFY(!objects->controller()->notice());
        QCOMPARE(objects->themeChoice()->value(), std::optional<CorvatThemeMode>(CorvatThemeMode::dark));
        QCOMPARE(objects->language()->value(), QStringLiteral("ru"));
    }

    // Preferences that stop being writable while the point is bound: the binding holds,
    // and the theme, language and network theme chosen meanwhile are in force for the
    // run; no write reaches the file, which stays as it was, byte for byte.
    void preferencesUnwritableWhileBound_data()
    {
        QTest::addColumn<Unwritable>("how");
        QTest::newRow("in a folder that cannot be written") << Unwritable::folder;
        QTest::newRow("a file that cannot be written") << Unwritable::file;
    }
    void preferencesUnwritableWhileBound()
    {
        QFETCH(Unwritable, how);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("prefs.ini"));
        auto objects = started(std::make_unique<SettingsPrefsStore>(path), std::make_unique<MemorySecureStore>());
        PointController &controller = *objects->controller();
        signInAdministrator(controller);
        await(controller.administration()->bind(branch, QStringLiteral("Касса 1")));
        QVERIFY(controller.bound());
        const QByteArray before = bytesOf(path);
        QVERIFY(!before.isEmpty());
        {
            const MadeUnwritable unwritable(how, path);
            if (!unwritable.holds())
                QSKIP("this process writes wherever it likes (the permission bits are not kept here)");
            await(objects->themeChoice()->choose(CorvatThemeMode::light));
            await(objects->language()->choose(QStringLiteral("kk")));
            NetworkThemeController networkTheme(objects->textStore());
            const NetworkThemeSession session = pointThemeSession(&controller);
            await(networkTheme.refresh(session.fetch, session.companyId()));
            QCOMPARE(objects->themeChoice()->value(), std::optional<CorvatThemeMode>(CorvatThemeMode::light));
            QCOMPARE(objects->language()->value(), QStringLiteral("kk"));
            QCOMPARE(networkTheme.theme().companyId, session.companyId());
            QVERIFY(networkTheme.theme().companyId);
            QVERIFY(controller.bound());
            QVERIFY(controller.code());
            QCOMPARE(bytesOf(path), before);
            // Gone while the file is still unwritable, so nothing is written on the way out.
            objects.reset();
        }
        QCOMPARE(bytesOf(path), before);
    }
};

QTEST_GUILESS_MAIN(TestStorageFaults)
#include "tst_storage_faults.moc"
