/*
 * Drives NetworkDirectory against local HTTP servers and checks what serversOf and logo return,
 * throw and send. A test registers replies on a World, builds a directory from its addresses,
 * awaits one call and then reads the requests the servers recorded. Replies have to be registered
 * before the call, and the test authority has to be trusted before the first TLS connection. The
 * probe's request count matters as much as the error: the probe is asked when the directory gives
 * no usable HTTP exchange, and left alone when it answers with a status.
 */
#include "CoroTest.h"
#include "TestServer.h"
#include "connect/NetworkDirectory.h"
#include "platform/BuildAddresses.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;
using Reply = TestServer::Reply;
using OptionalText = std::optional<QString>;
using OptionalWait = std::optional<std::chrono::seconds>;
// Qt Test carries column values through QVariant, so these types need a metatype before addColumn
// and QFETCH can use them.
Q_DECLARE_METATYPE(NetworkConnectProblem)
Q_DECLARE_METATYPE(std::optional<NetworkConnectProblem>)
Q_DECLARE_METATYPE(OptionalText)
Q_DECLARE_METATYPE(OptionalWait)

namespace {

const QString signIn = QStringLiteral("/api/v1/directory/sign-in");
const QString phone = QStringLiteral("+77001234567");

// Listening without a port number lets the system pick a free one. The holder closes when the
// function returns, so connecting to the returned port is refused at once instead of timing out.
quint16 closedPort()
{
    QTcpServer holder;
    holder.listen(QHostAddress::LocalHost);
    return holder.serverPort();
}

// A directory over TLS with a publicly valid certificate, and the connectivity probe.
struct World {
    // The certificate is accepted only after initTestCase has called trustTestAuthority.
    TestServer directory{TestServer::Tls::authoritySigned};
    TestServer probe;

