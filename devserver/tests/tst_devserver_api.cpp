// The server's calls as the point makes them, without sockets: a request built by hand
// goes into the API object, its reply comes out.

#include "DevFixture.h"

#include "BackupCodes.h"
#include "DemoSeed.h"

#include "Messages.h"
#include "Services.h"
#include "ShiftCodes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace devserver;
using namespace devserver::test;

namespace {

// An empty networkId is left out of the body instead of being sent as an empty string, so the
// server sees a sign-in that names no network. The matrix rows rely on this to get the network
// choice answer.
DevReply login(CloudApi &api, const QString &phone, const QString &password, const QString &networkId = {})
{
    QJsonObject body{{"login", phone}, {"password", password}};
    if (!networkId.isEmpty())
        body.insert("networkId", networkId);
    return api.handle(post(QStringLiteral("/auth/login"), body));
}

// Works on a refused sign-in, where the challenge sits in the error's details. A reply without one
// gives an empty string, so a later call with it is refused instead of crashing here.
QString challengeOf(const DevReply &reply)
{
    return details(reply).value("challenge").toString();
}

// Collects the codes of one field of a validation error in the order of the reply, and gives an
// empty list when the field is not named. Comparing the whole list with one code therefore also
// proves that no second reason was given.
QStringList reasonCodes(const DevReply &reply, const QString &field)
{
    QStringList codes;
    for (const QJsonValue &f : details(reply).value("fields").toArray()) {
        if (f.toObject().value("field").toString() != field)
            continue;
        for (const QJsonValue &r : f.toObject().value("reasons").toArray())
            codes.append(r.toObject().value("code").toString());
    }
    return codes;
}

// Signs in the password-only administrator and binds a point in the branch.
QByteArray bindPoint(Fixture &f, const QString &branch = QStringLiteral("br-abaya"))
{
    const DevReply signedIn = login(f.main, QStringLiteral("+77001000001"), rightPassword);
    const DevReply bound = f.main.handle(
        post(QStringLiteral("/devices/bind"),
             {{"restaurantId", branch}, {"kind", "CHECKIN_POINT"}, {"name", "Касса 1"}}, bearer(signedIn)));
    // QCOMPARE and QVERIFY leave the function with a bare return when they fail, which does not
    // fit a helper that returns a value. qFatal ends the run at the cause instead of letting later
    // checks fail on an empty token.
    if (bound.status != 201)
        qFatal("bind failed");
    // The whole Authorization value, scheme included, so tests hand it to get() in the place where
    // a user's bearer value would go.
    return "Device " + bound.json().value("deviceToken").toString().toLatin1();
}

} // namespace

// Runs each private slot as a test of its own, with a slot named `..._data` filling the table of
// the slot it is named after. Tests that call the server build a fresh Fixture, so failed
// sign-ins, spent codes and bound points do not carry over from one to the next. Time stands still
// unless a test moves `f.now`, which lets locks, challenges and rotating codes be checked to the
// second, or the millisecond, without waiting. Helpers above sign in and bind; the tests then read
// status, error code and rule from the reply or look into `f.world` directly.
class TestDevServerApi : public QObject {
    Q_OBJECT

private slots:
    void loginMatrix_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("networkId");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("rule"); // or the error code when there is no rule
        QTest::addColumn<int>("enrol");    // -1: not asked
        // How many networks the refusal must offer to choose from; 0 also stands for a reply that
        // lists none.
        QTest::addColumn<int>("networks");

