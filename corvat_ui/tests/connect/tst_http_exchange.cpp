/*
 * Runs sendWithTimeouts() against a local TestServer and checks how an exchange can end: with a
 * response of whatever status, a timeout, a network error, a body over the limit or some other
 * error. exchange() waits for one call and flattens its result or exception into a Result, so
 * tables can name the expected outcome. waitingExchange() instead leaves the call running, so that
 * the test can destroy the manager underneath it.
 */
#include "CoroTest.h"
#include "TestServer.h"
#include "net/HttpExchange.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The outcome of one exchange, flattened so a table can name it.
struct Result {
    // Decides which other fields mean something: `response` is filled for "response" only, and
    // `error`, `tls` and `text` for "network" only. `elapsedMs` is set in every case.
    QString kind; // "response", "timeout", "network", "tooLarge", "other"
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool tls = false;
    QString text;
    HttpResponse response;
    qint64 elapsedMs = 0;
};

Result exchange(const QString &url, std::chrono::milliseconds head, std::chrono::milliseconds body,
                std::optional<qint64> limit = std::nullopt, QByteArray verb = "GET",
                std::optional<QByteArray> payload = std::nullopt)
{
    // A manager of its own for each call, so no connection kept open by an earlier exchange is
    // reused.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // Keeps Qt from following redirects itself, so a 302 comes back as the response.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    Result result;
    QElapsedTimer clock;
    clock.start();
    try {
        result.response = await(sendWithTimeouts(&manager, request, verb, payload, head, body, limit));
        result.kind = QStringLiteral("response");
    } catch (const HttpTimeout &) {
        result.kind = QStringLiteral("timeout");
    } catch (const HttpNetworkError &failed) {
        result.kind = QStringLiteral("network");
        result.error = failed.error;
        result.tls = failed.isTlsFailure();
        result.text = failed.text;
    } catch (const HttpBodyTooLarge &) {
        result.kind = QStringLiteral("tooLarge");
    } catch (const std::exception &) {
        // Has to stay the last handler: placed earlier, it would also catch those of the types
        // above that derive from std::exception, and their kind would be lost.
        result.kind = QStringLiteral("other");
    }
    result.elapsedMs = clock.elapsed();
    return result;
}

// One exchange left running: what it failed with, and whether it has ended.
QCoro::Task<> waitingExchange(QNetworkAccessManager *manager, QNetworkRequest request,
                              std::optional<QNetworkReply::NetworkError> &failedWith, bool &ended)
{
    // The two reference parameters are written after the wait, so the caller's variables have to
    // outlive this coroutine.
    try {
        co_await sendWithTimeouts(manager, request, "GET", std::nullopt, 5s, 5s);
    } catch (const HttpNetworkError &failed) {
        failedWith = failed.error;
    } catch (...) {
    }
    // Set however the wait ended. An unexpected exception leaves `failedWith` empty, so the test
    // fails on the comparison instead of waiting for an end that was never reported.
    ended = true;
}

// Lets the system choose a free port and gives it back on return, so that a connection to it is
// refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when `probe` goes
}

} // namespace

class TestHttpExchange : public QObject {
    Q_OBJECT

private slots:
    // Done once before all tests, so that servers with an authority-signed certificate are
    // accepted; a self-signed one is still refused, as failuresBelowHttp() checks.
    void initTestCase() { TestServer::trustTestAuthority(); }
    void everyStatusIsAResponse();
    void timeouts_data();
    void timeouts();
    void failuresBelowHttp();
    void bodyLimit_data();
    void bodyLimit();
    void managerGoneWhileWaiting_data();
    void managerGoneWhileWaiting();
};

void TestHttpExchange::everyStatusIsAResponse()
{
    TestServer server(TestServer::Tls::authoritySigned);
    server.on("POST", "/e", TestServer::Reply::error(503, "BUSY", "later").withHeader("Retry-After", "5"));
    server.on("GET", "/moved", TestServer::Reply::empty(302).withHeader("Location", "/elsewhere"));

    const Result busy = exchange(server.url("/e"), 2s, 2s, std::nullopt, "POST", QByteArray(R"({"a":1})"));
    QCOMPARE(busy.kind, QStringLiteral("response"));
    QCOMPARE(busy.response.status, 503);
    // The name is found whatever its case, and a header that was not sent gives an empty optional
    // rather than an empty value.
    QCOMPARE(busy.response.header("retry-after"), std::optional<QByteArray>("5"));
    QCOMPARE(busy.response.header("X-None"), std::optional<QByteArray>());
    QVERIFY(busy.response.body.contains("BUSY"));
    QCOMPARE(server.requests().at(0).method, QByteArray("POST"));
    QCOMPARE(server.requests().at(0).body, QByteArray(R"({"a":1})"));

    const Result moved = exchange(server.url("/moved"), 2s, 2s);
    QCOMPARE(moved.response.status, 302);
    QCOMPARE(server.requests().size(), 2); // the redirect was not followed
}

void TestHttpExchange::timeouts_data()
{
    QTest::addColumn<TestServer::Reply>("reply");
    QTest::addColumn<int>("headMs");
    QTest::addColumn<int>("bodyMs");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("belowMs");

    // Coarse timers may fire a few percent early; the upper bounds show which limit ended the wait.
    QTest::newRow("no head") << TestServer::Reply::hang() << 300 << 5000 << "timeout" << 270 << 2000;
    // The short limit is on the part that stalls and the other is 5000 ms, so an end before 2000
    // ms can only come from the short one.
    QTest::newRow("head, no body") << TestServer::Reply::headThenStall() << 5000 << 300 << "timeout" << 270 << 2000;
    // The head takes 400 ms and the body limit is only 100 ms, so a response shows that the body's
    // time starts once the head is there, not when the request is sent.
    QTest::newRow("slow head within its limit")
        << TestServer::Reply::text(200, "ok").withDelay(400ms) << 1500 << 100 << "response" << 380 << 1500;
    // The server does answer, but at 800 ms, long after the head's limit of 300 ms has ended the
    // wait.
    QTest::newRow("head late") << TestServer::Reply::text(200, "ok").withDelay(800ms) << 300 << 5000 << "timeout" << 270
                               << 5000;
}

