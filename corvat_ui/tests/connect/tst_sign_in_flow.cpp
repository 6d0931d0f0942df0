/*
 * Walks corvatPhoneSignIn through whole sign-in dialogues, with a real CorvatPhoneSignIn talking
 * to a local server and the app's callbacks replaced by recorders. Each await gives either an
 * empty reply, meaning signed in, or a reply object whose own function (submit, confirm, done or
 * pick) runs the next step. Flow supplies the inputs, logs each callback in order and throws where
 * failIn tells it to; as() unpacks a reply into the expected kind. The callbacks hold a pointer to
 * their Flow, so it has to outlive every reply used in a test.
 */
#include "CoroTest.h"
#include "TestServer.h"
#include "connect/NetworkDirectory.h"
#include "net/ServerErrors.h"
#include "connect/SignInFlow.h"
#include "i18n/CorvatStrings.h"

#include <QJsonArray>
#include <QTest>

using namespace std::chrono_literals;
using Reply = TestServer::Reply;

namespace {

const QString login = QStringLiteral("/api/v1/auth/login");
const QString phoneNumber = QStringLiteral("+77071234567");

// A demand for a new password as the server words it. The rule in the details is what counts:
// mustChangePassword checks that a 403 with another rule is not taken for one.
ApiException mustChange()
{
    return ApiException(403, "FORBIDDEN", "Смените пароль", {{"rule", "PASSWORD_CHANGE_REQUIRED"}});
}

// The flow's inputs, each recording its calls and failing on demand.
struct Flow {
    TestServer server;
    // With no directory address and a dead probe, a sign-in that is given no server ends as
    // offline.
    NetworkDirectory directory{QString(), QStringLiteral("http://127.0.0.1:9/generate_204")}; // no internet
    CorvatPhoneSignIn phone{&directory, {}};
    // The log that the tests compare: one entry for each callback, with its arguments, in the
    // order of the calls.
    QStringList calls;
    // Does nothing by default, since step() calls it without checking and an empty std::function
    // would throw.
    std::function<void(const QString &)> failIn = [](const QString &) {};

    Flow() { phone.timeout = 400ms; }

    // The call is logged before failIn runs, so a callback that fails still leaves its entry.
    // Being a coroutine, it hands the exception to whoever awaits it. The text is taken by value
    // so that the coroutine owns it.
    QCoro::Task<> step(QString call)
    {
        calls.append(call);
        failIn(call);
        co_return;
    }

    // Fills in all the inputs of one sign-in. Without withServer the server stays unset, which
    // sends the attempt through the directory.
    CorvatPhoneFlow inputs(const QString &typed = phoneNumber, bool withServer = true)
    {
        CorvatSignInCalls c;
        c.verifyCode = [this](QString challenge, QString code) { return step("verify " + challenge + " " + code); };
        c.setupAuthenticator = [this](QString challenge) -> QCoro::Task<CorvatTotpSetup> {
            const QString call = "setup " + challenge;
            // If failIn throws, the exception leaves here and the fixed setup below is not
            // returned.
            co_await step(call);
            co_return CorvatTotpSetup{"otpauth://totp/x", "KEY", "acc"};
        };
        c.confirmEnrol = [this](QString challenge, QString code) -> QCoro::Task<QStringList> {
            const QString call = "confirm " + challenge + " " + code;
            co_await step(call);
            co_return QStringList{"AAAA-BBBB", "CCCC-DDDD"};
        };
        c.finish = [this] { return step("finish"); };
        // A missing code is logged as "-", so a password sent without one reads "password
        // new-secret-1 -".
        c.setNewPassword = [this](QString password, std::optional<QString> code) {
            return step("password " + password + " " + code.value_or("-"));
        };
        // Turns an error into a failure reply by rethrowing it and catching by type. A 401 is
        // placed at the fields; restart and connection stay false, so a test that sees them set
        // knows that the flow did it.
        c.describe = [](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const ApiException &api) {
                return CorvatSignInFailed(api.message, api.status == 401, false, false);
            } catch (const std::exception &other) {
                return CorvatSignInFailed(QString::fromUtf8(other.what()), false, false, false);
            }
        };
        CorvatPhoneFlow flow;
        flow.phone = &phone;
        flow.login = typed;
        flow.password = "pw";
        flow.networkId = std::nullopt;
        if (withServer)
            flow.server = server.url("/api/v1");
        flow.strings = &corvatStringsFor("ru");
        // The token goes into the log, which shows whose sign-in was taken over.
        flow.signedIn = [this](CorvatPhoneSigned s) {
            return step("signed " + s.body.value("accessToken").toString());
        };
        flow.codeAsked = [this](CorvatPhoneCode code) { return step("asked " + code.challenge); };
        flow.calls = c;
        return flow;
    }
};

