/*
 * Carries out the administrator's work on the point: signing in, binding it to a branch, choosing
 * where it binds, and disconnecting it. signInAdmin hands callbacks to the shared phone sign-in,
 * and its paths through a code, an authenticator set-up or a new password end in _adminSignedIn,
 * which fills m_admin. bind needs that administrator; on success it puts the new address and API
 * into the controller and clears m_admin. State may change while a request is awaited, so the
 * longer coroutines copy what they need beforehand and afterwards check a QPointer or the
 * controller's Binding.
 */
#include "state/PointAdmin.h"

#include "api/PointLog.h"
#include "state/PointController.h"

#include "CorvatVersion.h"
#include "api/ServerAddress.h"
#include "connect/NetworkJoin.h"
#include "connect/Phone.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/Strings.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"

#include <QJsonArray>
#include <QVariantMap>

namespace {

// An answer of the server that does not have the shape the point reads.
class AdminAnswerMalformed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A missing key reads as an undefined value, so it throws just like a number or null would. An
// empty text is accepted.
QString textIn(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        throw AdminAnswerMalformed(std::string("the answer has no text \"") + key + '"');
    return value.toString();
}

// The token goes into the options of one request, not into the API object, so a client made with
// the device's token, or with none, can send calls for the administrator.
PointApi::Options withBearer(const QString &token, std::optional<QJsonObject> body = std::nullopt)
{
    PointApi::Options options;
    options.bearer = token;
    if (body)
        options.body = *body;
    return options;
}

// The authenticator set-up read from the server's answer.
QCoro::Task<CorvatTotpSetup> setupFrom(QCoro::Task<QJsonObject> answer)
{
    // The task is a by-value parameter and so lives in this coroutine's frame until the answer has
    // arrived.
    const QJsonObject object = co_await std::move(answer);
    co_return CorvatTotpSetup::fromJson(object);
}

// Records the error being handled, for a step whose failure the operation passes over.
// Only within a catch block.
void recordPassedOver(const char *step)
{
    try {
        // A bare throw raises the exception being handled again, which lets one function sort the
        // types for all callers. With no exception in progress it would end the program.
        throw;
    } catch (const std::exception &error) {
        qCWarning(tarvoState) << step << error.what();
    } catch (...) {
        qCWarning(tarvoState) << step << "an error that is not a std::exception";
    }
}

// A finished task for callbacks that must return one but have nothing to wait for.
QCoro::Task<> nothingMore()
{
    co_return;
}

// A write to the preferences whose failure leaves the state in memory in force.
QCoro::Task<> keep(PrefsStore *prefs, QString key, std::optional<QString> value)
{
    try {
        // Only failures derived from std::exception are passed over here; another thrown type
        // still reaches the caller.
        co_await prefs->write(key, value);
    } catch (const std::exception &error) {
        qCWarning(tarvoState) << "the preference" << key << "was not written, kept in memory:" << error.what();
    }
}

} // namespace

PointAdmin::PointAdmin(PointController *point) : m_point(point) {}

PointAdmin::~PointAdmin() = default;

// The list is empty both before a sign-in and for an administrator without branches.
QVariantList PointAdmin::branchList() const
{
    QVariantList list;
    if (m_admin) {
        for (const CorvatBindBranch &branch : m_admin->branches)
            list.append(QVariantMap{{QStringLiteral("id"), branch.id}, {QStringLiteral("name"), branch.name}});
    }
    return list;
}

// --- Sign-in ----------------------------------------------------------------------------

CorvatPhoneSignIn *PointAdmin::_phone()
{
    // Made on first use and then kept. The headers come from a function that reads the language
    // when it is called, so a language changed after this point can still be followed.
    if (!m_phone) {
        CorvatLanguage *const language = m_point->language();
        m_phone = std::make_unique<CorvatPhoneSignIn>(m_point->join()->directory(), [language] {
            return QList<QPair<QByteArray, QByteArray>>{{"X-Client", "corvat-checkin/" CORVAT_APP_VERSION},
                                                        {"Accept-Language", language->acceptLanguage().toUtf8()}};
        });
    }
    return m_phone.get();
}

