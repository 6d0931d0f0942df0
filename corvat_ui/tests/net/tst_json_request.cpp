/*
 * Runs JsonRequest against a test server and checks both ends: the bytes and headers that arrived,
 * and the status, body or exception that comes back. A test registers a reply for a method and
 * path, sends the request through a shared network manager or alone, and then reads the server's
 * record of requests. The last tests need no server: they feed raw bytes or objects to the JSON
 * readers and check that whatever is not the expected object is refused with MalformedAnswer.
 */
#include "CoroTest.h"
#include "TestServer.h"
#include "net/JsonText.h"
#include "connect/PhoneSignIn.h"
#include "net/JsonRequest.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTest>

using namespace std::chrono_literals;
using Reply = TestServer::Reply;
// Lets QVariant carry the type, which addColumn and QFETCH need for the limit column.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// The headers of ours a request carried, lower-cased, in the order they arrived (the
// client adds its own around them).
QByteArrayList oursInOrder(const TestServer::Request &request)
{
    static const QByteArrayList ours{"accept", "content-type", "authorization", "x-first", "x-last"};
    QByteArrayList names;
    // Walks the headers as received, so the result keeps their order and shows a repeated header
    // twice.
    for (const auto &[name, value] : request.headers) {
        if (ours.contains(name.toLower()))
            names << name.toLower();
    }
    return names;
}

} // namespace

class TestJsonRequest : public QObject {
    Q_OBJECT

private slots:
    void headersGoInTheOrderSet()
    {
        TestServer server;
        server.on("POST", "/x", Reply::json(200, QJsonObject{}));
        JsonRequest request("POST", server.url("/x"));
        // The order of these calls is what is tested. Accept leads although it is not set here,
        // and body() puts Content-Type at its own place in the chain, between X-First and
        // Authorization.
        request.header("X-First", "1")
            .body(QJsonObject{{"a", 1}, {"b", "в"}})
            .authorization("Bearer", QStringLiteral("tok-1"))
            .header("X-Last", "2");
        const HttpResponse response = await(request.sendAlone(2s, 2s));
        QCOMPARE(response.status, 200);

        const TestServer::Request &seen = server.requests().at(0);
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(oursInOrder(seen), (QByteArrayList{"accept", "x-first", "content-type", "authorization", "x-last"}));
        QCOMPARE(seen.header("Accept"), QByteArray("application/json"));
        QCOMPARE(seen.header("X-First"), QByteArray("1"));
        QCOMPARE(seen.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(seen.header("Authorization"), QByteArray("Bearer tok-1"));
        // The body is compact JSON, with the Cyrillic letter as plain UTF-8 and not as an escape.
        QCOMPARE(seen.body, QByteArray(R"({"a":1,"b":"в"})"));
    }

    void bodyOfAnyJsonValue_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("object") << QJsonValue(QJsonObject{{"k", true}}) << QByteArray(R"({"k":true})");
        QTest::newRow("array") << QJsonValue(QJsonArray{1, "a"}) << QByteArray(R"([1,"a"])");
        QTest::newRow("text") << QJsonValue("x\"y") << QByteArray("\"x\\\"y\"");
        QTest::newRow("number") << QJsonValue(2.5) << QByteArray("2.5");
        // JSON null is a body of four bytes, not the absence of a body.
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QByteArray("null");
    }

