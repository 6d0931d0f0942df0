// The whole point against the development server: the application library loaded from
// the folder "data" the way the host loads it, its entry, frame and point screen, bound
// to br-abaya through the server's own sign-in and binding. The code the server issues
// is read back from the window with zbarimg, and read again once the server renewed it.

#include "CoroTest.h"
#include "DevServer.h"
#include "MemoryStores.h"
#include "QrRead.h"
#include "TestOptions.h"

#include "api/PointApi.h"
#include "i18n/CorvatLanguage.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"
#include "platform/SharedPreferencesThemeStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QLibrary>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

using StartFunction = QQuickWindow *(*)(int, char **);
using FinishFunction = void (*)();

PointApi::Options body(const QJsonObject &json, std::optional<QString> bearer = std::nullopt)
{
    PointApi::Options options;
    options.auth = !bearer ? false : true;
    options.bearer = std::move(bearer);
    options.body = json;
    return options;
}

// Whether an item of that objectName is shown under `item`.
bool visibleItem(const QQuickItem *item, const QString &objectName)
{
    if (!item->isVisible())
        return false;
    if (item->objectName() == objectName)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&](const QQuickItem *child) { return visibleItem(child, objectName); });
}

} // namespace

class TestPointLive : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<devserver::DevServer> m_server;
    // The server's clock, which moves only when the test moves it: the code it issues
    // stays one and the same until then, however slowly the point comes up.
    QDateTime m_serverNow = QDateTime::currentDateTimeUtc();
    QNetworkAccessManager m_client;
    MemoryPrefsStore m_memory;
    SharedPreferencesThemeStore m_store{&m_memory};
    CorvatLanguage m_ru{&m_store, QStringLiteral("ru")};

    // The code the server issues now, asked the way the point asks the cloud.
    QString serverCode(const QString &token)
    {
        const PointApi api(m_server->addresses().cloudBase(QStringLiteral("main")), token, QStringLiteral("CLOUD"),
                           &m_ru, &m_client);
        return await(api.get(QStringLiteral("/shift-qr/current"))).body->toObject().value("qr").toString();
    }

private slots:
    void showsAndRenewsTheServersCode()
    {
        devserver::DevServerOptions options = devserver::test::testServerOptions(m_folder.path());
        options.clock = [this] { return m_serverNow; };
        m_server = std::make_unique<devserver::DevServer>(options);
        m_server->start();
        const QString cloud = m_server->addresses().cloudBase(QStringLiteral("main"));

        // An administrator binds the point to br-abaya; the token goes where the point
        // keeps it, and so does the server's address.
        const PointApi admin(cloud, std::nullopt, QStringLiteral("CLOUD"), &m_ru, &m_client);
        const Answer signedIn = await(admin.send(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                                                 body({{"login", "+77001000001"}, {"password", "demo-pass-1"}})));
        const QString bearer = signedIn.body->toObject().value("accessToken").toString();
        const Answer bound = await(
            admin.send(QStringLiteral("POST"), QStringLiteral("/devices/bind"),
                       body({{"restaurantId", "br-abaya"}, {"kind", "CHECKIN_POINT"}, {"name", "Касса"}}, bearer)));
        const QString token = bound.body->toObject().value("deviceToken").toString();
        QVERIFY(!token.isEmpty());
        QCoreApplication::setOrganizationName(QStringLiteral("Tarvo"));
        QCoreApplication::setApplicationName(QStringLiteral("checkin"));
        await(SettingsPrefsStore().write(QStringLiteral("coreUrl"), cloud));
        await(KeychainSecureStore().writeToken(token));

        // The server's 30-second window ends 2 seconds from now: the point, asking again
        // then, keeps being given the same code until the test moves the clock on.
        const qint64 now = m_serverNow.toMSecsSinceEpoch();
        m_serverNow = m_serverNow.addMSecs(30'000 - now % 30'000 - 2'000);

        QLibrary library(QStringLiteral(APP_DATA_DIR "/libapp.so"));
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        const auto start = reinterpret_cast<StartFunction>(library.resolve("tarvo_app_start"));
        const auto finish = reinterpret_cast<FinishFunction>(library.resolve("tarvo_app_finish"));
        QVERIFY(start && finish);
        char name[] = "tarvo_checkin";
        char *argv[] = {name, nullptr};
        QQuickWindow *window = start(1, argv);
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Tarvo · Отметка"));
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // The code on screen is the one the server issues.
        QString shown;
        const auto read = [&] {
            shown = readQr(window->grabWindow()).value_or(QString());
            return !shown.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(read(), 15000);
        // The first update check already asks the restored binding's server: a test
        // server's bar is there at once, not after the next check a minute later.
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(window->contentItem(), QStringLiteral("test-server-bar")), 5000);
        QVERIFY2(shown.startsWith(QStringLiteral("TARVO-SHIFT:1:br-abaya:")), qPrintable(shown));
        QCOMPARE(shown, serverCode(token));
        const QString first = shown;

        // Once the server's window has ended the point shows the next code.
        m_serverNow = m_serverNow.addSecs(3);
        QTRY_VERIFY_WITH_TIMEOUT(read() && shown != first, 35000);
        QCOMPARE(shown, serverCode(token));
        window->grabWindow().save(QDir(QStringLiteral(APP_SHOTS_DIR)).filePath(QStringLiteral("live-point.png")));

        finish();
    }
};

QTEST_MAIN(TestPointLive)
#include "tst_point_live.moc"