// A joined network wins over a typed address: once there is a link, only its server counts, and a
// link without a server gives nothing even if an address was typed. Without a link, the
// controller's address is used only when it is marked as typed by hand.
std::optional<QString> PointAdmin::signInServer() const
{
    if (const auto &link = m_point->join()->link()) {
        if (!link->serverUrl.isEmpty())
            return link->serverUrl;
        return std::nullopt;
    }
    if (m_point->manualAddress() && !m_point->serverUrl().isEmpty())
        return m_point->serverUrl();
    return std::nullopt;
}

// Collects the login, the known server and network, and the callbacks into one flow for the shared
// sign-in. A plain sign-in goes straight to signedIn. When a code is due, codeAsked runs first,
// followed by verifyCode, or by setupAuthenticator, confirmEnrol and finish for an account still
// setting up its authenticator.
QCoro::Task<CorvatSignInNext> PointAdmin::signInAdmin(QString login, QString password, CorvatDescribe describe)
{
    // The replies keep these functions as long as the screen holds them; each one
    // reaches the controller only while it exists.
    const QPointer<PointAdmin> self(this);
    auto gone = [] { return std::runtime_error("the point controller is gone"); };

    CorvatPhoneFlow flow;
    flow.phone = _phone();
    flow.login = login;
    flow.password = password;
    if (const auto &link = m_point->join()->link())
        flow.networkId = link->networkId;
    flow.server = signInServer();
    flow.strings = &m_point->s().common();
    flow.signedIn = [self, gone](CorvatPhoneSigned signedIn) {
        if (!self)
            throw gone();
        return self->_adminSignedIn(std::move(signedIn));
    };
    // Must run before the second-factor callbacks: they take the server, and later the network,
    // from m_pendingCode and throw while it is empty. With the object gone there is nothing to
    // store, so this callback does not throw.
    flow.codeAsked = [self](CorvatPhoneCode code) {
        if (PointAdmin *const admin = self.data())
            admin->m_pendingCode = std::move(code);
        return nothingMore();
    };
    flow.calls.verifyCode = [self, gone](QString challenge, QString code) {
        if (!self)
            throw gone();
        return self->_verifyCode(std::move(challenge), std::move(code));
    };
    flow.calls.setupAuthenticator = [self, gone](QString challenge) {
        if (!self)
            throw gone();
        return setupFrom(self->_public(QStringLiteral("/auth/login/second-factor/setup"),
                                       QJsonObject{{QStringLiteral("challenge"), challenge}}));
    };
    flow.calls.confirmEnrol = [self, gone](QString challenge, QString code) {
        if (!self)
            throw gone();
        return self->_confirmEnrol(std::move(challenge), std::move(code));
    };
    flow.calls.finish = [self, gone] {
        if (!self)
            throw gone();
        return self->_finishEnrol();
    };
    // Captures the password typed at sign-in, which the server wants as the current password, so
    // that the screen need not ask for it again.
    flow.calls.setNewPassword = [self, gone, password](QString newPassword, std::optional<QString> code) {
        if (!self)
            throw gone();
        return self->_setNewPassword(password, std::move(newPassword), std::move(code));
    };
    flow.calls.describe = std::move(describe);

    // Each new sign-in starts from nothing of the one before.
    m_pendingCode.reset();
    m_enrolAnswer.reset();
    m_pendingSigned.reset();
    // The three fields have to be cleared before this call because the flow fills them again
    // through the callbacks above.
    co_return co_await corvatPhoneSignIn(std::move(flow));
}

// Sends the code to the server that asked for it and then treats the answer like a plain sign-in.
// _signed reads m_pendingCode a second time after the await, so it throws if a restarted sign-in
// has cleared that field meanwhile.
QCoro::Task<> PointAdmin::_verifyCode(QString challenge, QString code)
{
    const QPointer<PointAdmin> self(this);
    if (!m_pendingCode)
        throw AdminAnswerMalformed("no second-factor step in progress");
    // Copied because m_pendingCode may be reset or replaced while the request runs.
    const QString server = m_pendingCode->serverUrl;
    const QJsonObject answer = co_await _secondFactor(server, challenge, code);
    if (!self)
        co_return;
    const CorvatPhoneSigned signedIn = _signed(answer);
    co_await _adminSignedIn(signedIn);
}

