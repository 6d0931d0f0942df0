/*
 * Runs the point's HTTP client against a local test server and checks both what goes out and what
 * comes back. The network cases register a canned reply, build a PointApi on the server's address,
 * await one call, then look at the recorded request or at the Answer or exception it ended in. The
 * reply has to be registered before the call, and each run of a slot makes its own server, so
 * recorded requests never mix between cases. Date parsing, the gateway rule and the fingerprint
 * form are checked by calling their functions directly. Where a slot has a partner ending in
 * _data, Qt Test runs it once for each row of that table.
 */
#include "MemoryStores.h"
#include "CoroTest.h"
#include "TestServer.h"
#include "api/PinnedClient.h"
#include "api/PointApi.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/CorvatStrings.h"
#include "platform/PrefsStore.h"
#include "platform/SharedPreferencesThemeStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTest>
#include <QTimeZone>

using namespace std::chrono_literals;

namespace {

// Lower-cases the names because HTTP header names ignore case, so callers can compare with
// lower-case literals. Arrival order and repeats are kept, which the order checks rely on.
QByteArrayList headerNames(const TestServer::Request &request)
{
    QByteArrayList names;
    for (const auto &[name, value] : request.headers)
        names << name.toLower();
    return names;
}

// The names of ours, in the order they arrived (the client adds its own around them).
QByteArrayList oursInOrder(const TestServer::Request &request)
{
    // Only a filter: the order written here has no effect on the result, which follows the
    // request. A header sent twice would be listed twice and fail an exact comparison.
    static const QByteArrayList ours{"accept",       "x-client",      "x-corvat-route", "accept-language",
                                     "content-type", "authorization", "idempotency-key"};
    QByteArrayList names;
    for (const QByteArray &name : headerNames(request)) {
        if (ours.contains(name))
            names << name;
    }
    return names;
}

} // namespace

// Qt Test runs the private slots as tests, on one object, so the members below are shared by the
// whole run. A case picks its language by passing a pointer to one of the two language objects
// instead of changing shared state.
class TestPointApi : public QObject {
    Q_OBJECT