    World() { probe.on("GET", "/generate_204", Reply::empty(204)); }
    // With false the address points to a closed port, not to the probe member, so the probe then
    // records no request. Tests expect 0 requests in that case.
    QString probeUrl(bool answers) const
    {
        return answers ? probe.url("/generate_204")
                       : QStringLiteral("http://127.0.0.1:%1/generate_204").arg(closedPort());
    }
    // Base address without trailing slashes; tests that check the stripping of slashes build their
    // directory themselves.
    NetworkDirectory client(bool probeAnswers = true) const
    {
        return NetworkDirectory(directory.url("/api/v1"), probeUrl(probeAnswers));
    }
};

// Wraps the list in the answer shape serversOf reads, an object with a "servers" key. The status
// can be changed to show that a good body does not rescue a bad status.
Reply servers(const QJsonArray &list, int status = 200)
{
    return Reply::json(status, QJsonObject{{"servers", list}});
}

// The error serversOf threw, or none when it returned.
std::optional<NetworkConnectError> failureOf(const NetworkDirectory &directory)
{
    // Other exception types are not caught here, so they fail the test instead of passing for "no
    // error".
    try {
        await(directory.serversOf(phone));
    } catch (const NetworkConnectError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class TestNetworkDirectory : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, which is needed because World uses an
    // authority-signed certificate.
    void initTestCase() { TestServer::trustTestAuthority(); }
    void addressRule_data();
    void addressRule();
    void emptyBaseAsksOnlyTheProbe_data();
    void emptyBaseAsksOnlyTheProbe();
    void asksForThePhone();
    void statuses_data();
    void statuses();
    void tooManyTries_data();
    void tooManyTries();
    void serverList_data();
    void serverList();
    void unreachableDirectory_data();
    void unreachableDirectory();
    void logo_data();
    void logo();
    void logoWithoutRequest();
};

void TestNetworkDirectory::addressRule_data()
{
    QTest::addColumn<OptionalText>("url");
    QTest::addColumn<QString>("baseUrl"); // "!" : refused
    // No value selects the built-in address. This differs from an empty text, which is kept as an
    // empty base further down.
    QTest::newRow("default") << OptionalText() << BuildAddresses::directoryUrl();
    // All trailing slashes go, not just one, so that a path can be appended with a single slash.
    QTest::newRow("three trailing slashes")
        << OptionalText("https://dir.example.kz/api/v1///") << "https://dir.example.kz/api/v1";
    // Empty is accepted although it is not https: it stands for having no directory to ask, and
    // serversOf then goes straight to the probe.
    QTest::newRow("empty") << OptionalText("") << "";
    QTest::newRow("http localhost") << OptionalText("http://localhost/api/v1") << "http://localhost/api/v1";
    QTest::newRow("http localhost with port")
        << OptionalText("http://localhost:8080/api/v1/") << "http://localhost:8080/api/v1";
    QTest::newRow("http 127.0.0.1") << OptionalText("http://127.0.0.1:9000/api/v1") << "http://127.0.0.1:9000/api/v1";
    QTest::newRow("http LAN") << OptionalText("http://192.168.0.10/api/v1") << "!";
    QTest::newRow("http emulator host") << OptionalText("http://10.0.2.2/api/v1") << "!";
    QTest::newRow("http other host") << OptionalText("http://dir.example.kz/api/v1") << "!";
    QTest::newRow("ftp") << OptionalText("ftp://dir.example.kz/api/v1") << "!";
}

void TestNetworkDirectory::addressRule()
{
    QFETCH(OptionalText, url);
    QFETCH(QString, baseUrl);
    if (baseUrl == QLatin1String("!")) {
        try {
            // The check sits in the constructor, so no request is needed to see the refusal. QFAIL
            // is reached only if nothing was thrown.
            NetworkDirectory refused(url);
            QFAIL("the address was accepted");
        } catch (const InvalidArgumentError &error) {
            QCOMPARE(error.name, QStringLiteral("url"));
            QCOMPARE(error.message, QStringLiteral("the directory of networks is https only"));
        }
        return;
    }
    QCOMPARE(NetworkDirectory(url).baseUrl, baseUrl);
}

void TestNetworkDirectory::emptyBaseAsksOnlyTheProbe_data()
{
    QTest::addColumn<bool>("probeAnswers");
    QTest::addColumn<NetworkConnectProblem>("problem");
    // The probe tells two cases apart: if it answers, the connection works and the directory is at
    // fault; if it fails too, nothing can be said about the directory itself.
    QTest::newRow("probe answers") << true << NetworkConnectProblem::directoryDown;
    QTest::newRow("probe fails") << false << NetworkConnectProblem::directoryUnavailable;
}

void TestNetworkDirectory::emptyBaseAsksOnlyTheProbe()
{
    QFETCH(bool, probeAnswers);
    QFETCH(NetworkConnectProblem, problem);
    World world;
    // QString() is a present but empty address, so it does not fall back to the built-in one as a
    // missing value would.
    const auto error = failureOf(NetworkDirectory(QString(), world.probeUrl(probeAnswers)));
    QVERIFY(error);
    QCOMPARE(error->problem, problem);
    // The message and the wait come from a directory's answer, and there was none here.
    QVERIFY(!error->message && !error->retryAfter);
    // In the failing row the probe address is a closed port, so this server sees nothing although
    // the probe was tried.
    QCOMPARE(world.probe.requests().size(), probeAnswers ? 1 : 0);
    if (probeAnswers) {
        QCOMPARE(world.probe.requests().at(0).method, QByteArray("GET"));
        QCOMPARE(world.probe.requests().at(0).header("Accept"), QByteArray("application/json"));
    }
}

void TestNetworkDirectory::asksForThePhone()
{
    World world;
    world.directory.on("POST", signIn, servers({QJsonObject{{"serverUrl", "https://a.example.kz/api/v1"}}}));
    // Base "/api/v1///" must become "/api/v1" before "/directory/sign-in" is appended; otherwise
    // the request would miss the path registered above.
    const NetworkDirectory directory(world.directory.url("/api/v1///"), world.probeUrl(true));
    QCOMPARE(await(directory.serversOf(phone)), QStringList{"https://a.example.kz/api/v1"});

    QCOMPARE(world.directory.requests().size(), 1);
    const TestServer::Request &request = world.directory.requests().at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, signIn);
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // The whole body is compared, so an additional key next to "phone" would fail the test.
    QCOMPARE(request.json(), QJsonValue(QJsonObject{{"phone", phone}}));
    // A successful answer needs no connectivity check.
    QVERIFY(world.probe.requests().isEmpty());
}

void TestNetworkDirectory::statuses_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QStringList>("result");
    QTest::addColumn<std::optional<NetworkConnectProblem>>("problem");

