/*
 * Drives the state objects behind the entry screens without a window: sign-in with its later
 * steps, the choice of a branch and point name, and the connection settings, plus the two helpers
 * that shorten an address and recognise a local host. A test gives a state a callback that records
 * its arguments and returns a prepared reply, awaits the state's action, then checks the step,
 * texts and errors left behind. Sign-in replies form a chain: the reply to one step carries the
 * callback that the next step calls, so a reply has to be in place before the action that consumes
 * it. Where the busy period itself matters, a gate holds the answer back.
 */
#include "CoroTest.h"
#include "i18n/CorvatStrings.h"
#include "widgets/CorvatBindPlaceState_p.h"
#include "widgets/CorvatConnectionSettingsState.h"
#include "widgets/CorvatSignInState_p.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Holds an action until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    // The signal is not remembered: a coroutine that begins to wait after open() stays suspended
    // until the next one. Start the action first, then open the gate.
    void open() { emit opened(); }
signals:
    void opened();
};

namespace {

// The password error rows expect texts from this same edition, which is also handed to
// _checkNew(), so rewording an error needs no change in those rows.
const CorvatStrings &ru = corvatStringsFor(QStringLiteral("ru"));

// The three flags are all bool, so a swapped pair still compiles. atFields puts the message under
// the field, connection marks a failure that offers the retry, and restart sends the state back to
// the password step.
CorvatSignInNext failed(QString message, bool atFields, bool connection, bool restart)
{
    return std::make_shared<CorvatSignInFailed>(std::move(message), atFields, connection, restart);
}

// The test's actions record their call at once and answer through these. (Named
// coroutines rather than coroutine lambdas: GCC 12 destroys a coroutine lambda's
// by-value parameters twice.)
template<typename T>
QCoro::Task<T> now(T value)
{
    co_return value;
}

// The reply is taken by value, so the suspended coroutine owns it. The gate is held only by
// pointer and has to outlive the wait.
QCoro::Task<CorvatSignInNext> afterGate(Gate *gate, CorvatSignInNext next)
{
    co_await qCoro(gate, &Gate::opened);
    co_return next;
}

// A code reply whose submit gives the replies queued in `answers` and records the codes.
struct CodeScript {
    QStringList sent;
    QList<CorvatSignInNext> answers;

    std::shared_ptr<CorvatSignInCode> reply()
    {
        auto code = std::make_shared<CorvatSignInCode>();
        code->networkName = QStringLiteral("Kaganat");
        // An ordinary lambda, not a coroutine: the code is recorded at the call, before the
        // returned task is awaited. It captures this, so the script must stay alive and in place
        // for as long as one of its replies can be submitted.
        code->submit = [this](QString text) {
            sent.append(text);
            // An empty queue gives a null reply; takeFirst() must not be called on an empty list.
            return now(answers.isEmpty() ? CorvatSignInNext() : answers.takeFirst());
        };
        return code;
    }
};

// A sign-in state whose onSignIn gives `first` and counts its calls.
struct Screen {
    CorvatSignInState state;
    int signIns = 0;
    QStringList logins;
    // Read at each call, not when the callback is set, so a test can fill it after construction
    // and change it between attempts. Left null, a sign-in ends without a failure and stays on the
    // password step.
    CorvatSignInNext first;

    // The callback captures this, so a Screen has to stay where it was built. Phone and password
    // are filled in because submit() does not reach the callback while either is missing.
    Screen()
    {
        state.setOnSignIn([this](QString login, QString password) {
            ++signIns;
            // Joining both arguments lets one comparison cover them, as in "+7 700 100 00
            // 01|temporary-1".
            logins.append(login + QLatin1Char('|') + password);
            return now(first);
        });
        state.setPhone(QStringLiteral("+7 700 100 00 01"));
        state.setPassword(QStringLiteral("temporary-1"));
    }
};

} // namespace