    void bodyOfAnyJsonValue()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QByteArray, text);
        TestServer server;
        server.on("PUT", "/x", Reply::empty(204));
        JsonRequest request("PUT", server.url("/x"));
        // The second argument takes the place of the default application/json, parameters
        // included.
        request.body(value, "application/json; charset=utf-8");
        QCOMPARE(await(request.sendAlone(2s, 2s)).status, 204);
        QCOMPARE(server.requests().at(0).body, text);
        QCOMPARE(server.requests().at(0).header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    }

    void withoutBodyNoContentType()
    {
        TestServer server;
        server.on("GET", "/x", Reply::json(200, QJsonObject{}));
        // The temporary request lives until the end of this full expression, so it outlasts the
        // awaited send.
        await(JsonRequest("GET", server.url("/x")).sendAlone(2s, 2s));
        const TestServer::Request &seen = server.requests().at(0);
        QCOMPARE(oursInOrder(seen), QByteArrayList{"accept"});
        QVERIFY(seen.body.isEmpty());
    }

    // The client talks to exactly the server it was given.
    void redirectIsAnAnswer()
    {
        TestServer server;
        server.on("GET", "/x", Reply::empty(307).withHeader("Location", "/elsewhere"));
        server.on("GET", "/elsewhere", Reply::json(200, QJsonObject{}));
        QNetworkAccessManager shared;
        // A plain request through this manager would follow the redirect; the 307 from send()
        // shows that JsonRequest does not take over that policy.
        shared.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        const JsonRequest request("GET", server.url("/x"));
        QCOMPARE(await(request.send(&shared, 2s, 2s)).status, 307);
        QCOMPARE(await(request.sendAlone(2s, 2s)).status, 307);
        QCOMPARE(server.requestsTo("GET", "/elsewhere").size(), 0);
    }

    void sizeLimit_data()
    {
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("the answers' limit, at it") << std::optional<qint64>() << maxAnswerBytes << true;
        QTest::newRow("the answers' limit, one past") << std::optional<qint64>() << maxAnswerBytes + 1 << false;
        // The cast keeps the cell the type of its column; QtTest stops on a plain int here.
        QTest::newRow("a set limit, at it") << std::optional<qint64>(16) << qint64(16) << true;
        QTest::newRow("a set limit, one past") << std::optional<qint64>(16) << qint64(17) << false;
        // A set limit replaces the default and is not capped by it: with room for twice the
        // default, one byte past the default is still read.
        QTest::newRow("a set limit above the answers'")
            << std::optional<qint64>(2 * maxAnswerBytes) << maxAnswerBytes + 1 << true;
    }

    void sizeLimit()
    {
        QFETCH(std::optional<qint64>, limit);
        QFETCH(qint64, size);
        QFETCH(bool, read);
        TestServer server;
        const QByteArray body(size, 'x');
        server.on("GET", "/x", Reply::text(200, body, "application/json"));
        JsonRequest request("GET", server.url("/x"));
        if (limit)
            request.limit(*limit);
        QCOMPARE(request.bodyLimit(), limit.value_or(maxAnswerBytes));
        if (read) {
            QCOMPARE(await(request.sendAlone(5s, 5s)).body, body);
        } else {
            // One byte too many gives an exception and no shortened body, so a caller cannot
            // mistake a part for the whole.
            QVERIFY_THROWS_EXCEPTION(HttpBodyTooLarge, await(request.sendAlone(5s, 5s)));
        }
    }

    // A request sent alone shares nothing with the next: here, the cookie the server set.
    void aloneSharesNothing()
    {
        TestServer server;
        server.on("GET", "/x", Reply::json(200, QJsonObject{}).withHeader("Set-Cookie", "session=s1; Path=/"));
        const JsonRequest request("GET", server.url("/x"));
        // A network manager keeps a cookie jar. The second send() through it therefore returns the
        // cookie, while the fourth request would do so only if the two sendAlone() calls had a jar
        // in common.
        QNetworkAccessManager shared;
        await(request.send(&shared, 2s, 2s));
        await(request.send(&shared, 2s, 2s));
        await(request.sendAlone(2s, 2s));
        await(request.sendAlone(2s, 2s));
        const QList<TestServer::Request> &seen = server.requests();
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen.at(1).header("Cookie"), QByteArray("session=s1"));
        QVERIFY(!seen.at(3).hasHeader("Cookie"));
    }

    void answersThatAreNoObject_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("object");
        QTest::newRow("object") << QByteArray(R"({"a":1})") << true;
        QTest::newRow("empty object, spaces around") << QByteArray(" {} \n") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("spaces") << QByteArray("  ") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("array") << QByteArray("[{}]") << false;
        QTest::newRow("text") << QByteArray(R"("{}")") << false;
        QTest::newRow("number") << QByteArray("1") << false;
        QTest::newRow("true") << QByteArray("true") << false;
        QTest::newRow("cut short") << QByteArray(R"({"a":)") << false;
        QTest::newRow("two objects") << QByteArray("{} {}") << false;
        QTest::newRow("object then comma") << QByteArray("{},") << false;
        QTest::newRow("an HTML page") << QByteArray("<html>502</html>") << false;
        // The byte 0xFF occurs nowhere in valid UTF-8.
        QTest::newRow("not UTF-8") << QByteArray("{\"a\":\"\xff\"}") << false;
        // The length is given because a NUL would otherwise end the text after the opening brace.
        QTest::newRow("a NUL byte") << QByteArray("{\0}", 3) << false;
    }

    void answersThatAreNoObject()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, object);
        QCOMPARE(jsonObjectIn(body).has_value(), object);
        // Both routes have to agree. requireJsonObject() takes the optional as it is, so bytes
        // that decode to nothing and bytes that decode to another kind of value end in the same
        // exception.
        const std::optional<QJsonValue> decoded = decodeJson(body);
        if (object) {
            QCOMPARE(requireJsonObject(decoded), *jsonObjectIn(body));
        } else {
            QVERIFY_THROWS_EXCEPTION(MalformedAnswer, requireJsonObject(decoded));
        }
    }

    // A reader of answers can catch every malformed one by one type.
    void malformedMembersAreMalformedAnswers()
    {
        // The macro also accepts a type derived from the one named, so fromJson() may throw a more
        // specific exception.
        QVERIFY_THROWS_EXCEPTION(MalformedAnswer, CorvatTotpSetup::fromJson(QJsonObject{{"key", "k"}}));
    }
};

QTEST_GUILESS_MAIN(TestJsonRequest)
#include "tst_json_request.moc"