    using Problem = std::optional<NetworkConnectProblem>;
    const QJsonArray one{QJsonObject{{"serverUrl", "https://a.example.kz/api/v1"}}};
    QTest::newRow("200") << servers(one) << QStringList{"https://a.example.kz/api/v1"} << Problem();
    QTest::newRow("201") << servers(one, 201) << QStringList{"https://a.example.kz/api/v1"} << Problem();
    // An empty list is a valid result, not an error: the phone simply has no servers.
    QTest::newRow("empty servers") << servers({}) << QStringList{} << Problem();
    QTest::newRow("302") << Reply::empty(302).withHeader("Location", "/api/v1/elsewhere") << QStringList{}
                         << Problem(NetworkConnectProblem::badAnswer);
    // The body is a good list, so the status alone leads to badAnswer. Redirect-class statuses are
    // not read even without a Location header.
    QTest::newRow("300 with servers") << servers(one, 300) << QStringList{}
                                      << Problem(NetworkConnectProblem::badAnswer);
    QTest::newRow("500") << Reply::error(500, "INTERNAL_ERROR", "boom") << QStringList{}
                         << Problem(NetworkConnectProblem::directoryDown);
    QTest::newRow("404") << Reply::error(404, "NOT_FOUND", "no") << QStringList{}
                         << Problem(NetworkConnectProblem::directoryDown);
    // 204 is a success status but carries no list. It counts as directoryDown like 404 and 500,
    // not as badAnswer like a 200 with a wrong body.
    QTest::newRow("204") << Reply::empty(204) << QStringList{} << Problem(NetworkConnectProblem::directoryDown);
    // From here on the status is 200 and the body is at fault, which gives badAnswer.
    QTest::newRow("no servers") << Reply::json(200, QJsonObject{{"networks", one}}) << QStringList{}
                                << Problem(NetworkConnectProblem::badAnswer);
    QTest::newRow("servers not an array") << Reply::json(200, QJsonObject{{"servers", QJsonObject{}}}) << QStringList{}
                                          << Problem(NetworkConnectProblem::badAnswer);
    QTest::newRow("body an array") << Reply::json(200, QJsonArray{one}) << QStringList{}
                                   << Problem(NetworkConnectProblem::badAnswer);
    QTest::newRow("body not JSON") << Reply::text(200, "<html>") << QStringList{}
                                   << Problem(NetworkConnectProblem::badAnswer);
    // The byte 0xFF cannot occur in UTF-8. It sits in an unrelated key beside a valid "servers",
    // so the row shows that the whole body is checked and not just the part that is used.
    QTest::newRow("body not UTF-8") << Reply::text(200, "{\"servers\":[],\"x\":\"\xff\"}") << QStringList{}
                                    << Problem(NetworkConnectProblem::badAnswer);
}

void TestNetworkDirectory::statuses()
{
    QFETCH(Reply, reply);
    QFETCH(QStringList, result);
    QFETCH(std::optional<NetworkConnectProblem>, problem);
    World world;
    world.directory.on("POST", signIn, reply);
    // Registered for POST and GET, because a client may keep or change the method when it follows
    // a redirect. Either way following it would yield a server and a second request, and the test
    // would notice.
    world.directory.on("POST", "/api/v1/elsewhere", servers({QJsonObject{{"serverUrl", "https://b.example.kz"}}}));
    world.directory.on("GET", "/api/v1/elsewhere", servers({QJsonObject{{"serverUrl", "https://b.example.kz"}}}));
    const NetworkDirectory directory = world.client();
    // The result column is ignored in rows that name a problem.
    if (problem) {
        const auto error = failureOf(directory);
        QVERIFY(error);
        QCOMPARE(error->problem, *problem);
    } else {
        QCOMPARE(await(directory.serversOf(phone)), result);
    }
    QCOMPARE(world.directory.requests().size(), 1); // a redirect is not followed
    QVERIFY(world.probe.requests().isEmpty());      // the directory answered: no probe
}

