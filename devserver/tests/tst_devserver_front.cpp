// The listening fronts over raw sockets: handshakes that never come, connections closed
// with a close_notify, the size and time bounds of a request, keep-alive and
// "Connection: close", and the request log's escaping.

#include "DevFixture.h"
#include "Control.h"
#include "DevServer.h"
#include "HttpFront.h"
#include "RawClient.h"
#include "TestOptions.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace devserver;
using namespace devserver::test;

namespace {

QByteArray getRequest(const QByteArray &path, const QByteArray &authorization = {}, const QByteArray &extra = {})
{
    QByteArray out = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!authorization.isEmpty())
        out += "Authorization: " + authorization + "\r\n";
    return out + extra + "\r\n";
}

// A blocking TLS client on OpenSSL itself, since it must see what Qt's socket hides:
// one request and the start of its answer, then (when `closeFirst`) its own close_notify,
// then whether the server's close_notify came before the connection closed. Runs on a
// thread of its own while the server runs on the test's event loop.
enum class TlsEnd { notRun, answered, closedWithout, failed };

TlsEnd requestThenEnd(quint16 port, const QByteArray &request, bool closeFirst)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    SSL_CTX *context = SSL_CTX_new(TLS_client_method());
    SSL *session = SSL_new(context);
    TlsEnd end = TlsEnd::failed;
    char buffer[4096];
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && SSL_set_fd(session, fd) == 1
        && SSL_connect(session) == 1 && SSL_write(session, request.constData(), int(request.size())) == request.size()
        && SSL_read(session, buffer, sizeof buffer) >= 12 && QByteArray(buffer, 12) == "HTTP/1.1 200"
        && (!closeFirst || SSL_shutdown(session) >= 0)) {
        // Whatever still comes before the end is read past; then the end itself.
        int n = 0;
        while ((n = SSL_read(session, buffer, sizeof buffer)) > 0) {}
        end = SSL_get_error(session, n) == SSL_ERROR_ZERO_RETURN ? TlsEnd::answered : TlsEnd::closedWithout;
    }
    SSL_free(session);
    SSL_CTX_free(context);
    ::close(fd);
    return end;
}

} // namespace

class TestDevServerFront : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DevServer> m_server;

    void startServer(const FrontLimits &limits = {})
    {
        m_folder = std::make_unique<QTemporaryDir>();
        DevServerOptions options = testServerOptions(m_folder->path());
        options.limits = limits;
        m_server = std::make_unique<DevServer>(options);
        m_server->start();
    }

    quint16 cloudPort() const { return m_server->addresses().cloudPorts.value(QStringLiteral("main")); }
    quint16 edgePort() const { return m_server->addresses().edgePorts.value(QStringLiteral("br-abaya")); }
    HttpFront *edge() const { return m_server->front(QStringLiteral("edge:br-abaya")); }

    // A point bound in the branch with the edge server: its "Authorization" value.
    QByteArray bindPoint()
    {
        CloudApi api(m_server->world(), QStringLiteral("main"));
        const DevReply signedIn =
            api.handle(post(QStringLiteral("/auth/login"), {{"login", "+77001000001"}, {"password", demoPassword(1)}}));
        const DevReply bound = api.handle(
            post(QStringLiteral("/devices/bind"),
                 {{"restaurantId", "br-abaya"}, {"kind", "CHECKIN_POINT"}, {"name", "Касса"}}, bearer(signedIn)));
        if (bound.status != 201)
            qFatal("bind failed");
        return "Device " + bound.json().value("deviceToken").toString().toLatin1();
    }

    int edgeStatusField(const char *field)
    {
        ControlApi control(m_server->world(), QStringLiteral("t"), m_server->releasesFolder());
        DevRequest request;
        request.path = QStringLiteral("/control/status");
        request.withHeader("Authorization", "Bearer t");
        for (const QJsonValue &v : control.handle(request).json().value("listeners").toArray()) {
            if (v.toObject().value("name").toString() == QLatin1String("edge:br-abaya"))
                return v.toObject().value(QLatin1String(field)).toInt(-1);
        }
        return -1;
    }

