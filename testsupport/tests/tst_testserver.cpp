/*
 * Checks the scripted server through real QNetworkAccessManager requests over loopback. The fetch
 * helper sends one request, runs the event loop until the reply finishes and returns a plain copy
 * of the result; client and server share the thread, so that loop drives both. Each test sets up
 * its own server, so scripts and records do not mix. The exception is the default TLS
 * configuration, which belongs to the process and which the last test changes for good.
 */
#include "CoroTest.h"
#include "TestServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

using namespace std::chrono_literals;

namespace {

// What is left of a finished reply, copied out so that it can be compared after the reply is gone.
struct Outcome {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0; // 0: no response head
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool headSeen = false;
    qint64 elapsedMs = 0;

    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// Sends one request and waits until it ends; `giveUp` aborts it as a client time-out would.
Outcome fetch(QNetworkAccessManager &manager, QNetworkRequest request, const QByteArray &verb = "GET",
              const QByteArray &body = {}, std::chrono::milliseconds giveUp = 5s)
{
    // A scripted 301 or 302 is handed back as it is, instead of being followed to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Ends the request with OperationCanceledError when no data moves for this long, which is how
    // hanging and stalled replies come to an end.
    request.setTransferTimeout(static_cast<int>(giveUp.count()));
    QElapsedTimer clock;
    clock.start();
    // An empty body picks the overload without data, so the request carries no body at all.
    QNetworkReply *reply =
        body.isEmpty() ? manager.sendCustomRequest(request, verb) : manager.sendCustomRequest(request, verb, body);
    Outcome outcome;
    // Shows that a response head came in, even if the request fails afterwards. The capture by
    // reference holds because the loop below runs while outcome is still in scope.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] { outcome.headSeen = true; });
    runEventLoopUntil([&] { return reply->isFinished(); }, 20s);
    outcome.elapsedMs = clock.elapsed();
    outcome.error = reply->error();
    // Without a response head the attribute is unset, and toInt() turns that into 0.
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.headers = reply->rawHeaderPairs();
    // An aborted reply may be closed already, and reading a closed device yields a warning and no
    // bytes.
    if (reply->isOpen())
        outcome.body = reply->readAll();
    reply->deleteLater();
    return outcome;
}

Outcome fetch(QNetworkAccessManager &manager, const QString &url)
{
    return fetch(manager, QNetworkRequest(QUrl(url)));
}

} // namespace

// Qt Test runs the slots in the order they are declared, so the test that changes the process-wide
// trust comes last.
class TestTestServer : public QObject {
    Q_OBJECT

private slots:
    void answersAsScripted();
    void recordsRequestsInOrder();
    void queueComesBeforeRepeating();
    void dateHeader();
    void delayHangDropAndStall_data();
    void delayHangDropAndStall();
    void selfSignedIsReachedByPin();
    void authoritySignedIsTrustedOnceTheAuthorityIs();
};

void TestTestServer::answersAsScripted()
{
    TestServer server;
    QVERIFY(server.origin().startsWith("http://127.0.0.1:"));
    server.on(
        "GET", "/a",
        TestServer::Reply::json(201, QJsonObject{{"x", 1}}).withHeader("X-One", "1").withHeader("Retry-After", "7"));
    server.on("GET", "/text", TestServer::Reply::text(503, "down"));
    server.on("GET", "/exact?q=1", TestServer::Reply::empty(204));

    QNetworkAccessManager manager;
    // The script names "/a" without a query, so it has to match whatever query the request brings.
    Outcome a = fetch(manager, server.url("/a?any=thing"));
    QCOMPARE(a.status, 201);
    QCOMPARE(a.body, QByteArray(R"({"x":1})"));
    QCOMPARE(a.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(a.header("X-One"), QByteArray("1"));
    QCOMPARE(a.header("Retry-After"), QByteArray("7"));

    Outcome text = fetch(manager, server.url("/text"));
    QCOMPARE(text.status, 503);
    QCOMPARE(text.body, QByteArray("down"));
    QCOMPARE(text.header("Content-Type"), QByteArray("text/plain"));

    QCOMPARE(fetch(manager, server.url("/exact?q=1")).status, 204);
    // An unscripted path, and a scripted path with another method or query.
    for (const QString &path : {QStringLiteral("/nothing"), QStringLiteral("/exact?q=2")}) {
        // "/exact?q=2" is looked up whole and then as "/exact". Neither is scripted, as the script
        // holds just "/exact?q=1".
        Outcome missing = fetch(manager, server.url(path));
        QCOMPARE(missing.status, 404);
        QCOMPARE(QJsonDocument::fromJson(missing.body)["error"]["code"].toString(), QStringLiteral("NOT_FOUND"));
    }
    // The path is scripted, but for GET; the method is part of the key.
    QCOMPARE(fetch(manager, QNetworkRequest(QUrl(server.url("/a"))), "POST", "{}").status, 404);
}

void TestTestServer::recordsRequestsInOrder()
{
    TestServer server;
    server.on("POST", "/p", TestServer::Reply::empty(200));
    int arrived = 0;
    connect(&server, &TestServer::requestArrived, this, [&] { ++arrived; });

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(server.url("/p?x=1&y=%C3%A9")));
    // The names are deliberately out of alphabetical order, so a list that had been sorted on the
    // way would fail the comparison below.
    request.setRawHeader("Zeta", "1");
    request.setRawHeader("Alpha", "2");
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Mid", "3");
    QCOMPARE(fetch(manager, request, "POST", R"({"phone":"+77001234567"})").status, 200);
    QCOMPARE(fetch(manager, server.url("/second")).status, 404);

    // The request answered with 404 counts too: recording does not depend on a script.
    QCOMPARE(arrived, 2);
    QCOMPARE(server.requests().size(), 2);
    const TestServer::Request &first = server.requests().at(0);
    QCOMPARE(first.method, QByteArray("POST"));
    // The query is kept, with "%C3%A9" decoded to "é".
    QCOMPARE(first.path, QStringLiteral("/p?x=1&y=é"));
    QCOMPARE(first.body, QByteArray(R"({"phone":"+77001234567"})"));
    QCOMPARE(first.json()["phone"].toString(), QStringLiteral("+77001234567"));
    QCOMPARE(first.header("content-type"), QByteArray("application/json"));
    QVERIFY(!first.hasHeader("Authorization"));
    QVERIFY(first.header("Authorization").isNull());
    // The client adds headers of its own, so the four set above are picked out before their order
    // is compared.
    QList<QByteArray> ours;
    for (const auto &header : first.headers) {
        if (QList<QByteArray>{"Zeta", "Alpha", "Content-Type", "Mid"}.contains(header.first))
            ours << header.first;
    }
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(ours, (QList<QByteArray>{"Zeta", "Alpha", "Content-Type", "Mid"}));
    QCOMPARE(server.requests().at(1).path, QStringLiteral("/second"));
    QCOMPARE(server.requestsTo("POST", "/p").size(), 1);

    server.clearRequests();
    QVERIFY(server.requests().isEmpty());
}

void TestTestServer::queueComesBeforeRepeating()
{
    TestServer server;
    server.on("GET", "/q", TestServer::Reply::empty(200));
    server.queue("GET", "/q", TestServer::Reply::empty(500));
    server.queue("GET", "/q", TestServer::Reply::empty(429));
    QNetworkAccessManager manager;
    QList<int> statuses;
    // Four requests against two queued replies: the first two take 500 and 429, the others fall
    // back to the repeating 200.
    for (int i = 0; i < 4; ++i)
        statuses << fetch(manager, server.url("/q")).status;
    QCOMPARE(statuses, (QList<int>{500, 429, 200, 200}));
}

void TestTestServer::dateHeader()
{
    TestServer server;
    server.on("GET", "/d", TestServer::Reply::empty(200));
    server.on("GET", "/own", TestServer::Reply::empty(200).withHeader("Date", "yesterday"));
    QNetworkAccessManager manager;

    auto dateOf = [&](const Outcome &outcome) {
        const QByteArray text = outcome.header("Date");
        // "Sun, 06 Nov 1994 08:49:37 GMT"
        if (!QRegularExpression(R"(^[A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d GMT$)")
                 .match(QString::fromLatin1(text))
                 .hasMatch())
            return QDateTime();
        // Dropping the last 4 characters removes " GMT", which leaves text the parser takes as
        // local time.
        QDateTime parsed = QLocale::c().toDateTime(QString::fromLatin1(text.chopped(4)), "ddd, dd MMM yyyy hh:mm:ss");
        // Relabels the value as UTC without moving the clock: 08:49:37 stays 08:49:37.
        parsed.setTimeSpec(Qt::UTC);
        return parsed;
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The header holds whole seconds and the request takes some time, so up to 2 seconds of
    // difference are accepted.
    QVERIFY(qAbs(dateOf(fetch(manager, server.url("/d"))).secsTo(now)) <= 2);

    server.setDateShift(-5min);
    // The shift of -5 minutes is 300 seconds. It applies to a reply scripted earlier, since the
    // date is worked out when the head is written.
    QVERIFY(qAbs(dateOf(fetch(manager, server.url("/d"))).secsTo(now.addSecs(-300))) <= 2);

    // The scripted text goes out unchanged, although it is no date, and takes the place of the
    // server's own.
    QCOMPARE(fetch(manager, server.url("/own")).header("Date"), QByteArray("yesterday"));

    server.setSendDate(false);
    QVERIFY(fetch(manager, server.url("/d")).header("Date").isNull());

    QCOMPARE(TestServer::httpDate(QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC)),
             QByteArray("Sun, 06 Nov 1994 08:49:37 GMT"));
}

// Each row gives the scripted reply, the status and error the client must end with, and the least
// time that may take. The errors are stored as int to fit the column type.
void TestTestServer::delayHangDropAndStall_data()
{
    QTest::addColumn<TestServer::Reply>("reply");
    QTest::addColumn<int>("status"); // 0: no head
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("minimumMs");

    const int canceled = QNetworkReply::OperationCanceledError; // the client gave up (after 600 ms, a coarse timer)
    // The 300 ms delay stays below the 600 ms after which the client gives up, so the answer still
    // arrives.
    QTest::newRow("delayed answer") << TestServer::Reply::text(200, "late").withDelay(300ms) << 200
                                    << int(QNetworkReply::NoError) << 300;
    // The minimum is 500 and not 600 because a coarse timer may fire a little early.
    QTest::newRow("hang") << TestServer::Reply::hang() << 0 << canceled << 500;
    QTest::newRow("drop") << TestServer::Reply::drop() << 0 << int(QNetworkReply::RemoteHostClosedError) << 0;
    QTest::newRow("delayed drop") << TestServer::Reply::drop().withDelay(200ms) << 0
                                  << int(QNetworkReply::RemoteHostClosedError) << 200;
    // Seven bytes are announced and none follow, so the client knows status 200 and still ends
    // with a cancelled request.
    QTest::newRow("head then stall") << TestServer::Reply::headThenStall(200, "{\"a\":1}") << 200 << canceled << 500;
}

void TestTestServer::delayHangDropAndStall()
{
    QFETCH(TestServer::Reply, reply);
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(int, minimumMs);

    TestServer server;
    // Set as a repeating reply because the client may send a dropped request again; with a single
    // queued one the second arrival would get 404.
    server.on("GET", "/m", reply);
    QNetworkAccessManager manager;
    const Outcome outcome = fetch(manager, QNetworkRequest(QUrl(server.url("/m"))), "GET", {}, 600ms);
    QCOMPARE(int(outcome.error), error);
    QCOMPARE(outcome.status, status);
    // A status and a seen head must go together: both for the stalled reply, neither for the
    // hanging and dropped ones.
    QCOMPARE(outcome.headSeen, status != 0);
    QVERIFY2(outcome.elapsedMs >= minimumMs, QByteArray::number(outcome.elapsedMs));
    if (reply.mode == TestServer::Reply::Mode::answer)
        QCOMPARE(outcome.body, QByteArray("late"));
    // Checks for at least one request rather than exactly one, since a repeated drop is recorded
    // twice.
    QVERIFY(!server.requests().isEmpty());

    // The server goes on serving other connections meanwhile and afterwards.
    server.on("GET", "/ok", TestServer::Reply::empty(200));
    QCOMPARE(fetch(manager, server.url("/ok")).status, 200);
}

void TestTestServer::selfSignedIsReachedByPin()
{
    TestServer server(TestServer::Tls::selfSigned);
    server.on("GET", "/x", TestServer::Reply::empty(200));
    QVERIFY(server.origin().startsWith("https://127.0.0.1:"));
    // 64 lower-case hex digits, which is 32 bytes.
    QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(server.fingerprint()).hasMatch());
    // The temporary server has a leaf of its own, so two self-signed servers cannot be told by one
    // fingerprint.
    QVERIFY(TestServer(TestServer::Tls::selfSigned).fingerprint() != server.fingerprint());