void TestNetworkDirectory::tooManyTries_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<OptionalText>("message");
    QTest::addColumn<OptionalWait>("wait");

    const QString tooMany = QStringLiteral("Слишком много попыток. Подождите 10 минут и попробуйте снова");
    // The message is trimmed, and fractional seconds are rounded up: 59.2 becomes 60, so the
    // caller never retries too early.
    QTest::newRow("message and details") << Reply::error(429, "TOO_MANY_TRIES", QStringLiteral(" Подождите "),
                                                         QJsonObject{{"retryAfterSeconds", 59.2}})
                                         << OptionalText(QStringLiteral("Подождите")) << OptionalWait(60s);
    // 30 in the body beats 15 in the header.
    QTest::newRow("details win over the header")
        << Reply::error(429, "X", "m", QJsonObject{{"retryAfterSeconds", 30}}).withHeader("Retry-After", "15")
        << OptionalText("m") << OptionalWait(30s);
    // The header name is in lower case here; HTTP header names do not depend on case.
    QTest::newRow("header without a body")
        << Reply::empty(429).withHeader("retry-after", "120") << OptionalText() << OptionalWait(120s);
    // Only the form in seconds is read. A date yields no wait, but the error is still
    // tooManyTries.
    QTest::newRow("header in date form") << Reply::empty(429).withHeader("Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT")
                                         << OptionalText() << OptionalWait();
    // "30" as a text is not taken as a number, so the header's 15 is used.
    QTest::newRow("details seconds as text, header used")
        << Reply::error(429, "X", "m", QJsonObject{{"retryAfterSeconds", "30"}}).withHeader("Retry-After", "15")
        << OptionalText("m") << OptionalWait(15s);
    // Trimming leaves nothing, and an empty message counts as none, so text() can fall back to its
    // default.
    QTest::newRow("blank message, nothing else") << Reply::error(429, "X", "   ") << OptionalText() << OptionalWait();
    QTest::newRow("message of another type")
        << Reply::json(429, QJsonObject{{"error", QJsonObject{{"message", 5}}}}) << OptionalText() << OptionalWait();
    // An unusable number in the body does not end the search: -5 is skipped and the header's 7
    // applies.
    QTest::newRow("negative seconds, header used")
        << Reply::error(429, "X", "m", QJsonObject{{"retryAfterSeconds", -5}}).withHeader("Retry-After", "7")
        << OptionalText("m") << OptionalWait(7s);
    // 1e300 is far beyond what a seconds count can hold, so it has to be rejected before
    // conversion. With no header there is no wait left.
    QTest::newRow("absurd seconds") << Reply::error(429, "X", "m", QJsonObject{{"retryAfterSeconds", 1e300}})
                                    << OptionalText("m") << OptionalWait();
    // Unlike the number in the body, a fractional header is not rounded but dropped.
    QTest::newRow("fractional header") << Reply::empty(429).withHeader("Retry-After", "1.5") << OptionalText()
                                       << OptionalWait();
}

void TestNetworkDirectory::tooManyTries()
{
    QFETCH(Reply, reply);
    QFETCH(OptionalText, message);
    QFETCH(OptionalWait, wait);
    World world;
    world.directory.on("POST", signIn, reply);
    const auto error = failureOf(world.client());
    QVERIFY(error);
    QCOMPARE(error->problem, NetworkConnectProblem::tooManyTries);
    QCOMPARE(error->message, message);
    QCOMPARE(error->retryAfter, wait);
    // text() shows the directory's message if there is one, otherwise a fixed default that
    // mentions ten minutes whatever the wait is.
    const QString text =
        message.value_or(QStringLiteral("Слишком много попыток. Подождите 10 минут и попробуйте снова"));
    QCOMPARE(error->text(), text);
    // what() carries the same text encoded as UTF-8.
    QCOMPARE(QString::fromUtf8(error->what()), text);
}