// Keeps the whole answer for _finishEnrol but returns only the backup codes, so the screen can
// show them before the sign-in is completed.
QCoro::Task<QStringList> PointAdmin::_confirmEnrol(QString challenge, QString code)
{
    const QPointer<PointAdmin> self(this);
    const QJsonObject request{{QStringLiteral("challenge"), challenge}, {QStringLiteral("code"), code}};
    const QString path = QStringLiteral("/auth/login/second-factor/confirm");
    const QJsonObject answer = co_await _public(path, request);
    if (self)
        m_enrolAnswer = answer;
    const QJsonValue list = answer.value(QStringLiteral("backupCodes"));
    if (!list.isArray())
        throw AdminAnswerMalformed("the confirmation has no \"backupCodes\"");
    QStringList codes;
    for (const QJsonValue &backup : list.toArray()) {
        if (!backup.isString())
            throw AdminAnswerMalformed("a backup code is not text");
        codes.append(backup.toString());
    }
    co_return codes;
}

// The answer kept by _confirmEnrol already holds the access token, so the confirmation is not sent
// again; calling this before a confirmation throws.
QCoro::Task<> PointAdmin::_finishEnrol()
{
    if (!m_enrolAnswer)
        throw AdminAnswerMalformed("no confirmed authenticator to finish with");
    const CorvatPhoneSigned signedIn = _signed(*m_enrolAnswer);
    co_await _adminSignedIn(signedIn);
}

QCoro::Task<QJsonObject> PointAdmin::_public(QString path, QJsonObject body)
{
    if (!m_pendingCode)
        throw AdminAnswerMalformed("no second-factor step in progress");
    const QString server = m_pendingCode->serverUrl;
    co_return co_await _publicAt(server, path, body);
}

// Takes the server as a parameter because it serves two callers: the sign-in, with the server in
// m_pendingCode, and disconnectWithCode, with the one in m_disconnectCode.
QCoro::Task<QJsonObject> PointAdmin::_secondFactor(QString server, QString challenge, QString code)
{
    const QJsonObject request{{QStringLiteral("challenge"), challenge}, {QStringLiteral("code"), code}};
    const QString path = QStringLiteral("/auth/login/second-factor");
    co_return co_await _publicAt(server, path, request);
}

QCoro::Task<QJsonObject> PointAdmin::_publicAt(QString server, QString path, QJsonObject body)
{
    const auto api = m_point->_api(server, std::nullopt, QStringLiteral("CLOUD"));
    PointApi::Options options;
    // These calls are made before an access token exists, so they go out without authorization;
    // the challenge in the body identifies the attempt.
    options.auth = false;
    options.body = body;
    const QString post = QStringLiteral("POST");
    const Answer answer = co_await api->send(post, path, options);
    co_return objectOf(answer);
}

// Only the body comes from the second-factor answer. The server and network are those remembered
// when the code was asked for.
CorvatPhoneSigned PointAdmin::_signed(QJsonObject body) const
{
    if (!m_pendingCode)
        throw AdminAnswerMalformed("no second-factor step in progress");
    return CorvatPhoneSigned{m_pendingCode->serverUrl, std::move(body), m_pendingCode->network};
}

