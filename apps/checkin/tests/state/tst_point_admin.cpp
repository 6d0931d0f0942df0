// The point controller's administrator part against a scripted server: sign-in,
// binding, leaving a network, connecting by address and disconnecting.

#include "../ui/PointFixture.h"
#include "CoroTest.h"
#include "api/ServerAddress.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/Strings.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"
#include "state/PointController.h"
#include "state/PointController_p.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"
#include "ui/BindScreen.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Reply = TestServer::Reply;

namespace {

// The paths start with /api/v1, the same path that ends the server addresses elsewhere in this
// file. They are used both to script the answers and to look up the requests that arrived, so one
// constant keeps the two in step.
const QString me = QStringLiteral("/api/v1/me");
const QString restaurants = QStringLiteral("/api/v1/restaurants");
const QString login = QStringLiteral("/api/v1/auth/login");
const QString logout = QStringLiteral("/api/v1/auth/logout");
const QString devicesBind = QStringLiteral("/api/v1/devices/bind");
const QString devicesMe = QStringLiteral("/api/v1/devices/me");
// The id inside this path is the one in deviceRecord. A deactivation is only found here when the
// controller took "dev-1" from the record it was given or fetched, so the two must be changed
// together.
const QString deactivate = QStringLiteral("/api/v1/devices/dev-1/deactivate");

const QJsonObject deviceRecord{
    {"id", "dev-1"}, {"kind", "CHECKIN_POINT"}, {"restaurantName", "Достык"}, {"name", "Касса"}};

// The failure's text is the error's own: enough to tell the errors apart here.
CorvatSignInFailed describe(std::exception_ptr error)
{
    // Rethrowing is the way to get at the type behind an exception_ptr. Handlers are tried in
    // order, so BindNotAllowed stands before the general one and is named by its type; an error
    // that is not a std::exception would leave this function.
    try {
        std::rethrow_exception(error);
    } catch (const BindNotAllowed &) {
        return CorvatSignInFailed(QStringLiteral("BindNotAllowed"), false, false, false);
    } catch (const std::exception &other) {
        return CorvatSignInFailed(QString::fromUtf8(other.what()), false, false, false);
    }
}

// The scripted point, with the server answers of an administrator's sign-in.
struct Point : ServedPointFixture {

