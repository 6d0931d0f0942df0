/*
 * Runs a point against a scripted HTTP server and checks which network theme is in force as its
 * device binding comes and goes. Point seeds memory stores with a base address and a token, the
 * controller learns the binding from the server, and the builder watches the controller and feeds
 * the theme controller. The tests script the server first, then start the builder, then the
 * controller, so the change to a bound session happens while the builder is already watching.
 */
#include "MemoryStores.h"
#include "CoroTest.h"
#include "TestServer.h"
#include "app/PointThemeSession.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"
#include "state/PointController.h"
#include "theme/CorvatThemeChoice.h"
#include "theme/NetworkTheme.h"
#include "theme/NetworkThemeBuilder_p.h"
#include "platform/SharedPreferencesThemeStore.h"

#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Full paths as the server sees them: they repeat the /api/v1 that Point receives as part of its
// base address.
const QString devicesMe = QStringLiteral("/api/v1/devices/me");
const QString networkTheme = QStringLiteral("/api/v1/network-theme");

// The palette is computed from the same colour as brandColor (#1D4FA8 is 0x1D, 0x4F, 0xA8), so
// change the two together.
QJsonObject theme(const QString &company, const QString &version)
{
    return QJsonObject{{"companyId", company},
                       {"brandColor", "#1D4FA8"},
                       {"palette", BrandPalette::compute(QColor(0x1D, 0x4F, 0xA8)).toJson().toObject()},
                       {"logoUrl", QJsonValue::Null},
                       {"version", version}};
}

// A point bound to the test server, with the network theme following its session.
struct Point {
    MemoryPrefsStore prefs;
    SharedPreferencesThemeStore store{&prefs};
    CorvatLanguage language{&store, QStringLiteral("ru")};
    CorvatThemeChoice themeChoice{&store, std::nullopt};
    NetworkDirectory directory{QString()};
    NetworkJoin join{&directory, [this](QString key, std::optional<QString> value) { return prefs.write(key, value); },
                     std::nullopt};
    // Must stay above controller, whose initialiser calls options() and hands this object to a
    // unique_ptr there. The raw pointer remains only so that the constructor can set the token;
    // never delete it here.
    MemorySecureStore *secure = new MemorySecureStore;
    PointController controller{&language, &join, &prefs, &themeChoice, options()};
    NetworkThemeController theme{&store};
    NetworkThemeBuilder builder{&theme, &controller, pointThemeSession(&controller)};

    explicit Point(const QString &cloudBase)
    {
        // This body runs after controller has been constructed, so the address and token are in
        // place for start(), not for the controller's constructor.
        prefs.values.insert(QStringLiteral("coreUrl"), cloudBase);
        secure->token = QStringLiteral("tok");
    }

    PointControllerOptions options()
    {
        PointControllerOptions made;
        made.apiTimeout = 2s;
        made.secure = std::unique_ptr<SecureStore>(secure);
        return made;
    }
};

} // namespace

class TestPointThemeSession : public QObject {
    Q_OBJECT

private slots:
    // Bound at start-up: the theme of the device's company is fetched once with the
    // device token; an unbinding returns to the built-in theme.
    void followsTheBinding()
    {
        TestServer cloud;
        cloud.on("GET", devicesMe,
                 TestServer::Reply::json(200,
                                         QJsonObject{{"id", "dev-1"},
                                                     {"kind", "CHECKIN_POINT"},
                                                     {"companyId", "c-1"},
                                                     {"restaurantName", "Абая"},
                                                     {"name", "Вход"}}));
        // A 503 gives no code but leaves the point bound, so the session still counts as signed in
        // below; the 401 later in this test ends it.
        cloud.on("GET", QStringLiteral("/api/v1/shift-qr/current"), TestServer::Reply::error(503, "DOWN", "x"));
        cloud.on("GET", networkTheme, TestServer::Reply::json(200, theme("c-1", "5")));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        point.builder.start();
        QVERIFY(!NetworkThemeBuilderPrivate::signedInSeenLast(point.builder));

        await(point.controller.start());
        // Polled, because awaiting start() covers the controller only and the theme arrives on its
        // own through the event loop.
        QTRY_COMPARE(point.theme.theme().version, QStringLiteral("5"));
        const auto fetches = cloud.requestsTo("GET", networkTheme);
        QCOMPARE(fetches.size(), 1);
        QCOMPARE(fetches.at(0).header("Authorization"), QByteArray("Device tok"));
        QVERIFY(NetworkThemeBuilderPrivate::signedInSeenLast(point.builder));

        // The controller notifies again and again while bound: no second fetch.
        await(point.controller.refresh());
        // A fetch that must not happen cannot be polled for, so a stray one gets 50 ms to show up
        // before the count.
        QTest::qWait(50);
        QCOMPARE(cloud.requestsTo("GET", networkTheme).size(), 1);

        // The server revokes the binding.
        cloud.on("GET", QStringLiteral("/api/v1/shift-qr/current"), TestServer::Reply::error(401, "UNAUTHORIZED", "x"));
        await(point.controller.refresh());
        QVERIFY(!point.controller.bound());
        QTRY_COMPARE(point.theme.theme(), NetworkTheme::corvat());
        // The stored copy has to be gone as well, and already by the time the built-in theme is
        // seen in force.
        QVERIFY(!point.prefs.values.contains(QStringLiteral("corvat.networkTheme.v2")));
    }

    // Another company's theme in the answer is never put in force.
    void foreignThemeRefused()
    {
        TestServer cloud;
        cloud.on("GET", devicesMe,
                 TestServer::Reply::json(200,
                                         QJsonObject{{"id", "dev-1"},
                                                     {"kind", "CHECKIN_POINT"},
                                                     {"companyId", "c-1"},
                                                     {"restaurantName", "Абая"},
                                                     {"name", "Вход"}}));
        cloud.on("GET", QStringLiteral("/api/v1/shift-qr/current"), TestServer::Reply::error(503, "DOWN", "x"));
        // The device belongs to c-1 while this theme names c-2.
        cloud.on("GET", networkTheme, TestServer::Reply::json(200, theme("c-2", "5")));
        Point point(cloud.url(QStringLiteral("/api/v1")));
        point.builder.start();
        await(point.controller.start());
        // The built-in theme is also in force before any answer, so the final comparison means
        // something only once the request has arrived and its reply has had time to be handled.
        QTRY_COMPARE(cloud.requestsTo("GET", networkTheme).size(), 1);
        QTest::qWait(50);
        QCOMPARE(point.theme.theme(), NetworkTheme::corvat());
    }
};

QTEST_MAIN(TestPointThemeSession)
#include "tst_point_theme_session.moc"