class TestEntryStates : public QObject {
    Q_OBJECT

private slots:
    // The two fields are judged differently: a phone made only of spaces counts as missing, while
    // a password of one space counts as given.
    void submitNeedsPhoneAndPassword_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("signIns");
        QTest::newRow("blank phone") << "   "
                                     << "secret" << 0;
        QTest::newRow("empty password") << "+7 700 100 00 01"
                                        << "" << 0;
        QTest::newRow("blank password is sent as typed") << "+7 700 100 00 01"
                                                         << " " << 1;
        // The spaces around the phone decide nothing and are not removed: the callback is expected
        // to record " +7 700 100 00 01 |secret".
        QTest::newRow("both") << " +7 700 100 00 01 "
                              << "secret" << 1;
    }

    void submitNeedsPhoneAndPassword()
    {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(int, signIns);
        Screen screen;
        screen.state.setPhone(phone);
        screen.state.setPassword(password);
        await(screen.state.submit());
        QCOMPARE(screen.signIns, signIns);
        if (signIns)
            QCOMPARE(screen.logins, QStringList{phone + QLatin1Char('|') + password});
        // Holds for both kinds of row: a submit refused for a missing field shows no message, and
        // a null reply is not a failure.
        QVERIFY(!screen.state.hasFailure());
        QCOMPARE(screen.state.step(), CorvatSignInState::Password);
    }

    // Where a failure of the password step is shown: under the field, or in the problem
    // box with or without the retry.
    void passwordStepFailures_data()
    {
        QTest::addColumn<bool>("atFields");
        QTest::addColumn<bool>("connection");
        QTest::newRow("wrong password") << true << false;
        QTest::newRow("no internet") << false << true;
        QTest::newRow("other") << false << false;
    }

    // restart is false in each row, so the step stays where it was and the typed password
    // survives. codeStep() covers a failure with restart set.
    void passwordStepFailures()
    {
        QFETCH(bool, atFields);
        QFETCH(bool, connection);
        Screen screen;
        screen.first = failed(QStringLiteral("Неверный номер или пароль"), atFields, connection, false);
        await(screen.state.submit());
        QCOMPARE(screen.state.step(), CorvatSignInState::Password);
        QVERIFY(screen.state.hasFailure());
        QCOMPARE(screen.state.failureAtFields(), atFields);
        QCOMPARE(screen.state.failureConnection(), connection);
        QCOMPARE(screen.state.password(), QStringLiteral("temporary-1")); // kept for a retry
        QVERIFY(!screen.state.busy());
        // The next attempt clears the failure first.
        screen.first = {};
        // The null reply brings no failure of its own, so one still present afterwards could only
        // be the old one.
        await(screen.state.submit());
        QVERIFY(!screen.state.hasFailure());
    }

    // One reply object serves both codes: the wrong code leaves the state on the code step, so the
    // second sendCode() reaches the same submit. Each answer is queued just before the call that
    // takes it.
    void codeStep()
    {
        Screen screen;
        CodeScript script;
        screen.first = script.reply();
        await(screen.state.submit());
        QCOMPARE(screen.state.step(), CorvatSignInState::Code);
        QCOMPARE(screen.state.replyNetworkName(), QStringLiteral("Kaganat"));

        // A wrong code stays on the code step, at the field.
        script.answers = {failed(QStringLiteral("Неверный код"), true, false, false)};
        await(screen.state.sendCode(QStringLiteral("123456")));
        QCOMPARE(screen.state.step(), CorvatSignInState::Code);
        QVERIFY(screen.state.failureAtFields());

        // An expired challenge goes back to the password step, the password emptied and
        // the message in the problem box.
        script.answers = {failed(QStringLiteral("Срок истёк"), false, false, true)};
        await(screen.state.sendCode(QStringLiteral("654321")));
        QCOMPARE(screen.state.step(), CorvatSignInState::Password);
        QCOMPARE(screen.state.password(), QString());
        QCOMPARE(screen.state.phone(), QStringLiteral("+7 700 100 00 01"));
        QCOMPARE(screen.state.failureMessage(), QStringLiteral("Срок истёк"));
        QVERIFY(!screen.state.failureAtFields());
        QCOMPARE(script.sent, (QStringList{"123456", "654321"}));
    }

    // Goes from the password through Enrol and Codes and back again. The replies are built in
    // reverse, last step first, because confirm must already hold the backup codes it hands on.
    void enrolThroughCodes()
    {
        Screen screen;
        int done = 0;
        auto codes = std::make_shared<CorvatSignInBackupCodes>();
        codes->codes = QStringList{"A1", "B2"};
        codes->done = [&done] {
            ++done;
            return now(failed(QStringLiteral("Не удалось"), false, false, true));
        };
        auto enrol = std::make_shared<CorvatSignInEnrol>();
        enrol->setup = CorvatTotpSetup{QStringLiteral("otpauth://totp/x?secret=AB"), QStringLiteral("AB CD"),
                                       QStringLiteral("tarvo")};
        // The explicit conversion matters: now() deduces its type from the argument, and a bare
        // codes would make a task of the derived pointer instead of CorvatSignInNext. The captured
        // shared pointer keeps the codes alive as long as the enrolment reply.
        enrol->confirm = [codes](QString) { return now(CorvatSignInNext(codes)); };
        screen.first = enrol;
        await(screen.state.submit());
        QCOMPARE(screen.state.step(), CorvatSignInState::Enrol);
        QCOMPARE(screen.state.totpKey(), QStringLiteral("AB CD"));
        await(screen.state.sendCode(QStringLiteral("111111")));
        QCOMPARE(screen.state.step(), CorvatSignInState::Codes);
        QCOMPARE(screen.state.backupCodes(), (QStringList{"A1", "B2"}));
        // A failure while finishing starts again at the password step, the codes gone.
        await(screen.state.codesSaved());
        QCOMPARE(done, 1);
        QCOMPARE(screen.state.step(), CorvatSignInState::Password);
        QCOMPARE(screen.state.backupCodes(), QStringList());
        // The state has left the codes step, so this call is ignored and done stays at 1.
        await(screen.state.codesSaved());
        QCOMPARE(done, 1);
    }

    // Lengths 9, 10, 128 and 129 stand on both sides of the two limits, 10 and 128. The repeat is
    // compared separately from the length, so a row can expect one error, both or none.
    void checkNew_data()
    {
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("newError");
        QTest::addColumn<QString>("repeatError");
        const QString ten = QStringLiteral("abcdefghij");
        QTest::newRow("9") << ten.left(9) << ten.left(9) << ru.newPasswordLength() << QString();
        QTest::newRow("10, good") << ten << ten << QString() << QString();
        // The text has 11 characters and so passes the length check; only its match with the
        // temporary password given to _checkNew() rejects it.
        QTest::newRow("10, the temporary one")
            << QStringLiteral("temporary-1") << QStringLiteral("temporary-1") << ru.newPasswordSame() << QString();
        QTest::newRow("128") << QString(128, 'x') << QString(128, 'x') << QString() << QString();
        QTest::newRow("129") << QString(129, 'x') << QString(129, 'x') << ru.newPasswordLength() << QString();
        // "abc" against "abcdefghij": three characters are too few and the two texts differ, so
        // both errors are expected together.
        QTest::newRow("short and differing") << ten.left(3) << ten << ru.newPasswordLength() << ru.passwordsDiffer();
        QTest::newRow("differing") << ten << ten + 'k' << QString() << ru.passwordsDiffer();
    }

    void checkNew()
    {
        QFETCH(QString, newPassword);
        QFETCH(QString, repeat);
        QFETCH(QString, newError);
        QFETCH(QString, repeatError);
        const QMap<QString, QString> errors =
            CorvatSignInState::_checkNew(newPassword, repeat, QStringLiteral("temporary-1"), ru);
        QCOMPARE(errors.value(QStringLiteral("newPassword")), newError);
        QCOMPARE(errors.value(QStringLiteral("repeat")), repeatError);
        // value() gives an empty string for an absent key, so the two checks above would not
        // notice an entry with an empty text or an unexpected key. The count does: "short and
        // differing" needs 1 + 1 = 2, a good password 0.
        QCOMPARE(errors.size(), int(!newError.isEmpty()) + int(!repeatError.isEmpty()));
    }

    // Takes a single new-password reply through local errors, a request for a code, a plain
    // message, success and the way back. The queue in answers decides what each save() that gets
    // as far as sending receives.
    void newPasswordStep()
    {
        Screen screen;
        QList<std::pair<QString, std::optional<QString>>> sent;
        QList<std::optional<CorvatNewPasswordProblem>> answers;
        auto reply = std::make_shared<CorvatSignInNewPassword>();
        reply->withCode = false;
        reply->submit = [&](QString password, std::optional<QString> code) {
            sent.append({password, code});
            // No problem means the password was accepted, so an empty queue stands for success.
            return now(answers.isEmpty() ? std::optional<CorvatNewPasswordProblem>() : answers.takeFirst());
        };
        screen.first = reply;
        await(screen.state.submit());
        QCOMPARE(screen.state.step(), CorvatSignInState::NewPassword);
        QVERIFY(!screen.state.showCodeField());

        // Local errors: nothing is sent.
        screen.state.setNewPassword(QStringLiteral("short"));
        screen.state.setRepeat(QStringLiteral("other"));
        await(screen.state.save());
        QVERIFY(sent.isEmpty());
        QCOMPARE(CorvatSignInStatePrivate::fieldErrorMap(screen.state).keys(), (QStringList{"newPassword", "repeat"}));
        // Typing removes that field's error only.
        screen.state.setRepeat(QStringLiteral("short"));
        QCOMPARE(CorvatSignInStatePrivate::fieldErrorMap(screen.state).keys(), QStringList{"newPassword"});

        // The server wants a code: the field appears and takes the focus.
        QSignalSpy focus(&screen.state, &CorvatSignInState::codeErrorShown);
        CorvatNewPasswordProblem problem;
        problem.fields.insert(QStringLiteral("code"), QStringLiteral("Нужен код"));
        answers = {problem};
        screen.state.setNewPassword(QStringLiteral("long-enough-1"));
        screen.state.setRepeat(QStringLiteral("long-enough-1"));
        await(screen.state.save());
        QCOMPARE(sent.size(), 1);
        // The code field was still hidden when this was sent, so the code is absent altogether
        // rather than an empty string.
        QCOMPARE(sent.last().second, std::nullopt);
        QVERIFY(screen.state.showCodeField());
        QCOMPARE(CorvatSignInStatePrivate::fieldErrorMap(screen.state).value(QStringLiteral("code")),
                 QStringLiteral("Нужен код"));
        QCOMPARE(focus.size(), 1);

        // The trimmed code goes with the password; a message is shown as one.
        CorvatNewPasswordProblem message;
        message.message = QStringLiteral("Сервер занят");
        answers = {message};
        screen.state.setCode(QStringLiteral(" 123456 "));
        await(screen.state.save());
        QCOMPARE(sent.last().second, std::optional<QString>(QStringLiteral("123456")));
        QCOMPARE(screen.state.newPasswordMessage(), QStringLiteral("Сервер занят"));
        QVERIFY(CorvatSignInStatePrivate::fieldErrorMap(screen.state).isEmpty());

        // Accepted: nothing changes here; the owner replaces the screen.
        await(screen.state.save());
        // The three are the request for a code, the busy message and the accepted one. The save
        // with local errors is not among them.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(screen.state.step(), CorvatSignInState::NewPassword);

        // Back empties every password field and keeps the phone.
        screen.state.setPasswordShown(true);
        screen.state.back();
        QCOMPARE(screen.state.step(), CorvatSignInState::Password);
        QCOMPARE(screen.state.password(), QString());
        QCOMPARE(screen.state.newPassword(), QString());
        QCOMPARE(screen.state.repeat(), QString());
        QCOMPARE(screen.state.code(), QString());
        QCOMPARE(screen.state.phone(), QStringLiteral("+7 700 100 00 01"));
        QVERIFY(screen.state.passwordShown()); // shared by both steps
    }

    // startSubmit() returns while the answer is still pending, unlike an awaited submit(), so the
    // test can act during the busy period and even delete the state in it.
    void oneActionAtATimeAndDroppedWhenGone()
    {
        Gate gate;
        int calls = 0;
        // On the heap, because the test destroys it while an answer is on its way.
        auto *state = new CorvatSignInState;
        CodeScript script;
        state->setOnSignIn([&](QString, QString) {
            ++calls;
            return afterGate(&gate, script.reply());
        });
        state->setPhone(QStringLiteral("+77001000001"));
        state->setPassword(QStringLiteral("p"));
        state->startSubmit();
        QVERIFY(state->busy());
        state->startSubmit();
        state->goForgot();
        // The second startSubmit() and goForgot() both fell into the busy period and were ignored:
        // the callback ran once, and the step that follows is Code, as if neither had been called.
        QCOMPARE(calls, 1);
        gate.open();
        // Polls with the event loop running, since the state need not have taken in the answer by
        // the time open() returns.
        QTRY_VERIFY(!state->busy());
        QCOMPARE(state->step(), CorvatSignInState::Code);

        // The screen goes while the answer is on its way.
        state->goBack();
        // Without a password the submit would not reach the callback, and nothing would be waiting
        // at the gate when the state is deleted.
        state->setPassword(QStringLiteral("p"));
        state->startSubmit();
        QCOMPARE(calls, 2);
        delete state;
        // Lets afterGate() finish after its caller is gone. The short wait gives a late
        // continuation time to run; there is no value to compare, so touching the deleted state
        // would show only as a crash or a memory checker's report.
        gate.open();
        QTest::qWait(10);
    }

    // A single branch is selected by itself; with two the choice is left open, and with none there
    // is nothing to choose. The starting name is cut from the hint at a comma, and a hint without
    // one, such as "Касса", is taken whole.
    void bindPlace_data()
    {
        QTest::addColumn<int>("branches");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ready");
        QTest::newRow("one branch, selected at once") << 1 << ru.pointNameHint() << "Вход для сотрудников" << true;
        QTest::newRow("two branches, none yet") << 2 << ru.pointNameHint() << "Вход для сотрудников" << false;
        QTest::newRow("no branch") << 0 << ru.pointNameHint() << "Вход для сотрудников" << false;
        QTest::newRow("hint without a comma") << 1 << "Касса"
                                              << "Касса" << true;
    }

    void bindPlace()
    {
        QFETCH(int, branches);
        QFETCH(QString, hint);
        QFETCH(QString, name);
        QFETCH(bool, ready);
        CorvatBindPlaceState state;
        QVariantList list;
        // For branches = 2 this gives br-0 named B0 and br-1 named B1.
        for (int i = 0; i < branches; ++i)
            list.append(QVariantMap{{"id", QStringLiteral("br-%1").arg(i)}, {"name", QStringLiteral("B%1").arg(i)}});
        state.setBranches(list);
        state.setPointNameHint(hint);
        QCOMPARE(state.pointName(), name);
        QCOMPARE(state._ready(), ready);
        state.setPointName(QStringLiteral("  "));
        // Spaces alone are no name. This tells something only in the rows that were ready a moment
        // ago, where a branch is selected and the name is the one thing lacking.
        QVERIFY(!state._ready());
    }

    void bindPlaceBinds()
    {
        CorvatBindPlaceState state;
        QList<std::pair<QString, QString>> binds;
        // The callback reads this by reference at each bind: a text is the problem to show, and an
        // empty optional means the bind succeeded.
        std::optional<QString> answer = QStringLiteral("Нет связи");
        state.setOnBind([&](QString id, QString name) {
            binds.append({id, name});
            return now(answer);
        });
        // Two branches, so that none is selected by itself and _bind() has to refuse until _pick()
        // is called.
        state.setBranches({QVariantMap{{"id", "a"}, {"name", "A"}}, QVariantMap{{"id", "b"}, {"name", "B"}}});
        state.setPointNameHint(ru.pointNameHint());
        await(state._bind());
        QVERIFY(binds.isEmpty()); // not ready
        state._pick(QStringLiteral("b"));
        state.setPointName(QStringLiteral("  Касса 2 "));
        await(state._bind());
        // The name goes out trimmed: "  Касса 2 " arrives as "Касса 2".
        QCOMPARE(binds, (QList<std::pair<QString, QString>>{{"b", "Касса 2"}}));
        QCOMPARE(state.problemText(), QStringLiteral("Нет связи"));
        QVERIFY(!state.busy());
        // A failed bind keeps the branch and the name, so the same choice can be sent again.
        QVERIFY(state._ready());
        // Another pick clears the problem; a bind that succeeds shows none.
        state._pick(QStringLiteral("a"));
        QVERIFY(!CorvatBindPlaceStatePrivate::hasProblem(state));
        answer.reset();
        await(state._bind());
        QVERIFY(!CorvatBindPlaceStatePrivate::hasProblem(state));
        QCOMPARE(binds.last().first, QStringLiteral("a"));
    }

    // The short form leaves out what can be assumed: http and port 3000 for a local host, https
    // and its standard port for a public one, and the path /api/v1 for both. Whatever departs from
    // that stays visible, so http is written out for a public host and https for a local one.
    void shortAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shortForm");
        QTest::newRow("local, port 3000, api path") << "http://192.168.1.5:3000/api/v1"
                                                    << "192.168.1.5";
        QTest::newRow("public https") << "https://tarvo.example.kz/api/v1"
                                      << "tarvo.example.kz";
        QTest::newRow("public http") << "http://tarvo.example.kz/api/v1"
                                     << "http://tarvo.example.kz";
        QTest::newRow("local https") << "https://10.0.0.7/api/v1"
                                     << "https://10.0.0.7";
        QTest::newRow("local, port 8080") << "http://192.168.1.5:8080/api/v1"
                                          << "192.168.1.5:8080";
        // The brackets stay, because they keep the colons of the address apart from those of a
        // port.
        QTest::newRow("IPv6, port 3000") << "http://[fe80::1]:3000/api/v1"
                                         << "[fe80::1]";
        QTest::newRow("other path") << "https://tarvo.example.kz/core/api"
                                    << "tarvo.example.kz/core/api";
        QTest::newRow("standard port") << "https://tarvo.example.kz:443/"
                                       << "tarvo.example.kz";
        QTest::newRow("public, port 3000") << "https://tarvo.example.kz:3000/api/v1"
                                           << "tarvo.example.kz:3000";
        // The point would put port 3000 back on a local address without a scheme.
        QTest::newRow("local http, default port") << "http://192.168.1.5/api/v1"
                                                  << "http://192.168.1.5";
        // A final dot ends a fully qualified name: still a local one, as for the point.
        QTest::newRow("local name with a final dot") << "https://kassa./api/v1"
                                                     << "https://kassa.";
        QTest::newRow("a path that reads as a scheme") << "https://tarvo.example.kz/a/b://c"
                                                       << "https://tarvo.example.kz/a/b://c";
        // With no host to be found, here and in the next row, the text comes back unchanged.
        QTest::newRow("not an address") << "не адрес"
                                        << "не адрес";
        QTest::newRow("empty host") << "file:///api/v1"
                                    << "file:///api/v1";
    }

    void shortAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, shortForm);
        QCOMPARE(corvatShortAddress(address), shortForm);
    }

    void localLooking_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("local");
        // Local are names without a dot, certain endings, and loopback, private, link-local and
        // shared address ranges. Letter case does not matter.
        for (const char *host : {"localhost", "branch-pc", "till.lan", "pc.home.arpa", "edge.internal", "cafe.local",
                                 "fe80::1", "10.1.2.3", "127.0.0.1", "172.16.0.1", "172.20.1.1", "172.31.9.9",
                                 "192.168.0.10", "169.254.1.1", "100.64.0.1", "100.127.1.1", "LOCALHOST"})
            QTest::newRow(host) << QString::fromLatin1(host) << true;
        // The addresses sit just outside the ranges: 172.16 to 172.31 is local, so 15 and 32 are
        // not; 100.64 to 100.127 is local, so 63 and 128 are not. In lan.example.com the "lan" is
        // not the last label and does not count.
        for (const char *host : {"172.32.0.1", "172.15.0.1", "100.128.0.1", "100.63.0.1", "8.8.8.8", "192.169.0.1",
                                 "tarvo.kz", "lan.example.com"})
            QTest::newRow(host) << QString::fromLatin1(host) << false;
    }

    void localLooking()
    {
        QFETCH(QString, host);
        QFETCH(bool, local);
        QCOMPARE(corvatLocalLooking(host), local);
    }

    void connectionSettings()
    {
        CorvatConnectionSettingsState state;
        QStringList typed;
        std::optional<QString> answer = QStringLiteral("Адрес не похож на адрес сервера");
        state.setOnSave([&](QString text) {
            typed.append(text);
            return now(answer);
        });
        // The field is filled with the short form, as from corvatShortAddress(): port 3000 and
        // /api/v1 are dropped for a local host.
        state.setCurrentAddress(QStringLiteral("http://192.168.1.5:3000/api/v1"));
        QCOMPARE(state.address(), QStringLiteral("192.168.1.5"));
        QSignalSpy closed(&state, &CorvatConnectionSettingsState::closed);
        state.setAddress(QStringLiteral(" ::bad "));
        await(state._save());
        // The text reaches the callback with its spaces; unlike the point name, it is not trimmed
        // on the way.
        QCOMPARE(typed, QStringList{" ::bad "});
        QCOMPARE(state.problemText(), *answer);
        QCOMPARE(state.address(), QStringLiteral(" ::bad "));
        QCOMPARE(closed.size(), 0);
        // From here the callback reports success, so the same text is saved, the old problem goes
        // and the screen closes.
        answer.reset();
        await(state._save());
        QCOMPARE(state.problemText(), QString());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first().first().toBool(), true);

        // With a joined network the field starts empty.
        CorvatConnectionSettingsState joined;
        joined.setCurrentAddress(QString());
        QCOMPARE(joined.address(), QString());
    }
};

// Runs with a QCoreApplication: no display is needed, yet there is an event loop for the waits
// above.
QTEST_GUILESS_MAIN(TestEntryStates)
#include "tst_entry_states.moc"
