#include "CoroTest.h"
#include "SecretService.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"

#include <QTemporaryDir>
#include <QTest>

class TestStores : public QObject {
    Q_OBJECT

private slots:
    void settingsRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        {
            SettingsPrefsStore store(path);
            QCOMPARE(await(store.read(QStringLiteral("coreUrl"))), std::nullopt);
            await(store.write(QStringLiteral("coreUrl"), QStringLiteral("https://core.example.org/api/v1")));
            await(store.write(QStringLiteral("corvat.lang"), QStringLiteral("kk")));
            await(store.write(QStringLiteral("corvat.lang"), std::nullopt));
        }
        // A new facade over the same file sees what the first one stored.
        SettingsPrefsStore again(path);
        QCOMPARE(await(again.read(QStringLiteral("coreUrl"))),
                 std::optional<QString>(QStringLiteral("https://core.example.org/api/v1")));
        QCOMPARE(await(again.read(QStringLiteral("corvat.lang"))), std::nullopt);
    }

    void settingsWriteToUnwritablePlaceFails()
    {
        SettingsPrefsStore store(QStringLiteral("/proc/tarvo-no-such-dir/prefs.ini"));
        QVERIFY_THROWS_EXCEPTION(PrefsStoreError, await(store.write(QStringLiteral("k"), QStringLiteral("v"))));
    }

    // Runs only inside the private Secret Service (see with-secret-service.sh).
    void realKeychain()
    {
        if (qEnvironmentVariableIsEmpty("TARVO_REAL_KEYCHAIN"))
            QSKIP("needs the private Secret Service; run by tst_stores_real_keychain");
        KeychainSecureStore store(QStringLiteral("tarvo-checkin-test"));
        await(store.deleteToken()); // nothing stored yet is not a failure
        QCOMPARE(await(store.readToken()), std::nullopt);
        await(store.writeToken(QStringLiteral("tok-123")));
        QCOMPARE(await(store.readToken()), std::optional<QString>(QStringLiteral("tok-123")));
        await(store.writeToken(QStringLiteral("tok-456")));
        QCOMPARE(await(KeychainSecureStore(QStringLiteral("tarvo-checkin-test")).readToken()),
                 std::optional<QString>(QStringLiteral("tok-456")));
        await(store.deleteToken());
        QCOMPARE(await(store.readToken()), std::nullopt);
    }

    // A locked Secret Service finds nothing, as if the token were not there, and deletes
    // nothing while reporting success: the store says it is unavailable instead, so the
    // point does not take itself for unbound.
    // Runs only inside the private Secret Service, after realKeychain (it ends locked).
    void realKeychainLocked()
    {
        if (qEnvironmentVariableIsEmpty("TARVO_REAL_KEYCHAIN"))
            QSKIP("needs the private Secret Service; run by tst_stores_real_keychain");
        KeychainSecureStore store(QStringLiteral("tarvo-checkin-test"), std::chrono::seconds(5));
        await(store.writeToken(QStringLiteral("tok-789")));
        QVERIFY(lockSecretService());
        QVERIFY_THROWS_EXCEPTION(SecureStoreUnavailable, await(store.readToken()));
        QVERIFY_THROWS_EXCEPTION(SecureStoreUnavailable, await(store.writeToken(QStringLiteral("x"))));
        QVERIFY_THROWS_EXCEPTION(SecureStoreUnavailable, await(store.deleteToken()));
    }

    // Without any Secret Service on the bus the store reports itself unavailable
    // within its own time-out instead of hanging or falling back to a file.
    void keychainWithoutServiceIsUnavailable()
    {
        if (!qEnvironmentVariableIsEmpty("TARVO_REAL_KEYCHAIN"))
            QSKIP("a Secret Service is running here");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvo-test-bus");
        KeychainSecureStore store(QStringLiteral("tarvo-checkin-test"), std::chrono::seconds(3));
        QVERIFY_THROWS_EXCEPTION(SecureStoreUnavailable, await(store.readToken()));
        QVERIFY_THROWS_EXCEPTION(SecureStoreUnavailable, await(store.writeToken(QStringLiteral("x"))));
    }
};

QTEST_GUILESS_MAIN(TestStores)
#include "tst_stores.moc"
