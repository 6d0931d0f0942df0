/*
 * Runs CorvatPhoneSignIn against local HTTP servers with scripted replies and checks both the step
 * it returns and the requests it sent. A test scripts its servers first, then awaits signIn,
 * either with a known server address or without one, in which case the directory is asked which
 * servers to try. Client ties the object under test to a Directory, and answer() turns a Says
 * value into the reply a server gives to a login. The result is a variant of signed in, code
 * wanted, choice or failure, and a choice goes back into choose() to get the next step. Several
 * tests are tables whose rows pair server behaviour with the expected problem and message.
 */
#include "CoroTest.h"
#include "FloodServer.h"
#include "TestServer.h"
#include "connect/NetworkDirectory.h"
#include "connect/PhoneSignIn.h"
#include "i18n/CorvatStrings.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>

using namespace std::chrono_literals;
using Reply = TestServer::Reply;

namespace {

// The form in which the number must reach a server. Tests type it as "8 707 123 45 67" and expect
// the leading 8 to become +7 and the spaces to go.
const QString phone = QStringLiteral("+77071234567");
const QString login = QStringLiteral("/api/v1/auth/login");
const QString logout = QStringLiteral("/api/v1/auth/logout");

// How a test server answers one login.
enum class Says { signedIn, signedInBare, code, enrolCode, wrong, locked, badRequest, silent, tooMany, noToken };

// Builds the reply for one scripted behaviour. The name goes into the network record and, for
// signedIn, into the token, so two servers in one test can be told apart.
Reply answer(Says says, const QString &name = QStringLiteral("Dastarkhan"))
{
    // The id is derived from the name: "Dastarkhan" gives "net-dastarkhan".
    const QJsonObject network{{"id", "net-" + name.toLower()}, {"name", name}};
    switch (says) {
    case Says::signedIn: return Reply::json(200, QJsonObject{{"accessToken", "tok-" + name}, {"network", network}});
    // A token without a network record: the client then has to find another name for this option.
    case Says::signedInBare: return Reply::json(200, QJsonObject{{"accessToken", "tok-bare"}});
    case Says::code:
    case Says::enrolCode:
        // Both demands for a code share one body and differ in the enrol flag alone, which tells
        // whether an authenticator still has to be set up.
        return Reply::error(401, "SECOND_FACTOR_REQUIRED", "Нужен код",
                            {{"rule", "SECOND_FACTOR_REQUIRED"},
                             {"challenge", "ch-1"},
                             {"enrol", says == Says::enrolCode},
                             {"network", network}});
    case Says::wrong: return Reply::error(401, "INVALID_CREDENTIALS", "Неверно");
    case Says::locked: return Reply::error(423, "ACCOUNT_LOCKED", "Заблокировано", {{"rule", "ACCOUNT_LOCKED"}});
    case Says::badRequest: return Reply::error(400, "BAD_REQUEST", "Плохой запрос");
    // The request is accepted but gets no reply, so the client's own timeout has to end the
    // attempt.
    case Says::silent: return Reply::hang();
    case Says::tooMany: return Reply::error(429, "TOO_MANY", "Подождите");
    // Success by status, yet without the accessToken that makes it a sign-in.
    case Says::noToken: return Reply::json(200, QJsonObject{{"user", QJsonObject()}});
    }
    // Every enumerator returns above, so this is reached just by a value outside the enum. It
    // keeps a return on every path.
    return Reply::empty(500);
}

// A directory (with its probe) naming the given servers for the phone.
struct Directory {
    // Declared before the client, whose initialiser asks this server for its address; members are
    // built in order of declaration.
    TestServer server;
    NetworkDirectory client{server.url("/api/v1"), server.url("/generate_204")};

