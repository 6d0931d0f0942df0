// The point's own clients against the development server: the directory client, the
// point API and the pinned edge client read the server's answers as they are meant to.

#include "MemoryStores.h"
#include "Control.h"
#include "CoroTest.h"
#include "DevServer.h"
#include "TestOptions.h"
#include "api/PinnedClient.h"
#include "api/PointApi.h"
#include "connect/NetworkDirectory.h"
#include "i18n/CorvatLanguage.h"
#include "platform/PrefsStore.h"
#include "platform/SharedPreferencesThemeStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace devserver;

namespace {

// For signing in, when there is no token yet: authorisation is switched off for this one call.
PointApi::Options unauthorised(const QJsonObject &body)
{
    PointApi::Options options;
    options.auth = false;
    options.body = body;
    return options;
}

// Puts the signed-in person's token on a single call, so a client made without a device token can
// serve for the admin's requests. The body is set only when one is given, so GET /me goes out
// without it.
PointApi::Options asAdmin(const QString &bearer, const std::optional<QJsonObject> &body = std::nullopt)
{
    PointApi::Options options;
    options.bearer = bearer;
    if (body)
        options.body = *body;
    return options;
}

} // namespace

// The server runs inside the test's own process and is shared by the slots, which Qt Test runs in
// the order they are declared. What one slot changes on the server is still there for the next.
class TestDevServerWithPoint : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    // Declared after the folder that holds its data, so that even without cleanupTestCase it would
    // be destroyed before the folder is removed.
    std::unique_ptr<DevServer> m_server;
    MemoryPrefsStore m_prefs;
    // The store points to the preferences above, and both languages below point to the store;
    // members are built in this order, so keep it.
    SharedPreferencesThemeStore m_store{&m_prefs};
    CorvatLanguage m_ru{&m_store, QStringLiteral("ru")};
    CorvatLanguage m_kk{&m_store, QStringLiteral("kk")};
    QNetworkAccessManager m_client;

    QString cloud() const { return m_server->addresses().cloudBase(QStringLiteral("main")); }

    // Also checks that the command was accepted, so a later step does not run against a server
    // state that was never set.
    void control(const QString &command, const QJsonObject &args)
    {
        QCOMPARE(test::controlCommand(*m_server, command, args).status, 200);
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<DevServer>(test::testServerOptions(m_folder.path()));
        m_server->start();
    }
    void cleanupTestCase() { m_server.reset(); }

    void directoryNamesBothServers()
    {
        const NetworkDirectory directory(m_server->addresses().directoryBase(), m_server->addresses().probeUrl());
        // The order of the list counts in this comparison: main first, then second. An unknown
        // number gives an empty list and no exception.
        QCOMPARE(await(directory.serversOf(QStringLiteral("+77001000007"))),
                 (QStringList{cloud(), m_server->addresses().cloudBase(QStringLiteral("second"))}));
        QCOMPARE(await(directory.serversOf(QStringLiteral("+77009999999"))), QStringList());
    }

    // One continuous story in which each step needs the ones before: the sign-in gives the bearer,
    // the bearer binds the point, the device token opens /devices/me, and that answer names the
    // edge and its fingerprint. Each disturbance of the server is undone before the next one.
    void bindRotateFailOverRevoke()
    {
        // Errors in the language of the point.
        const PointApi kk(cloud(), std::nullopt, QStringLiteral("CLOUD"), &m_kk, &m_client);
        try {
            await(kk.send(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                          unauthorised({{"login", "+77001000001"}, {"password", "nope"}})));
            QFAIL("signed in with a wrong password");
        } catch (const ApiException &error) {
            QCOMPARE(error.status, 401);
            QCOMPARE(error.message, QStringLiteral("Нөмір немесе құпиясөз қате"));
        }

        // Sign in and bind, as the point does.
        const PointApi admin(cloud(), std::nullopt, QStringLiteral("CLOUD"), &m_ru, &m_client);
        const Answer signedIn =
            await(admin.send(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                             unauthorised({{"login", "+77001000001"}, {"password", "demo-pass-1"}})));
        QVERIFY(signedIn.date.has_value());
        const QString bearer = signedIn.body->toObject().value("accessToken").toString();
        QVERIFY(await(admin.send(QStringLiteral("GET"), QStringLiteral("/me"), asAdmin(bearer)))
                    .body->toObject()
                    .value("permissions")
                    .toArray()
                    .contains(QStringLiteral("device.manage")));
        const Answer bound = await(admin.send(
            QStringLiteral("POST"), QStringLiteral("/devices/bind"),
            asAdmin(bearer, QJsonObject{{"restaurantId", "br-abaya"}, {"kind", "CHECKIN_POINT"}, {"name", "Касса"}})));
        const QString token = bound.body->toObject().value("deviceToken").toString();

        const PointApi point(cloud(), token, QStringLiteral("CLOUD"), &m_ru, &m_client);
        const QJsonObject device = await(point.get(QStringLiteral("/devices/me"))).body->toObject();
        // The fingerprint comes from the cloud's answer, so the point learns which edge to accept
        // before it first connects to it.
        std::optional<QString> pin = device.value("branchEdgeFingerprint").toString();

        // The edge over TLS, through the pinned client.
        QScopedPointer<QNetworkAccessManager> pinned(pinnedClient([&]() -> std::optional<EdgePin> {
            return EdgePin{device.value("branchEdgeUrl").toString(), pin.value_or(QString())};
        }));
        const PointApi edge(device.value("branchEdgeUrl").toString(), token, QStringLiteral("EDGE"), &m_ru,
                            pinned.get());
        const Answer code = await(edge.get(QStringLiteral("/shift-qr/current")));
        QVERIFY(code.date.has_value());
        // The default is true, so an answer without the field fails here; below, with the branch
        // cut off, the default is false for the same reason.
        QCOMPARE(code.body->toObject().value("byEdge").toBool(true), false);
        // Compared with the date of the same answer, not with the local clock: the code must still
        // have time to run by the server's own time.
        QVERIFY(QDateTime::fromString(code.body->toObject().value("refreshAt").toString(), Qt::ISODateWithMs)
                > *code.date);

        // The branch loses its internet: the cloud is unreachable, the edge answers alone.
        control(QStringLiteral("cut"), {{"branch", "br-abaya"}});
        // An unreachable cloud must show as OfflineException and not as ApiException, which stands
        // for an answer with an error status.
        QVERIFY_THROWS_EXCEPTION(OfflineException, await(point.get(QStringLiteral("/shift-qr/current"))));
        QCOMPARE(await(edge.get(QStringLiteral("/shift-qr/current"))).body->toObject().value("byEdge").toBool(), true);
        // Restored before the outage begins, so that the next failure can only come from the
        // gateway page.
        control(QStringLiteral("restore"), {{"branch", "br-abaya"}});

        // A gateway page in front of a cloud that is down counts as unreachable.
        control(QStringLiteral("outage"), {{"service", "main"}, {"mode", "gateway"}});
        QVERIFY_THROWS_EXCEPTION(OfflineException, await(point.get(QStringLiteral("/devices/me"))));
        // The cloud has to be up again for the revocation check: an OfflineException there would
        // pass by the handler, which takes only ApiException.
        control(QStringLiteral("outage"), {{"service", "main"}, {"mode", "up"}});

        // Revoked: 401 on both routes.
        control(QStringLiteral("revoke"), {{"device", device.value("id").toString()}});
        // Both clients carry the same device token, so one revocation must shut it out at the
        // cloud and at the edge alike.
        for (const PointApi *api : {&point, &edge}) {
            try {
                await(api->get(QStringLiteral("/shift-qr/current")));
                QFAIL("a revoked point got a code");
            } catch (const ApiException &error) {
                QCOMPARE(error.status, 401);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestDevServerWithPoint)
#include "tst_devserver_with_point.moc"
