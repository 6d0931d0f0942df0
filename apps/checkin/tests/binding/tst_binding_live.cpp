// The whole binding, as an administrator goes through it on a fresh point, against the
// development server (in-process, on ports the system picks) for every demo account:
// the directory, the sign-in replies step by step, the branches, the binding, the first
// code, and the disconnect. With TARVO_REAL_KEYCHAIN set the token goes to the real
// secure store (a private Secret Service; see CMakeLists.txt).

#include "CoroTest.h"
#include "DevServer.h"
#include "MemoryStores.h"
#include "PointStores.h"
#include "TestOptions.h"
#include "Totp.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "net/ServerErrors.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/CorvatStrings.h"
#include "i18n/Strings.h"
#include "platform/SecureStore.h"
#include "state/PointAdmin.h"
#include "state/PointController.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace devserver;
using namespace std::chrono_literals;

namespace {

// The bind screen's mapping of failures, in its order.
CorvatSignInFailed describe(std::exception_ptr error)
{
    // Messages are expected in Russian, the same language the noRight case compares with.
    const CorvatStrings &common = corvatStringsFor(QStringLiteral("ru"));
    try {
        // Rethrowing is the way to get at the type behind an exception_ptr. The handlers are tried
        // from top to bottom, so the one for std::exception has to stay last, or it would take the
        // more specific ones that derive from it.
        std::rethrow_exception(error);
    } catch (const BindNotAllowed &) {
        return CorvatSignInFailed(common.bindNoRight(), false, false, false);
    } catch (const OfflineException &) {
        return CorvatSignInFailed(common.cannotReachTarvo(), false, true, false);
    } catch (const ApiException &api) {
        // Asked before the status, so an expired challenge is reported through the last flag even
        // when it comes as a 401, and not as a mistake in the fields.
        if (api.rule() == QStringLiteral("SECOND_FACTOR_CHALLENGE_EXPIRED"))
            return CorvatSignInFailed(api.message, false, false, true);
        // Failures that belong to what was typed. A 401 sets the flag; a 500 with another rule and
        // code leaves it false and shows only the server's message.
        const bool atFields = api.status == 401 || api.rule() == QStringLiteral("ACCOUNT_LOCKED")
            || api.code == QStringLiteral("VALIDATION_FAILED");
        return CorvatSignInFailed(api.message, atFields, false, false);
    } catch (const std::exception &) {
        return CorvatSignInFailed(common.serverError(), false, false, false);
    }
}

// A point as it starts on a new machine, with the server's directory.
struct Point : PointStores {
    // Not owned: the controller has the store, and this pointer lets a test read the token
    // directly. It is valid only as long as the controller lives.
    SecureStore *secure = nullptr;
    std::unique_ptr<PointController> controller;

    Point(const QString &directoryBase, const QString &probe) : PointStores(directoryBase, probe)
    {
        PointControllerOptions options;
        // A variable that is set but empty counts as unset here, so the in-memory store is used
        // then too.
        if (qEnvironmentVariableIsEmpty("TARVO_REAL_KEYCHAIN"))
            options.secure = std::make_unique<MemorySecureStore>();
        else
            options.secure = std::make_unique<KeychainSecureStore>(QStringLiteral("tarvo-checkin-binding-test"));
        // Must be taken before the options are moved into the controller; afterwards
        // options.secure is null.
        secure = options.secure.get();
        // The pointers lead to members of the PointStores base, which is constructed before the
        // controller and destroyed after it.
        controller = std::make_unique<PointController>(&language, &join, &prefs, &themeChoice, std::move(options));
        await(controller->start());
    }