    // A server that signs in and shows two branches to an administrator with the right.
    void serves(const QJsonArray &permissions = {"device.manage"}, const QJsonArray &items = {})
    {
        // The token "adm" is what later checks look for in "Bearer adm", and "net-1" is the
        // network id expected in the stored link. A test that needs another answer scripts the
        // same method and path again after calling serves().
        server.on("POST", login,
                  Reply::json(200,
                              QJsonObject{{"accessToken", "adm"},
                                          {"network", QJsonObject{{"id", "net-1"}, {"name", "Dastarkhan"}}}}));
        server.on(
            "GET", me,
            Reply::json(200,
                        QJsonObject{{"user", QJsonObject{{"displayName", "Айгерим"}}}, {"permissions", permissions}}));
        // With the default arguments the list is there but empty, which is a valid answer: the
        // sign-in succeeds with no branches.
        server.on("GET", restaurants, Reply::json(200, QJsonObject{{"items", items}}));
        server.on("POST", logout, Reply::json(200, QJsonObject()));
    }
    void connectHere() { await(controller.administration()->connectByAddress(base())); }
    CorvatSignInNext signIn()
    {
        // An empty result means the sign-in is complete and nothing more is asked. Otherwise the
        // reply says what comes next: a failure whose text was made by describe, or a request for
        // a new password.
        return await(controller.administration()->signInAdmin("8 700 100 00 01", "pw", describe));
    }
};

CorvatSignInFailed failedOf(const CorvatSignInNext &reply)
{
    // The kind has to be checked before the cast below, because static_cast does not check the
    // type itself. This helper returns a value, so it throws on a wrong reply, which ends the test
    // that called it.
    if (!reply || reply->kind() != CorvatSignInReply::Kind::failed)
        throw std::runtime_error("not a failure reply");
    // The failure is returned as a copy, so it stays valid after the reply that held it is gone.
    return static_cast<const CorvatSignInFailed &>(*reply);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table of
// rows for its namesake. Every test builds its own Point, and for a table that happens once per
// row, so scripted answers, stored values and recorded requests do not carry over.
class TestPointAdmin : public QObject {
    Q_OBJECT

private slots:
    void signInLoadsTheAdministrator()
    {
        Point point;
        // The needed permission stands second, so the right has to be looked for in the whole list
        // and not just in its first entry.
        point.serves({"shift.view", "device.manage"},
                     {QJsonObject{{"id", "br-1"}, {"name", "Абая"}}, QJsonObject{{"id", "br-2"}, {"name", "Достык"}}});
        point.connectHere();
        // The spy is made after connecting, so a change reported by that step is not counted and
        // the single signal below belongs to the sign-in.
        QSignalSpy changed(&point.controller, &PointController::changed);
        QVERIFY(!point.signIn());
        QCOMPARE(changed.count(), 1);
        const BindingAdmin &admin = *point.controller.administration()->admin();
        QCOMPARE(admin.server, point.base());
        QCOMPARE(admin.displayName, QStringLiteral("Айгерим"));
        QCOMPARE(admin.network->id, QStringLiteral("net-1"));
        QCOMPARE(admin.branches, (QList<CorvatBindBranch>{{"br-1", "Абая"}, {"br-2", "Достык"}}));
        // The same branches are read again through the property, as a list of maps with text keys.
        // Entry 1 is the second branch, so the server's order is checked too.
        QCOMPARE(point.controller.property("branches").toList().at(1).toMap().value("name").toString(),
                 QStringLiteral("Достык"));
        // The requests carry the point's identification and language.
        const auto request = point.server.requestsTo("POST", login).at(0);
        QCOMPARE(request.header("X-Client"), QByteArray("corvat-checkin/0.1.0"));
        QCOMPARE(request.header("Accept-Language"), QByteArray("ru"));
        QCOMPARE(point.server.requestsTo("GET", me).at(0).header("Authorization"), QByteArray("Bearer adm"));
        // A successful sign-in leaves the session open, because the binding that follows sends its
        // request with this token.
        QVERIFY(point.server.requestsTo("POST", logout).isEmpty());
    }

    void administratorRefused_data()
    {
        // These columns hold raw JSON values and not typed lists, so a row can also supply a value
        // of the wrong type, such as a text where a list belongs.
        QTest::addColumn<QJsonValue>("permissions");
        QTest::addColumn<QJsonValue>("items");
        QTest::addColumn<QString>("failure");
        // The empty branch list is valid in itself, so the missing permission is the only thing
        // that can cause this refusal.
        QTest::newRow("no device.manage")
            << QJsonValue(QJsonArray{"shift.view"}) << QJsonValue(QJsonArray()) << "BindNotAllowed";
        QTest::newRow("no permissions") << QJsonValue() << QJsonValue(QJsonArray()) << "BindNotAllowed";
        QTest::newRow("items not a list")
            << QJsonValue(QJsonArray{"device.manage"}) << QJsonValue("x") << "the branches have no \"items\" list";
        // The permission is in order here, so the sign-in gets as far as reading the branches. The
        // item has an id but no name, and one such item fails the whole sign-in instead of being
        // left out.
        QTest::newRow("an item without a name")
            << QJsonValue(QJsonArray{"device.manage"}) << QJsonValue(QJsonArray{QJsonObject{{"id", "b"}}})
            << "the answer has no text \"name\"";
    }
    void administratorRefused()
    {
        QFETCH(QJsonValue, permissions);
        QFETCH(QJsonValue, items);
        QFETCH(QString, failure);
        Point point;
        point.serves();
        // The user has no displayName in any row, yet the failure expected is the one about the
        // permission or the branches.
        QJsonObject meBody{{"user", QJsonObject()}};
        if (!permissions.isUndefined())
            meBody.insert("permissions", permissions);
        // This replaces the answer that serves() scripted for the same path; the login and logout
        // answers stay as they were.
        point.server.on("GET", me, Reply::json(200, meBody));
        point.server.on("GET", restaurants, Reply::json(200, QJsonObject{{"items", items}}));
        point.connectHere();
        // The text compared is the one describe produced: the fixed name for BindNotAllowed, or
        // the error's own what() for the others.
        QCOMPARE(failedOf(point.signIn()).message, failure);
        QVERIFY(!point.controller.administration()->admin());
        // Logged out again.
        QCOMPARE(point.server.requestsTo("POST", logout).size(), 1);
        // By the time of the refusal the login has already opened a session on the server. The
        // logout must carry the token of that session, or it would stay open with nobody using it.
        QCOMPARE(point.server.requestsTo("POST", logout).at(0).header("Authorization"), QByteArray("Bearer adm"));
    }

    void noBranches()
    {
        Point point;
        point.serves();
        point.connectHere();
        QVERIFY(!point.signIn());
        // An empty list is told apart from a malformed one: no branches still gives a signed-in
        // administrator, while "items" that is not a list is refused in administratorRefused.
        QVERIFY(point.controller.administration()->admin()->branches.isEmpty());
        QCOMPARE(point.controller.administration()->admin()->displayName, QStringLiteral("Айгерим"));
    }

    void passwordChangeKeepsTheSignIn()
    {
        Point point;
        point.serves();
        // The queued answer is used once, ahead of the standing one from serves(). So the first
        // request for the account is met with the password rule, and the one made after the change
        // gets the normal administrator.
        point.server.queue("GET", me,
                           Reply::error(403, "FORBIDDEN", "Смените пароль", {{"rule", "PASSWORD_CHANGE_REQUIRED"}}));
        point.server.on("POST", "/api/v1/auth/password", Reply::json(200, QJsonObject()));
        point.connectHere();
        const CorvatSignInNext reply = point.signIn();
        QVERIFY(reply && reply->kind() == CorvatSignInReply::Kind::newPassword);
        // The token must outlive this interruption, since the password change below is sent with
        // it. That is why no logout may happen here, unlike after a refusal.
        QVERIFY(point.server.requestsTo("POST", logout).isEmpty());
        // The reference points into the object that reply holds, so reply has to stay alive until
        // the submit has finished.
        const auto &newPassword = static_cast<const CorvatSignInNewPassword &>(*reply);
        // The empty result means that the new password was accepted and the sign-in then ran to
        // its end, with no further step asked for.
        QVERIFY(!await(newPassword.submit("brand-new-pass", std::nullopt)));
        // Only the new password is passed to submit. The current one, "pw", comes from the sign-in
        // before it, so the reply has to remember what was typed there.
        QCOMPARE(point.server.requestsTo("POST", "/api/v1/auth/password").at(0).json().toObject(),
                 (QJsonObject{{"currentPassword", "pw"}, {"newPassword", "brand-new-pass"}}));
        QCOMPARE(point.server.requestsTo("POST", "/api/v1/auth/password").at(0).header("Authorization"),
                 QByteArray("Bearer adm"));
        QVERIFY(point.controller.administration()->admin());
    }

    void bindStoresTheTokenAndTheNetwork()
    {
        Point point;
        point.serves();
        // The answer holds the token but no device record. The record checked further down
        // therefore comes from the separate request that is made with the new token.
        point.server.on("POST", devicesBind, Reply::json(201, QJsonObject{{"deviceToken", "dev-tok"}}));
        point.server.on("GET", devicesMe, Reply::json(200, deviceRecord));
        // An error for the shift code must not undo the binding: the point still counts as bound
        // below.
        point.server.on("GET", "/api/v1/shift-qr/current", Reply::error(500, "X", "later"));
        point.connectHere();
        QVERIFY(!point.signIn());
        await(point.controller.administration()->bind("br-1", "Касса"));
        QVERIFY(point.controller.bound());
        QVERIFY(!point.controller.administration()->admin());
        // The two halves of a binding are kept apart: the token goes to the secure store, the
        // server address to the preferences.
        QCOMPARE(point.secure->token, std::optional<QString>("dev-tok"));
        QCOMPARE(point.prefs.values.value("coreUrl"), point.base());
        // The network id was never typed; it comes from the login answer and is kept as a link
        // when the point is bound.
        QCOMPARE(point.join.link()->networkId, std::optional<QString>("net-1"));
        QCOMPARE(point.controller.device()->id, QStringLiteral("dev-1"));
        QCOMPARE(point.server.requestsTo("POST", devicesBind).at(0).json().toObject(),
                 (QJsonObject{{"restaurantId", "br-1"}, {"kind", "CHECKIN_POINT"}, {"name", "Касса"}}));
        // The administrator is needed only until the device has its own token. After that the
        // session is closed on the server as well as dropped here.
        QCOMPARE(point.server.requestsTo("POST", logout).size(), 1);
        // The device identifies itself with the scheme "Device" and its own token, while an
        // administrator's requests use "Bearer".
        QCOMPARE(point.server.requestsTo("GET", devicesMe).at(0).header("Authorization"), QByteArray("Device dev-tok"));
    }

    void bindWithoutAStorableToken_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("storeFails");
        // The two rows fail at different places, one with no token to store and one with a store
        // that refuses it, but both must end in the same exception.
        QTest::newRow("no deviceToken") << QJsonObject{{"device", QJsonObject()}} << false;
        QTest::newRow("store refuses") << QJsonObject{{"deviceToken", "t"}} << true;
    }
    void bindWithoutAStorableToken()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, storeFails);
        Point point;
        point.secure->failWrites = storeFails;
        point.server.on("POST", devicesBind, Reply::json(201, answer));
        // This puts an administrator in place without a sign-in, so the server sees only the
        // requests of the binding. The values are the server address, the token, an empty display
        // name, no network and no branches.
        PointControllerPrivate::setAdmin(point.controller, BindingAdmin{point.base(), "adm", "", std::nullopt, {}});
        QVERIFY_THROWS_EXCEPTION(SecureStoreUnavailable,
                                 await(point.controller.administration()->bind("br-1", "Касса")));
        QVERIFY(!point.controller.bound());
        QVERIFY(!point.secure->token);
        // A failed binding leaves no token and no bound point, but the administrator stays, so
        // another try needs no new sign-in.
        QVERIFY(point.controller.administration()->admin());
    }

    // Preferences that will not keep the network link or the server address: the bind
    // fails, the token it stored is deleted and the new device deactivated (named in
    // the answer, or asked for with its own token), and the administrator stays.
    void bindWhoseAddressIsNotKept_data()
    {
        QTest::addColumn<bool>("withNetwork");
        QTest::addColumn<bool>("deviceInAnswer");
        // All writes to the preferences fail in every row. With a network the link is part of what
        // has to be kept; without one only the address is, so both cases need a row.
        QTest::newRow("network link not kept") << true << true;
        QTest::newRow("address not kept") << false << true;
        QTest::newRow("address not kept, device asked for") << false << false;
    }
    void bindWhoseAddressIsNotKept()
    {
        QFETCH(bool, withNetwork);
        QFETCH(bool, deviceInAnswer);
        Point point;
        // Only the preferences fail; the secure store still works. The token is therefore really
        // written first and has to be taken back.
        point.prefs.failWrites = true;
        QJsonObject answer{{"deviceToken", "dev-tok"}};
        if (deviceInAnswer)
            answer.insert("device", deviceRecord);
        point.server.on("POST", devicesBind, Reply::json(201, answer));
        point.server.on("GET", devicesMe, Reply::json(200, deviceRecord));
        point.server.on("POST", deactivate, Reply::json(200, QJsonObject()));
        point.server.on("POST", logout, Reply::json(200, QJsonObject()));
        std::optional<CorvatLoginNetwork> network;
        if (withNetwork)
            network = CorvatLoginNetwork{"net-1", "D", {}, {}};
        PointControllerPrivate::setAdmin(point.controller, BindingAdmin{point.base(), "adm", "", network, {}});
        QVERIFY_THROWS_EXCEPTION(PreferencesUnavailable,
                                 await(point.controller.administration()->bind("br-1", "Касса")));
        QVERIFY(!point.controller.bound());
        QVERIFY(point.controller.administration()->admin());
        QCOMPARE(point.controller.serverUrl(), QString());
        QCOMPARE(point.secure->token, std::nullopt);
        // An empty store alone would also fit a token that was never written. The count of one
        // shows that it was deleted.
        QCOMPARE(point.secure->deletes, 1);
        const auto deactivated = point.server.requestsTo("POST", deactivate);
        QCOMPARE(deactivated.size(), 1);
        // The deactivation is sent with the administrator's token, so it has to happen while that
        // session is still open.
        QCOMPARE(deactivated.at(0).header("Authorization"), QByteArray("Bearer adm"));
        // The deactivation path needs the device's id. If the bind answer named the device, no
        // request is made for it; if not, exactly one is, with the new token, which must happen
        // before that token is given up.
        QCOMPARE(point.server.requestsTo("GET", devicesMe).size(), deviceInAnswer ? 0 : 1);
        if (!deviceInAnswer)
            QCOMPARE(point.server.requestsTo("GET", devicesMe).at(0).header("Authorization"),
                     QByteArray("Device dev-tok"));
        // The administrator is still signed in for another try.
        QVERIFY(point.server.requestsTo("POST", logout).isEmpty());
        QCOMPARE(problemText(std::make_exception_ptr(PreferencesUnavailable()), point.controller.s()),
                 QStringLiteral("Настройки устройства недоступны: адрес сервера не сохранить. Подключите точку заново; "
                                "если ошибка повторится, перезапустите устройство"));
    }

    void bindRefusedKeepsTheAdministrator()
    {
        Point point;
        point.server.on("POST", devicesBind, Reply::error(403, "FORBIDDEN", "Нет права"));
        PointControllerPrivate::setAdmin(point.controller, BindingAdmin{point.base(), "adm", "", std::nullopt, {}});
        // A refusal by the server reaches the caller as an ApiException, and the administrator is
        // kept just as after a storage failure.
        QVERIFY_THROWS_EXCEPTION(ApiException, await(point.controller.administration()->bind("br-1", "Касса")));
        QVERIFY(point.controller.administration()->admin());
        QVERIFY(!point.controller.bound());
    }

    void bindAtAnAddressThatIsNoNetworkLink()
    {
        // The IPv4-mapped form reaches the same server, but plain http to it is no
        // address a network link may hold (a typed address in the branch network).
        Point point;
        const QString typed = QStringLiteral("http://[::ffff:127.0.0.1]:%1/api/v1").arg(point.server.port());
        // This guards the test's own premise. If the address were accepted as a network address,
        // the checks below would no longer cover the case meant here.
        QVERIFY(!isCorvatServerUrl(typed));
        point.server.on("POST", devicesBind, Reply::json(201, QJsonObject{{"deviceToken", "dev-tok"}}));
        point.server.on("GET", devicesMe, Reply::json(200, deviceRecord));
        point.server.on("POST", logout, Reply::json(200, QJsonObject()));
        PointControllerPrivate::setAdmin(point.controller,
                                         BindingAdmin{typed, "adm", "", CorvatLoginNetwork{"net-1", "D", {}, {}}, {}});
        await(point.controller.administration()->bind("br-1", "Касса"));
        QVERIFY(point.controller.bound());
        QVERIFY(!point.join.link());
        QVERIFY(!point.prefs.values.contains(NetworkJoin::storageKey));
        // The binding succeeds even though the administrator has a network: the link is left out,
        // and the address is kept exactly as it was typed.
        QCOMPARE(point.prefs.values.value("coreUrl"), typed);
    }

    void otherAdminWithNobodyOnlyNotifies()
    {
        Point point;
        QSignalSpy changed(&point.controller, &PointController::changed);
        await(point.controller.administration()->otherAdmin());
        // Even with nobody signed in one change is reported, but with no token to give up nothing
        // is sent to the server.
        QCOMPARE(changed.count(), 1);
        QVERIFY(point.server.requests().isEmpty());

        PointControllerPrivate::setAdmin(point.controller, BindingAdmin{point.base(), "adm", "", std::nullopt, {}});
        point.server.on("POST", logout, Reply::json(200, QJsonObject()));
        await(point.controller.administration()->otherAdmin());
        QVERIFY(!point.controller.administration()->admin());
        QCOMPARE(point.server.requestsTo("POST", logout).at(0).header("Authorization"), QByteArray("Bearer adm"));
    }

    void addressAndNetwork()
    {
        Point point;
        QVERIFY(!point.controller.administration()->signInServer());
        // Plain http to a public host name is refused, while the address in the private range
        // below is accepted with http. The refusal also leaves the point without a manual address.
        QVERIFY_THROWS_EXCEPTION(ServerAddressError,
                                 await(point.controller.administration()->connectByAddress("http://core.example.org")));
        QVERIFY(!point.controller.manualAddress());
        await(point.controller.administration()->connectByAddress("192.168.1.20"));
        QCOMPARE(point.controller.administration()->signInServer(),
                 std::optional<QString>("http://192.168.1.20:3000/api/v1"));
        QCOMPARE(point.prefs.values.value("coreUrl"), QStringLiteral("http://192.168.1.20:3000/api/v1"));

        // Once a network is joined, its address takes the place of the typed one for signing in,
        // though the typed one was stored before.
        await(point.join.joined(NetworkLink{std::nullopt, "net-1", "D", "https://core.example.org/api/v1", {}, {}}));
        QCOMPARE(point.controller.administration()->signInServer(),
                 std::optional<QString>("https://core.example.org/api/v1"));
        QVERIFY(point.controller.property("networkLinked").toBool());
        await(point.controller.administration()->leaveNetwork());
        QVERIFY(!point.join.link());
        QVERIFY(!point.controller.administration()->signInServer());
        QVERIFY(!point.prefs.values.contains("coreUrl"));
        QVERIFY(!point.prefs.values.contains(NetworkJoin::storageKey));
        QCOMPARE(point.controller.serverUrl(), QString());
    }

    // What QML calls: every end arrives, typed, after the call has returned.
    void operationsForQml()
    {
        Point point;
        point.secure->failWrites = true;
        point.server.on("POST", devicesBind, Reply::json(201, QJsonObject{{"deviceToken", "t"}}));
        PointControllerPrivate::setAdmin(point.controller, BindingAdmin{point.base(), "adm", "", std::nullopt, {}});
        QSignalSpy finished(&point.controller, &PointController::operationFinished);
        // Argument 0 of the signal is the operation's name and argument 1 its result. The spy is
        // never cleared, so i counts the finished operations from the start of the test.
        auto failureOf = [&](int i) { return finished.at(i).at(1).value<PointFailure>(); };

        point.controller.startConnectByAddress(QStringLiteral("ftp://edge.lan"));
        // The address is already wrong when the call is made, yet nothing may be reported from
        // inside it. The result comes only once the event loop runs, which QTRY_COMPARE does while
        // it waits.
        QCOMPARE(finished.count(), 0);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("connectByAddress"));
        QCOMPARE(failureOf(0).kind, PointFailure::ServerAddress);
        QCOMPARE(failureOf(0).addressProblem, int(ServerAddressProblem::malformed));

        point.controller.startBind(QStringLiteral("br-1"), QStringLiteral("Касса"));
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(failureOf(1).kind, PointFailure::SecureStoreUnavailable);

        // A login of blanks only is refused here too, and the caller sees it as an Api failure
        // with status 422, the same kind a server's refusal would have.
        point.controller.startDisconnect(QStringLiteral(" "), QStringLiteral("pw"));
        QTRY_COMPARE(finished.count(), 3);
        QCOMPARE(failureOf(2).kind, PointFailure::Api);
        QCOMPARE(failureOf(2).status, 422);
        QCOMPARE(failureOf(2).code, QStringLiteral("VALIDATION_FAILED"));

        point.controller.startConnectByAddress(point.base());
        QTRY_COMPARE(finished.count(), 4);
        // Success is reported through the same signal, with the kind None, so a caller waits for
        // one signal whatever the outcome.
        QCOMPARE(failureOf(3).kind, PointFailure::None);
        QVERIFY(point.controller.manualAddress());
    }

    void disconnectWithBlankFields_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("blank login") << "  "
                                     << "pw";
        QTest::newRow("empty password") << "8 700 100 00 01"
                                        << "";
    }
    void disconnectWithBlankFields()
    {
        // QFETCH declares a local variable named login, which hides the path constant of the same
        // name inside this function.
        QFETCH(QString, login);
        QFETCH(QString, password);
        Point point;
        PointControllerPrivate::bind(point.controller, point.base(), "dev-tok");
        // The exception is caught by hand because its status, code and message are checked, not
        // just its type.
        try {
            await(point.controller.administration()->disconnect(login, password));
            QFAIL("disconnected with blank fields");
        } catch (const ApiException &error) {
            QCOMPARE(error.status, 422);
            QCOMPARE(error.code, QStringLiteral("VALIDATION_FAILED"));
            QCOMPARE(error.message, point.controller.s().enterLoginPassword());
        }
        // The fields are checked before anything is sent. The 422 is made by the controller
        // itself, in the form a server's answer would have.
        QVERIFY(point.server.requests().isEmpty());
        QVERIFY(point.controller.bound());
    }

    void disconnect_data()
    {
        QTest::addColumn<int>("deactivation");
        QTest::addColumn<bool>("deviceLoaded");
        QTest::newRow("accepted") << 200 << true;
        QTest::newRow("accepted, device record fetched first") << 200 << false;
        QTest::newRow("403 keeps the point bound") << 403 << true;
    }
    void disconnect()
    {
        QFETCH(int, deactivation);
        QFETCH(bool, deviceLoaded);
        Point point;
        point.serves();
        point.server.on("GET", devicesMe, Reply::json(200, deviceRecord));
        point.server.on("POST", deactivate,
                        deactivation == 200 ? Reply::json(200, QJsonObject())
                                            : Reply::error(deactivation, "FORBIDDEN", "Нет права"));
        // The link supplies the "net-1" that is expected as networkId in the login request below.
        await(point.join.joined(NetworkLink{std::nullopt, "net-1", "D", point.base(), {}, {}}));
        // The token is put both in the store and in the controller, so the check at the end can
        // tell whether disconnecting deleted the stored one.
        point.secure->token = "dev-tok";
        PointControllerPrivate::bind(point.controller, point.base(), "dev-tok");
        // Without the record the controller does not know the id for the deactivation path and has
        // to ask the server for it first.
        if (deviceLoaded)
            PointControllerPrivate::setDevice(point.controller, deviceRecord);

        bool refused = false;
        try {
            await(point.controller.administration()->disconnect(" 8 700 100 00 01 ", "pw"));
        } catch (const ApiException &error) {
            refused = true;
            QCOMPARE(error.status, deactivation);
            QCOMPARE(error.message, QStringLiteral("Нет права"));
        }
        // This comparison also catches the opposite mistake: a 403 that raised no exception would
        // leave refused false and fail here.
        QCOMPARE(refused, deactivation != 200);
        // The login is normalised before it is sent: the outer blanks and the inner spaces go, and
        // the leading 8 becomes +7, so " 8 700 100 00 01 " is sent as "+77001000001".
        QCOMPARE(point.server.requestsTo("POST", login).at(0).json().toObject(),
                 (QJsonObject{{"login", "+77001000001"}, {"password", "pw"}, {"networkId", "net-1"}}));
        QCOMPARE(point.server.requestsTo("GET", devicesMe).size(), deviceLoaded ? 0 : 1);
        const auto deactivated = point.server.requestsTo("POST", deactivate).at(0);
        QCOMPARE(deactivated.header("Authorization"), QByteArray("Bearer adm"));
        QCOMPARE(deactivated.json().toObject().value("reason").toString(), point.controller.s().disconnectedOnDevice());
        // The administrator is logged out in both outcomes, since the session was opened only for
        // this one action.
        QCOMPARE(point.server.requestsTo("POST", logout).size(), 1);
        // The local binding is given up only after the server has accepted the deactivation. After
        // a 403 the device is still active there, so the point stays bound and keeps its token.
        QCOMPARE(point.controller.bound(), refused);
        QCOMPARE(point.secure->token.has_value(), refused);
    }

    // An administrator with a second factor: the password is answered with a challenge,
    // and the code goes through the sign-in's second-factor call before the device is
    // deactivated. A wrong code waits for another; a dropped challenge asks for the
    // password again; an account that must first set up an authenticator is refused.
    void disconnectWithASecondFactor_data()
    {
        // There is one status for each code that is sent, in order, so the length of the list also
        // sets how many codes the test enters.
        QTest::addColumn<QList<int>>("codeAnswers"); // the statuses of the code's answers
        QTest::addColumn<QString>("refusalRule");    // the rule of a refused code
        QTest::addColumn<bool>("enrol");
        QTest::addColumn<bool>("unbound");
        QTest::newRow("code accepted") << QList<int>{200} << "" << false << true;
        QTest::newRow("wrong code, then the right one")
            << QList<int>{401, 200} << "SECOND_FACTOR_CODE_INVALID" << false << true;
        QTest::newRow("challenge dropped") << QList<int>{401} << "SECOND_FACTOR_CHALLENGE_EXPIRED" << false << false;
        QTest::newRow("authenticator to set up first") << QList<int>{} << "" << true << false;
    }
    void disconnectWithASecondFactor()
    {
        QFETCH(QList<int>, codeAnswers);
        QFETCH(QString, refusalRule);
        QFETCH(bool, enrol);
        QFETCH(bool, unbound);
        const QString secondFactor = QStringLiteral("/api/v1/auth/login/second-factor");
        Point point;
        // The login is answered with an error that carries the details of the next step: the
        // challenge to send back with the code, and whether an authenticator has to be set up
        // first.
        point.server.on("POST", login,
                        Reply::error(401, "SECOND_FACTOR_REQUIRED", "Введите код",
                                     {{"rule", "SECOND_FACTOR_REQUIRED"}, {"challenge", "ch-1"}, {"enrol", enrol}}));
        // The answers are queued because the same path must answer differently in turn. For 401,
        // 200 the first code is refused and the second accepted, which gives the token "adm-2fa".
        for (int status : codeAnswers)
            point.server.queue("POST", secondFactor,
                               status == 200
                                   ? Reply::json(200, QJsonObject{{"accessToken", "adm-2fa"}})
                                   : Reply::error(401, "INVALID_CODE", "Неверный код", {{"rule", refusalRule}}));
        point.server.on("POST", deactivate, Reply::json(200, QJsonObject()));
        point.server.on("POST", logout, Reply::json(200, QJsonObject()));
        point.secure->token = "dev-tok";
        PointControllerPrivate::bind(point.controller, point.base(), "dev-tok");
        PointControllerPrivate::setDevice(point.controller, deviceRecord);

        if (enrol) {
            QVERIFY_THROWS_EXCEPTION(ApiException,
                                     await(point.controller.administration()->disconnect("8 700 100 00 02", "pw")));
            QVERIFY(!point.controller.administration()->disconnectCodeDue());
        } else {
            // The false result means that the point is not disconnected yet and a code is awaited.
            // Nothing may be deactivated on the password alone.
            QVERIFY(!await(point.controller.administration()->disconnect("8 700 100 00 02", "pw")));
            QVERIFY(point.controller.administration()->disconnectCodeDue());
            QVERIFY(point.server.requestsTo("POST", deactivate).isEmpty());
        }
        QStringList sent;
        for (int i = 0; i < codeAnswers.size(); ++i) {
            // Every code but the last is "000000". With the answers 401, 200 the codes are
            // "000000" and then "ABCD-1234"; with a single 401 the only code is "ABCD-1234",
            // refused because its challenge is gone.
            const QString code = i + 1 < codeAnswers.size() ? QStringLiteral("000000") : QStringLiteral("ABCD-1234");
            sent.append(code);
            if (codeAnswers.at(i) == 200) {
                await(point.controller.administration()->disconnectWithCode(code));
            } else {
                QVERIFY_THROWS_EXCEPTION(ApiException,
                                         await(point.controller.administration()->disconnectWithCode(code)));
                // After a wrong code the challenge is still good and another code may follow.
                // After an expired one no code is due any more.
                QCOMPARE(point.controller.administration()->disconnectCodeDue(),
                         refusalRule != "SECOND_FACTOR_CHALLENGE_EXPIRED");
            }
        }
        const auto codes = point.server.requestsTo("POST", secondFactor);
        QCOMPARE(codes.size(), sent.size());
        // Each try sends the same challenge "ch-1", so it has to be kept after a refused code. The
        // code goes out as it was entered, with its letters and hyphen.
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(codes.at(i).json().toObject(), (QJsonObject{{"challenge", "ch-1"}, {"code", sent.at(i)}}));
        QCOMPARE(point.controller.bound(), !unbound);
        QCOMPARE(point.secure->token.has_value(), !unbound);
        QCOMPARE(point.server.requestsTo("POST", deactivate).size(), unbound ? 1 : 0);
        if (unbound) {
            // The token of the deactivation and of the logout is the one given for the code, since
            // the password alone brought no token.
            QCOMPARE(point.server.requestsTo("POST", deactivate).at(0).header("Authorization"),
                     QByteArray("Bearer adm-2fa"));
            QCOMPARE(point.server.requestsTo("POST", logout).at(0).header("Authorization"),
                     QByteArray("Bearer adm-2fa"));
            QVERIFY(!point.controller.administration()->disconnectCodeDue());
        }
    }
};

// This main runs the tests with an event loop but without a window system. The .moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestPointAdmin)
#include "tst_point_admin.moc"