void TestNetworkDirectory::serverList_data()
{
    QTest::addColumn<bool>("plainDirectory");
    QTest::addColumn<QJsonArray>("list");
    QTest::addColumn<QStringList>("result");

    // The third address equals the first once its trailing slash is removed. Duplicates are
    // therefore found after normalising, and the first occurrence keeps its place.
    const QJsonArray duplicates{QJsonObject{{"serverUrl", "https://a.example.kz/api/v1"}},
                                QJsonObject{{"serverUrl", "https://b.example.kz/api/v1"}},
                                QJsonObject{{"serverUrl", "https://a.example.kz/api/v1/"}}};
    QTest::newRow("same address twice") << false << duplicates
                                        << QStringList{"https://a.example.kz/api/v1", "https://b.example.kz/api/v1"};
    // An unusable element is skipped without spoiling the rest of the answer. Among these are
    // wrong types, a missing key, a missing host, a blank in the host and foreign schemes; the "C"
    // entry survives with its slashes stripped and its extra key ignored.
    const QJsonArray odd{QStringLiteral("https://text.example.kz"),
                         QJsonObject{{"serverUrl", 5}},
                         QJsonObject{{"url", "https://other-key.example.kz"}},
                         QJsonValue(),
                         QJsonObject{{"serverUrl", "https://c.example.kz/api/v1//"}, {"name", "C"}},
                         QJsonObject{{"serverUrl", "ftp://d.example.kz"}},
                         QJsonObject{{"serverUrl", "https:///api/v1"}},
                         QJsonObject{{"serverUrl", "https://bad host.example.kz"}},
                         QJsonObject{{"serverUrl", "http://localhost:8080/api/v1"}},
                         QJsonObject{{"serverUrl", "http://192.168.0.5/api/v1"}}};
    QTest::newRow("odd elements, https directory") << false << odd << QStringList{"https://c.example.kz/api/v1"};
    QTest::newRow("odd elements, local http directory")
        << true << odd << QStringList{"https://c.example.kz/api/v1", "http://localhost:8080/api/v1"};
}

void TestNetworkDirectory::serverList()
{
    QFETCH(bool, plainDirectory);
    QFETCH(QJsonArray, list);
    QFETCH(QStringList, result);
    World world;
    TestServer plain;
    TestServer &server = plainDirectory ? plain : world.directory;
    server.on("POST", signIn, servers(list));
    const NetworkDirectory directory(server.url("/api/v1"), world.probeUrl(true));
    // Makes sure that the row really ran over the scheme it is about, since the results depend on
    // it.
    QCOMPARE(directory.baseUrl.startsWith(QLatin1String("http://")), plainDirectory);
    QCOMPARE(await(directory.serversOf(phone)), result);
}

void TestNetworkDirectory::unreachableDirectory_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("probeAnswers");
    QTest::addColumn<NetworkConnectProblem>("problem");
    // Rows that end by a timeout expect at least 270 ms, a little under the 300 ms set in the test
    // so that a slightly early timer passes. Rows with 0 fail without waiting.
    QTest::addColumn<int>("atLeastMs");

    const auto down = NetworkConnectProblem::directoryDown;
    const auto unavailable = NetworkConnectProblem::directoryUnavailable;
    QTest::newRow("no head, probe answers") << "hang" << true << down << 270;
    QTest::newRow("no head, probe fails") << "hang" << false << unavailable << 270;
    // The head arrives in time, so it is bodyTimeout and not headTimeout that ends this one.
    QTest::newRow("head without body") << "stall" << true << down << 270;
    QTest::newRow("connection dropped") << "drop" << true << down << 0;
    QTest::newRow("refused, probe fails") << "refused" << false << unavailable << 0;
    // The probe answers, so a failed TLS handshake is reported as directoryDown and gets no
    // problem value of its own.
    QTest::newRow("untrusted certificate") << "untrusted" << true << down << 0;
    QTest::newRow("body over 1 MiB") << "huge" << true << down << 0;
}

void TestNetworkDirectory::unreachableDirectory()
{
    QFETCH(QString, how);
    QFETCH(bool, probeAnswers);
    QFETCH(NetworkConnectProblem, problem);
    QFETCH(int, atLeastMs);
    World world;
    // Self-signed, so trusting the test authority does not cover it.
    TestServer untrusted(TestServer::Tls::selfSigned);
    // The reply rows keep this base and change what the server does; "refused" and "untrusted"
    // replace the base instead.
    QString base = world.directory.url("/api/v1");
    if (how == QLatin1String("hang"))
        world.directory.on("POST", signIn, Reply::hang());
    else if (how == QLatin1String("stall"))
        world.directory.on("POST", signIn, Reply::headThenStall(200, R"({"servers":[]})"));
    else if (how == QLatin1String("drop"))
        world.directory.on("POST", signIn, Reply::drop());
    else if (how == QLatin1String("huge"))
        world.directory.on(
            "POST", signIn,
            Reply::text(200, R"({"servers":[],"x":")" + QByteArray(maxAnswerBytes, 'a') + R"("})", "application/json"));
    else if (how == QLatin1String("refused"))
        base = QStringLiteral("https://127.0.0.1:%1/api/v1").arg(closedPort());
    else
        base = untrusted.url("/api/v1");

    NetworkDirectory directory(base, world.probeUrl(probeAnswers));
    // Shortened so that the hanging rows finish quickly; they have to be set before the call.
    directory.headTimeout = 300ms;
    directory.bodyTimeout = 300ms;
    QElapsedTimer clock;
    clock.start();
    const auto error = failureOf(directory);
    QVERIFY(error);
    QCOMPARE(error->problem, problem);
    // The upper bound shows that the short timeouts were applied, with the probe's time included.
    QVERIFY2(clock.elapsed() >= atLeastMs && clock.elapsed() < 3000, QByteArray::number(clock.elapsed()));
    // The probe is asked exactly once for a failed call, never repeatedly.
    QCOMPARE(world.probe.requests().size(), probeAnswers ? 1 : 0);
}