    CorvatSignInNext signIn(const QString &phone, const QString &password)
    {
        // An empty reply means the administrator is signed in; otherwise the reply is the next
        // step to go through or the failure that describe made.
        return await(controller->administration()->signInAdmin(phone, password, describe));
    }
};

// Checks that a reply is there and of the expected kind, then casts it. The cast itself is
// unchecked, so T and kind must be given as a matching pair. The reference leads into the object
// the reply holds; nothing is copied.
template<typename T>
T as(const CorvatSignInNext &reply, CorvatSignInReply::Kind kind)
{
    if (!reply)
        throw std::runtime_error("signed in where a reply was due");
    if (reply->kind() != kind) {
        // A failure carries its own message into the exception, so the test log tells why the
        // server refused instead of giving just a number.
        if (reply->kind() == CorvatSignInReply::Kind::failed)
            throw std::runtime_error("failed: "
                                     + static_cast<const CorvatSignInFailed &>(*reply).message.toStdString());
        throw std::runtime_error("another kind of reply: " + std::to_string(int(reply->kind())));
    }
    return static_cast<const T &>(*reply);
}

enum class Shows {
    passwordOnly,
    authenticator,
    backupCode,
    enrolment,
    temporaryPassword,
    noRight,
    twoNetworks,
    twoServers
};

} // namespace

// Lets QVariant carry the enumeration through addColumn and QFETCH. It specialises a Qt template
// and so stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Shows)