    MemoryPrefsStore prefs;
    // The members build on each other by address: the store points to prefs and both languages
    // point to the store. They are constructed in the order of declaration and destroyed in
    // reverse, so moving prefs or the store below their users would break that.
    SharedPreferencesThemeStore store{&prefs};
    CorvatLanguage ru{&store, QStringLiteral("ru")};
    CorvatLanguage kk{&store, QStringLiteral("kk")};
    QNetworkAccessManager client;

private slots:
    // With no options given, the device token from the constructor goes out under the "Device"
    // scheme. The route label passed to the constructor appears unchanged in X-Corvat-Route.
    void headersOfGetWithDeviceToken()
    {
        TestServer server;
        server.on("GET", QStringLiteral("/api/v1/devices/me"), TestServer::Reply::json(200, QJsonObject{{"id", "d1"}}));
        PointApi api(server.url(QStringLiteral("/api/v1")), QStringLiteral("dev-token"), QStringLiteral("EDGE"), &kk,
                     &client);
        const Answer answer = await(api.get(QStringLiteral("/devices/me")));
        QCOMPARE(answer.body->toObject().value("id").toString(), QStringLiteral("d1"));

        const auto &request = server.requests().constLast();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QStringLiteral("/api/v1/devices/me"));
        // An exact list, so it also proves what is absent: a GET carries neither a content type
        // nor an idempotency key.
        QCOMPARE(oursInOrder(request),
                 (QByteArrayList{"accept", "x-client", "x-corvat-route", "accept-language", "authorization"}));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("X-Client"), QByteArray("corvat-checkin/0.1.0"));
        QCOMPARE(request.header("X-Corvat-Route"), QByteArray("EDGE"));
        // Kazakh names Russian as a fallback with weight 0.5, while the Russian client in the next
        // test sends just "ru".
        QCOMPARE(request.header("Accept-Language"), QByteArray("kk, ru;q=0.5"));
        QCOMPARE(request.header("Authorization"), QByteArray("Device dev-token"));
    }

    // The client holds a device token, yet the access token given in the options is what goes out,
    // under "Bearer": a token for the call takes the place of the device's.
    void postWithBearerCarriesFreshIdempotencyKeys()
    {
        TestServer server;
        server.on("POST", QStringLiteral("/api/v1/devices/bind"), TestServer::Reply::json(200, QJsonObject{}));
        PointApi api(server.url(QStringLiteral("/api/v1")), QStringLiteral("dev-token"), QStringLiteral("CLOUD"), &ru,
                     &client);
        // The fields are positional: whether to authorise the call, the bearer token, and the JSON
        // body.
        const PointApi::Options options{true, QStringLiteral("access-1"), QJsonObject{{"name", "Касса"}}};
        await(api.send(QStringLiteral("POST"), QStringLiteral("/devices/bind"), options));
        // The very same options are sent again, so a key worked out from the path and body alone
        // would repeat and fail the last check.
        await(api.send(QStringLiteral("POST"), QStringLiteral("/devices/bind"), options));

        const auto &first = server.requests().at(0);
        const auto &second = server.requests().at(1);
        QCOMPARE(oursInOrder(first),
                 (QByteArrayList{"accept", "x-client", "x-corvat-route", "accept-language", "content-type",
                                 "authorization", "idempotency-key"}));
        QCOMPARE(first.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(first.header("Authorization"), QByteArray("Bearer access-1"));
        QCOMPARE(first.header("Accept-Language"), QByteArray("ru"));
        // The Cyrillic name must survive the round trip, which ties the bytes of the body to the
        // charset declared in Content-Type.
        QCOMPARE(QJsonDocument::fromJson(first.body).object().value("name").toString(), QStringLiteral("Касса"));
        // Anchored at both ends: exactly 16 lower-case hexadecimal digits, so a longer or an
        // upper-case key fails.
        static const QRegularExpression key(QStringLiteral("^[0-9a-f]{16}$"));
        QVERIFY(key.match(QString::fromLatin1(first.header("Idempotency-Key"))).hasMatch());
        QVERIFY(key.match(QString::fromLatin1(second.header("Idempotency-Key"))).hasMatch());
        QVERIFY(first.header("Idempotency-Key") != second.header("Idempotency-Key"));
    }

    // The client does have a device token here, so the missing header shows that the false flag
    // holds it back. The idempotency key does not depend on authorisation and still goes with the
    // POST.
    void withoutAuthNoAuthorization()
    {
        TestServer server;
        server.on("POST", QStringLiteral("/api/v1/auth/login"), TestServer::Reply::json(200, QJsonObject{}));
        PointApi api(server.url(QStringLiteral("/api/v1")), QStringLiteral("dev-token"), QStringLiteral("CLOUD"), &ru,
                     &client);
        await(api.send(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                       PointApi::Options{false, std::nullopt, QJsonObject{{"login", "+77010000000"}}}));
        const auto &request = server.requests().constLast();
        QVERIFY(!headerNames(request).contains("authorization"));
        QVERIFY(headerNames(request).contains("idempotency-key"));
    }

    // The rows separate three endings. 502, 503 and 504 without an error object mean the server
    // was not reached; an error object makes it the server's own refusal, whatever the status; and
    // a 200 whose body can't be read is still an answer, only without a body.
    void outcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected"); // "offline:<cause>", "api:<status> <code>: <message>", "answer:<body>"

        QTest::newRow("503 plain page") << 503 << QByteArray("<html>Service Unavailable</html>") << "ru"
                                        << "offline:HTTP 503";
        QTest::newRow("502 JSON without error") << 502 << QByteArray(R"({"message":"bad gateway"})") << "ru"
                                                << "offline:HTTP 502";
        QTest::newRow("504 empty") << 504 << QByteArray() << "ru"
                                   << "offline:HTTP 504";
        // Same status as the first row: the error object in the body alone turns "offline" into a
        // refusal with the server's code and message.
        QTest::newRow("503 structured") << 503 << QByteArray(R"({"error":{"code":"MAINTENANCE","message":"Работы"}})")
                                        << "ru"
                                        << "api:503 MAINTENANCE: Работы";
        QTest::newRow("500 empty, ru") << 500 << QByteArray() << "ru"
                                       << "api:500 INTERNAL_ERROR: " + corvatStringsFor("ru").serverError();
        QTest::newRow("500 empty, kk") << 500 << QByteArray() << "kk"
                                       << "api:500 INTERNAL_ERROR: " + corvatStringsFor("kk").serverError();
        // A missing message is filled in with the local text while the server's code is kept. In
        // the next row "error" is a string, so neither part can be used and both are filled in.
        QTest::newRow("404 error without message") << 404 << QByteArray(R"({"error":{"code":"NOT_FOUND"}})") << "ru"
                                                   << "api:404 NOT_FOUND: " + corvatStringsFor("ru").serverError();
        QTest::newRow("400 error not an object") << 400 << QByteArray(R"({"error":"nope"})") << "ru"
                                                 << "api:400 INTERNAL_ERROR: " + corvatStringsFor("ru").serverError();
        QTest::newRow("200 empty body") << 200 << QByteArray() << "ru"
                                        << "answer:none";
        QTest::newRow("200 not JSON") << 200 << QByteArray("ok") << "ru"
                                      << "answer:none";
        // The body is a quoted byte 0xFF, which can't occur in UTF-8. The result is no body at
        // all, not a string with a replacement character.
        QTest::newRow("200 bad UTF-8") << 200 << QByteArray("\"\xff\"") << "ru"
                                       << "answer:none";
        QTest::newRow("200 object") << 200 << QByteArray(R"({"a":1})") << "ru"
                                    << "answer:{\"a\":1}";
    }
    void outcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        TestServer server;
        TestServer::Reply reply;
        reply.status = status;
        reply.body = body;
        // Sent with the JSON rows as well, so the outcome has to come from the status and the
        // bytes, not from the declared type.
        reply.contentType = "text/html";
        server.on("GET", QStringLiteral("/api/v1/x"), reply);
        PointApi api(server.url(QStringLiteral("/api/v1")), std::nullopt, QStringLiteral("CLOUD"),
                     language == u"kk" ? &kk : &ru, &client);
        // Each ending is written as text with its own prefix, so one expected column serves them
        // all and the wrong kind of ending fails the comparison too.
        try {
            const Answer answer = await(api.get(QStringLiteral("/x")));
            const QString got = answer.body
                ? QString::fromUtf8(QJsonDocument(answer.body->toObject()).toJson(QJsonDocument::Compact))
                : QStringLiteral("none");
            QCOMPARE(QStringLiteral("answer:") + got, expected);
        } catch (const OfflineException &error) {
            QCOMPARE(QStringLiteral("offline:") + error.cause, expected);
        } catch (const ApiException &error) {
            QCOMPARE(QStringLiteral("api:%1 %2: %3").arg(error.status).arg(error.code, error.message), expected);
            // No row sends details, so a refusal without them must give an empty value.
            QVERIFY(error.details.isEmpty());
        }
    }

    // rule() is read out of the error's details, here details.rule, and toString() puts status,
    // code and message in one line.
    void errorDetailsAndRule()
    {
        TestServer server;
        server.on(
            "POST", QStringLiteral("/api/v1/auth/login"),
            TestServer::Reply::json(423,
                                    QJsonObject{{"error",
                                                 QJsonObject{{"code", "FORBIDDEN"},
                                                             {"message", "Заблокировано"},
                                                             {"details", QJsonObject{{"rule", "ACCOUNT_LOCKED"}}}}}}));
        PointApi api(server.url(QStringLiteral("/api/v1")), std::nullopt, QStringLiteral("CLOUD"), &ru, &client);
        try {
            await(api.send(QStringLiteral("POST"), QStringLiteral("/auth/login"), {}));
            // Without this the test would pass when nothing is thrown. QFAIL records the failure
            // and returns from the slot.
            QFAIL("no error");
        } catch (const ApiException &error) {
            QCOMPARE(error.rule(), std::optional<QString>(QStringLiteral("ACCOUNT_LOCKED")));
            QCOMPARE(error.toString(), QStringLiteral("ApiException(423 FORBIDDEN: Заблокировано)"));
        }
    }

    // A field that is absent is tolerated, as in the 404 row of outcomes, but one present with the
    // wrong type is not, and null counts as a wrong type. So {"code":"NOT_FOUND"} alone is a
    // refusal, while "message":null beside a code is a protocol error. Each row has one wrong
    // field, so a failure points at that field's check.
    void protocolViolation_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("code a number") << QByteArray(R"({"error":{"code":7}})");
        QTest::newRow("message an object") << QByteArray(R"({"error":{"code":"X","message":{}}})");
        QTest::newRow("details an array") << QByteArray(R"({"error":{"code":"X","details":[]}})");
        QTest::newRow("code null") << QByteArray(R"({"error":{"code":null,"message":"m"}})");
        QTest::newRow("message null") << QByteArray(R"({"error":{"code":"X","message":null}})");
        QTest::newRow("details null") << QByteArray(R"({"error":{"code":"X","details":null}})");
    }
    void protocolViolation()
    {
        QFETCH(QByteArray, body);
        TestServer server;
        TestServer::Reply reply;
        // 400 keeps the gateway rule out of play: with 502 to 504 a body could be taken as
        // "offline" instead.
        reply.status = 400;
        reply.body = body;
        server.on("GET", QStringLiteral("/api/v1/x"), reply);
        PointApi api(server.url(QStringLiteral("/api/v1")), std::nullopt, QStringLiteral("CLOUD"), &ru, &client);
        QVERIFY_THROWS_EXCEPTION(ApiProtocolError, await(api.get(QStringLiteral("/x"))));
    }

    // The mode travels as an int and is cast back in the test, so the enum need not be known to
    // Qt's type system.
    void unreachable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("never answers") << int(TestServer::Reply::Mode::hang);
        // Shows that the time limit covers the body too, not only the wait for the status line and
        // headers.
        QTest::newRow("head, then no body") << int(TestServer::Reply::Mode::headThenStall);
        QTest::newRow("connection dropped") << int(TestServer::Reply::Mode::drop);
    }
    void unreachable()
    {
        QFETCH(int, mode);
        TestServer server;
        TestServer::Reply reply;
        reply.mode = TestServer::Reply::Mode(mode);
        server.on("GET", QStringLiteral("/api/v1/x"), reply);
        PointApi api(server.url(QStringLiteral("/api/v1")), std::nullopt, QStringLiteral("CLOUD"), &ru, &client);
        // Shortened so that the two stalling rows end quickly. The bound of 2000 ms below leaves
        // slack for a slow machine and still proves that the call did not hang.
        api.timeout = 300ms;
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY_THROWS_EXCEPTION(OfflineException, await(api.get(QStringLiteral("/x"))));
        QVERIFY(elapsed.elapsed() < 2000);
    }

    // No answer of the point's server is anywhere near a mebibyte: a larger body is a
    // faulty server, not read to its end, and counts as not reaching it.
    void bodyOverTheLimitIsOffline_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("offline");
        // 1,048,576 bytes is the last size accepted; the next row, one byte larger, is refused.
        QTest::newRow("200, 1 MiB") << 200 << qsizetype(1024 * 1024) << false;
        QTest::newRow("200, 1 MiB + 1") << 200 << qsizetype(1024 * 1024 + 1) << true;
        // The size rule wins over the status: a 500 that would otherwise be an ApiException counts
        // as offline once its body is too large.
        QTest::newRow("500, 3 MiB") << 500 << qsizetype(3 * 1024 * 1024) << true;
    }
    void bodyOverTheLimitIsOffline()
    {
        QFETCH(int, status);
        QFETCH(qsizetype, size);
        QFETCH(bool, offline);
        TestServer server;
        // A valid JSON string of exactly `size` bytes: for 1,048,576 that is two quotes around
        // 1,048,574 letters. The accepted row can then check that the whole text arrived.
        QByteArray body = "\"" + QByteArray(size - 2, 'a') + "\"";
        server.on("GET", QStringLiteral("/api/v1/x"), TestServer::Reply::text(status, body, "application/json"));
        PointApi api(server.url(QStringLiteral("/api/v1")), std::nullopt, QStringLiteral("CLOUD"), &ru, &client);
        // Only OfflineException is caught. An ApiException, as from the 500 row if its size went
        // unnoticed, escapes and fails the test.
        try {
            const Answer answer = await(api.get(QStringLiteral("/x")));
            QVERIFY(!offline);
            QCOMPARE(answer.body->toString().size(), size - 2);
        } catch (const OfflineException &) {
            QVERIFY(offline);
        }
    }

    void refusedConnectionIsOffline()
    {
        quint16 port;
        {
            // The server goes at the end of the block and leaves a port number where nothing
            // listens any more, so the connection is refused at once instead of waiting for a
            // timeout.
            TestServer gone;
            port = gone.port();
        }
        PointApi api(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port), std::nullopt, QStringLiteral("CLOUD"), &ru,
                     &client);
        QVERIFY_THROWS_EXCEPTION(OfflineException, await(api.get(QStringLiteral("/x"))));
    }

    void dateHeader()
    {
        TestServer server;
        TestServer::Reply reply = TestServer::Reply::json(200, QJsonObject{});
        reply.headers = {{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}};
        // Keeps the server's own date out of the replies, so the only Date is the one a case sets.
        server.setSendDate(false);
        server.on("GET", QStringLiteral("/api/v1/x"), reply);
        reply.headers = {{"Date", "yesterday"}};
        server.on("GET", QStringLiteral("/api/v1/y"), reply);
        PointApi api(server.url(QStringLiteral("/api/v1")), std::nullopt, QStringLiteral("CLOUD"), &ru, &client);
        QCOMPARE(await(api.get(QStringLiteral("/x"))).date,
                 std::optional<QDateTime>(QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC)));
        // A date that can't be read leaves the answer without one; the call itself still succeeds.
        QCOMPARE(await(api.get(QStringLiteral("/y"))).date, std::nullopt);
        // The server's own refusal dates itself too.
        TestServer::Reply refused =
            TestServer::Reply::json(404, QJsonObject{{"error", QJsonObject{{"code", "NOT_FOUND"}, {"message", "x"}}}});
        // One second later than the date used for /x, so the value checked below can only come
        // from this refusal.
        refused.headers = {{"Date", "Sun, 06 Nov 1994 08:49:38 GMT"}};
        server.on("GET", QStringLiteral("/api/v1/z"), refused);
        try {
            await(api.get(QStringLiteral("/z")));
            QFAIL("a refusal was not thrown");
        } catch (const ApiException &error) {
            QCOMPARE(error.status, 404);
            QCOMPARE(error.date, std::optional<QDateTime>(QDateTime(QDate(1994, 11, 6), QTime(8, 49, 38), Qt::UTC)));
        }
    }

    // The first three rows are the three date forms of HTTP for one instant. A null QDateTime in
    // the table stands for text that must be refused.
    void dateForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("instant");
        const QDateTime nov6(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
        QTest::newRow("IMF-fixdate") << "Sun, 06 Nov 1994 08:49:37 GMT" << nov6;
        // The two-digit year is read against today: 2094 would be more than 50 years ahead, so 94
        // gives 1994.
        QTest::newRow("RFC 850") << "Sunday, 06-Nov-94 08:49:37 GMT" << nov6;
        // asctime pads a one-digit day with a space, hence the two spaces. It carries no zone and
        // is read as UTC, whereas the first form without GMT is refused below.
        QTest::newRow("asctime") << "Sun Nov  6 08:49:37 1994" << nov6;
        QTest::newRow("asctime, two-digit day")
            << "Mon Dec 21 10:00:00 2026" << QDateTime(QDate(2026, 12, 21), QTime(10, 0), Qt::UTC);
        QTest::newRow("no zone") << "Sun, 06 Nov 1994 08:49:37" << QDateTime();
        QTest::newRow("lower-case month") << "Sun, 06 nov 1994 08:49:37 GMT" << QDateTime();
        QTest::newRow("31 February") << "Sun, 31 Feb 1994 08:49:37 GMT" << QDateTime();
        QTest::newRow("hour 24") << "Sun, 06 Nov 1994 24:49:37 GMT" << QDateTime();
        QTest::newRow("ISO form") << "1994-11-06T08:49:37Z" << QDateTime();
    }
    void dateForms()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, instant);
        const auto parsed = PointApi::_date(text);
        // An empty result becomes a null QDateTime, so refused and accepted rows share one
        // comparison.
        QCOMPARE(parsed.value_or(QDateTime()), instant);
        QCOMPARE(PointApi::_date(std::nullopt), std::nullopt);
    }

    // A two-digit year is read against today: one that would lie more than 50 years
    // ahead is the latest past year with those digits.
    void twoDigitYears_data()
    {
        // The current time is passed in, so these rows give the same result whenever they are run.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");
        const QDateTime now(QDate(2026, 12, 21), QTime(10, 0), Qt::UTC);
        QTest::newRow("this year") << now << "Monday, 21-Dec-26 10:00:00 GMT" << 2026;
        QTest::newRow("70, 44 years ahead") << now << "Friday, 21-Dec-70 10:00:00 GMT" << 2070;
        // Exactly 50 years after `now`, to the second, which is not more than 50, so it stays
        // 2076. One year further, 2077 is over the limit and becomes 1977.
        QTest::newRow("76, 50 years ahead") << now << "Monday, 21-Dec-76 10:00:00 GMT" << 2076;
        QTest::newRow("77, 51 years ahead") << now << "Tuesday, 21-Dec-77 10:00:00 GMT" << 1977;
        QTest::newRow("99") << now << "Tuesday, 21-Dec-99 10:00:00 GMT" << 1999;
        QTest::newRow("00") << now << "Thursday, 21-Dec-00 10:00:00 GMT" << 2000;
        // Guards the turn of the century: seen from 2095, 01 means 2101, six years ahead, and not
        // 2001 from the century of `now`.
        QTest::newRow("01 seen in 2095") << QDateTime(QDate(2095, 6, 1), QTime(0, 0), Qt::UTC)
                                         << "Thursday, 21-Dec-01 10:00:00 GMT" << 2101;
    }
    void twoDigitYears()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QFETCH(int, year);
        const auto parsed = PointApi::_date(text, now);
        // The macro returns from the slot on failure, so the line below never reads an empty
        // optional.
        QVERIFY(parsed);
        QCOMPARE(parsed->date(), QDate(year, 12, 21));
    }

    // Checks by itself the decision that outcomes sees through the client: down means 502, 503 or
    // 504 with no error object in the body.
    void gatewayRule_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("down");
        QTest::newRow("500 page") << 500 << QByteArray("<html>") << false;
        QTest::newRow("502 page") << 502 << QByteArray("<html>") << true;
        // Even an empty error object counts as structured; what matters is that it is an object.
        // The next rows, with a text or an array instead, count as down.
        QTest::newRow("503 structured") << 503 << QByteArray(R"({"error":{}})") << false;
        QTest::newRow("504 error text") << 504 << QByteArray(R"({"error":"x"})") << true;
        QTest::newRow("503 array") << 503 << QByteArray("[1]") << true;
        // 0xC3 opens a two-byte sequence but a quote follows, so the body is not UTF-8. It counts
        // as unreadable although an error object seems to be there.
        QTest::newRow("502 bad UTF-8") << 502 << QByteArray("{\"error\":{\"m\":\"\xc3\"}}") << true;
    }
    void gatewayRule()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, down);
        QCOMPARE(gatewayDown(status, body), down);
    }

    // The pinned client: normal validation first, the fingerprint only for a
    // certificate that validation refused, and only on a connection to the edge's own
    // address: the edge's key never stands for another server (the cloud).
    void pinnedClient_data()
    {
        QTest::addColumn<int>("tls");
        QTest::addColumn<QString>("expected"); // "match", "upper", "none", "other"
        QTest::addColumn<QString>("pinnedAt"); // "itself", "another port", "another host name"
        QTest::addColumn<bool>("accepted");
        QTest::newRow("self-signed, matching") << int(TestServer::Tls::selfSigned) << "match"
                                               << "itself" << true;
        QTest::newRow("self-signed, nothing known") << int(TestServer::Tls::selfSigned) << "none"
                                                    << "itself" << false;
        // The same digest in capitals is refused: the comparison is exact, so a stored fingerprint
        // has to be in lower case.
        QTest::newRow("self-signed, upper case") << int(TestServer::Tls::selfSigned) << "upper"
                                                 << "itself" << false;
        QTest::newRow("self-signed, other") << int(TestServer::Tls::selfSigned) << "other"
                                            << "itself" << false;
        // Server, certificate and fingerprint are those of the first row; only the address the pin
        // belongs to differs, and that is enough to refuse.
        QTest::newRow("self-signed, matching, the edge on another port") << int(TestServer::Tls::selfSigned) << "match"
                                                                         << "another port" << false;
        QTest::newRow("self-signed, matching, the edge under another host name")
            << int(TestServer::Tls::selfSigned) << "match"
            << "another host name" << false;
        // Normal validation accepts this certificate, so a fingerprint that doesn't match is no
        // obstacle: the pin can only admit, never reject.
        QTest::newRow("trusted authority, other") << int(TestServer::Tls::authoritySigned) << "other"
                                                  << "itself" << true;
        QTest::newRow("trusted authority, nothing known") << int(TestServer::Tls::authoritySigned) << "none"
                                                          << "itself" << true;
    }
    void pinnedClient()
    {
        QFETCH(int, tls);
        QFETCH(QString, expected);
        QFETCH(QString, pinnedAt);
        QFETCH(bool, accepted);
        // Comes before any connection, so that the certificates signed by the test authority pass
        // normal validation.
        TestServer::trustTestAuthority();
        TestServer server{TestServer::Tls(tls)};
        // Lends its address to the "another port" row. Both servers are alive together, so their
        // ports can't be the same.
        TestServer elsewhere{TestServer::Tls::selfSigned};
        QString edgeAddress = server.url(QStringLiteral("/api/v1"));
        if (pinnedAt == u"another port")
            edgeAddress = elsewhere.url(QStringLiteral("/api/v1"));
        else if (pinnedAt == u"another host name")
            edgeAddress.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        server.on("GET", QStringLiteral("/api/v1/shift-qr/current"),
                  TestServer::Reply::json(200, QJsonObject{{"qr", "x"}}));
        std::optional<QString> fingerprint;
        if (expected == u"match")
            fingerprint = server.fingerprint();
        else if (expected == u"upper")
            fingerprint = server.fingerprint().toUpper();
        else if (expected == u"other")
            fingerprint = QString(64, u'0');
        // The leading :: is needed because this slot has the same name as the function and hides
        // it. The callback holds edgeAddress and fingerprint by reference, so both are declared
        // before the client and outlive it. The scoped pointer owns the manager; PointApi only
        // borrows it and, declared later, goes first.
        QScopedPointer<QNetworkAccessManager> pinned(::pinnedClient([&]() -> std::optional<EdgePin> {
            if (!fingerprint)
                return std::nullopt;
            return EdgePin{edgeAddress, *fingerprint};
        }));
        PointApi api(server.url(QStringLiteral("/api/v1")), QStringLiteral("t"), QStringLiteral("EDGE"), &ru,
                     pinned.get());
        if (accepted) {
            QCOMPARE(await(api.get(QStringLiteral("/shift-qr/current"))).body->toObject().value("qr").toString(),
                     QStringLiteral("x"));
        } else {
            // A refused handshake reaches the caller as not reaching the server.
            QVERIFY_THROWS_EXCEPTION(OfflineException, await(api.get(QStringLiteral("/shift-qr/current"))));
        }
    }

    // Fixes the form the pin is compared in, 64 lower-case hexadecimal digits, and checks it
    // against the value the test server gives for its own certificate.
    void fingerprintForm()
    {
        TestServer server{TestServer::Tls::selfSigned};
        const QString text = certificateFingerprint(server.certificate());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(text).hasMatch());
        QCOMPARE(text, server.fingerprint());
    }
};

// Supplies main() with a core application: the network calls need an event loop but no window. The
// .moc include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPointApi)
#include "tst_point_api.moc"