void TestNetworkDirectory::logo_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("returned");
    constexpr qsizetype limit = NetworkDirectory::maxLogoBytes;
    // Pins the limit at 1024 * 1024 bytes, so changing the constant has to be a deliberate step
    // here too.
    QCOMPARE(limit, qsizetype(1048576));
    // The limit is inclusive: 1048576 bytes are returned, 1048577 are not.
    QTest::newRow("exactly the limit") << Reply::text(200, QByteArray(limit, 'x'), "image/png") << true;
    QTest::newRow("one byte more") << Reply::text(200, QByteArray(limit + 1, 'x'), "image/png") << false;
    QTest::newRow("one byte") << Reply::text(200, "x", "image/png") << true;
    // An empty body counts as no logo, so a caller never receives zero bytes as an image.
    QTest::newRow("empty") << Reply::empty(200) << false;
    QTest::newRow("404") << Reply::error(404, "NOT_FOUND", "no") << false;
    // Stricter than serversOf, which takes 201 as a success.
    QTest::newRow("201") << Reply::text(201, "x", "image/png") << false;
    QTest::newRow("redirect") << Reply::empty(302).withHeader("Location", "/real.png") << false;
    QTest::newRow("dropped") << Reply::drop() << false;
    QTest::newRow("no body in time") << Reply::headThenStall(200, "xxxx") << false;
}

void TestNetworkDirectory::logo()
{
    QFETCH(Reply, reply);
    QFETCH(bool, returned);
    World world;
    world.directory.on("GET", "/logo.png", reply);
    // Gives a followed redirect a real image to find, so the redirect row would return a logo if
    // it were followed.
    world.directory.on("GET", "/real.png", Reply::text(200, "real", "image/png"));
    NetworkDirectory directory = world.client();
    directory.bodyTimeout = 300ms;
    const std::optional<QByteArray> logo = await(directory.logo(world.directory.url("/logo.png")));
    // A logo is optional: failures come back as an empty result, not as a NetworkConnectError.
    QCOMPARE(logo.has_value(), returned);
    if (returned)
        QCOMPARE(*logo, reply.body);
    QCOMPARE(world.directory.requestsTo("GET", "/real.png").size(), 0);
    QCOMPARE(world.directory.requests().at(0).header("Accept"), QByteArray("application/json"));
}

void TestNetworkDirectory::logoWithoutRequest()
{
    TestServer plain;
    plain.on("GET", "/logo.png", Reply::text(200, "x", "image/png"));
    // An empty base is enough because logo takes a complete address. The braces matter: with
    // parentheses this line would declare a function.
    const NetworkDirectory directory{QString()};
    // The server would answer with an image, so the empty result comes from refusing plain http,
    // even for a local host.
    QCOMPARE(await(directory.logo(plain.url("/logo.png"))), std::optional<QByteArray>());
    QCOMPARE(await(directory.logo(std::nullopt)), std::optional<QByteArray>());
    // An address without a host and a relative one are refused as well.
    QCOMPARE(await(directory.logo(QStringLiteral("https:///logo.png"))), std::optional<QByteArray>());
    QCOMPARE(await(directory.logo(QStringLiteral("logo.png"))), std::optional<QByteArray>());
    QVERIFY(plain.requests().isEmpty());
    // An https address that cannot be reached gives none too.
    QCOMPARE(await(directory.logo(QStringLiteral("https://127.0.0.1:%1/logo.png").arg(closedPort()))),
             std::optional<QByteArray>());
}

// Supplies an event loop without a GUI, which the sockets and timers need. The .moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNetworkDirectory)
#include "tst_network_directory.moc"