void TestHttpExchange::timeouts()
{
    QFETCH(TestServer::Reply, reply);
    QFETCH(int, headMs);
    QFETCH(int, bodyMs);
    QFETCH(QString, kind);
    QFETCH(int, atLeastMs);
    QFETCH(int, belowMs);

    TestServer server;
    server.on("GET", "/t", reply);
    const Result result =
        exchange(server.url("/t"), std::chrono::milliseconds(headMs), std::chrono::milliseconds(bodyMs));
    QCOMPARE(result.kind, kind);
    QVERIFY2(result.elapsedMs >= atLeastMs && result.elapsedMs < belowMs, QByteArray::number(result.elapsedMs));
}

void TestHttpExchange::failuresBelowHttp()
{
    TestServer server;
    server.on("GET", "/drop", TestServer::Reply::drop());
    // The server accepts the connection and closes it without an answer, which differs from the
    // refused connection below, where nothing listens at all.
    const Result dropped = exchange(server.url("/drop"), 2s, 2s);
    QCOMPARE(dropped.kind, QStringLiteral("network"));
    QCOMPARE(dropped.error, QNetworkReply::RemoteHostClosedError);
    QVERIFY(!dropped.tls);
    QVERIFY(!dropped.text.isEmpty());

    const Result refused = exchange(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()), 2s, 2s);
    QCOMPARE(refused.kind, QStringLiteral("network"));
    QCOMPARE(refused.error, QNetworkReply::ConnectionRefusedError);

    // An untrusted certificate fails the handshake, recognisably.
    TestServer edge(TestServer::Tls::selfSigned);
    const Result untrusted = exchange(edge.url("/x"), 2s, 2s);
    QCOMPARE(untrusted.kind, QStringLiteral("network"));
    QCOMPARE(untrusted.error, QNetworkReply::SslHandshakeFailedError);
    QVERIFY(untrusted.tls);
    // The handshake fails before any HTTP is sent, so the server never sees the request.
    QVERIFY(edge.requests().isEmpty());

    // What the client cannot even try is not a network failure.
    QCOMPARE(exchange(QStringLiteral("gopher://127.0.0.1/"), 2s, 2s).kind, QStringLiteral("other"));
}

void TestHttpExchange::bodyLimit_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("kind");
    // The limit itself is still allowed: 65536 bytes pass and 65537 do not.
    QTest::newRow("at the limit") << qsizetype(64 * 1024) << "response";
    QTest::newRow("one byte more") << qsizetype(64 * 1024 + 1) << "tooLarge";
    QTest::newRow("far more") << qsizetype(8 * 1024 * 1024) << "tooLarge";
}

void TestHttpExchange::bodyLimit()
{
    QFETCH(qsizetype, size);
    QFETCH(QString, kind);
    TestServer server;
    server.on("GET", "/big", TestServer::Reply::text(200, QByteArray(size, 'x'), "image/png"));
    const Result result = exchange(server.url("/big"), 2s, 2s, 64 * 1024);
    QCOMPARE(result.kind, kind);
    if (kind == QLatin1String("response"))
        QCOMPARE(result.response.body.size(), size);
    // Without a limit the whole body is read.
    QCOMPARE(exchange(server.url("/big"), 2s, 2s).response.body.size(), size);
}

// The manager owns its replies: destroying it under a waiting exchange ends the wait at
// once, as a request that never reached the server, and nothing touches the reply after.
void TestHttpExchange::managerGoneWhileWaiting_data()
{
    QTest::addColumn<TestServer::Reply>("reply");
    QTest::newRow("waiting for the head") << TestServer::Reply::hang();
    QTest::newRow("waiting for the body") << TestServer::Reply::headThenStall();
}

void TestHttpExchange::managerGoneWhileWaiting()
{
    QFETCH(TestServer::Reply, reply);
    TestServer server;
    server.on("GET", "/slow", reply);
    // On the heap, because the test deletes it while the exchange is still waiting.
    auto *manager = new QNetworkAccessManager;
    QNetworkRequest request{QUrl(server.url("/slow"))};
    std::optional<QNetworkReply::NetworkError> failedWith;
    bool ended = false;
    // The task is kept in a variable for the rest of the test, while QTRY_COMPARE and qWait run
    // the event loop that moves it forward.
    auto running = waitingExchange(manager, request, failedWith, ended);
    // Waits until the request has reached the server, so that the manager is deleted under a
    // waiting exchange and not before anything was sent.
    QTRY_COMPARE(server.requests().size(), 1);
    QTest::qWait(50); // the head of headThenStall has arrived
    QElapsedTimer clock;
    clock.start();
    delete manager;
    QTRY_VERIFY_WITH_TIMEOUT(ended, 2000);
    // Far below the 5 s limits set in waitingExchange(), so it was the deletion and not a timeout
    // that ended the wait.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(failedWith, std::optional(QNetworkReply::OperationCanceledError));
}

// Networking needs only the event loop of a core application, so no GUI is started.
QTEST_GUILESS_MAIN(TestHttpExchange)
#include "tst_http_exchange.moc"