    // The connectivity probe answers by default, so a directory that fails is reported as
    // unreachable and not as offline. Compare directoryOffline, where the probe is dead too.
    Directory() { server.on("GET", "/generate_204", Reply::empty(204)); }
    // Lists test servers by their API addresses, in the order given; signedInAndCodeGiveAChoice
    // relies on that order for its option indexes.
    void names(const QList<const TestServer *> &servers)
    {
        QStringList bases;
        for (const TestServer *s : servers)
            bases.append(s->url("/api/v1"));
        namesAt(bases);
    }
    // Takes plain addresses, so that a FloodServer can be listed beside a TestServer.
    void namesAt(const QStringList &bases)
    {
        QJsonArray list;
        for (const QString &base : bases)
            list.append(QJsonObject{{"serverUrl", base}});
        server.on("POST", "/api/v1/directory/sign-in", Reply::json(200, QJsonObject{{"servers", list}}));
    }
    // Counts lookups alone; requests to the probe do not show up here.
    qsizetype asked() const { return server.requestsTo("POST", "/api/v1/directory/sign-in").size(); }
};

// The object under test with a directory of its own. The directory comes first because the sign-in
// is given a pointer to its client, and reverse destruction then removes the sign-in before what
// it points to.
struct Client {
    Directory directory;
    // The callback supplies two extra headers, which requestHasTheHeadersInOrder looks for on the
    // wire.
    CorvatPhoneSignIn phone{&directory.client, [] {
                                return QList<QPair<QByteArray, QByteArray>>{{"X-Client", "corvat-checkin/0.1.0"},
                                                                            {"Accept-Language", "ru"}};
                            }};
    // Short, so that a row with a silent server ends soon. Tests whose servers are slow on purpose
    // must raise it before signing in.
    Client() { phone.timeout = 400ms; }
};

// The address as a caller passes it: the login path adds "/auth/login" to this prefix.
QString base(const TestServer &server)
{
    return server.url("/api/v1");
}

// Unpacks a failure or throws, which also fails the test; QVERIFY cannot be used here because it
// returns without a value. The reference points into the step, so a caller that passes a temporary
// must copy the result within the same statement.
const CorvatPhoneFailed &failed(const CorvatPhoneStep &step)
{
    if (!std::holds_alternative<CorvatPhoneFailed>(step))
        throw std::runtime_error("not a failure");
    return std::get<CorvatPhoneFailed>(step);
}

// The counterpart of failed() for choices, with the same rule about the lifetime of the step.
const CorvatPhoneChoice &choice(const CorvatPhoneStep &step)
{
    if (!std::holds_alternative<CorvatPhoneChoice>(step))
        throw std::runtime_error("not a choice");
    return std::get<CorvatPhoneChoice>(step);
}

} // namespace

// Lets the enum be a column type in the data tables and be read back with QFETCH. The macro
// specialises a Qt template, so it has to stand at global scope, after the unnamed namespace is
// closed.
Q_DECLARE_METATYPE(Says)
Q_DECLARE_METATYPE(CorvatPhoneProblem)

class TestPhoneSignIn : public QObject {
    Q_OBJECT

private slots:
    // Checks one login request in full: header order, header values and body.
    void requestHasTheHeadersInOrder()
    {
        Client client;
        TestServer server;
        server.on("POST", login, answer(Says::signedIn));
        const CorvatPhoneStep step = await(
            client.phone.signIn(QStringLiteral("8 707 123 45 67"), "secret", QStringLiteral("net-1"), base(server)));
        QVERIFY(std::holds_alternative<CorvatPhoneSigned>(step));
        const auto request = server.requestsTo("POST", login).at(0);
        // Header names are case-insensitive, so they are lowered before comparing. Headers that
        // the HTTP stack adds on its own are filtered out, which leaves just the relative order of
        // the four that matter.
        QStringList names;
        for (const auto &[name, value] : request.headers)
            names.append(QString::fromLatin1(name).toLower());
        // The two fixed headers come first, then those of the callback in the callback's order.
        const QStringList ours{"accept", "content-type", "x-client", "accept-language"};
        QStringList seen;
        for (const QString &n : names)
            if (ours.contains(n))
                seen.append(n);
        QCOMPARE(seen, ours);
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // A login starts without a session, so no token may go along.
        QVERIFY(!request.hasHeader("Authorization"));
        // The whole object is compared, so an extra field would fail too. The network id is
        // present because the caller gave one; twoServers checks the body without it.
        QCOMPARE(request.json().toObject(),
                 (QJsonObject{{"login", phone}, {"password", "secret"}, {"networkId", "net-1"}}));
        const auto &signedIn = std::get<CorvatPhoneSigned>(step);
        QCOMPARE(signedIn.serverUrl, base(server));
        QCOMPARE(signedIn.network->id, QStringLiteral("net-dastarkhan"));
    }

