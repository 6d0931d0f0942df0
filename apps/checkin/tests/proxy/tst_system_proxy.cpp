// The point behind the branch's proxy, against the development server in-process. The
// proxy is named the way the system names one (http_proxy, https_proxy) and the point
// uses the system's proxy as its start-up does. The cloud server and the directory are
// https servers reachable only through it: the addresses the point is given lead
// directly to ports that drop every connection, and the proxy answers for them in front
// of the development server's plain ones. The branch's edge server is on the branch's
// own network (loopback here), which the proxy does not serve.

#include "BoundPoint.h"
#include "CoroTest.h"
#include "DevServer.h"
#include "TestOptions.h"
#include "TestProxy.h"
#include "TestServer.h"
#include "api/PinnedClient.h"
#include "app/Startup.h"
#include "state/PointController.h"
#include "update/CorvatUpdate.h"
#include "update/CorvatUpdate_p.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QTemporaryDir>
#include <QTest>

using namespace devserver;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(TestProxy::Mode)

namespace {

// The controller's inside: its settings, its steps and what it keeps.
CorvatUpdatePrivate *inside(CorvatUpdate &update)
{
    return CorvatUpdatePrivate::get(&update);
}

} // namespace

class TestSystemProxy : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<DevServer> m_server;
    TestProxy m_proxy;
    ClosedRoute m_cloudDirect;
    ClosedRoute m_servicesDirect;
    QString m_edge;                             // "0.0.0.0:<port>"
    const std::chrono::milliseconds m_shift{0}; // the point's clock as the real one (read by reference)
    std::unique_ptr<Point> m_point;

    int directAttempts() const { return m_cloudDirect.attempts + m_servicesDirect.attempts; }
    bool proxyAskedFor(const QString &hostPort) const
    {
        for (const QString &asked : m_proxy.asked) {
            if (asked.endsWith(QLatin1Char(' ') + hostPort))
                return true;
        }
        return false;
    }
    // The point, bound on first use (every case runs on its own too).
    bool bound()
    {
        if (!m_point) {
            try {
                m_point = std::make_unique<Point>(*m_server, m_shift);
            } catch (const std::exception &error) {
                qWarning("%s", error.what());
                return false;
            }
        }
        return true;
    }
    QString cloud() const { return QStringLiteral("0.0.0.0:%1").arg(m_cloudDirect.port()); }
    QString services() const { return QStringLiteral("0.0.0.0:%1").arg(m_servicesDirect.port()); }