// Checks that the account may manage devices, reads its branches, and only then fills m_admin in
// one assignment, so a failed check leaves no half-filled administrator. The token is read before
// the try block: without one there is nothing to log out.
QCoro::Task<> PointAdmin::_adminSignedIn(CorvatPhoneSigned signedIn)
{
    const QPointer<PointAdmin> self(this);
    // 1-2.
    const QString token = textIn(signedIn.body, "accessToken");
    const QString base = signedIn.serverUrl;
    const auto api = m_point->_api(base, std::nullopt, QStringLiteral("CLOUD"));
    const QString get = QStringLiteral("GET");

    // C++ does not allow co_await inside a catch handler, so the failure is stored and the logout
    // is awaited after the block.
    std::exception_ptr failure;
    try {
        // 3.
        const QJsonObject me = objectOf(co_await api->send(get, QStringLiteral("/me"), withBearer(token)));
        const QJsonValue permissions = me.value(QStringLiteral("permissions"));
        // A missing or null list passes this check, turns into an empty array below and ends as
        // BindNotAllowed. A text or a number in its place is a malformed answer instead.
        if (!permissions.isUndefined() && !permissions.isNull() && !permissions.isArray())
            throw AdminAnswerMalformed("\"permissions\" is not a list");
        if (!permissions.toArray().contains(QStringLiteral("device.manage")))
            throw BindNotAllowed();
        // 4.
        const QJsonObject restaurants =
            objectOf(co_await api->send(get, QStringLiteral("/restaurants"), withBearer(token)));
        // 5.
        const QJsonValue name = me.value(QStringLiteral("user")).toObject().value(QStringLiteral("displayName"));
        // 6.
        const QJsonValue items = restaurants.value(QStringLiteral("items"));
        // Unlike the permissions, the branch list is required: a missing "items" is refused, while
        // an empty list is accepted.
        if (!items.isArray())
            throw AdminAnswerMalformed("the branches have no \"items\" list");
        QList<CorvatBindBranch> branches;
        // An item that is not an object reads as an empty one, so textIn throws for its id. One
        // bad item therefore refuses the whole list.
        for (const QJsonValue &item : items.toArray())
            branches.append(CorvatBindBranch{textIn(item.toObject(), "id"), textIn(item.toObject(), "name")});
        if (!self)
            co_return;
        // 7.
        m_admin = BindingAdmin{base, token, name.isString() ? name.toString() : QString(), signedIn.network, branches};
        emit adminChanged();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // 8. A demanded password change keeps the sign-in for it; anything else ends it.
    if (corvatMustChangePassword(failure)) {
        if (self)
            m_pendingSigned = signedIn;
    } else if (self) {
        co_await _logout(base, token);
    }
    // _logout passes over a refused request, so the caller gets the first failure and not one from
    // the clean-up.
    std::rethrow_exception(failure);
}

// Changes the password with the token of the sign-in kept in m_pendingSigned. If the server
// refuses, that sign-in is still there, so the caller can try again with another password or code.
QCoro::Task<> PointAdmin::_setNewPassword(QString current, QString newPassword, std::optional<QString> code)
{
    // 1.
    if (!m_pendingSigned)
        throw AdminAnswerMalformed("no sign-in waits for a new password");
    const CorvatPhoneSigned signedIn = *m_pendingSigned;
    const QPointer<PointAdmin> self(this);
    // 2.
    const auto api = m_point->_api(signedIn.serverUrl, std::nullopt, QStringLiteral("CLOUD"));
    QJsonObject body{{QStringLiteral("currentPassword"), current}, {QStringLiteral("newPassword"), newPassword}};
    if (code)
        body.insert(QStringLiteral("code"), *code);
    const QString post = QStringLiteral("POST");
    const QString path = QStringLiteral("/auth/password");
    const PointApi::Options options = withBearer(textIn(signedIn.body, "accessToken"), body);
    co_await api->send(post, path, options);
    if (!self)
        co_return;
    // 3.
    m_pendingSigned.reset();
    // Repeats the permission and branch checks with the same token. m_pendingSigned is cleared
    // beforehand, so a renewed demand for a password change can fill it again.
    co_await _adminSignedIn(signedIn);
}

// The callers have finished or failed by the time they log out, so a refused logout is recorded
// and does not change their outcome.
QCoro::Task<> PointAdmin::_logout(QString server, QString token)
{
    const auto api = m_point->_api(server, std::nullopt, QStringLiteral("CLOUD"));
    const QString post = QStringLiteral("POST");
    const QString path = QStringLiteral("/auth/logout");
    const PointApi::Options options = withBearer(token, QJsonObject());
    try {
        co_await api->send(post, path, options);
    } catch (...) {
        recordPassedOver("the administrator's logout failed:");
    }
}

// --- Binding ----------------------------------------------------------------------------

QCoro::Task<> PointAdmin::bind(QString restaurantId, QString name)
{
    // 1. The binding this operation starts from: the point unbound, this controller.
    if (!m_admin)
        throw std::logic_error("no administrator is signed in");
    // holds() is asked after the awaits of steps 2 to 5. Once it is false the remaining steps are
    // dropped, so an old operation does not write into a point that has moved on.
    const PointController::Binding binding = m_point->_binding();
    // A copy, because otherAdmin may clear m_admin during a request, and because the logout in
    // step 7 needs the token after step 6 has cleared it.
    const BindingAdmin admin = *m_admin;
    const QString base = admin.server;
    const auto api = m_point->_api(base, std::nullopt, QStringLiteral("CLOUD"));

    // 2. A failure here leaves the administrator in place for another try.
    const QJsonObject request{{QStringLiteral("restaurantId"), restaurantId},
                              {QStringLiteral("kind"), QStringLiteral("CHECKIN_POINT")},
                              {QStringLiteral("name"), name}};
    const QString post = QStringLiteral("POST");
    const QString path = QStringLiteral("/devices/bind");
    const PointApi::Options options = withBearer(admin.accessToken, request);
    const QJsonObject answer = objectOf(co_await api->send(post, path, options));
    if (!binding.holds())
        co_return;

    // 3.
    bool stored = false;
    // Declared outside the try block because the undo and the new API object both need it.
    QString token;
    try {
        token = textIn(answer, "deviceToken");
        co_await m_point->m_secure->writeToken(token);
        stored = true;
    } catch (...) {
        recordPassedOver("the device token was not stored:");
    }
    // Also reached when the answer has no text "deviceToken", since that is read in the same try
    // block. The cause itself goes to the log.
    if (!stored)
        throw SecureStoreUnavailable("the device token cannot be stored");
    if (!binding.holds())
        co_return;

    // 4. A hand-typed address in the branch network is no network link to keep.
    // A token whose address or link is not kept would be a point half bound (the next
    // start shows the bind screen while the device stays registered): such a binding
    // is undone.
    bool kept = true;
    if (admin.network && isCorvatServerUrl(base)) {
        try {
            co_await m_point->join()->joined(admin.network->linkAt(base));
        } catch (const std::exception &error) {
            qCWarning(tarvoState) << "the network link was not kept, the binding is undone:" << error.what();
            kept = false;
        }
        if (!binding.holds())
            co_return;
    }

    // 5.
    const QString before = m_point->m_serverUrl;
    // Skipped when the link was not kept. The address changes in memory before it is written,
    // which is why the previous one is saved first and put back on failure.
    if (kept) {
        m_point->m_serverUrl = base;
        try {
            co_await m_point->m_prefs->write(QStringLiteral("coreUrl"), base);
        } catch (const std::exception &error) {
            qCWarning(tarvoState) << "the server address was not kept, the binding is undone:" << error.what();
            kept = false;
        }
        if (!binding.holds())
            co_return;
    }
    if (!kept) {
        m_point->m_serverUrl = before;
        co_await _undoBind(base, admin.accessToken, token, answer);
        throw PreferencesUnavailable();
    }

    // 6.
    m_point->m_api = m_point->_api(m_point->m_serverUrl, token, QStringLiteral("CLOUD"));
    m_point->m_notice.reset();
    m_point->m_revoked = false;
    m_admin.reset();
    const QPointer<PointAdmin> self(this);

    // 7.
    co_await _logout(base, admin.accessToken);
    // From here on only the object's existence is checked: the binding that step 1 started from
    // has just been replaced by this one.
    if (!self)
        co_return;
    // 8.
    co_await m_point->_loadDevice();
    if (self)
        m_point->_publish();
}

// Makes two separate attempts: deleting the stored token, then deactivating the device on the
// server. A failure of either is recorded and passed over, so the device is still deactivated when
// the token could not be deleted, and bind can go on to report the preferences.
QCoro::Task<> PointAdmin::_undoBind(QString base, QString adminToken, QString deviceToken, QJsonObject answer)
{
    const QPointer<PointAdmin> self(this);
    try {
        co_await m_point->m_secure->deleteToken();
    } catch (...) {
        recordPassedOver("undoing a binding, the device token was not deleted:");
    }
    if (!self)
        co_return;
    // The device the server made: named in the answer, else asked with its own token.
    try {
        const auto device = m_point->_api(base, deviceToken, QStringLiteral("CLOUD"));
        // Missing or wrongly typed values turn into an empty text here instead of throwing, which
        // leads to the lookup below.
        QString deviceId = answer.value(QStringLiteral("device")).toObject().value(QStringLiteral("id")).toString();
        if (deviceId.isEmpty()) {
            const QJsonObject record = co_await deviceRecordOf(device);
            deviceId = textIn(record, "id");
        }
        if (!self)
            co_return;
        // The lookup above is authorized by the new device's own token, the deactivation by the
        // administrator's.
        const auto cloud = m_point->_api(base, std::nullopt, QStringLiteral("CLOUD"));
        const QString post = QStringLiteral("POST");
        const QString deactivate = QStringLiteral("/devices/") + deviceId + QStringLiteral("/deactivate");
        const PointApi::Options reason =
            withBearer(adminToken, QJsonObject{{QStringLiteral("reason"), m_point->s().disconnectedOnDevice()}});
        co_await cloud->send(post, deactivate, reason);
    } catch (...) {
        recordPassedOver("undoing a binding, the new device was not deactivated:");
    }
}

// Clears the administrator and tells the screen before the logout, so a slow server does not hold
// up the next sign-in. The copy keeps the server and token for that request; with nobody signed
// in, none is sent.
QCoro::Task<> PointAdmin::otherAdmin()
{
    const std::optional<BindingAdmin> was = m_admin;
    m_admin.reset();
    emit adminChanged();
    if (was)
        co_await _logout(was->server, was->accessToken);
}

// --- Where the point binds ------------------------------------------------------------

void PointAdmin::bindAgain()
{
    m_point->m_revoked = false;
    m_point->_publish();
}

// Forgets the binding first, then the stored address and link, and last the same values in memory.
// A failed write is only logged by keep, so the point still leaves the network in its current run.
QCoro::Task<> PointAdmin::leaveNetwork()
{
    const QPointer<PointAdmin> self(this);
    // 1.
    co_await m_point->_forget(std::nullopt);
    if (!self)
        co_return;
    // 2.
    co_await keep(m_point->m_prefs, QStringLiteral("coreUrl"), std::nullopt);
    co_await keep(m_point->m_prefs, NetworkJoin::storageKey, std::nullopt);
    if (!self)
        co_return;
    // 3-4.
    m_point->m_serverUrl.clear();
    m_point->m_manualAddress = false;
    m_point->join()->clear();
    m_point->_publish();
}

QCoro::Task<> PointAdmin::connectByAddress(QString text)
{
    // 1. A refused address changes nothing.
    const QString url = normalizeServerUrl(text);
    const QPointer<PointAdmin> self(this);
    // 2.
    m_point->m_serverUrl = url;
    // This flag lets signInServer offer the address while there is no network link.
    m_point->m_manualAddress = true;
    co_await keep(m_point->m_prefs, QStringLiteral("coreUrl"), url);
    if (!self)
        co_return;
    // 3. Without a network found for the address the point goes on with the address.
    try {
        co_await m_point->join()->manual();
    } catch (const std::exception &error) {
        qCWarning(tarvoState) << "no network found at the typed address:" << error.what();
    }
    if (!self)
        co_return;
    // 4.
    m_point->_publish();
}

// --- Disconnect ---------------------------------------------------------------------------

QCoro::Task<bool> PointAdmin::disconnect(QString login, QString password)
{
    // 1.
    if (login.trimmed().isEmpty() || password.isEmpty())
        throw ApiException(422, QStringLiteral("VALIDATION_FAILED"), m_point->s().enterLoginPassword(), QJsonObject());

    // Taken before the first request, so that the steps after each answer can tell whether the
    // point is still the one the administrator meant to disconnect.
    const PointController::Binding binding = m_point->_binding();
    // Each attempt starts from nothing of the one before.
    m_disconnectCode.reset();
    // 2.
    const QString server = m_point->serverUrl();
    const auto cloud =
        m_point->_api(server, m_point->api() ? m_point->api()->deviceToken : std::nullopt, QStringLiteral("CLOUD"));
    const QString post = QStringLiteral("POST");

    // 3. The joined network goes with the login, so an administrator of several
    // networks of one server is not asked to choose one.
    QJsonObject credentials{{QStringLiteral("login"), corvatLoginOf(login)}, {QStringLiteral("password"), password}};
    // A link without a network id, or with an empty one, adds nothing to the credentials.
    if (const auto &link = m_point->join()->link(); link && link->networkId && !link->networkId->isEmpty())
        credentials.insert(QStringLiteral("networkId"), *link->networkId);
    PointApi::Options signIn;
    signIn.auth = false;
    signIn.body = credentials;
    const QString loginPath = QStringLiteral("/auth/login");
    // Carries the challenge out of the handler: if it is set, the login was accepted but a code is
    // still due.
    std::optional<QString> challenge;
    QJsonObject signedIn;
    try {
        signedIn = objectOf(co_await cloud->send(post, loginPath, signIn));
    } catch (const ApiException &refused) {
        // The password is right and an authenticator or backup code is due: the
        // challenge waits for disconnectWithCode. (An account that must first set up an
        // authenticator cannot do so here: that refusal passes on.)
        const QJsonValue asked = refused.details.value(QStringLiteral("challenge"));
        // An answer without "enrol" gives an undefined value, which does not equal true, so it
        // counts as a plain request for a code. Any other refusal, such as a wrong password, goes
        // on to the caller.
        if (refused.rule() != QLatin1String("SECOND_FACTOR_REQUIRED") || !asked.isString()
            || refused.details.value(QStringLiteral("enrol")) == QJsonValue(true))
            throw;
        challenge = asked.toString();
    }
    if (challenge) {
        // The server is stored with the challenge, so the code goes back to the one that issued
        // it.
        if (binding.holds())
            m_disconnectCode = DisconnectCode{server, *challenge};
        // False means that a code is due and nothing has been deactivated yet; the true below is
        // reached only after the server has accepted the deactivation.
        co_return false;
    }
    const QString token = textIn(signedIn, "accessToken");
    co_await _deactivate(binding, token);
    co_return true;
}

// Completes a disconnect that returned false: trades the code and the stored challenge for an
// access token, then deactivates as the path without a code does.
QCoro::Task<> PointAdmin::disconnectWithCode(QString code)
{
    if (!m_disconnectCode)
        throw std::logic_error("no disconnect waits for a code");
    const DisconnectCode due = *m_disconnectCode;
    const PointController::Binding binding = m_point->_binding();
    std::optional<QJsonObject> signedIn;
    std::exception_ptr failure;
    bool expired = false;
    try {
        signedIn = co_await _secondFactor(due.serverUrl, due.challenge, code);
    } catch (const ApiException &refused) {
        // A challenge the server no longer knows asks for the password again; after a
        // wrong code the same challenge takes the next one.
        expired = refused.rule() == QLatin1String("SECOND_FACTOR_CHALLENGE_EXPIRED");
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // After a wrong code or a failed connection the challenge stays, so this method can be
        // called again with another code.
        if (expired && binding.holds())
            m_disconnectCode.reset();
        std::rethrow_exception(failure);
    }
    // An accepted code uses up the challenge. It is cleared before the deactivation, so a failure
    // there means starting again from disconnect.
    if (binding.holds())
        m_disconnectCode.reset();
    const QString token = textIn(*signedIn, "accessToken");
    co_await _deactivate(binding, token);
}

// The shared end of both disconnect paths. The order matters: deactivate, log the administrator
// out, and only then forget the binding on the point.
QCoro::Task<> PointAdmin::_deactivate(PointController::Binding binding, QString token)
{
    // The client is given the device's token, if there is one, for looking up the device record;
    // the deactivation and the logout pass the administrator's token in their options.
    const auto cloud = m_point->_api(m_point->serverUrl(), m_point->api() ? m_point->api()->deviceToken : std::nullopt,
                                     QStringLiteral("CLOUD"));
    const QString post = QStringLiteral("POST");
    const QString logoutPath = QStringLiteral("/auth/logout");
    const PointApi::Options logout = withBearer(token, QJsonObject());

    // 4. Without a loaded device record the point asks for it first: the device id is
    // the server's, not the point's.
    std::exception_ptr failure;
    try {
        QString deviceId;
        if (binding.holds() && m_point->device()) {
            deviceId = m_point->device()->id;
        } else {
            const QJsonObject record = co_await deviceRecordOf(cloud);
            deviceId = textIn(record, "id");
        }
        const QString deactivate = QStringLiteral("/devices/") + deviceId + QStringLiteral("/deactivate");
        const PointApi::Options reason =
            withBearer(token, QJsonObject{{QStringLiteral("reason"), m_point->s().disconnectedOnDevice()}});
        co_await cloud->send(post, deactivate, reason);
    } catch (...) {
        // Held back so that the logout below runs after a refusal too.
        failure = std::current_exception();
    }
    // 5. Logged out either way; the point stays bound when the server said no.
    try {
        co_await cloud->send(post, logoutPath, logout);
    } catch (...) {
        recordPassedOver("the administrator's logout after a disconnect failed:");
    }
    // Rethrown before anything is forgotten: if the server refused the deactivation, the point
    // keeps its token and goes on as a bound device.
    if (failure)
        std::rethrow_exception(failure);

    // 6. Only the binding that was deactivated is forgotten.
    if (!binding.holds())
        co_return;
    co_await m_point->_forget(std::nullopt);
}