class TestBindingLive : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    // Declared after the temporary folder it works in, so it would be destroyed before the folder
    // is removed.
    std::unique_ptr<DevServer> m_server;

    QString password(const QString &phone) const
    {
        for (const DemoAccount &account : m_server->demoSheet()) {
            if (account.phone == phone)
                return account.password;
        }
        // Stops at a mistyped phone at once, instead of going on to a sign-in that fails for
        // another reason.
        throw std::runtime_error("no such demo account");
    }
    QStringList backupCodes(const QString &phone) const
    {
        for (const DemoAccount &account : m_server->demoSheet()) {
            if (account.phone == phone)
                return account.backupCodes;
        }
        // An account without backup codes gives an empty list; callers take entries with value(),
        // which then yields an empty string instead of asserting.
        return {};
    }
    QString authenticatorCode(const QString &phone)
    {
        // Read from the server's live state, so the secret is the one the server checks against.
        // The code is for the machine's time, which counts on withNextAuthenticatorCode having put
        // the server's clock back.
        for (const Account &account : m_server->world().state.accounts) {
            if (account.phone == phone && account.authenticator)
                return Totp::codeAt(account.authenticator->secret, QDateTime::currentDateTimeUtc());
        }
        throw std::runtime_error("no authenticator");
    }
    std::unique_ptr<Point> freshPoint() const
    {
        // Only the point is new for each row. The server stays the same, so used codes and changed
        // passwords carry over from row to row.
        return std::make_unique<Point>(m_server->addresses().directoryBase(), m_server->addresses().probeUrl());
    }

    // Runs `sending` with an authenticator code of the phone's that the server has not
    // taken yet: the code of the server's next step, its clock moved on to it meanwhile.
    void withNextAuthenticatorCode(const QString &phone, const std::function<void(const QString &)> &sending)
    {
        World &world = m_server->world();
        const qint64 was = world.clock.offsetMs();
        // Authenticator codes change every 30 seconds, so this lands exactly one step further:
        // 12:00:10 becomes 12:00:40, in the step from 12:00:30 to 12:01:00.
        world.setClockOffsetMs(was + 30'000);
        // Read after the move, so the code is made for the time the server will check it at.
        const QDateTime then = world.clock.now();
        QString code;
        for (const Account &account : world.state.accounts) {
            if (account.phone == phone && account.authenticator)
                code = Totp::codeAt(account.authenticator->secret, then);
        }
        // Runs while the clock is still moved. Putting it back any earlier would have the server
        // check the code against the step before.
        sending(code);
        world.setClockOffsetMs(was);
    }

    // Bound, the first code came, the next one comes too; then a disconnect with the
    // given administrator's password (and second-factor code, when `code` gives one)
    // unbinds it and deletes the token.
    void bindAndDisconnect(Point &point, const QString &branch, const QString &server, const QString &adminPhone,
                           const QString &adminPassword, const std::function<void(PointController &)> &code = {})
    {
        // The caller must have signed an administrator in already. A failed QVERIFY returns from
        // this helper only: the row is marked failed, and the calling case goes on after it.
        PointController &controller = *point.controller;
        QVERIFY(controller.administration()->admin());
        bool listed = false;
        for (const CorvatBindBranch &b : controller.administration()->admin()->branches)
            listed = listed || b.id == branch;
        // The branch has to be among those offered to this administrator; the message names the
        // one that is not.
        QVERIFY2(listed, qPrintable(branch));
        await(controller.administration()->bind(branch, QStringLiteral("Касса 1")));
        QVERIFY(controller.bound());
        // Binding uses the administrator's sign-in up; nothing of it remains on a bound point.
        QVERIFY(!controller.administration()->admin());
        QCOMPARE(controller.serverUrl(), server);
        // The chosen server has to be the same in three places: the controller, the stored address
        // and the joined network.
        QCOMPARE(point.prefs.values.value(QStringLiteral("coreUrl")), server);
        QVERIFY(point.join.link());
        QCOMPARE(point.join.link()->serverUrl, server);
        // Read from the store itself, not through the controller, to show that the token was
        // really written; the next check compares it with the one the requests use.
        const std::optional<QString> token = await(point.secure->readToken());
        QVERIFY(token && !token->isEmpty());
        QCOMPARE(controller.api()->deviceToken, token);
        QCOMPARE(controller.device()->name, QStringLiteral("Касса 1"));
        QVERIFY(controller.code());
        // The next code request succeeds too.
        await(controller.refresh());
        QVERIFY(controller.code());
        QVERIFY(!controller.code()->qr.isEmpty());
        // Online and ByEdge are both fine, as the way to the server may differ by branch.
        QVERIFY(controller.link() != PointLink::Offline);

        // A wrong password is refused and changes nothing.
        QVERIFY_THROWS_EXCEPTION(
            ApiException, await(controller.administration()->disconnect(adminPhone, QStringLiteral("wrong-password"))));
        QVERIFY(controller.bound());
        // An empty function means an account with a password only, whose disconnect is done in one
        // step.
        if (code) {
            // The password opens the code step; a wrong code is refused and waits for another.
            QVERIFY(!await(controller.administration()->disconnect(adminPhone, adminPassword)));
            // disconnect() returned false above: the password was accepted, but the point stays
            // bound until a code follows.
            QVERIFY(controller.administration()->disconnectCodeDue());
            QVERIFY(controller.bound());
            QVERIFY_THROWS_EXCEPTION(ApiException,
                                     await(controller.administration()->disconnectWithCode(QStringLiteral("000000"))));
            QVERIFY(controller.administration()->disconnectCodeDue());
            QVERIFY(controller.bound());
            // The callback has to finish the disconnect itself, since the checks below expect an
            // unbound point on both paths.
            code(controller);
        } else {
            QVERIFY(await(controller.administration()->disconnect(adminPhone, adminPassword)));
        }
        QVERIFY(!controller.bound());
        QCOMPARE(await(point.secure->readToken()), std::nullopt);
    }

private slots:
    void initTestCase()
    {
        // One server for the whole run, with its files in the temporary folder.
        m_server = std::make_unique<DevServer>(test::testServerOptions(m_folder.path()));
        m_server->start();
    }
    void cleanupTestCase() { m_server.reset(); }

    void everyDemoAccount_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<Shows>("shows");
        // The number in a row's name is the end of its phone. Account 02 has two rows, and a code
        // spent in the first is no longer good in the second.
        QTest::newRow("01 password only") << "+77001000001" << Shows::passwordOnly;
        QTest::newRow("02 authenticator code") << "+77001000002" << Shows::authenticator;
        QTest::newRow("02 backup code, once") << "+77001000002" << Shows::backupCode;
        QTest::newRow("03 enrolment") << "+77001000003" << Shows::enrolment;
        QTest::newRow("04 temporary password") << "+77001000004" << Shows::temporaryPassword;
        QTest::newRow("05 manager without the right") << "+77001000005" << Shows::noRight;
        QTest::newRow("06 one phone, two networks") << "+77001000006" << Shows::twoNetworks;
        QTest::newRow("07 one phone, two servers") << "+77001000007" << Shows::twoServers;
    }
    void everyDemoAccount()
    {
        QFETCH(QString, phone);
        QFETCH(Shows, shows);
        // The addresses a binding is expected to end at, one for each of the two demo servers.
        const QString main = m_server->addresses().cloudBase(QStringLiteral("main"));
        const QString second = m_server->addresses().cloudBase(QStringLiteral("second"));
        const QString admin1 = QStringLiteral("+77001000001");
        std::unique_ptr<Point> point = freshPoint();
        using Kind = CorvatSignInReply::Kind;
        // Typed as an administrator types it.
        const QString typed = QStringLiteral("8 ") + phone.mid(2, 3) + u' ' + phone.mid(5, 3) + u' ' + phone.mid(8, 2)
            + u' ' + phone.mid(10, 2);

        switch (shows) {
        case Shows::passwordOnly:
            // No second step for this account: the password alone signs in, so the reply is empty.
            QVERIFY(!point->signIn(typed, password(phone)));
            bindAndDisconnect(*point, QStringLiteral("br-abaya"), main, phone, password(phone));
            break;
        case Shows::authenticator: {
            const CorvatSignInNext reply = point->signIn(typed, password(phone));
            const auto &code = as<CorvatSignInCode>(reply, Kind::code);
            QCOMPARE(code.networkName, std::optional<QString>(QStringLiteral("Dastarkhan")));
            const auto &refused = as<CorvatSignInFailed>(await(code.submit(QStringLiteral("000000"))), Kind::failed);
            QVERIFY(refused.atFields);
            // The same step takes another code after the refusal. This code is now spent, which is
            // why the disconnect below needs the one of the next step.
            QVERIFY(!await(code.submit(authenticatorCode(phone))));
            // The administrator disconnects it with a code of the authenticator too.
            bindAndDisconnect(*point, QStringLiteral("br-satpaeva"), main, phone, password(phone),
                              [&](PointController &controller) {
                                  withNextAuthenticatorCode(phone, [&](const QString &next) {
                                      await(controller.administration()->disconnectWithCode(next));
                                  });
                              });
            break;
        }
        case Shows::backupCode: {
            const QString backup = backupCodes(phone).value(0);
            // Guards against an empty code from value(0), which would make the refusals below pass
            // for the wrong reason.
            QVERIFY(!backup.isEmpty());
            const CorvatSignInNext reply = point->signIn(typed, password(phone));
            // Sent in lower case to show that the letters' case does not matter.
            QVERIFY(!await(as<CorvatSignInCode>(reply, Kind::code).submit(backup.toLower())));
            QVERIFY(point->controller->administration()->admin());
            // Disconnected with another of the backup codes; the used one is refused.
            const QString another = backupCodes(phone).value(1);
            // The callback first tries the code spent at sign-in, which must leave the code step
            // open, and then finishes with the second one.
            bindAndDisconnect(*point, QStringLiteral("br-satpaeva"), main, phone, password(phone),
                              [&](PointController &controller) {
                                  QVERIFY_THROWS_EXCEPTION(
                                      ApiException, await(controller.administration()->disconnectWithCode(backup)));
                                  await(controller.administration()->disconnectWithCode(another));
                              });
            // The same backup code never again.
            const CorvatSignInNext again = point->signIn(typed, password(phone));
            const auto &failed =
                as<CorvatSignInFailed>(await(as<CorvatSignInCode>(again, Kind::code).submit(backup)), Kind::failed);
            QVERIFY(failed.atFields);
            QVERIFY(!point->controller->administration()->admin());
            break;
        }
        case Shows::enrolment: {
            const CorvatSignInNext reply = point->signIn(typed, password(phone));
            const auto &enrol = as<CorvatSignInEnrol>(reply, Kind::enrol);
            QVERIFY(enrol.setup.otpauthUri.startsWith(QStringLiteral("otpauth://totp/")));
            // The spaces in the shown key are for reading only and have to go before the Base32
            // decoding.
            const auto secret = Totp::fromBase32(QString(enrol.setup.key).remove(u' '));
            QVERIFY(secret);
            // Nothing else is needed to confirm: the code is computed from the secret just handed
            // out, as an authenticator would do it.
            const CorvatSignInNext codes = await(enrol.confirm(Totp::codeAt(*secret, QDateTime::currentDateTimeUtc())));
            const auto &backup = as<CorvatSignInBackupCodes>(codes, Kind::backupCodes);
            QCOMPARE(backup.codes.size(), 10);
            // Confirming the code is not yet a sign-in. The administrator appears only after
            // done() has acknowledged the backup codes.
            QVERIFY(!point->controller->administration()->admin());
            QVERIFY(!await(backup.done()));
            // This account has a second factor now, so the password-only administrator does the
            // disconnect, which without a callback must finish in one step.
            bindAndDisconnect(*point, QStringLiteral("br-dostyk"), main, admin1, password(admin1));
            break;
        }
        case Shows::temporaryPassword: {
            const CorvatSignInNext reply = point->signIn(typed, password(phone));
            const auto &newPassword = as<CorvatSignInNewPassword>(reply, Kind::newPassword);
            QVERIFY(!newPassword.withCode);
            // Too short a password comes back as an error for its field and does not end the step:
            // the same object takes the next one.
            const auto tooShort = await(newPassword.submit(QStringLiteral("short"), std::nullopt));
            QVERIFY(tooShort && tooShort->fields.contains(QStringLiteral("newPassword")));
            const QString chosen = QStringLiteral("a-new-long-password-4");
            QVERIFY(!await(newPassword.submit(chosen, std::nullopt)));
            // The demo sheet's password was only the temporary one, so the disconnect has to use
            // the one chosen here.
            bindAndDisconnect(*point, QStringLiteral("br-satpaeva"), main, phone, chosen);
            break;
        }
        case Shows::noRight: {
            const CorvatSignInNext reply = point->signIn(typed, password(phone));
            // The text comes from describe's answer to BindNotAllowed, so this covers both the
            // refusal and its mapping. Nobody is signed in, so there is nothing to bind.
            QCOMPARE(as<CorvatSignInFailed>(reply, Kind::failed).message,
                     corvatStringsFor(QStringLiteral("ru")).bindNoRight());
            QVERIFY(!point->controller->administration()->admin());
            break;
        }
        case Shows::twoNetworks: {
            const CorvatSignInNext reply = point->signIn(typed, password(phone));
            const auto &choose = as<CorvatSignInChoose>(reply, Kind::choose);
            QStringList names;
            for (const CorvatLoginNetwork &network : choose.networks)
                names.append(network.name);
            QCOMPARE(names, (QStringList{QStringLiteral("Dastarkhan"), QStringLiteral("Samal Sushi")}));
            // Picked by position in the list, counted from zero: 1 is Samal Sushi.
            QVERIFY(!await(choose.pick(1)));
            QCOMPARE(point->controller->administration()->admin()->network->name, QStringLiteral("Samal Sushi"));
            // The disconnect's login names the joined network, so it is not asked to choose.
            bindAndDisconnect(*point, QStringLiteral("br-kabanbay"), main, phone, password(phone));
            break;
        }
        case Shows::twoServers: {
            const CorvatSignInNext reply = point->signIn(typed, password(phone));
            const auto &choose = as<CorvatSignInChoose>(reply, Kind::choose);
            QStringList names;
            for (const CorvatLoginNetwork &network : choose.networks)
                names.append(network.name);
            QCOMPARE(names, (QStringList{QStringLiteral("Dastarkhan"), QStringLiteral("Tau Coffee")}));
            QVERIFY(!await(choose.pick(1)));
            // The choice decides the server as well as the network; the binding below has to end
            // at the second server, not at main.
            QCOMPARE(point->controller->administration()->admin()->server, second);
            bindAndDisconnect(*point, QStringLiteral("br-timiryazeva"), second, phone, password(phone));
            break;
        }
        }
    }
};

// No window and no QML here; an event loop without a GUI is enough for the requests.
QTEST_GUILESS_MAIN(TestBindingLive)
#include "tst_binding_live.moc"