private slots:
    void initTestCase()
    {
        for (const char *name : {"no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY", "HTTP_PROXY", "HTTPS_PROXY"})
            qunsetenv(name);
        qputenv("http_proxy", m_proxy.url().toLatin1());
        qputenv("https_proxy", m_proxy.url().toLatin1());
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        TestServer::trustTestAuthority();

        m_server = std::make_unique<DevServer>(test::testServerOptions(m_folder.path()));
        m_server->start();
        Addresses &addresses = m_server->world().addresses;
        m_proxy.routeTls(cloud(), addresses.cloudPorts.value(QStringLiteral("main")));
        m_proxy.routeTls(services(), addresses.servicesPort);
        addresses.frontScheme = QStringLiteral("https");
        addresses.frontHost = QStringLiteral("0.0.0.0");
        addresses.cloudPorts.insert(QStringLiteral("main"), m_cloudDirect.port());
        addresses.servicesPort = m_servicesDirect.port();
        m_edge = QStringLiteral("%1:%2").arg(addresses.host).arg(addresses.edgePorts.value(branch));
    }
    void cleanupTestCase()
    {
        m_point.reset();
        m_server.reset();
    }

    // The point's own client: a host of the branch's network goes direct whatever the
    // system names; any other the system's way, its exceptions (no_proxy) included.
    void branchProxiesFollowTheSystemElsewhere()
    {
        const std::unique_ptr<QNetworkAccessManager> pinned(pinnedClient([] { return std::nullopt; }));
        QVERIFY(dynamic_cast<BranchProxies *>(pinned->proxyFactory()));
        BranchProxies proxies;
        const auto first = [&proxies](const char *url) {
            return proxies.queryProxy(QNetworkProxyQuery(QUrl(url))).value(0);
        };
        for (const char *local : {"https://192.168.1.20:8443/api/v1", "https://[fd00::5]/", "https://edge.lan/",
                                  "https://10.0.0.7/", "https://127.0.0.1:8443/"})
            QCOMPARE(first(local).type(), QNetworkProxy::NoProxy);
        const QNetworkProxy outside = first("https://edge.tarvo.kz/api/v1");
        QCOMPARE(outside.type(), QNetworkProxy::HttpProxy);
        QCOMPARE(outside.port(), m_proxy.port());
        qputenv("no_proxy", ".tarvo.kz");
        const QNetworkProxy excepted = first("https://edge.tarvo.kz/api/v1");
        qunsetenv("no_proxy");
        QCOMPARE(excepted.type(), QNetworkProxy::NoProxy);
    }

    // Signed in (the directory finds the network, the cloud signs the administrator in),
    // bound and showing the server's code, all through the proxy; the edge server is
    // reached directly.
    void bindsAndShowsCodesThroughTheProxy()
    {
        QVERIFY(bound());
        PointController &controller = *m_point->controller;
        QVERIFY(controller.code());
        QVERIFY(controller.code()->qr.startsWith(QStringLiteral("TARVO-SHIFT:1:br-abaya:")));
        QCOMPARE(controller.link(), PointLink::Online);
        QCOMPARE(directAttempts(), 0);
        QVERIFY2(proxyAskedFor(services()), qPrintable(m_proxy.asked.join(", ")));
        QVERIFY2(proxyAskedFor(cloud()), qPrintable(m_proxy.asked.join(", ")));
        QVERIFY2(!proxyAskedFor(m_edge), qPrintable(m_proxy.asked.join(", ")));
    }

    // The update check asks the point's server for the versions it accepts and its
    // environment word through the proxy too.
    void theUpdateCheckGoesThroughTheProxy()
    {
        QVERIFY(bound());
        PointController *controller = m_point->controller.get();
        const std::unique_ptr<CorvatUpdate> update(
            CorvatUpdate::released([controller] { return serverAddress(*controller); }, CorvatAppInfo::current(),
                                   [controller] { return serverVersion(*controller); }));
        inside(*update)->manifestUrl = m_server->addresses().manifestUrl();
        inside(*update)->onResume = [](std::function<void()>) {};
        m_proxy.asked.clear();
        await(update->check());
        QCOMPARE(update->serverEnvironment(), std::optional<QString>(QStringLiteral("development")));
        QVERIFY2(m_proxy.asked.contains(QStringLiteral("CONNECT ") + cloud()), qPrintable(m_proxy.asked.join(", ")));
        QCOMPARE(directAttempts(), 0);
    }

    // A proxy that refuses, in each way a real one does: the edge, reached directly, still
    // gives codes; with the edge down too the point is offline and keeps its code (the
    // refresh ends instead of waiting on the proxy); with the proxy back it is online.
    void aRefusingProxy_data()
    {
        QTest::addColumn<TestProxy::Mode>("mode");
        QTest::newRow("closes every connection") << TestProxy::Mode::close;
        QTest::newRow("never answers") << TestProxy::Mode::silent;
        QTest::newRow("asks for credentials") << TestProxy::Mode::auth;
    }
    void aRefusingProxy()
    {
        QFETCH(TestProxy::Mode, mode);
        QVERIFY(bound());
        PointController &controller = *m_point->controller;
        m_proxy.setMode(mode);
        m_proxy.asked.clear();
        QHash<QString, Outage> &outages = m_server->world().outages;
        const auto restore = qScopeGuard([&] {
            m_proxy.setMode(TestProxy::Mode::forward);
            outages.remove(QStringLiteral("edge:") + branch);
        });

        await(controller.refresh());
        QVERIFY(controller.code());
        QCOMPARE(controller.link(), PointLink::Online);

        outages.insert(QStringLiteral("edge:") + branch, Outage::refuse);
        await(controller.refresh());
        if (mode != TestProxy::Mode::close)
            QVERIFY2(m_proxy.asked.contains(QStringLiteral("CONNECT ") + cloud()),
                     qPrintable(m_proxy.asked.join(", ")));
        QVERIFY(controller.bound());
        QVERIFY(controller.code());
        QCOMPARE(controller.link(), PointLink::Offline);
        QVERIFY(!controller.notice());

        // The proxy back, the edge still down: the cloud through the proxy again.
        m_proxy.setMode(TestProxy::Mode::forward);
        await(controller.refresh());
        QCOMPARE(controller.link(), PointLink::Online);
        QCOMPARE(directAttempts(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSystemProxy)
#include "tst_system_proxy.moc"
