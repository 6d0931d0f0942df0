// The bind screen's failure texts and the disconnect dialog's attempt.

#include "CoroTest.h"
#include "PointFixture.h"
#include "api/ServerAddress.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "net/ServerErrors.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/CorvatStrings.h"
#include "i18n/Strings.h"
#include "platform/SecureStore.h"
#include "state/PointController.h"
#include "state/PointController_p.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"
#include "ui/BindScreen.h"
#include "ui/DisconnectDialogState.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Reply = TestServer::Reply;

namespace {

// Expected texts come from the same table that is handed to the code under test, so rewording a
// string does not break the rows.
const Strings &s = stringsFor(QStringLiteral("ru"));
const QString login = QStringLiteral("/api/v1/auth/login");

// Builds a server refusal. A rule goes into the details, so "ACCOUNT_LOCKED" gives {"rule":
// "ACCOUNT_LOCKED"}; without one the details stay empty. The message is the same for every status,
// which lets a row tell the server's own text from a text of the app.
ApiException api(int status, const char *code, const char *rule = nullptr)
{
    QJsonObject details;
    if (rule)
        details.insert(QStringLiteral("rule"), QString::fromLatin1(rule));
    return ApiException(status, QString::fromLatin1(code), QStringLiteral("Сообщение сервера"), details);
}

using Point = ServedPointFixture;

} // namespace

// Lets an exception_ptr be a test data column; it has to stand at global scope, ahead of addColumn
// and QFETCH.
Q_DECLARE_METATYPE(std::exception_ptr)

