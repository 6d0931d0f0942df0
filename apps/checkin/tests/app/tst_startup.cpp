/*
 * Drives CheckinObjects::build with in-memory stores and, where requests matter, a local
 * TestServer that records them. Building only restores stored values; the controller has to be
 * started afterwards before it takes up a server and sends anything. The tests fill the stores,
 * build, check that nothing was asked yet, then start and look at the controller's state and the
 * recorded requests. The order in which the built objects are destroyed is pinned as well.
 */
#include "MemoryStores.h"
#include "CoroTest.h"
#include "TestServer.h"
#include "app/Startup.h"
#include "connect/NetworkJoin.h"
#include "connect/NetworkLink.h"
#include "i18n/CorvatLanguage.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"
#include "state/PointController.h"
#include "theme/CorvatThemeChoice.h"

#include <QJsonObject>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // The restoring stages read what an earlier run stored: the joined network,
    // the language and the theme; the controller then starts on the link's server.
    void restoresStoredState()
    {
        TestServer cloud;
        // The only reply this test prepares: a refusal of the device request, which start() has to
        // turn into a revoked binding.
        cloud.on("GET", QStringLiteral("/api/v1/devices/me"), TestServer::Reply::json(401, QJsonObject{}));
        auto prefs = std::make_unique<MemoryPrefsStore>();
        NetworkLink link;
        link.networkId = QStringLiteral("net-1");
        link.name = QStringLiteral("Дастархан");
        link.serverUrl = cloud.url(QStringLiteral("/api/v1"));
        prefs->values.insert(QStringLiteral("corvat.networkLink"), link.toJsonText());
        prefs->values.insert(QStringLiteral("corvat.lang"), QStringLiteral("kk"));
        prefs->values.insert(QStringLiteral("corvat.theme"), QStringLiteral("light"));
        // Deliberately another address than the link's. The serverUrl check after the start shows
        // that the joined network's address wins over this one.
        prefs->values.insert(QStringLiteral("coreUrl"), QStringLiteral("https://old.example.org/api/v1"));
        auto secure = std::make_unique<MemorySecureStore>();
        secure->token = QStringLiteral("tok");

        // The stores are moved into the build, so both local pointers are null from here on; the
        // values had to be put in first.
        const auto objects =
            await(CheckinObjects::build(StartupPlatform{std::move(prefs), std::move(secure), QString()}));
        QCOMPARE(objects->language()->value(), QStringLiteral("kk"));
        QCOMPARE(objects->themeChoice()->mode(), CorvatThemeMode::light);
        QVERIFY(objects->join()->link());
        QVERIFY(objects->controller()->loading());
        QVERIFY(cloud.requests().isEmpty()); // nothing is asked before start

        await(objects->controller()->start());
        QCOMPARE(objects->controller()->serverUrl(), link.serverUrl);
        // The address came from the joined network, so it does not count as one typed by hand.
        QVERIFY(!objects->controller()->manualAddress());
        QCOMPARE(cloud.requests().size(), 1);
        // The language restored from the store leads and Russian follows with a lower weight:
        // stored "kk" gives "kk, ru;q=0.5".
        QCOMPARE(cloud.requests().constFirst().header("Accept-Language"), QByteArray("kk, ru;q=0.5"));
        // The 401 revoked the binding.
        QVERIFY(objects->controller()->revoked());
    }

    // Start-up's objects go in the reverse order of their making: the controller
    // first, the join holder last of these.
    void destroyedInReverseOrder()
    {
        auto objects = await(CheckinObjects::build(
            StartupPlatform{std::make_unique<MemoryPrefsStore>(), std::make_unique<MemorySecureStore>(), QString()}));
        QStringList gone;
        // The name is captured by copy because the handler runs long after record() has returned;
        // the list is captured by reference so that all four handlers append to the same one.
        const auto record = [&gone](QObject *object, const QString &name) {
            QObject::connect(object, &QObject::destroyed, [&gone, name] { gone << name; });
        };
        record(objects->join(), QStringLiteral("join"));
        record(objects->language(), QStringLiteral("language"));
        record(objects->themeChoice(), QStringLiteral("themeChoice"));
        record(objects->controller(), QStringLiteral("controller"));
        // Destroyed by hand while the list is still alive. At the end of the scope the list,
        // declared later, would go first and the handlers would write into a dead object.
        objects.reset();
        QCOMPARE(gone, (QStringList{"controller", "themeChoice", "language", "join"}));
    }

    void serverVersionOnlyWhenBound()
    {
        TestServer cloud;
        cloud.on("GET", QStringLiteral("/api/v1/version"),
                 TestServer::Reply::json(200, QJsonObject{{"minAppVersions", QJsonObject{{"checkin", "0.1.0"}}}}));
        auto secure = std::make_unique<MemorySecureStore>();
        secure->token = QStringLiteral("tok");
        auto prefs = std::make_unique<MemoryPrefsStore>();
        // The store's ownership moves into the build below, but the object stays where it is, so
        // this reference can still add values afterwards. It counts on the built objects keeping
        // the store alive.
        MemoryPrefsStore &stored = *prefs;
        const auto objects =
            await(CheckinObjects::build(StartupPlatform{std::move(prefs), std::move(secure), QString()}));
        PointController &controller = *objects->controller();
        QCOMPARE(serverAddress(controller), std::nullopt);
        // Before the start there is no server to ask, so the version is empty and no request goes
        // out.
        QCOMPARE(await(serverVersion(controller)), std::nullopt);
        QVERIFY(cloud.requests().isEmpty());

        // Bound through a start with a stored binding whose device load fails.
        stored.values.insert(QStringLiteral("coreUrl"), cloud.url(QStringLiteral("/api/v1")));
        // The address was stored after build() and is still picked up, so it is start() that reads
        // it. No reply is prepared for the device request, yet the point counts as bound.
        await(controller.start());
        QVERIFY(controller.bound());
        QCOMPARE(serverAddress(controller), std::optional<QString>(cloud.url(QStringLiteral("/api/v1"))));
        const auto version = await(serverVersion(controller));
        QCOMPARE(version->toObject().value("minAppVersions").toObject().value("checkin").toString(),
                 QStringLiteral("0.1.0"));
        // The version request is the last one recorded, and it carries the stored token under the
        // Device scheme.
        QCOMPARE(cloud.requests().constLast().header("Authorization"), QByteArray("Device tok"));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