// Returns a copy, so the result may outlive the reply it came from and callers can pass a
// temporary. An empty reply throws, because it means the sign-in is already done.
template<typename T>
T as(const CorvatSignInNext &reply)
{
    if (!reply)
        throw std::runtime_error("signed in, no reply");
    const auto *typed = dynamic_cast<const T *>(reply.get());
    if (!typed)
        throw std::runtime_error("another kind of reply");
    return *typed;
}

// A 401 that asks for a second factor. With enrol set, the flow has to set up an authenticator
// first instead of asking for a code.
Reply codeDemand(bool enrol)
{
    return Reply::error(401, "SECOND_FACTOR_REQUIRED", "Код",
                        {{"rule", "SECOND_FACTOR_REQUIRED"},
                         {"challenge", "ch"},
                         {"enrol", enrol},
                         {"network", QJsonObject{{"id", "n"}, {"name", "Dastarkhan"}}}});
}

} // namespace

class TestSignInFlow : public QObject {
    Q_OBJECT

private slots:
    // Each kind of phone failure with the text shown and the place it belongs to: at the fields,
    // at the connection or at neither.
    void protocolFailures_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withServer");
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("atFields");
        QTest::addColumn<bool>("connection");
        const CorvatStrings &ru = corvatStringsFor("ru");
        // The server's "M" must give way to the app's own text.
        QTest::newRow("wrong") << phoneNumber << true << Reply::error(401, "X", "M") << ru.wrongPhoneOrPassword()
                               << true << false;
        // No server is passed in, so the scripted reply is not used.
        QTest::newRow("notPhone") << "admin" << false << Reply::empty(500) << ru.phoneNeeded() << true << false;
        QTest::newRow("limited") << phoneNumber << true << Reply::error(429, "X", "Ждите") << "Ждите" << true << false;
        // "admin" cannot be looked up in the directory, which makes the 503 the final word.
        QTest::newRow("unreachable") << "admin" << true << Reply::empty(503) << ru.directoryDown() << false << true;
        QTest::newRow("offline") << phoneNumber << false << Reply::empty(500) << ru.directoryUnavailable() << false
                                 << true;
        QTest::newRow("other") << phoneNumber << true << Reply::error(400, "X", "Иное") << "Иное" << false << false;
    }
    void protocolFailures()
    {
        QFETCH(QString, typed);
        QFETCH(bool, withServer);
        QFETCH(Reply, answer);
        QFETCH(QString, message);
        QFETCH(bool, atFields);
        QFETCH(bool, connection);
        Flow flow;
        flow.server.on("POST", login, answer);
        const auto &failed = as<CorvatSignInFailed>(await(corvatPhoneSignIn(flow.inputs(typed, withServer))));
        QCOMPARE(failed.message, message);
        QCOMPARE(failed.atFields, atFields);
        QCOMPARE(failed.connection, connection);
        // None of these failures may force a restart, and none may reach a callback, as nobody was
        // signed in.
        QVERIFY(!failed.restart);
        QVERIFY(flow.calls.isEmpty());
    }

    void signedInIsDone()
    {
        Flow flow;
        flow.server.on("POST", login, Reply::json(200, QJsonObject{{"accessToken", "t"}}));
        // An empty reply is the sign of success.
        QVERIFY(!await(corvatPhoneSignIn(flow.inputs())));
        QCOMPARE(flow.calls, QStringList{"signed t"});
    }

    void takeOverDemandsANewPassword()
    {
        Flow flow;
        flow.server.on(
            "POST", login,
            Reply::json(200,
                        QJsonObject{{"accessToken", "t"}, {"network", QJsonObject{{"id", "n"}, {"name", "Samal"}}}}));
        // The login itself succeeds; the demand comes while the app takes the session over.
        flow.failIn = [](const QString &call) {
            if (call.startsWith("signed"))
                throw mustChange();
        };
        const CorvatSignInNext reply = await(corvatPhoneSignIn(flow.inputs()));
        const auto &newPassword = as<CorvatSignInNewPassword>(reply);
        // No second factor was involved on this path, so no code is asked for along with the
        // password. In codeStep the same demand sets the flag.
        QVERIFY(!newPassword.withCode);
        QCOMPARE(newPassword.networkName, std::optional<QString>("Samal"));
        // The failure is switched off before submitting, which makes the same callbacks succeed.
        flow.failIn = [](const QString &) {};
        // submit() returns a problem if there is one, so no value means that the password was
        // accepted.
        QCOMPARE(await(newPassword.submit("new-secret-1", std::nullopt)).has_value(), false);
        QCOMPARE(flow.calls.last(), QStringLiteral("password new-secret-1 -"));
    }

    void codeStep()
    {
        Flow flow;
        flow.server.on("POST", login, codeDemand(false));
        CorvatSignInNext reply = await(corvatPhoneSignIn(flow.inputs()));
        const auto &code = as<CorvatSignInCode>(reply);
        QCOMPARE(code.networkName, std::optional<QString>("Dastarkhan"));
        QCOMPARE(flow.calls, QStringList{"asked ch"});

        // A refused code is a failure at the field; the same reply can be used again.
        flow.failIn = [](const QString &) { throw ApiException(401, "INVALID_CODE", "Неверный код", {}); };
        // The reply is empty on success and a failure object here; it sits at the fields because
        // describe marks a 401 that way.
        const auto &refused = as<CorvatSignInFailed>(await(code.submit("000000")));
        QCOMPARE(refused.message, QStringLiteral("Неверный код"));
        QVERIFY(refused.atFields);
        // A password change demanded on the way: the reply asks for a code with it.
        flow.failIn = [](const QString &) { throw mustChange(); };
        // This account uses a second factor, so the new password has to be sent with a code.
        QVERIFY(as<CorvatSignInNewPassword>(await(code.submit("111111"))).withCode);
        flow.failIn = [](const QString &) {};
        QVERIFY(!await(code.submit("123456")));
        QCOMPARE(flow.calls.last(), QStringLiteral("verify ch 123456"));
    }

    // The longer path: set up the authenticator, confirm it with a code, show the backup codes,
    // then finish. Each stage is reached through the reply of the one before.
    void enrolment()
    {
        Flow flow;
        flow.server.on("POST", login, codeDemand(true));
        const CorvatSignInNext first = await(corvatPhoneSignIn(flow.inputs()));
        const auto &enrol = as<CorvatSignInEnrol>(first);
        QCOMPARE(enrol.setup.key, QStringLiteral("KEY"));
        const CorvatSignInNext second = await(enrol.confirm("654321"));
        const auto &backup = as<CorvatSignInBackupCodes>(second);
        QCOMPARE(backup.codes, (QStringList{"AAAA-BBBB", "CCCC-DDDD"}));
        QVERIFY(!await(backup.done()));
        // The exact order matters: the app hears of the demand before the setup is fetched, and
        // finish waits until the backup codes are done with.
        QCOMPARE(flow.calls, (QStringList{"asked ch", "setup ch", "confirm ch 654321", "finish"}));

        // A failure while finishing restarts the sign-in, whatever the mapping said.
        flow.failIn = [](const QString &call) {
            if (call == u"finish")
                throw ApiException(401, "X", "Истёк", {});
        };
        // The same reply is used once more, now with finish failing. Describe marks this 401 as
        // belonging to the fields, yet the flow must clear that and ask for a restart.
        const auto &failed = as<CorvatSignInFailed>(await(backup.done()));
        QCOMPARE(failed.message, QStringLiteral("Истёк"));
        QVERIFY(failed.restart);
        QVERIFY(!failed.atFields);
        QVERIFY(!failed.connection);
    }

    // An error while fetching the setup must come back as a failure reply and not escape from the
    // await. Its text reaches the user through describe.
    void enrolmentSetUpFails()
    {
        Flow flow;
        flow.server.on("POST", login, codeDemand(true));
        flow.failIn = [](const QString &call) {
            if (call.startsWith("setup"))
                throw CorvatTypeError("no key");
        };
        QCOMPARE(as<CorvatSignInFailed>(await(corvatPhoneSignIn(flow.inputs()))).message, QStringLiteral("no key"));
    }

    // The first callback after the demand fails already, and that too must end in a reply.
    void codeAskedFails()
    {
        Flow flow;
        flow.server.on("POST", login, codeDemand(false));
        flow.failIn = [](const QString &call) {
            if (call.startsWith("asked"))
                throw OfflineException("down");
        };
        // Describe uses what() for errors other than ApiException, hence the type name at the
        // start.
        QVERIFY(as<CorvatSignInFailed>(await(corvatPhoneSignIn(flow.inputs()))).message.startsWith("OfflineException"));
    }

    // Refusals of a new password, split into a text for the field and a general message.
    void newPasswordProblems_data()
    {
        QTest::addColumn<QJsonObject>("details");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("newPasswordError");
        QTest::addColumn<QString>("message");
        // Just the objects with a message count: 5 and the entry with a code alone are skipped,
        // and "A" and "B" are joined as "A. B".
        const QJsonObject twoReasons{
            {"fields",
             QJsonArray{QJsonObject{{"field", "newPassword"},
                                    {"reasons",
                                     QJsonArray{QJsonObject{{"message", "A"}}, 5, QJsonObject{{"code", "x"}},
                                                QJsonObject{{"message", "B"}}}}}}}};
        QTest::newRow("reasons joined") << twoReasons << "VALIDATION_FAILED"
                                        << "A. B"
                                        << "";
        // Two elements name the same field: the later "C" replaces "A" and is not joined to it.
        // The stray string between them is skipped.
        const QJsonObject later{
            {"fields",
             QJsonArray{
                 QJsonObject{{"field", "newPassword"}, {"reasons", QJsonArray{QJsonObject{{"message", "A"}}}}}, "junk",
                 QJsonObject{{"field", "newPassword"}, {"reasons", QJsonArray{QJsonObject{{"message", "C"}}}}}}}};
        QTest::newRow("a later element replaces") << later << "VALIDATION_FAILED"
                                                  << "C"
                                                  << "";
        // Details of the wrong shape leave the field without a text, so the general message from
        // describe is used.
        QTest::newRow("no usable fields") << QJsonObject{{"fields", "x"}} << "VALIDATION_FAILED"
                                          << ""
                                          << "Отказ";
        // The same usable details under another error code: they are not read, and the general
        // message is shown.
        QTest::newRow("another code") << twoReasons << "FORBIDDEN"
                                      << ""
                                      << "Отказ";
    }
    void newPasswordProblems()
    {
        QFETCH(QJsonObject, details);
        QFETCH(QString, code);
        QFETCH(QString, newPasswordError);
        QFETCH(QString, message);
        // Gives a fixed answer, so "Отказ" in the result shows that the general path was taken.
        const CorvatDescribe describe = [](std::exception_ptr) {
            return CorvatSignInFailed("Отказ", true, false, false);
        };
        const CorvatNewPasswordProblem problem =
            corvatNewPasswordProblem(std::make_exception_ptr(ApiException(422, code, "Отказ", details)), describe);
        QCOMPARE(problem.fields.value("newPassword"), newPasswordError);
        QCOMPARE(problem.message.value_or(QString()), message);
        // The field must be absent, not merely empty, when there is nothing to say about it.
        QCOMPARE(problem.fields.isEmpty(), newPasswordError.isEmpty());
    }

    void pickingANetwork()
    {
        // Two networks of one server: a pick makes a new login with the network's id.
        Flow flow;
        const QJsonArray networks{QJsonObject{{"id", "n1"}, {"name", "A"}}, QJsonObject{{"id", "n2"}, {"name", "B"}}};
        // The first login gets the list of networks and the second, made by the pick, gets the
        // token.
        flow.server.queue(
            "POST", login,
            Reply::error(409, "CHOOSE", "Выберите", {{"rule", "NETWORK_CHOICE_REQUIRED"}, {"networks", networks}}));
        flow.server.queue("POST", login, Reply::json(200, QJsonObject{{"accessToken", "t2"}}));
        const CorvatSignInNext first = await(corvatPhoneSignIn(flow.inputs()));
        const auto &choose = as<CorvatSignInChoose>(first);
        QCOMPARE(choose.networks.size(), 2);
        QCOMPARE(choose.networks[1].name, QStringLiteral("B"));
        QVERIFY(!await(choose.pick(1)));
        // Index 1 is the second login, the one that must carry the chosen network.
        QCOMPARE(flow.server.requestsTo("POST", login).at(1).json().toObject().value("networkId").toString(),
                 QStringLiteral("n2"));
        // A single entry: the first login signed nobody in.
        QCOMPARE(flow.calls, QStringList{"signed t2"});
    }

    void pickingASignedOption()
    {
        // Two servers through the directory: a pick of the signed-in one needs no new login.
        TestServer directory, a, b;
        directory.on("POST", "/api/v1/directory/sign-in",
                     Reply::json(200,
                                 QJsonObject{{"servers",
                                              QJsonArray{QJsonObject{{"serverUrl", a.url("/api/v1")}},
                                                         QJsonObject{{"serverUrl", b.url("/api/v1")}}}}}));
        a.on("POST", login, Reply::json(200, QJsonObject{{"accessToken", "ta"}}));
        b.on("POST", login, codeDemand(false));
        Flow flow;
        // A directory that does answer, unlike the one inside Flow, so this test needs its own
        // sign-in object as well.
        NetworkDirectory listing(directory.url("/api/v1"), directory.url("/probe"));
        CorvatPhoneSignIn phone(&listing, {});
        CorvatPhoneFlow inputs = flow.inputs(phoneNumber, false);
        // Replaces the pointer set by inputs(); the local object has to live until the last pick.
        inputs.phone = &phone;
        const CorvatSignInNext first = await(corvatPhoneSignIn(inputs));
        const auto &choose = as<CorvatSignInChoose>(first);
        // The signed step stored in the option is taken over as it is, which the single login
        // counted below confirms.
        QVERIFY(!await(choose.pick(0)));
        QCOMPARE(flow.calls, QStringList{"signed ta"});
        QCOMPARE(a.requestsTo("POST", login).size(), 1);
        // The other (the code step) is taken as it came.
        QVERIFY(as<CorvatSignInCode>(await(choose.pick(1))).submit);
        QCOMPARE(flow.calls.last(), QStringLiteral("asked ch"));
        QCOMPARE(b.requestsTo("POST", login).size(), 1);
    }

    // The check must hold for the right rule alone and must cope with a rule of the wrong type,
    // another exception and a null pointer, for each of which it says no.
    void mustChangePassword()
    {
        QVERIFY(corvatMustChangePassword(std::make_exception_ptr(mustChange())));
        QVERIFY(!corvatMustChangePassword(std::make_exception_ptr(ApiException(403, "X", "m", {{"rule", 5}}))));
        QVERIFY(!corvatMustChangePassword(std::make_exception_ptr(OfflineException("x"))));
        QVERIFY(!corvatMustChangePassword(nullptr));
    }
};

// This test needs an event loop but no windows, so the variant without a GUI application is
// enough.
QTEST_GUILESS_MAIN(TestSignInFlow)
#include "tst_sign_in_flow.moc"