private slots:
    void cleanup()
    {
        m_server.reset();
        m_folder.reset();
    }

    void stalledHandshakesDoNotWedgeTheEdge()
    {
        FrontLimits limits;
        limits.handshakeMs = 500;
        startServer(limits);
        const QByteArray device = bindPoint();

        // 31 connections that never start their handshake.
        std::vector<std::unique_ptr<RawClient>> idle;
        for (int i = 0; i < 31; ++i) {
            idle.push_back(std::make_unique<RawClient>());
            QVERIFY(idle.back()->open(edgePort(), false));
        }
        QVERIFY(waitUntil([&] { return edge()->handshakeCount() == 31; }, 2000));
        QCOMPARE(edgeStatusField("handshaking"), 31);

        // Meanwhile a point gets its code over the edge.
        RawClient point;
        QVERIFY(point.open(edgePort(), true));
        point.send(getRequest("/api/v1/shift-qr/current", device));
        const auto code = point.response();
        QVERIFY(code);
        QCOMPARE(code->status, 200);

        // The stalled ones are closed once their time is up, and the status says so.
        for (const auto &client : idle)
            QVERIFY(client->closedWithin(3000));
        QVERIFY(waitUntil([&] { return edge()->handshakeCount() == 0; }, 2000));
        QCOMPARE(edgeStatusField("handshaking"), 0);
        QCOMPARE(edgeStatusField("connections"), 1);

        RawClient after;
        QVERIFY(after.open(edgePort(), true));
        after.send(getRequest("/api/v1/shift-qr/current", device));
        QCOMPARE(after.response().value_or(RawResponse()).status, 200);
    }

    // Plain HTTP on the TLS port is no handshake: the connection is closed at once, not
    // after the handshake's time-out, and counted off.
    void brokenHandshakeIsClosed()
    {
        startServer();
        RawClient plain;
        QVERIFY(plain.open(edgePort(), false));
        QVERIFY(waitUntil([&] { return edge()->handshakeCount() == 1; }, 2000));
        plain.send(getRequest("/api/v1/shift-qr/current"));
        QVERIFY(plain.closedWithin(1000));
        QVERIFY(waitUntil([&] { return edge()->connectionCount() == 0 && edge()->handshakeCount() == 0; }, 1000));
    }

    void closeNotifyReleasesEveryConnection()
    {
        startServer();
        const QByteArray device = bindPoint();
        // Batches of clients at once, each: handshake, one request, close_notify.
        for (int batch = 0; batch < 10; ++batch) {
            std::vector<std::unique_ptr<RawClient>> clients;
            for (int i = 0; i < 30; ++i) {
                clients.push_back(std::make_unique<RawClient>());
                QVERIFY(clients.back()->open(edgePort(), true));
                clients.back()->send(getRequest("/api/v1/shift-qr/current", device));
            }
            for (const auto &client : clients) {
                QCOMPARE(client->response().value_or(RawResponse()).status, 200);
                client->closeNicely();
            }
            for (const auto &client : clients)
                QVERIFY(client->closedWithin(3000));
        }
        QVERIFY(waitUntil([&] { return edge()->connectionCount() == 0; }, 3000));
    }

    // Every end of a TLS connection comes with the server's close_notify: in answer to the
    // client's (a client that waits for it, as careful TLS clients do, is not left to time
    // out), after a closing answer, and when a quiet connection runs out of time.
    void tlsEndsWithCloseNotify_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("closeFirst");
        QTest::addColumn<int>("idleMs"); // past the client's patience of 5 s unless it is the end
        QTest::newRow("the client's close_notify") << QByteArray() << true << 15000;
        QTest::newRow("Connection: close") << QByteArray("Connection: close\r\n") << false << 15000;
        QTest::newRow("idle time-out") << QByteArray() << false << 300;
    }

    void tlsEndsWithCloseNotify()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, closeFirst);
        QFETCH(int, idleMs);
        FrontLimits limits;
        limits.idleMs = idleMs;
        startServer(limits);
        const QByteArray request = getRequest("/api/v1/shift-qr/current", bindPoint(), extra);
        std::atomic<TlsEnd> end{TlsEnd::notRun};
        std::thread client([&, port = edgePort()] { end = requestThenEnd(port, request, closeFirst); });
        const bool ended = waitUntil([&] { return end != TlsEnd::notRun; }, 8000);
        client.join();
        QVERIFY(ended);
        QCOMPARE(end.load(), TlsEnd::answered);
        QVERIFY(waitUntil([&] { return edge()->connectionCount() == 0; }, 3000));
    }

    void codesStayQuickWhileLoginsRun()
    {
        // Ten clients sign in with wrong passwords without pause, each check a full-cost
        // hash (phones nobody has are checked against one), while a point asks for its
        // code over a kept-alive connection.
        startServer();
        const QByteArray device = bindPoint();
        int serial = 0;
        int logins = 0;
        std::vector<std::unique_ptr<RawClient>> signing;
        auto loginRequest = [&serial] {
            const QByteArray body =
                "{\"login\":\"+7701" + QByteArray::number(1000000 + ++serial) + "\",\"password\":\"wrong-password\"}";
            return "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                   "Content-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        };
        for (int i = 0; i < 10; ++i) {
            signing.push_back(std::make_unique<RawClient>());
            QVERIFY(signing.back()->open(cloudPort(), false));
            RawClient *client = signing.back().get();
            QObject::connect(client->socket(), &QIODevice::readyRead, client->socket(), [&, client] {
                // The client's own handler has read the bytes; an answer means: ask again.
                while (client->response(0)) {
                    ++logins;
                    client->send(loginRequest());
                }
            });
            client->send(loginRequest());
        }

        RawClient point;
        QVERIFY(point.open(cloudPort(), false));
        QList<qint64> times;
        QElapsedTimer clock;
        QElapsedTimer whole;
        whole.start();
        // At least 30 codes, and on until ten logins were answered meanwhile (at most 20 s).
        for (int i = 0; i < 30 || (logins < 10 && whole.elapsed() < 20000); ++i) {
            clock.start();
            point.send(getRequest("/api/v1/shift-qr/current", device));
            const auto answer = point.response();
            QVERIFY(answer);
            QCOMPARE(answer->status, 200);
            times.append(clock.elapsed());
            QVERIFY(waitUntil([] { return false; }, 20) == false); // a pause between codes
        }
        std::sort(times.begin(), times.end());
        const qint64 median = times[times.size() / 2];
        qInfo("code latency with 10 logins running: median %lld ms, max %lld ms, %d logins answered", median,
              times.last(), logins);
        QVERIFY2(logins >= 10, "the logins ran meanwhile");
        QVERIFY2(median < 50, qPrintable(QStringLiteral("median %1 ms").arg(median)));
    }

    // One write of 20,000 requests, on each kind of port: every one is answered in turn
    // and the connection stays open, however many a handler answers at once.
    void pipelinedRequestsAreAnsweredInTurn_data()
    {
        QTest::addColumn<QString>("front");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("cloud") << "cloud:main" << QByteArray("/api/v1/shift-qr/current");
        QTest::newRow("control") << "control" << QByteArray("/control/status");
        QTest::newRow("edge") << "edge:br-abaya" << QByteArray("/api/v1/shift-qr/current");
    }

    void pipelinedRequestsAreAnsweredInTurn()
    {
        QFETCH(QString, front);
        QFETCH(QByteArray, path);
        if (!m_server)
            startServer();
        const bool tls = m_server->front(front)->isTls();
        const int count = 20000;
        QByteArray requests;
        for (int i = 0; i < count; ++i)
            requests += getRequest(path);
        RawClient client;
        QVERIFY(client.open(m_server->front(front)->serverPort(), tls));
        client.send(requests);
        for (int i = 0; i < count; ++i) {
            const auto answer = client.response(10000);
            QVERIFY2(answer, qPrintable(QStringLiteral("answer %1 of %2").arg(i + 1).arg(count)));
            QCOMPARE(answer->status, 401);
        }
        QVERIFY(!client.closed());
    }

    // A request the server holds (a silent outage), while the client goes on sending:
    // what waits is bounded, and the client is closed once it sends past the bound.
    void sendingWhileHeldIsClosed_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("tls");
        QTest::newRow("cloud") << "main" << false;
        QTest::newRow("edge") << "edge:br-abaya" << true;
    }

    void sendingWhileHeldIsClosed()
    {
        QFETCH(QString, service);
        QFETCH(bool, tls);
        startServer();
        QCOMPARE(controlCommand(*m_server, QStringLiteral("outage"), {{"service", service}, {"mode", "silent"}}).status,
                 200);
        const quint16 port = tls ? edgePort() : cloudPort();
        RawClient client;
        QVERIFY(client.open(port, tls));
        client.send(getRequest("/api/v1/shift-qr/current"));
        QVERIFY(!client.closedWithin(300)); // held
        // Up to 16 MB more, as fast as the connection takes it.
        const qint64 sent = client.sendUntilClosed(QByteArray(64 * 1024, 'x'), 16 * 1024 * 1024, 5000);
        QVERIFY(client.closed());
        QVERIFY2(sent < 16 * 1024 * 1024, "closed before it had sent everything");
        QVERIFY(waitUntil(
            [&] {
                return m_server->front(tls ? QStringLiteral("edge:br-abaya") : QStringLiteral("cloud:main"))
                           ->connectionCount()
                    == 0;
            },
            2000));
    }

    // A request that waits for its answer (a sign-in hashes on another thread), with the
    // next one sent behind it: the next waits within the bound and is answered after it.
    void nextRequestWaitsForTheAnswer()
    {
        startServer();
        const QByteArray body = "{\"login\":\"+77001000001\",\"password\":\"wrong-password\"}";
        RawClient client;
        QVERIFY(client.open(cloudPort(), false));
        client.send("POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                    "Content-Length: "
                    + QByteArray::number(body.size()) + "\r\n\r\n" + body + getRequest("/api/v1/shift-qr/current"));
        QCOMPARE(client.response().value_or(RawResponse()).status, 401);
        QCOMPARE(client.response().value_or(RawResponse()).status, 401);
        QVERIFY(!client.closed());
    }

    void requestBounds_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");

        QTest::newRow("headers of 20 kB")
            << QByteArray("GET /api/v1/version HTTP/1.1\r\nX-Filler: " + QByteArray(20000, 'a') + "\r\n\r\n") << 431;
        QByteArray many = "GET /api/v1/version HTTP/1.1\r\n";
        for (int i = 0; i < 101; ++i)
            many += "X-" + QByteArray::number(i) + ": 1\r\n";
        QTest::newRow("101 headers") << QByteArray(many + "\r\n") << 431;
        QTest::newRow("10 GB announced, no body")
            << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: 10000000000\r\n\r\n") << 413;
        QTest::newRow("body of 2 MB") << QByteArray(
            "POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n" + QByteArray(2000000, '{'))
                                      << 413;
        QTest::newRow("chunked body") << QByteArray(
            "POST /api/v1/auth/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n{\r\n0\r\n\r\n")
                                      << 501;
        QTest::newRow("negative length") << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: -5\r\n\r\n")
                                         << 400;
        QTest::newRow("length with a sign")
            << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: +2\r\n\r\n{}") << 400;
        QTest::newRow("two lengths that differ")
            << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 40\r\n\r\n{}")
            << 400;
        QTest::newRow("a list of lengths")
            << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: 2, 40\r\n\r\n{}") << 400;
        QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n") << 400;
    }

    void requestBounds()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        if (!m_server)
            startServer();
        RawClient client;
        QVERIFY(client.open(cloudPort(), false));
        client.send(request);
        const auto answer = client.response();
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        QCOMPARE(answer->header("Connection"), QByteArray("close"));
        QVERIFY(client.closedWithin(2000));
    }

    void quietConnectionsAreClosed_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("cloud") << false;
        QTest::newRow("edge") << true;
    }

    void quietConnectionsAreClosed()
    {
        QFETCH(bool, tls);
        FrontLimits limits;
        limits.requestMs = 300;
        limits.idleMs = 300;
        startServer(limits);
        const quint16 port = tls ? edgePort() : cloudPort();

        // Half a request, then nothing.
        RawClient half;
        QVERIFY(half.open(port, tls));
        half.send("GET /api/v1/version HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        QVERIFY(half.closedWithin(3000));

        // A body announced and never sent.
        RawClient body;
        QVERIFY(body.open(port, tls));
        body.send("POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: 100\r\n\r\n{");
        QVERIFY(body.closedWithin(3000));

        // Kept alive after an answer, then quiet: closed no sooner than the quiet time
        // after the answer, so no sooner than that after the request went out (a slow
        // machine only makes the close come later); the server's timers are coarse ones,
        // which Qt lets fire up to 5% early.
        RawClient kept;
        QVERIFY(kept.open(port, tls));
        QElapsedTimer sent;
        sent.start();
        kept.send(getRequest("/api/v1/version"));
        QCOMPARE(kept.response().value_or(RawResponse()).status, tls ? 404 : 401);
        QVERIFY(kept.closedWithin(3000));
        QVERIFY2(sent.elapsed() >= limits.idleMs * 95 / 100, qPrintable(QString::number(sent.elapsed())));
        QVERIFY(waitUntil(
            [&] {
                return m_server->front(tls ? QStringLiteral("edge:br-abaya") : QStringLiteral("cloud:main"))
                           ->connectionCount()
                    == 0;
            },
            2000));
    }

    void connectionCloseIsHonoured_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("connection");
        QTest::addColumn<bool>("stays");

        for (const bool tls : {false, true}) {
            const char *where = tls ? "edge, " : "cloud, ";
            QTest::addRow("%sHTTP/1.1", where) << tls << QByteArray("HTTP/1.1") << QByteArray() << true;
            QTest::addRow("%sHTTP/1.1 close", where) << tls << QByteArray("HTTP/1.1") << QByteArray("close") << false;
            QTest::addRow("%sHTTP/1.1 Close, TE", where)
                << tls << QByteArray("HTTP/1.1") << QByteArray("TE, Close") << false;
            QTest::addRow("%sHTTP/1.0", where) << tls << QByteArray("HTTP/1.0") << QByteArray() << false;
            QTest::addRow("%sHTTP/1.0 keep-alive", where)
                << tls << QByteArray("HTTP/1.0") << QByteArray("keep-alive") << true;
        }
    }

    void connectionCloseIsHonoured()
    {
        QFETCH(bool, tls);
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, connection);
        QFETCH(bool, stays);
        if (!m_server)
            startServer();
        RawClient client;
        QVERIFY(client.open(tls ? edgePort() : cloudPort(), tls));
        QByteArray request = "GET /api/v1/shift-qr/current " + version + "\r\nHost: 127.0.0.1\r\n";
        if (!connection.isEmpty())
            request += "Connection: " + connection + "\r\n";
        for (int i = 0; i < 2; ++i) {
            client.send(request + "\r\n");
            const auto answer = client.response();
            QVERIFY(answer);
            QCOMPARE(answer->status, 401);
            QVERIFY(answer->head.startsWith(version + ' '));
            if (!stays) {
                QCOMPARE(answer->header("Connection").toLower(), QByteArray("close"));
                QVERIFY(client.closedWithin(2000));
                return;
            }
            QVERIFY(answer->header("Connection").toLower() != "close");
        }
        QVERIFY(!client.closed());
    }

    void logEscapesControlCharacters_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << "/api/v1/me"
                               << "cloud:main  GET /api/v1/me  200";
        QTest::newRow("forged line") << "/x\ncloud:main  POST /api/v1/auth/login  200"
                                     << "cloud:main  GET /x\\ncloud:main  POST /api/v1/auth/login  200  200";
        QTest::newRow("terminal escape") << "/\x1b[2J\x1b[31mred\r"
                                         << "cloud:main  GET /\\x1b[2J\\x1b[31mred\\r  200";
        QTest::newRow("backslash and non-ASCII") << "/a\\x41/ä"
                                                 << "cloud:main  GET /a\\\\x41/\\xc3\\xa4  200";
    }

    void logEscapesControlCharacters()
    {
        QFETCH(QString, path);
        QFETCH(QString, logged);
        QCOMPARE(HttpFront::logLine(QStringLiteral("cloud:main"), "GET", path, QStringLiteral("200")), logged);
    }

    void decodedControlCharactersReachTheLogEscaped()
    {
        // A real request with %0a and %1b in its path: the front decodes the path, and
        // the line it writes stays one line.
        startServer();
        QStringList lines;
        HttpFront *cloud = m_server->front(QStringLiteral("cloud:main"));
        cloud->setLogging(true);
        cloud->setLogSink([&lines](const QString &line) { lines.append(line); });
        RawClient client;
        QVERIFY(client.open(cloudPort(), false));
        client.send(getRequest("/x%0aforged%1b[31m"));
        QCOMPARE(client.response().value_or(RawResponse()).status, 404);
        QCOMPARE(lines, QStringList{QStringLiteral("cloud:main  GET /x\\nforged\\x1b[31m  404")});
    }
};

QTEST_GUILESS_MAIN(TestDevServerFront)
#include "tst_devserver_front.moc"