        QTest::newRow("right, typed with 8") << "8 700 100 00 01" << demoPassword(1) << "" << 200 << "" << -1 << 0;
        QTest::newRow("right, typed with brackets")
            << "+7 (700) 100-00-01" << demoPassword(1) << "" << 200 << "" << -1 << 0;
        // A wrong password, an unknown phone and a text that is no phone must all give the same
        // status and code, so that the answer does not tell which phones have an account.
        QTest::newRow("wrong password") << "+77001000001"
                                        << "demo-pass-x"
                                        << "" << 401 << "INVALID_CREDENTIALS" << -1 << 0;
        QTest::newRow("unknown phone") << "+77009999999" << demoPassword(1) << "" << 401 << "INVALID_CREDENTIALS" << -1
                                       << 0;
        QTest::newRow("not a phone") << "admin" << demoPassword(1) << "" << 401 << "INVALID_CREDENTIALS" << -1 << 0;
        // The same rule as in the next row, told apart by `enrol`: 0 means the account has an
        // authenticator and owes a code, 1 means it must set one up first.
        QTest::newRow("needs a code") << "+77001000002" << demoPassword(2) << "" << 401 << "SECOND_FACTOR_REQUIRED" << 0
                                      << 0;
        QTest::newRow("must enrol") << "+77001000003" << demoPassword(3) << "" << 401 << "SECOND_FACTOR_REQUIRED" << 1
                                    << 0;
        // A temporary password and a missing right do not stop the sign-in itself. What such
        // accounts are refused afterwards is checked in rightsAfterSignIn.
        QTest::newRow("temporary password signs in") << "+77001000004" << demoPassword(4) << "" << 200 << "" << -1 << 0;
        QTest::newRow("no right signs in") << "+77001000005" << demoPassword(5) << "" << 200 << "" << -1 << 0;
        // The right password is not enough to pick between two networks: the first try gets 409
        // with both of them, and the next row repeats it with networkId and signs in.
        QTest::newRow("two networks: choose")
            << "+77001000006" << demoPassword(6) << "" << 409 << "NETWORK_CHOICE_REQUIRED" << -1 << 2;
        QTest::newRow("two networks, one chosen")
            << "+77001000006" << demoPassword(6) << "net-sushi" << 200 << "" << -1 << 0;
        // A network the account does not belong to is answered like a wrong password, without
        // confirming that the network exists.
        QTest::newRow("network of another admin")
            << "+77001000001" << demoPassword(1) << "net-sushi" << 401 << "INVALID_CREDENTIALS" << -1 << 0;
        // The directory lists two servers for this phone (see directoryAndDownloads), but this
        // server knows one network for it, so there is nothing to choose.
        QTest::newRow("two servers: one network here")
            << "+77001000007" << demoPassword(7) << "" << 200 << "" << -1 << 0;
    }
    void loginMatrix()
    {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, networkId);
        QFETCH(int, status);
        QFETCH(QString, rule);
        QFETCH(int, enrol);
        QFETCH(int, networks);

        // A new server for each row: the failures of earlier rows would otherwise add up towards
        // the account lock.
        Fixture f;
        const DevReply reply = login(f.main, phone, password, networkId);
        QCOMPARE(reply.status, status);
        // Rows that sign in are done after the token and, if one was asked for, the chosen
        // network. Their remaining columns describe refusals and are not read.
        if (status == 200) {
            QVERIFY(reply.json().value("accessToken").toString().startsWith(QLatin1String("act_")));
            if (!networkId.isEmpty())
                QCOMPARE(reply.json().value("network").toObject().value("id").toString(), networkId);
            return;
        }
        const QJsonObject error = reply.json().value("error").toObject();
        QVERIFY(!error.value("message").toString().isEmpty());
        // The rule is the finer answer and is preferred; a reply without one falls back to the
        // error's own code. One column can so hold SECOND_FACTOR_REQUIRED as well as
        // INVALID_CREDENTIALS.
        QCOMPARE(details(reply).value("rule").toString(error.value("code").toString()), rule);
        // Both second factor answers must carry a challenge to go on with and the network being
        // signed in to, whether the next step is a code or the enrolment.
        if (enrol >= 0) {
            QCOMPARE(details(reply).value("enrol").toBool(), enrol == 1);
            QVERIFY(challengeOf(reply).size() > 20);
            QCOMPARE(details(reply).value("network").toObject().value("id").toString(),
                     QStringLiteral("net-dastarkhan"));
        }
        // A missing list counts as size 0, so this also proves that the other refusals do not
        // reveal any networks.
        QCOMPARE(details(reply).value("networks").toArray().size(), networks);
    }

    // Follows what three kinds of account may do with a valid token: one with the right to manage
    // devices, one without it, and one still on a temporary password.
    void rightsAfterSignIn()
    {
        Fixture f;
        const QByteArray admin = bearer(login(f.main, QStringLiteral("+77001000001"), demoPassword(1)));
        const DevReply me = f.main.handle(get(QStringLiteral("/me"), admin));
        QCOMPARE(me.status, 200);
        QVERIFY(me.json().value("permissions").toArray().contains(deviceManage));
        QCOMPARE(me.json().value("user").toObject().value("displayName").toString(),
                 QStringLiteral("Айгерим Садыкова"));
        // The list is limited to the administrator's own network, and its order matters: the first
        // branch is checked by id.
        const QJsonArray branches =
            f.main.handle(get(QStringLiteral("/restaurants"), admin)).json().value("items").toArray();
        QCOMPARE(branches.size(), 3);
        QCOMPARE(branches.first().toObject().value("id").toString(), QStringLiteral("br-abaya"));

        const QByteArray manager = bearer(login(f.main, QStringLiteral("+77001000005"), demoPassword(5)));
        QVERIFY(!f.main.handle(get(QStringLiteral("/me"), manager))
                     .json()
                     .value("permissions")
                     .toArray()
                     .contains(deviceManage));
        // 403 and not 401: the token is good, but the account lacks the right. The same body with
        // a fuller name is accepted from the administrator in pointLife.
        const DevReply refused =
            f.main.handle(post(QStringLiteral("/devices/bind"),
                               {{"restaurantId", "br-abaya"}, {"kind", "CHECKIN_POINT"}, {"name", "X"}}, manager));
        QCOMPARE(refused.status, 403);

        const QByteArray temporary = bearer(login(f.main, QStringLiteral("+77001000004"), demoPassword(4)));
        // The token of a temporary password is real but blocked from ordinary calls. The rule
        // tells the client to ask for a new password; passwordChange shows that the change itself
        // goes through with such a token.
        for (const char *path : {"/me", "/restaurants"}) {
            const DevReply blocked = f.main.handle(get(QLatin1String(path), temporary));
            QCOMPARE(blocked.status, 403);
            QCOMPARE(details(blocked).value("rule").toString(), QStringLiteral("PASSWORD_CHANGE_REQUIRED"));
        }

        QCOMPARE(f.main.handle(get(QStringLiteral("/me"))).status, 401);
        // Signing out must end the token on the server: the same header that gave 200 above gives
        // 401 on the next line.
        QCOMPARE(f.main.handle(post(QStringLiteral("/auth/logout"), {}, admin)).status, 200);
        QCOMPARE(f.main.handle(get(QStringLiteral("/me"), admin)).status, 401);
    }

    // Walks through the count of failures, the lock it leads to and the exact second the lock
    // ends.
    void lockAfterRepeatedFailures()
    {
        Fixture f;
        const QString phone = QStringLiteral("+77001000001");
        // A success in between starts the count again.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(login(f.main, phone, QStringLiteral("nope")).status, 401);
        QCOMPARE(login(f.main, phone, demoPassword(1)).status, 200);
        // These make eight failures in all but four since the success, so they must still be 401.
        // Without the reset the fifth one overall would already be locked.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(login(f.main, phone, QStringLiteral("nope")).status, 401);

        // Built by hand instead of through login(), because the language header has to be added.
        // Kazakh has the full weight of 1 here against 0.5 for Russian.
        DevRequest fifth = post(QStringLiteral("/auth/login"), {{"login", phone}, {"password", "nope"}});
        fifth.withHeader("Accept-Language", "kk, ru;q=0.5");
        const DevReply locked = f.main.handle(fifth);
        // The fifth failure in a row is itself answered with the lock, not with one more 401.
        QCOMPARE(locked.status, 423);
        QCOMPARE(details(locked).value("rule").toString(), QStringLiteral("ACCOUNT_LOCKED"));
        // The number and the message must agree: 600 seconds are the 10 minutes named in the
        // Kazakh text.
        QCOMPARE(details(locked).value("retryAfterSeconds").toInt(), 600);
        QVERIFY2(
            locked.json().value("error").toObject().value("message").toString().contains(QStringLiteral("10 минуттан")),
            locked.body.constData());

        // Locked means locked: the right password waits too, until the time is up.
        QCOMPARE(login(f.main, phone, demoPassword(1)).status, 423);
        // One second before the end of the 600 the account is still locked. The tries made
        // meanwhile must not prolong the lock, or the sign-in at exactly 600 seconds would fail.
        f.now = f.now.addSecs(599);
        QCOMPARE(login(f.main, phone, demoPassword(1)).status, 423);
        f.now = f.now.addSecs(1);
        QCOMPARE(login(f.main, phone, demoPassword(1)).status, 200);
    }

    // Checks which codes are taken, how often, and how long a challenge lives. The order of the
    // steps matters, since every accepted code rules out itself and the older ones for the rest of
    // the test.
    void authenticatorCodes()
    {
        Fixture f;
        const QString phone = QStringLiteral("+77001000002");
        // Takes the challenge as a parameter, so that several codes can be tried on one challenge.
        auto submit = [&](const QString &challenge, const QString &code) {
            return f.main.handle(
                post(QStringLiteral("/auth/login/second-factor"), {{"challenge", challenge}, {"code", code}}));
        };

        // The code of the window just gone is still good (typed as it changed) ...
        const QString previous = Totp::codeAt(f.account(phone).authenticator->secret, f.now.addSecs(-30));
        // Thirty seconds back is exactly one window, so this code belongs to the window before the
        // current one, whatever second the clock stands at.
        const DevReply first = submit(challengeOf(login(f.main, phone, demoPassword(2))), previous);
        QCOMPARE(first.status, 200);
        QVERIFY(first.json().value("accessToken").isString());

        // ... but a code once taken is not taken again, nor is an older one.
        QString challenge = challengeOf(login(f.main, phone, demoPassword(2)));
        // A fresh challenge does not make a spent code good again: the memory of taken codes
        // belongs to the account, not to the challenge.
        QCOMPARE(submit(challenge, previous).status, 401);
        // Swaps in another code should the current one happen to be 000000, so that the wrong code
        // cannot be right by chance.
        const DevReply wrong =
            submit(challenge, QStringLiteral("000000") == f.currentCode(phone) ? "111111" : "000000");
        QCOMPARE(wrong.status, 401);
        QCOMPARE(errorCode(wrong), QStringLiteral("INVALID_CODE"));
        // The two refusals before did not end the challenge, and the current code is accepted
        // because its window is newer than that of the code already taken.
        QCOMPARE(submit(challenge, f.currentCode(phone)).status, 200);
        // A challenge serves one sign-in.
        QCOMPARE(details(submit(challenge, f.currentCode(phone))).value("rule").toString(),
                 QStringLiteral("SECOND_FACTOR_CHALLENGE_EXPIRED"));

        // A challenge lives five minutes.
        f.now = f.now.addSecs(60);
        challenge = challengeOf(login(f.main, phone, demoPassword(2)));
        // Exactly 300 seconds is already too late. The code sent is the right one for the new
        // time, so the refusal can come from the age of the challenge alone.
        f.now = f.now.addSecs(300);
        const DevReply late = submit(challenge, f.currentCode(phone));
        QCOMPARE(late.status, 401);
        QCOMPARE(details(late).value("rule").toString(), QStringLiteral("SECOND_FACTOR_CHALLENGE_EXPIRED"));

        // Five wrong codes end the challenge.
        challenge = challengeOf(login(f.main, phone, demoPassword(2)));
        const QString bad = f.currentCode(phone) == QLatin1String("123456") ? "654321" : "123456";
        // Four wrong codes say INVALID_CODE and leave the challenge open; the fifth is answered as
        // an expired challenge, which sends the user back to the password.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(errorCode(submit(challenge, bad)), QStringLiteral("INVALID_CODE"));
        QCOMPARE(details(submit(challenge, bad)).value("rule").toString(),
                 QStringLiteral("SECOND_FACTOR_CHALLENGE_EXPIRED"));
    }

    void backupCodeWorksOnce()
    {
        Fixture f;
        const QString phone = QStringLiteral("+77001000002");
        // The sheet counts from 0 while phones and demo passwords count from 1, so index 1 is the
        // account ending in 02 with demoPassword(2).
        const QStringList codes = f.sheet[1].backupCodes;
        QCOMPARE(codes.size(), 10);
        // Two groups of four; the digits 0 and 1 do not occur.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Z2-9]{4}-[A-Z2-9]{4}$")).match(codes[0]).hasMatch());
        // Signs in anew for every code, because a challenge is gone after it has served one
        // sign-in.
        auto submit = [&](const QString &code) {
            const QString challenge = challengeOf(login(f.main, phone, demoPassword(2)));
            return f.main.handle(
                post(QStringLiteral("/auth/login/second-factor"), {{"challenge", challenge}, {"code", code}}));
        };
        // Typed in lower case without the hyphen it is the same code.
        QString typed = codes[0].toLower();
        typed.remove(QLatin1Char('-'));
        QCOMPARE(submit(typed).status, 200);
        // The printed form of the code just used in its bare lower-case form: both count as one
        // code, so it is spent.
        QCOMPARE(submit(codes[0]).status, 401);
        QCOMPARE(submit(codes[1]).status, 200);
        // Ten codes less the two accepted ones. A used code's hash is removed, and the refused try
        // in between cost nothing.
        QCOMPARE(f.account(phone).backupCodeHashes.size(), 8);
    }

    // Takes an account without an authenticator through setup and confirmation on a single
    // challenge, then signs in again to see that the new second factor is in force.
    void enrolment()
    {
        Fixture f;
        const QString phone = QStringLiteral("+77001000003");
        const QString challenge = challengeOf(login(f.main, phone, demoPassword(3)));
        // The body is taken by value, so the challenge can be added to it without the callers
        // repeating it.
        auto call = [&](const char *path, QJsonObject body) {
            body.insert("challenge", challenge);
            return f.main.handle(post(QLatin1String(path), body));
        };

        // A code cannot be checked before a key exists, so this is a conflict (409) and not a
        // wrong code (401). The challenge stays usable for the setup that follows.
        QCOMPARE(call("/auth/login/second-factor", {{"code", "123456"}}).status, 409);
        const DevReply setup = call("/auth/login/second-factor/setup", {});
        QCOMPARE(setup.status, 200);
        const QString key = setup.json().value("key").toString();
        // Base32 in groups of four for typing by hand; the last group may be shorter.
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z2-7]{4}( [A-Z2-7]{1,4})+$")).match(key).hasMatch(),
                 qPrintable(key));
        QCOMPARE(setup.json().value("account").toString(), phone);
        // The plus of the phone has to be escaped as %2B in the URI, and the network's name stands
        // before the colon as the issuer that authenticator apps show.
        QVERIFY(setup.json()
                    .value("otpauthUri")
                    .toString()
                    .startsWith(QLatin1String("otpauth://totp/Dastarkhan:%2B77001000003?secret=")));
        // Asking for the setup again must not make a new key, or a code from the key already
        // scanned would no longer fit.
        QCOMPARE(call("/auth/login/second-factor/setup", {}).json().value("key").toString(), key);

        // The key is passed with its spaces, so fromBase32 has to skip them. The result is
        // optional and is dereferenced directly, which relies on the pattern check above having
        // passed.
        const QByteArray secret = *Totp::fromBase32(key);
        const QString code = Totp::codeAt(secret, f.now);
        // A mistyped code leaves the enrolment open: the right code succeeds on the same challenge
        // right after it.
        QCOMPARE(call("/auth/login/second-factor/confirm", {{"code", code == "000000" ? "111111" : "000000"}}).status,
                 401);
        const DevReply confirmed = call("/auth/login/second-factor/confirm", {{"code", code}});
        QCOMPARE(confirmed.status, 200);
        QVERIFY(confirmed.json().value("accessToken").isString());
        const QJsonArray backup = confirmed.json().value("backupCodes").toArray();
        QCOMPARE(backup.size(), 10);

        // From now on the account asks for a code, and the confirming code is spent.
        f.now = f.now.addSecs(1);
        const DevReply next = login(f.main, phone, demoPassword(3));
        // The default of true makes a missing field fail here, so the reply must say explicitly
        // that no enrolment is asked for.
        QCOMPARE(details(next).value("enrol").toBool(true), false);
        // Both tries use the challenge of this one new sign-in; the refused one does not use it
        // up.
        const auto verify = [&](const QString &c) {
            return f.main.handle(
                post(QStringLiteral("/auth/login/second-factor"), {{"challenge", challengeOf(next)}, {"code", c}}));
        };
        // One second later the code may still be the current one, but confirming already spent it.
        QCOMPARE(verify(code).status, 401);
        QCOMPARE(verify(backup[3].toString()).status, 200);
    }

    // The accepted length runs from 10 to 128 characters, both ends included. The rows stand just
    // inside and just outside of it, and the rest cover passwords that equal something already
    // known.
    void passwordChange_data()
    {
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QStringList>("reasons"); // empty: accepted

        QTest::newRow("nine characters") << "abcdefgh1" << QStringList{"TOO_SHORT"};
        QTest::newRow("129 characters") << QString(129, QLatin1Char('x')) << QStringList{"TOO_LONG"};
        QTest::newRow("the temporary one") << demoPassword(4) << QStringList{"SAME_AS_TEMPORARY"};
        QTest::newRow("the login") << "+77001000004" << QStringList{"SAME_AS_LOGIN"};
        // The comparison with the login is made on the phone number and not on the text: this form
        // and the ten digits in the next row both mean +77001000004.
        QTest::newRow("the login typed with 8") << "8 700 100 00 04" << QStringList{"SAME_AS_LOGIN"};
        QTest::newRow("the login without country code") << "7001000004" << QStringList{"SAME_AS_LOGIN"};
        // Ten letters are 20 bytes in UTF-8. The row also shows that neither digits nor Latin
        // letters are demanded.
        QTest::newRow("ten Cyrillic letters") << QStringLiteral("парольдома") << QStringList{};
        QTest::newRow("128 characters") << QString(128, QLatin1Char('y')) << QStringList{};
    }
    void passwordChange()
    {
        QFETCH(QString, newPassword);
        QFETCH(QStringList, reasons);
        Fixture f;
        const QString phone = QStringLiteral("+77001000004");
        // Signed in with the temporary password, so until the change succeeds this token is
        // blocked from /me with 403.
        const QByteArray token = bearer(login(f.main, phone, demoPassword(4)));
        DevRequest change = post(QStringLiteral("/auth/password"),
                                 {{"currentPassword", demoPassword(4)}, {"newPassword", newPassword}}, token);
        const DevReply reply = f.main.handle(change);
        if (!reasons.isEmpty()) {
            QCOMPARE(reply.status, 422);
            QCOMPARE(errorCode(reply), QStringLiteral("VALIDATION_FAILED"));
            // Looks for each expected code among those given, so a password may be refused for
            // further reasons as well.
            for (const QString &r : reasons)
                QVERIFY2(reasonCodes(reply, QStringLiteral("newPassword")).contains(r), reply.body.constData());
            // A refused change must leave the account as it was: the token still meets the demand
            // for a new password.
            QCOMPARE(f.main.handle(get(QStringLiteral("/me"), token)).status, 403);
            return;
        }
        QCOMPARE(reply.status, 200);
        // The same sign-in goes on, and the new password is the password from now on.
        QCOMPARE(f.main.handle(get(QStringLiteral("/me"), token)).status, 200);
        // The old password stops working at once, while the token obtained with it goes on.
        QCOMPARE(login(f.main, phone, demoPassword(4)).status, 401);
        const DevReply again = login(f.main, phone, newPassword);
        QCOMPARE(again.status, 200);
        // The default of true means the field has to be present and false for the check to pass.
        QCOMPARE(again.json().value("passwordChangeRequired").toBool(true), false);
    }

    void passwordChangeWithAuthenticator()
    {
        Fixture f;
        const QString phone = QStringLiteral("+77001000002");
        // None of the sheet's accounts is used here with both a temporary password and an
        // authenticator, so the flag is set in the server's state itself. This works because
        // account() gives access to the live record.
        f.account(phone).temporaryPassword = true;
        const QString challenge = challengeOf(login(f.main, phone, demoPassword(2)));
        const QByteArray token = bearer(f.main.handle(post(
            QStringLiteral("/auth/login/second-factor"), {{"challenge", challenge}, {"code", f.currentCode(phone)}})));
        // Entries of `extra` replace the defaults of the same name, so a case can add a code or
        // put a bad new password in place of the good one.
        auto change = [&](const QJsonObject &extra) {
            QJsonObject body{{"currentPassword", demoPassword(2)}, {"newPassword", "a-much-better-one"}};
            for (auto it = extra.begin(); it != extra.end(); ++it)
                body.insert(it.key(), it.value());
            return f.main.handle(post(QStringLiteral("/auth/password"), body, token));
        };
        // With an authenticator the current password alone is not enough. The missing code is
        // reported as a reason on its field, like any other form error.
        QCOMPARE(reasonCodes(change({}), QStringLiteral("code")), QStringList{"REQUIRED"});
        // The code is valid and the password is not. The order inside the server matters: were the
        // code spent before the password is judged, the corrected second try with the same code
        // would fail.
        QCOMPARE(reasonCodes(change({{"code", f.sheet[1].backupCodes[9]}, {"newPassword", "short"}}),
                             QStringLiteral("newPassword")),
                 QStringList{"TOO_SHORT"});
        // The refused password did not spend the code.
        QCOMPARE(change({{"code", f.sheet[1].backupCodes[9]}}).status, 200);
    }

    // Follows one point from refused bindings through its binding and its own calls to its
    // disconnection, and checks who may disconnect it.
    void pointLife()
    {
        Fixture f;
        const QByteArray admin = bearer(login(f.main, QStringLiteral("+77001000001"), demoPassword(1)));
        auto bind = [&](const QJsonObject &body) {
            return f.main.handle(post(QStringLiteral("/devices/bind"), body, admin));
        };

        const DevReply kiosk = bind({{"restaurantId", "br-abaya"}, {"kind", "KIOSK"}, {"name", "Касса"}});
        QCOMPARE(kiosk.status, 422);
        QCOMPARE(reasonCodes(kiosk, QStringLiteral("kind")), QStringList{"INVALID"});
        // The name is trimmed before it is checked, so two spaces count as no name at all.
        QCOMPARE(reasonCodes(bind({{"restaurantId", "br-abaya"}, {"kind", "CHECKIN_POINT"}, {"name", "  "}}),
                             QStringLiteral("name")),
                 QStringList{"REQUIRED"});
        // This branch is not one of the administrator's three. It is answered as not found,
        // without telling that it exists elsewhere.
        QCOMPARE(bind({{"restaurantId", "br-kabanbay"}, {"kind", "CHECKIN_POINT"}, {"name", "Чужой"}}).status, 404);

        // The blanks around the name are there on purpose: /devices/me must give back the trimmed
        // "Касса 1".
        const DevReply bound = bind({{"restaurantId", "br-abaya"}, {"kind", "CHECKIN_POINT"}, {"name", " Касса 1 "}});
        QCOMPARE(bound.status, 201);
        const QString token = bound.json().value("deviceToken").toString();
        QVERIFY(token.size() > 40);
        const QByteArray device = "Device " + token.toLatin1();
        // Only its hash is kept.
        QVERIFY(!QJsonDocument(f.world.state.toJson()).toJson().contains(token.toLatin1()));

        // With nothing but its token the point learns its network, its branch and how to reach the
        // branch's edge server, including the fingerprint to expect there.
        const QJsonObject me = f.main.handle(get(QStringLiteral("/devices/me"), device)).json();
        QCOMPARE(me.value("kind").toString(), checkinPoint);
        QCOMPARE(me.value("companyId").toString(), QStringLiteral("net-dastarkhan"));
        QCOMPARE(me.value("restaurantName").toString(), QStringLiteral("Dastarkhan · Абая 10"));
        QCOMPARE(me.value("name").toString(), QStringLiteral("Касса 1"));
        QCOMPARE(me.value("branchEdgeUrl").toString(), QStringLiteral("https://127.0.0.1:8443/api/v1"));
        QCOMPARE(me.value("branchEdgeFingerprint").toString(), QString(64, QLatin1Char('a')));

        QCOMPARE(f.main.handle(get(QStringLiteral("/version"), device))
                     .json()
                     .value("minAppVersions")
                     .toObject()
                     .value("checkin")
                     .toString(),
                 QStringLiteral("0.1.0"));
        QCOMPARE(f.main.handle(get(QStringLiteral("/devices/me"), admin)).status, 401);
        QCOMPARE(f.main.handle(get(QStringLiteral("/shift-qr/current"), admin)).status, 401);

        // Disconnecting takes the right, in the same network.
        const QString id = me.value("id").toString();
        const QJsonObject reason{{"reason", "Отключено на устройстве"}};
        // Two refusals with different meanings: the manager is in the right network but lacks the
        // right (403), while the administrator of net-sushi is not even told that the point exists
        // (404).
        const QByteArray manager = bearer(login(f.main, QStringLiteral("+77001000005"), demoPassword(5)));
        QCOMPARE(f.main.handle(post(QStringLiteral("/devices/%1/deactivate").arg(id), reason, manager)).status, 403);
        const QByteArray other =
            bearer(login(f.main, QStringLiteral("+77001000006"), demoPassword(6), QStringLiteral("net-sushi")));
        QCOMPARE(f.main.handle(post(QStringLiteral("/devices/%1/deactivate").arg(id), reason, other)).status, 404);
        // Proves that the two refused attempts changed nothing before the real one is made.
        QCOMPARE(f.main.handle(get(QStringLiteral("/shift-qr/current"), device)).status, 200);
        QCOMPARE(f.main.handle(post(QStringLiteral("/devices/%1/deactivate").arg(id), reason, admin)).status, 200);

        // A disconnected point is still recognised and gets a code of its own, so that it can tell
        // being disconnected from other failures. This holds for every call that takes its token.
        for (const char *path : {"/devices/me", "/shift-qr/current"}) {
            const DevReply revoked = f.main.handle(get(QLatin1String(path), device));
            QCOMPARE(revoked.status, 401);
            QCOMPARE(errorCode(revoked), QStringLiteral("DEVICE_REVOKED"));
        }
    }

    void networkTheme()
    {
        Fixture f;
        const QByteArray device = bindPoint(f);
        const QJsonObject theme = f.main.handle(get(QStringLiteral("/network-theme"), device)).json();
        QCOMPARE(theme.value("companyId").toString(), QStringLiteral("net-dastarkhan"));
        QCOMPARE(theme.value("brandColor").toString(), QStringLiteral("#C2410C"));
        // Fixes the number of colours as well as their values: a colour added to the palette has
        // to be added to this check.
        QCOMPARE(theme.value("palette").toObject().keys().size(), 5);
        QCOMPARE(theme.value("palette").toObject().value("color").toString(), QStringLiteral("#C2410C"));
        QCOMPARE(theme.value("logoUrl").toString(), QStringLiteral("http://127.0.0.1:8480/logos/net-dastarkhan.png"));

        // The logo is asked for without an Authorization header, as a plain image download, and
        // its path is the one named in logoUrl.
        DevRequest logo;
        logo.path = QStringLiteral("/logos/net-dastarkhan.png");
        const DevReply image = f.main.handle(logo);
        QCOMPARE(image.status, 200);
        // The first four bytes of every PNG file. The hex escape ends before the P, since P is no
        // hex digit.
        QVERIFY(image.body.startsWith("\x89PNG"));

        // The same theme keeps its version; a new brand colour gives a new one.
        const QString version = theme.value("version").toString();
        QCOMPARE(f.main.handle(get(QStringLiteral("/network-theme"), device)).json().value("version").toString(),
                 version);
        // Changed in the state directly, with no call in between. The next request must already
        // show it, so the theme has to be worked out from the state when asked for.
        f.world.state.networks[0].brandColor = QStringLiteral("#0000FF");
        const QJsonObject changed = f.main.handle(get(QStringLiteral("/network-theme"), device)).json();
        QVERIFY(changed.value("version").toString() != version);
        // Derived from the brand colour, not stored: for #0000FF red and green rise from 0 to 0x75
        // while blue stays at 0xFF.
        QCOMPARE(changed.value("palette").toObject().value("darkAccent").toString(), QStringLiteral("#7575FF"));
    }

    // Checks the life of a branch's code around the moment of renewal, then what the signature
    // protects, then a branch whose code does not change.
    void rotatingCode()
    {
        Fixture f;
        const QByteArray device = bindPoint(f);
        auto current = [&] { return f.main.handle(get(QStringLiteral("/shift-qr/current"), device)).json(); };

        const QJsonObject first = current();
        const QDateTime refreshAt = QDateTime::fromString(first.value("refreshAt").toString(), Qt::ISODateWithMs);
        QCOMPARE(first.value("mode").toString(), QStringLiteral("ROTATING"));
        // Renewal falls on the clock's half minute and not 30 seconds after the request. The
        // fixture starts at 09:00:10, so the first code has 20 seconds left.
        QCOMPARE(refreshAt, QDateTime(QDate(2025, 3, 1), QTime(9, 0, 30), Qt::UTC));

        // The last millisecond of the window: the code must still be the same.
        f.now = refreshAt.addMSecs(-1);
        QCOMPARE(current().value("qr").toString(), first.value("qr").toString());
        // Asked again before the renewal: counted as a repeat.
        QCOMPARE(f.world.codesServed, 2);
        QCOMPARE(f.world.codesRepeated, 1);
        // At refreshAt itself the new code is due. Being served a new one is no repeat, so the
        // counter stays at 1.
        f.now = refreshAt;
        const QJsonObject second = current();
        QCOMPARE(f.world.codesRepeated, 1);
        QVERIFY(second.value("qr").toString() != first.value("qr").toString());
        QCOMPARE(QDateTime::fromString(second.value("refreshAt").toString(), Qt::ISODateWithMs), refreshAt.addSecs(30));

        // The content is signed: the code just replaced still checks, an older or forged one does not.
        const QByteArray &secret = f.world.state.codeSecret;
        // Checked at 09:00:30, when the first code has just been replaced: a phone that scanned it
        // a moment ago is still accepted. At 09:01:00 it is two windows old and gives no branch.
        QCOMPARE(branchOfShiftCode(secret, first.value("qr").toString(), f.now), std::optional<QString>("br-abaya"));
        QVERIFY(!branchOfShiftCode(secret, first.value("qr").toString(), f.now.addSecs(30)));
        // The branch id stands readable in the code, so it can be swapped for another. The
        // signature no longer fits the changed text, and the code is refused even within its
        // window.
        QString forged = second.value("qr").toString().replace(QStringLiteral("br-abaya"), QStringLiteral("br-dostyk"));
        QVERIFY(!branchOfShiftCode(secret, forged, f.now));

        // A branch with a printed code keeps one code.
        const QByteArray fixed = bindPoint(f, QStringLiteral("br-dostyk"));
        const QJsonObject printed = f.main.handle(get(QStringLiteral("/shift-qr/current"), fixed)).json();
        QCOMPARE(printed.value("mode").toString(), QStringLiteral("STATIC"));
        // An hour is 120 renewals of a rotating code; the printed one has to stay the same, as it
        // hangs on paper.
        f.now = f.now.addSecs(3600);
        QCOMPARE(f.main.handle(get(QStringLiteral("/shift-qr/current"), fixed)).json().value("qr"),
                 printed.value("qr"));
    }

    // Plays the three ways the cloud can be missing (a branch cut off, a gateway's error page,
    // silence) and checks each time what the point gets from the cloud and from its edge server.
    void edgeAndOutages()
    {
        Fixture f;
        const QByteArray device = bindPoint(f);
        // Both objects work on the same world, so a point bound through the cloud is known to the
        // edge at once, and both make the same code.
        CloudApi edge = CloudApi::edgeOf(f.world, QStringLiteral("br-abaya"));
        auto code = [&](CloudApi &api) { return api.handle(get(QStringLiteral("/shift-qr/current"), device)); };

        // While the cloud is reachable the edge gives the code without marking it as its own. The
        // default of true makes a missing field fail.
        QCOMPARE(code(edge).json().value("byEdge").toBool(true), false);
        QCOMPARE(code(edge).json().value("qr"), code(f.main).json().value("qr"));
        // The edge answers the calls of points, not those of signed-in users, so this path does
        // not exist there.
        QCOMPARE(edge.handle(get(QStringLiteral("/me"))).status, 404);
        // A point of another branch is not known to this edge server.
        QCOMPARE(code(edge).status, 200);
        const QByteArray elsewhere = bindPoint(f, QStringLiteral("br-satpaeva"));
        // The token is valid for the cloud, as the check during the cut below shows, but the edge
        // serves one branch and refuses it.
        QCOMPARE(edge.handle(get(QStringLiteral("/shift-qr/current"), elsewhere)).status, 401);

        // The branch loses its internet: the cloud is out of reach, the edge answers alone.
        f.world.cutBranches.insert(QStringLiteral("br-abaya"));
        // No status to check here: the reply tells the server to drop the connection, as a point
        // without internet would see it. The point of br-satpaeva still gets its 200, so the cut
        // concerns one branch.
        QCOMPARE(code(f.main).disposition, Disposition::drop);
        QCOMPARE(code(edge).json().value("byEdge").toBool(), true);
        QCOMPARE(f.main.handle(get(QStringLiteral("/shift-qr/current"), elsewhere)).status, 200);
        f.world.cutBranches.clear();
        QCOMPARE(code(f.main).status, 200);

        // The whole cloud down behind a gateway: its own page, no JSON error.
        f.world.outages.insert(QStringLiteral("main"), Outage::gateway);
        const DevReply gateway = code(f.main);
        // The point must cope with an error that is not the API's own, so the body is HTML and
        // json() has to come out empty.
        QCOMPARE(gateway.status, 502);
        QVERIFY(gateway.header("Content-Type").startsWith("text/html"));
        QVERIFY(gateway.json().isEmpty());
        QCOMPARE(code(edge).json().value("byEdge").toBool(), true);
        // Replaces the gateway outage under the same key. Now the request is held without an
        // answer, so a client learns of it by its own timeout.
        f.world.outages.insert(QStringLiteral("main"), Outage::silent);
        QCOMPARE(code(f.main).disposition, Disposition::hold);
    }

    void language_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("kazakh");
        // A language without a weight counts as 1, so Kazakh wins over 0.5.
        QTest::newRow("point in Kazakh") << QByteArray("kk, ru;q=0.5") << true;
        QTest::newRow("point in Russian") << QByteArray("ru") << false;
        // The weight decides and not the order: 0.8 beats 0.4 although Russian comes first. The
        // region in kk-KZ does not matter.
        QTest::newRow("weights") << QByteArray("ru;q=0.4, kk-KZ;q=0.8") << true;
        // A language the server does not speak, like an empty header, must not end in Kazakh.
        QTest::newRow("another language") << QByteArray("en-US") << false;
        QTest::newRow("none") << QByteArray() << false;
    }
    void language()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, kazakh);
        QCOMPARE(langOf(header) == Lang::kk, kazakh);
    }

    // The sheet keeps the passwords and codes as they were handed out, while the state moves on.
    // The table has to join the two, so that it does not offer a password or code that no longer
    // works.
    void demoSheetShowsTheStateNow()
    {
        Fixture f;
        // Finds an account's line by the phone it starts with, leading blanks aside, or gives an
        // empty string.
        auto lineOf = [](const QString &table, const QString &phone) {
            for (const QString &line : table.split(QLatin1Char('\n'))) {
                if (line.trimmed().startsWith(phone))
                    return line;
            }
            return QString();
        };
        QString table = sheetTable(f.sheet, f.world.state, f.now);
        QVERIFY(lineOf(table, QStringLiteral("+77001000004")).contains(demoPassword(4)));
        QVERIFY(lineOf(table, QStringLiteral("+77001000004")).contains(QStringLiteral("temporary password")));
        QVERIFY(lineOf(table, QStringLiteral("+77001000002")).contains(QStringLiteral("10 of 10 backup codes left")));

        // Since the sheet was made: a password changed, a backup code used, an authenticator
        // set up, an account locked.
        f.account(QStringLiteral("+77001000004")).passwordHash =
            PasswordHash::make(QStringLiteral("another-one-1"), 1000);
        // Copied before use, to check afterwards that this very code is gone from the table.
        const QString used = f.sheet[1].backupCodes.first();
        QVERIFY(BackupCodes::use(f.account(QStringLiteral("+77001000002")), used));
        f.account(QStringLiteral("+77001000003")).authenticator = Authenticator{QByteArray(20, 'k'), -1};
        f.account(QStringLiteral("+77001000005")).lockedUntil = f.now.addSecs(600);

        // Built again, because the table is plain text and does not follow the state.
        table = sheetTable(f.sheet, f.world.state, f.now);
        QVERIFY(!lineOf(table, QStringLiteral("+77001000004")).contains(demoPassword(4)));
        QVERIFY(lineOf(table, QStringLiteral("+77001000004")).contains(QStringLiteral("(changed)")));
        QVERIFY(lineOf(table, QStringLiteral("+77001000002")).contains(QStringLiteral("9 of 10 backup codes left")));
        // The spent code is left out, while one still good is printed as before: the codes in the
        // sheet are matched against the hashes that remain.
        QVERIFY(!table.contains(used));
        QVERIFY(table.contains(f.sheet[1].backupCodes.last()));
        QVERIFY(lineOf(table, QStringLiteral("+77001000003")).contains(QStringLiteral("authenticator set up since")));
        // The lock set 600 seconds ahead of the fixture's 09:00:10 is shown as a time of day.
        QVERIFY(lineOf(table, QStringLiteral("+77001000005")).contains(QStringLiteral("locked until 09:10:10")));
    }

    void directoryAndDownloads()
    {
        Fixture f;
        QTemporaryDir folder;
        // The port the download addresses are made with; it has to be set before a release is
        // published and its address compared below.
        f.world.addresses.servicesPort = 8490;
        ServicesApi services(f.world, folder.path());
        auto lookup = [&](const QString &phone) {
            DevRequest r = post(QStringLiteral("/directory/sign-in"), {{"phone", phone}});
            return services.handle(r);
        };
        // One phone can have accounts on several servers. The directory names each with its
        // address, and the second one here listens on port 8481.
        const QJsonArray both = lookup(QStringLiteral("+77001000007")).json().value("servers").toArray();
        QCOMPARE(both.size(), 2);
        QCOMPARE(both[1].toObject().value("serverUrl").toString(), QStringLiteral("http://127.0.0.1:8481/api/v1"));
        // An unknown phone is no error but an empty list; a text that is no phone at all is
        // refused with 422.
        QCOMPARE(lookup(QStringLiteral("+77009999999")).json().value("servers").toArray().size(), 0);
        QCOMPARE(lookup(QStringLiteral("12")).status, 422);

        // Ten lookups are allowed and the eleventh is limited. The three lookups of other numbers
        // just before do not count, so the limit is kept for each phone and not for all of them
        // together.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(lookup(QStringLiteral("+77001000001")).status, 200);
        const DevReply limited = lookup(QStringLiteral("+77001000001"));
        QCOMPARE(limited.status, 429);
        // The time to wait is given twice, in the error's details and in the Retry-After header
        // that any HTTP client understands.
        QVERIFY(details(limited).value("retryAfterSeconds").toInt() > 0);
        QVERIFY(!limited.header("Retry-After").isEmpty());
        f.now = f.now.addSecs(60);
        QCOMPARE(lookup(QStringLiteral("+77001000001")).status, 200);

        // The usual connectivity probe: 204 with no content tells a client that it has internet
        // and is not behind a login page.
        DevRequest probe;
        probe.path = QStringLiteral("/generate_204");
        QCOMPARE(services.handle(probe).status, 204);

        // A published release names its file's real digest and size, or a wrong digest on purpose.
        auto latest = [&] {
            DevRequest r;
            r.path = QStringLiteral("/manifest.json");
            return services.handle(r)
                .json()
                .value("apps")
                .toObject()
                .value("checkin")
                .toObject()
                .value("latest")
                .toObject();
        };
        // Takes just the path out of the release's address and asks the same object, since no
        // socket is listening on the port it names.
        auto fileOf = [&](const QJsonObject &release) {
            DevRequest r;
            r.path = QUrl(release.value("url").toString()).path();
            return services.handle(r).body;
        };
        // Version and build number both go into the file name: 0.2.0 and 18 give
        // tarvo-checkin-0.2.0-18.exe.
        Releases::publish(f.world, folder.path(), QStringLiteral("0.2.0"), 18);
        QJsonObject release = latest();
        QCOMPARE(release.value("version").toString(), QStringLiteral("0.2.0"));
        QCOMPARE(release.value("url").toString(),
                 QStringLiteral("http://127.0.0.1:8490/downloads/tarvo-checkin-0.2.0-18.exe"));
        QByteArray bytes = fileOf(release);
        QCOMPARE(release.value("size").toInteger(), bytes.size());
        QCOMPARE(release.value("sha256").toString(),
                 QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));

        // The installer, started as the point's runner starts it, records how it was
        // started and installs nothing.
        const QString program = folder.filePath(QStringLiteral("run-copy"));
        QFile copy(program);
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
        // Has to come before the start: it writes out what is still buffered, and Linux refuses to
        // run a file that is open for writing.
        copy.close();
        // A newly written file is not executable on Unix, so the right to run it is added.
        copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QProcess installer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString record = folder.filePath(QStringLiteral("record"));
        // Tells the installer where to write its record; the rest of the environment is passed on
        // unchanged.
        environment.insert(QStringLiteral("TARVO_INSTALLER_RECORD"), record);
        installer.setProcessEnvironment(environment);
        // The second switch holds a backslash and a space, to prove that an argument arrives whole
        // and is not split or unescaped on the way.
        const QStringList switches{QStringLiteral("/SILENT"), QStringLiteral("/LOG=C:\\a b\\x.log")};
        installer.start(program, switches);
        QVERIFY(installer.waitForFinished(5000));
        QCOMPARE(installer.exitCode(), 0);
        QFile written(record);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // One line each for the program, its two switches and the closing "--". The empty entry at
        // the end comes from splitting after the last line break.
        QCOMPARE(QString::fromUtf8(written.readAll()).split(QLatin1Char('\n')),
                 (QStringList{program} + switches + QStringList{QStringLiteral("--"), QString()}));

        // The last argument asks for a wrong digest, so that a client's check of its download can
        // be tried out.
        Releases::publish(f.world, folder.path(), QStringLiteral("0.3.0"), 19, true);
        release = latest();
        bytes = fileOf(release);
        // The wrong digest still has the 64 hex digits of a SHA-256, so it fails on comparing it
        // with the file and not on its form.
        QCOMPARE(release.value("sha256").toString().size(), 64);
        QVERIFY(release.value("sha256").toString()
                != QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    }
};

// Runs the tests on a QCoreApplication, without a display. The moc file has to be included after
// it because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestDevServerApi)
#include "tst_devserver_api.moc"