    // One known server, then the directory when it stays silent.
    void knownServer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Says>("known");
        QTest::addColumn<bool>("directoryAsked");
        QTest::addColumn<int>("result"); // variant index, or -1 - problem for a failure
        // Failures are stored as -1 minus the enumerator, which makes them all negative and keeps
        // them apart from variant index 0. A refusal is an answer, so the directory is left alone.
        QTest::newRow("401 to a phone: wrong, no directory")
            << "8 707 123 45 67" << Says::wrong << false << -1 - int(CorvatPhoneProblem::wrong);
        // Silence from the known server is not final for a phone number: the directory is asked
        // and the server it lists signs in.
        QTest::newRow("silent: the directory's server signs in") << "8 707 123 45 67" << Says::silent << true << 0;
        // The directory looks up phone numbers, so a login such as "admin" has nowhere else to go
        // and the silence is the result.
        QTest::newRow("non-phone login, silent: unreachable")
            << "admin" << Says::silent << false << -1 - int(CorvatPhoneProblem::unreachable);
        // The blanks around the login must be gone from the request.
        QTest::newRow("non-phone login signs in") << " admin " << Says::signedIn << false << 0;
        QTest::newRow("200 without accessToken: other")
            << "admin" << Says::noToken << false << -1 - int(CorvatPhoneProblem::other);
    }
    // Each row runs with a known server and a listed one that would sign in, so the address in the
    // result shows which path was taken.
    void knownServer()
    {
        QFETCH(QString, typed);
        QFETCH(Says, known);
        QFETCH(bool, directoryAsked);
        QFETCH(int, result);
        Client client;
        TestServer knownServer;
        TestServer listed;
        knownServer.on("POST", login, answer(known));
        listed.on("POST", login, answer(Says::signedIn));
        // Set up in every row, even where it must not be asked: an unwanted lookup would then
        // succeed and be caught by the count below.
        client.directory.names({&listed});

        const CorvatPhoneStep step = await(client.phone.signIn(typed, "pw", std::nullopt, base(knownServer)));
        QCOMPARE(client.directory.asked() > 0, directoryAsked);
        // The digit 8 marks the rows that type a phone number, which must arrive normalised; other
        // logins are merely trimmed.
        QCOMPARE(knownServer.requestsTo("POST", login).at(0).json().toObject().value("login").toString(),
                 typed.contains(u'8') ? phone : typed.trimmed());
        if (result >= 0) {
            QCOMPARE(int(step.index()), result);
            // The signed step must carry the address of the server that answered, not the one the
            // caller passed in.
            QCOMPARE(std::get<CorvatPhoneSigned>(step).serverUrl, base(directoryAsked ? listed : knownServer));
        } else {
            // Undoes the encoding of the table: a stored -4 gives -1 + 4 = 3, the enumerator's
            // value.
            QCOMPARE(failed(step).problem, CorvatPhoneProblem(-1 - result));
            // The refusing server did send a text, but for these problems it must not be passed
            // on.
            QVERIFY(!failed(step).message);
        }
    }

    // With no server given, the directory is the one route left and it needs a phone number, so
    // the attempt fails before any request is made.
    void notPhoneWithoutServer()
    {
        Client client;
        const CorvatPhoneStep step = await(client.phone.signIn("admin", "pw", std::nullopt, std::nullopt));
        QCOMPARE(failed(step).problem, CorvatPhoneProblem::notPhone);
        QCOMPARE(client.directory.asked(), 0);
    }

    // The three ways a directory that can be reached may still yield no server to try.
    void directoryFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<CorvatPhoneProblem>("problem");
        QTest::addColumn<QString>("message");
        // The directory's own text is kept for a limit; the 500 row sends the same text and must
        // drop it.
        QTest::newRow("429") << 429 << CorvatPhoneProblem::limited << "Подождите";
        QTest::newRow("500") << 500 << CorvatPhoneProblem::unreachable << "";
        // A number that no server knows is reported like a wrong password.
        QTest::newRow("no servers") << 200 << CorvatPhoneProblem::wrong << "";
    }
    void directoryFailures()
    {
        QFETCH(int, status);
        QFETCH(CorvatPhoneProblem, problem);
        QFETCH(QString, message);
        Client client;
        // The 200 row gets a well-formed but empty list; the other rows share one error body, so
        // the status alone makes the difference.
        client.directory.server.on("POST", "/api/v1/directory/sign-in",
                                   status == 200 ? Reply::json(200, QJsonObject{{"servers", QJsonArray()}})
                                                 : Reply::error(status, "X", "Подождите"));
        const CorvatPhoneFailed result = failed(await(client.phone.signIn(phone, "pw", std::nullopt, std::nullopt)));
        QCOMPARE(result.problem, problem);
        // A missing message is compared as an empty string, which lets the table hold plain
        // strings.
        QCOMPARE(result.message.value_or(QString()), message);
    }

    void directoryOffline()
    {
        // Neither the directory nor its probe answers: no internet.
        NetworkDirectory directory(QStringLiteral("http://127.0.0.1:9/api/v1"), QStringLiteral("http://127.0.0.1:9/p"));
        CorvatPhoneSignIn signIn(&directory, {});
        QCOMPARE(failed(await(signIn.signIn(phone, "pw", std::nullopt, std::nullopt))).problem,
                 CorvatPhoneProblem::offline);
    }

    // How two failures merge into one. A limit outranks a refusal and a time-out, while a time-out
    // or an odd answer outranks a refusal. Just when both servers refuse is the password called
    // wrong.
    void twoServers_data()
    {
        QTest::addColumn<Says>("first");
        QTest::addColumn<Says>("second");
        QTest::addColumn<CorvatPhoneProblem>("problem");
        QTest::addColumn<QString>("message");
        // The silent server might have accepted the password, so the refusal of the other one does
        // not settle the matter.
        QTest::newRow("401 + time-out") << Says::wrong << Says::silent << CorvatPhoneProblem::unreachable << "";
        QTest::newRow("401 + 423 locked")
            << Says::wrong << Says::locked << CorvatPhoneProblem::limited << "Заблокировано";
        // The limited server comes second here and still wins, and its text comes with it.
        QTest::newRow("time-out + 429") << Says::silent << Says::tooMany << CorvatPhoneProblem::limited << "Подождите";
        QTest::newRow("401 + 400") << Says::wrong << Says::badRequest << CorvatPhoneProblem::other << "Плохой запрос";
        QTest::newRow("401 + 401") << Says::wrong << Says::wrong << CorvatPhoneProblem::wrong << "";
    }
    void twoServers()
    {
        QFETCH(Says, first);
        QFETCH(Says, second);
        QFETCH(CorvatPhoneProblem, problem);
        QFETCH(QString, message);
        Client client;
        TestServer a, b;
        a.on("POST", login, answer(first));
        b.on("POST", login, answer(second));
        client.directory.names({&a, &b});
        // The step is a temporary, so the failure is copied out before the statement ends.
        const CorvatPhoneFailed result =
            failed(await(client.phone.signIn("8 707 123 45 67", "pw", std::nullopt, std::nullopt)));
        QCOMPARE(result.problem, problem);
        QCOMPARE(result.message.value_or(QString()), message);
        // Both were asked, with the phone and no network.
        for (const TestServer *s : {&a, &b})
            QCOMPARE(s->requestsTo("POST", login).at(0).json().toObject(),
                     (QJsonObject{{"login", phone}, {"password", "pw"}}));
    }

    // A server whose answer is larger than any answer of a server (the point API's
    // 1 MiB), told in the head or not, does not answer: the other server's answer
    // signs in, and while the flood lasts memory stays flat and the thread turns.
    void answerPastTheLimit_data()
    {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<bool>("toldInTheHead");
        // The smallest size that must be refused, which pins the limit to the byte.
        QTest::newRow("one byte past") << maxAnswerBytes + 1 << false;
        QTest::newRow("one byte past, told") << maxAnswerBytes + 1 << true;
        // The cast gives the value the qint64 type of its column, which QTest checks when a row is
        // filled. The product is 536870912 bytes.
        QTest::newRow("a flood of 512 MiB") << qint64(512) * 1024 * 1024 << false;
    }
    void answerPastTheLimit()
    {
        QFETCH(qint64, sent);
        QFETCH(bool, toldInTheHead);
        Client client;
        // Far longer than the usual 400 ms, so that the size limit and not the timeout has to end
        // the flood.
        client.phone.timeout = 20s;
        // Whole, it would read as a sign-in.
        const FloodServer flood(sent, R"({"accessToken":"tok-flood","filler":")", toldInTheHead, "application/json",
                                R"("})");
        TestServer good;
        good.on("POST", login, answer(Says::signedIn));
        // The flooding server is listed first, and its failure must not keep the second one from
        // signing in.
        client.directory.namesAt({flood.url("/api/v1"), base(good)});
        // Started before the sign-in so that it covers the whole of it.
        LoopWatch watch;
        const CorvatPhoneStep step = await(client.phone.signIn(phone, "pw", std::nullopt, std::nullopt));
        // The findings are kept and checked last, so a wrong sign-in result is reported first. The
        // 32 MiB passed in is a sixteenth of the largest flood, too little to hold that body
        // whole.
        const QString problems = watch.afterAttack(flood, 32 * 1024 * 1024);
        QVERIFY(std::holds_alternative<CorvatPhoneSigned>(step));
        QCOMPARE(std::get<CorvatPhoneSigned>(step).serverUrl, base(good));
        // An oversized answer must not be asked for a second time.
        QCOMPARE(flood.requests(), 1);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void attemptsRunAtOnce()
    {
        Client client;
        // The usual 400 ms would cut off both answers, which take 600 ms, and the result would be
        // unreachable.
        client.phone.timeout = 2s;
        TestServer a, b;
        a.on("POST", login, answer(Says::wrong).withDelay(600ms));
        b.on("POST", login, answer(Says::wrong).withDelay(600ms));
        client.directory.names({&a, &b});
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(failed(await(client.phone.signIn(phone, "pw", std::nullopt, std::nullopt))).problem,
                 CorvatPhoneProblem::wrong);
        // One after the other the two delays add up to at least 1200 ms; side by side they take
        // about 600. The bound of 1100 lies between the two and leaves room for a slow machine.
        QVERIFY2(clock.elapsed() < 1100, qPrintable(QString::number(clock.elapsed())));
    }

    // Two servers that both accept the password give a choice. Each option holds the step its
    // server already produced, so choosing needs no further login.
    void signedInAndCodeGiveAChoice()
    {
        Client client;
        TestServer a, b;
        a.on("POST", login, answer(Says::signedInBare));
        b.on("POST", login, answer(Says::code, "Samal"));
        a.on("POST", logout, Reply::json(200, QJsonObject()));
        client.directory.names({&a, &b});
        const CorvatPhoneChoice offered = choice(await(client.phone.signIn(phone, "pw", std::nullopt, std::nullopt)));
        QCOMPARE(offered.options.size(), 2);
        // A signed-in answer without a network is offered under its server's host.
        QCOMPARE(offered.options[0].network.name, QStringLiteral("127.0.0.1"));
        QCOMPARE(offered.options[0].network.id, QString());
        QVERIFY(std::holds_alternative<CorvatPhoneSigned>(*offered.options[0].step));
        QCOMPARE(offered.options[1].network.name, QStringLiteral("Samal"));
        QVERIFY(std::holds_alternative<CorvatPhoneCode>(*offered.options[1].step));

        // Picks the option that wants a code; the step stored in it comes back.
        const CorvatPhoneStep picked = await(client.phone.choose(offered, 1, phone, "pw"));
        const auto &code = std::get<CorvatPhoneCode>(picked);
        QCOMPARE(code.challenge, QStringLiteral("ch-1"));
        QCOMPARE(code.serverUrl, base(b));
        QVERIFY(!code.enrol);
        // The other sign-in is logged out in the background; no new login anywhere.
        QTRY_COMPARE(a.requestsTo("POST", logout).size(), 1);
        // The token proves that it is the session opened by this attempt that gets closed.
        QCOMPARE(a.requestsTo("POST", logout).at(0).header("Authorization"), QByteArray("Bearer tok-bare"));
        // One login at each server from the first round, and none added by choose().
        QCOMPARE(a.requestsTo("POST", login).size() + b.requestsTo("POST", login).size(), 2);
    }

    // Here one server offers several networks, so unlike the choice between servers a pick has to
    // log in again, this time with the network's id.
    void serverAsksToChooseANetwork()
    {
        Client client;
        TestServer server;
        // The first record has a padded name and a logo address of the wrong type: the name is
        // trimmed and the logo dropped. The second has a blank name and is left out altogether.
        // The third is complete.
        const QJsonArray networks{QJsonObject{{"id", "n1"}, {"name", " Dastarkhan "}, {"logoUrl", 5}},
                                  QJsonObject{{"id", "n2"}, {"name", "  "}},
                                  QJsonObject{{"id", "n3"}, {"name", "Samal"}, {"logoUrl", "http://x/logo.png"}}};
        // Replies are queued in the order of the logins: the first login gets the 409, the one
        // made by choose() gets the demand for a code.
        server.queue("POST", login,
                     Reply::error(409, "CHOOSE", "Выберите сеть",
                                  {{"rule", "NETWORK_CHOICE_REQUIRED"}, {"networks", networks}}));
        server.queue("POST", login, answer(Says::enrolCode, "Samal"));
        const CorvatPhoneChoice offered =
            choice(await(client.phone.signIn("8 707 123 45 67", "pw", std::nullopt, base(server))));
        QCOMPARE(offered.options.size(), 2);
        QCOMPARE(offered.options[0].network, (CorvatLoginNetwork{"n1", "Dastarkhan", std::nullopt, std::nullopt}));
        QCOMPARE(offered.options[1].network.id, QStringLiteral("n3"));
        // No step is stored, since the server has not let anyone in yet; choose() takes this as
        // the cue to log in.
        QVERIFY(!offered.options[1].step);

        // The index counts the options offered, not the server's records: 1 means n3, because n2
        // was left out. The number is passed as typed and must be normalised again.
        const CorvatPhoneStep picked = await(client.phone.choose(offered, 1, "8 707 123 45 67", "pw"));
        QVERIFY(std::get<CorvatPhoneCode>(picked).enrol);
        QCOMPARE(server.requestsTo("POST", login).at(1).json().toObject(),
                 (QJsonObject{{"login", phone}, {"password", "pw"}, {"networkId", "n3"}}));
    }

    // When a body cannot be used the status decides: 401 is wrong, a redirect, 408 or 503 is
    // unreachable, and the 200, 400 and 409 rows are other.
    void malformedAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<CorvatPhoneProblem>("problem");
        QTest::newRow("not JSON") << QByteArray("<html>") << 401 << CorvatPhoneProblem::wrong;
        QTest::newRow("error not an object") << QByteArray(R"({"error": 5})") << 400 << CorvatPhoneProblem::other;
        QTest::newRow("accessToken a number")
            << QByteArray(R"({"accessToken": 5})") << 200 << CorvatPhoneProblem::other;
        // Without a challenge the code could not be sent back, so the demand is treated as a plain
        // 401.
        QTest::newRow("second factor without challenge")
            << QByteArray(R"({"error":{"details":{"rule":"SECOND_FACTOR_REQUIRED"}}})") << 401
            << CorvatPhoneProblem::wrong;
        // The id is a number, so the one record is invalid and nothing remains to choose from.
        QTest::newRow("choice without valid networks") << QByteArray(
            R"({"error":{"details":{"rule":"NETWORK_CHOICE_REQUIRED","networks":[{"id":1,"name":"x"}]}}})")
                                                       << 409 << CorvatPhoneProblem::other;
        QTest::newRow("array body") << QByteArray("[1]") << 200 << CorvatPhoneProblem::other;
        QTest::newRow("redirect") << QByteArray("{}") << 302 << CorvatPhoneProblem::unreachable;
        QTest::newRow("408") << QByteArray("{}") << 408 << CorvatPhoneProblem::unreachable;
        QTest::newRow("503") << QByteArray("{}") << 503 << CorvatPhoneProblem::unreachable;
    }
    void malformedAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(CorvatPhoneProblem, problem);
        Client client;
        TestServer server;
        // Each row gets the Location header, though it matters for the 302 alone: following it
        // would lead away from this server.
        server.on("POST", login,
                  Reply::text(status, body, "application/json").withHeader("Location", "http://127.0.0.1:1/"));
        // A login that is no phone number keeps the directory out of it, so an unreachable server
        // stays the final result.
        const CorvatPhoneFailed result = failed(await(client.phone.signIn("admin", "pw", std::nullopt, base(server))));
        QCOMPARE(result.problem, problem);
        QVERIFY(!result.message);
        // Neither a retry nor a second request after the redirect.
        QCOMPARE(server.requestsTo("POST", login).size(), 1);
    }

    // The server's text is shown for limited and other when there is one. The wrong and
    // unreachable rows carry "M" as well and must still show the app's own string.
    void messages_data()
    {
        QTest::addColumn<CorvatPhoneProblem>("problem");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        const CorvatStrings &ru = corvatStringsFor("ru");
        QTest::newRow("wrong ignores a message") << CorvatPhoneProblem::wrong << "M" << ru.wrongPhoneOrPassword();
        QTest::newRow("limited with message") << CorvatPhoneProblem::limited << "M"
                                              << "M";
        QTest::newRow("limited without") << CorvatPhoneProblem::limited << "" << ru.tooManyTries();
        QTest::newRow("other with message") << CorvatPhoneProblem::other << "M"
                                            << "M";
        QTest::newRow("other without") << CorvatPhoneProblem::other << "" << ru.serverError();
        QTest::newRow("offline") << CorvatPhoneProblem::offline << "" << ru.directoryUnavailable();
        QTest::newRow("unreachable") << CorvatPhoneProblem::unreachable << "M" << ru.directoryDown();
        QTest::newRow("notPhone") << CorvatPhoneProblem::notPhone << "" << ru.phoneNeeded();
    }
    void messages()
    {
        QFETCH(CorvatPhoneProblem, problem);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // An empty cell stands for a failure without a message, which is what selects the fallback
        // text.
        const CorvatPhoneFailed failure{problem, message.isEmpty() ? std::nullopt : std::optional(message)};
        QCOMPARE(failure.messageIn(corvatStringsFor("ru")), shown);
    }

    // Parsing of the small records. A network that lacks a name or is not an object yields
    // nothing, whereas a bad authenticator setup throws.
    void records()
    {
        QVERIFY(!CorvatLoginNetwork::fromJson(QJsonObject{{"id", "n"}}));
        QVERIFY(!CorvatLoginNetwork::fromJson(QJsonValue("n")));
        const auto network =
            CorvatLoginNetwork::fromJson(QJsonObject{{"id", "n"}, {"name", "A"}, {"logoUrl", "https://l"}});
        // The link is put together from the parsed record, the logo bytes and the server's
        // address.
        const NetworkLink link = network->withLogo(QByteArray("png")).linkAt("https://s/api/v1");
        QCOMPARE(link, (NetworkLink{std::nullopt, "n", "A", "https://s/api/v1", "https://l", QByteArray("png")}));

        const QJsonObject setup{{"otpauthUri", "otpauth://totp/x"}, {"key", "ABCD EFGH"}, {"account", "+7700"}};
        QCOMPARE(CorvatTotpSetup::fromJson(setup).key, QStringLiteral("ABCD EFGH"));
        // The same field is broken twice, first with the wrong type and then by leaving it out;
        // both must throw.
        QJsonObject broken = setup;
        broken.insert("account", 7);
        QVERIFY_THROWS_EXCEPTION(CorvatTypeError, CorvatTotpSetup::fromJson(broken));
        broken.remove("account");
        QVERIFY_THROWS_EXCEPTION(CorvatTypeError, CorvatTotpSetup::fromJson(broken));
    }

    // A server whose answer is larger than any of theirs counts as silent; why is kept in
    // a record that is written only when a support engineer's rule asks for it.
    void silentServerIsRecordedOnlyWhenARuleAsks()
    {
        TestServer server;
        // One byte past the limit, so the body is refused for its size before its content could
        // matter.
        server.on("POST", login, Reply::text(200, QByteArray(maxAnswerBytes + 1, '{'), "application/json"));
        Client client;
        // Run once without the logging rule and once with it; the outcome must be the same, since
        // logging must not change the sign-in.
        const auto signIn = [&] {
            const CorvatPhoneStep step = await(client.phone.signIn("admin", "secret", std::nullopt, base(server)));
            return failed(step).problem;
        };
        // A Qt message handler is a plain function pointer, so the lambda below cannot capture
        // anything and needs a static list. It is cleared because statics outlive a single run.
        static QStringList recorded;
        recorded.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
                // Other categories are ignored, so messages from Qt itself cannot upset the
                // counts.
                if (QByteArray(context.category).startsWith("corvat."))
                    recorded.append(QString::fromLatin1(context.category) + u' ' + message);
            });
        // A failed check returns from the test at once. The guard still puts back the handler and
        // the rules, which would otherwise affect the tests that follow.
        const auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
        });

        QCOMPARE(signIn(), CorvatPhoneProblem::unreachable);
        QCOMPARE(recorded, QStringList());

        // Changed after the first sign-in, so the same process shows both the quiet and the
        // recorded case.
        QLoggingCategory::setFilterRules(QStringLiteral("corvat.connect=true"));
        QCOMPARE(signIn(), CorvatPhoneProblem::unreachable);
        QCOMPARE(recorded.size(), 1);
        // The record names the server's address, so a reader can tell which one failed to answer.
        QVERIFY2(recorded.at(0).startsWith(
                     QStringLiteral("corvat.connect the sign-in at \"%1\" got no answer:").arg(base(server))),
                 qPrintable(recorded.at(0)));
        QVERIFY2(recorded.at(0).contains(u"larger than"), qPrintable(recorded.at(0)));
    }
};

// Q_OBJECT in a source file needs the generated code included below, after the class is complete.
QTEST_MAIN(TestPhoneSignIn)
#include "tst_phone_sign_in.moc"