    QNetworkAccessManager plain;
    QCOMPARE(fetch(plain, server.url("/x")).error, QNetworkReply::SslHandshakeFailedError);

    QNetworkAccessManager pinned;
    // The errors must be ignored while this signal is being handled, or the handshake fails. That
    // happens only for the very certificate this server presents, so another one would still be
    // refused.
    connect(&pinned, &QNetworkAccessManager::sslErrors, this,
            [&](QNetworkReply *reply, const QList<QSslError> &errors) {
                if (reply->sslConfiguration().peerCertificate() == server.certificate())
                    reply->ignoreSslErrors(errors);
            });
    QCOMPARE(fetch(pinned, server.url("/x")).status, 200);
    QCOMPARE(server.requests().size(), 1); // the refused handshake carried no request
}

void TestTestServer::authoritySignedIsTrustedOnceTheAuthorityIs()
{
    TestServer server(TestServer::Tls::authoritySigned);
    server.on("GET", "/x", TestServer::Reply::empty(200));
    // Ties the leaf to the authority by name: its issuer is the authority's subject.
    QCOMPARE(server.certificate().issuerInfo(QSslCertificate::CommonName),
             TestServer::testAuthority().subjectInfo(QSslCertificate::CommonName));
    {
        // Has to run before the authority is trusted, since nothing takes that trust back. The
        // manager goes at the end of the block, so the later success cannot rest on its
        // connections.
        QNetworkAccessManager before;
        QCOMPARE(fetch(before, server.url("/x")).error, QNetworkReply::SslHandshakeFailedError);
    }
    TestServer::trustTestAuthority();
    TestServer::trustTestAuthority(); // a second call changes nothing
    // Counts instead of testing for presence, so a duplicate from the second call would show.
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates().count(TestServer::testAuthority()), 1);
    QNetworkAccessManager after;
    QCOMPARE(fetch(after, server.url("/x")).status, 200);
    // A self-signed server stays untrusted.
    TestServer edge(TestServer::Tls::selfSigned);
    // This leaf is its own issuer, so trusting the authority does not reach it.
    QCOMPARE(fetch(after, edge.url("/x")).error, QNetworkReply::SslHandshakeFailedError);
}

// Runs with a QCoreApplication: the network code needs an event loop but no display.
QTEST_GUILESS_MAIN(TestTestServer)
#include "tst_testserver.moc"