class TestBindScreen : public QObject {
    Q_OBJECT

private slots:
    // The rows are tried in order: an expired challenge restarts even with status 401.
    void failure_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("atFields");
        QTest::addColumn<bool>("connection");
        QTest::addColumn<bool>("restart");
        const QString server = QStringLiteral("Сообщение сервера");
        // Fills the first column and returns the row, so the caller streams the other four. Taking
        // the error by auto keeps its concrete type, which make_exception_ptr needs to store it
        // unsliced.
        auto row = [](const char *name, auto error) -> QTestData & {
            return QTest::newRow(name) << std::make_exception_ptr(error);
        };
        row("no right", BindNotAllowed()) << s.common().bindNoRight() << false << false << false;
        row("offline", OfflineException("timeout")) << s.common().cannotReachTarvo() << false << true << false;
        // Same status and code as the next row; the rule alone turns an error at the fields into a
        // restart.
        row("expired challenge, 401", api(401, "UNAUTHORIZED", "SECOND_FACTOR_CHALLENGE_EXPIRED"))
            << server << false << false << true;
        row("401", api(401, "UNAUTHORIZED")) << server << true << false << false;
        row("locked", api(423, "LOCKED", "ACCOUNT_LOCKED")) << server << true << false << false;
        row("validation", api(422, "VALIDATION_FAILED")) << server << true << false << false;
        // Shows the server's text like the rows above, but not at the fields: a 500 says nothing
        // about what was typed.
        row("500", api(500, "INTERNAL")) << server << false << false << false;
        row("secure store", SecureStoreUnavailable("locked")) << s.secureStore() << false << false << false;
        // The exception's own text "x" is not shown; the general server error stands in for it.
        row("anything else", std::runtime_error("x")) << s.common().serverError() << false << false << false;
    }

    void failure()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, message);
        QFETCH(bool, atFields);
        QFETCH(bool, connection);
        QFETCH(bool, restart);
        const CorvatSignInFailed failed = signInFailure(error, s);
        QCOMPARE(failed.message, message);
        QCOMPARE(failed.atFields, atFields);
        QCOMPARE(failed.connection, connection);
        QCOMPARE(failed.restart, restart);
    }

    void texts()
    {
        QCOMPARE(problemText(std::make_exception_ptr(SecureStoreUnavailable("x")), s), s.secureStore());
        QCOMPARE(problemText(std::make_exception_ptr(OfflineException("x")), s), s.common().cannotReachTarvo());
        QCOMPARE(problemText(std::make_exception_ptr(api(409, "CONFLICT")), s), QStringLiteral("Сообщение сервера"));
        // Unlike signInFailure, problemText has no wording of its own for a missing right and
        // falls back to the general server error.
        QCOMPARE(problemText(std::make_exception_ptr(BindNotAllowed()), s), s.common().serverError());
        QCOMPARE(addressProblem(ServerAddressError(ServerAddressProblem::empty), s), s.addressEmpty());
        QCOMPARE(addressProblem(ServerAddressError(ServerAddressProblem::malformed), s), s.addressMalformed());
        QCOMPARE(addressProblem(ServerAddressError(ServerAddressProblem::cleartext), s), s.addressCleartext());
    }

    void disconnectDialog_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("logins");
        // Stopped before any request: the server is reachable, yet it counts no login.
        QTest::newRow("empty fields") << ""
                                      << "" << true << s.enterLoginPassword() << 0;
        QTest::newRow("wrong password") << "+7 700 100 00 01"
                                        << "pw" << true << "Неверный номер или пароль" << 1;
        // The point is bound to port 9 on the loopback address, where nothing is expected to
        // listen, so the scripted server sees no login.
        QTest::newRow("unreachable") << "+7 700 100 00 01"
                                     << "pw" << false << s.common().noConnection() << 0;
    }

    // Runs one failing attempt to its end. Whatever the cause, the dialog must stay open with its
    // error, be ready for another try, and leave the point bound.
    void disconnectDialog()
    {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(bool, reachable);
        QFETCH(QString, error);
        QFETCH(int, logins);
        Point point;
        point.server.on("POST", login, Reply::error(401, "UNAUTHORIZED", "Неверный номер или пароль"));
        // Binds directly, without a sign-in, so a login counted below can only come from the
        // dialog.
        PointControllerPrivate::bind(point.controller,
                                     reachable ? point.server.url("/api/v1") : "http://127.0.0.1:9/api/v1", "dev-tok");
        DisconnectDialogState dialog;
        dialog.setController(&point.controller);
        dialog.setLogin(phone);
        dialog.setPassword(password);
        // Attached before the attempt, since a spy records only signals emitted after it is
        // created.
        QSignalSpy finished(&dialog, &DisconnectDialogState::finished);
        await(dialog.attempt());
        // A missing error reads as an empty string and so fails the comparison, as each row
        // expects some text.
        QCOMPARE(dialog.error().value_or(QString()), error);
        QVERIFY(!dialog.busy());
        QCOMPARE(finished.size(), 0);
        QCOMPARE(dialog.login(), phone); // the fields keep their texts
        QCOMPARE(point.server.requestsTo("POST", login).size(), logins);
        QVERIFY(point.controller.bound());
    }

    // Enter pressed twice in the password field: one attempt.
    void oneAttemptAtATime()
    {
        Point point;
        // The delay keeps the first login unanswered while the second start arrives and busy() is
        // checked.
        point.server.on("POST", login, Reply::error(401, "UNAUTHORIZED", "Неверный").withDelay(100ms));
        PointControllerPrivate::bind(point.controller, point.server.url("/api/v1"), "dev-tok");
        DisconnectDialogState dialog;
        dialog.setController(&point.controller);
        dialog.setLogin(QStringLiteral("+7 700 100 00 01"));
        dialog.setPassword(QStringLiteral("pw"));
        // Returns without waiting for the answer, so busy has to be set by the time the second
        // call comes.
        dialog.startAttempt();
        dialog.startAttempt();
        QVERIFY(dialog.busy());
        QTRY_VERIFY(!dialog.busy());
        // Counted once the dialog is idle again: the second call was dropped and did not send a
        // login of its own.
        QCOMPARE(point.server.requestsTo("POST", login).size(), 1);
        QCOMPARE(dialog.error().value_or(QString()), QStringLiteral("Неверный"));
    }
};

// The tests need an event loop for the requests and the polling, but no GUI application.
QTEST_GUILESS_MAIN(TestBindScreen)
#include "tst_bind_screen.moc"
