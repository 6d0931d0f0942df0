/*
 * Answers the HTTP calls of a cloud server, or of the edge server inside one branch, from a shared
 * World. A request first passes the outage, cut-off and path checks; then the four calls that hash
 * are awaited, and the rest are answered from a table. Handlers learn who is calling from a Bearer
 * session or a Device token, and the helpers that refuse a call fill in a reply for the handler to
 * return. Sign-in goes from the password, through a second-factor challenge where one applies, to
 * a new session. State may change during an await, so accounts and challenges are kept by id or
 * key and looked up again afterwards.
 */
#include "CloudApi.h"

#include "BackupCodes.h"
#include "Crypto.h"
#include "NetworkLook.h"
#include "ShiftCodes.h"
#include "Totp.h"
#include "connect/Phone.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace devserver {

namespace {

const QString apiBase = QStringLiteral("/api/v1");

// Empty when the header is absent or names another scheme. The match is case-sensitive and
// includes the space: with "Bearer", the header "Bearer abc" gives "abc", while "bearer abc" gives
// nothing.
QString bearerToken(const DevRequest &request, const char *scheme)
{
    const QByteArray value = request.header("Authorization");
    const QByteArray prefix = QByteArray(scheme) + ' ';
    if (!value.startsWith(prefix))
        return {};
    return QString::fromLatin1(value.mid(prefix.size()).trimmed());
}

// Checking a phone nobody has costs as much as checking a real one.
const QString &absentHash()
{
    // Made at the first call and kept for the life of the process, so later calls need no new
    // hash.
    static const QString hash = PasswordHash::make(randomToken(QString()));
    return hash;
}

// HTTP expects a 405 to name the methods that would work, so Allow goes with it.
DevReply methodNotAllowed(Lang lang, const QByteArray &allowed)
{
    DevReply reply = errorReply(405, QStringLiteral("METHOD_NOT_ALLOWED"), text(Msg::methodNotAllowed, lang));
    reply.addHeader("Allow", allowed);
    return reply;
}

// Only ASCII 0 to 9 count; QChar::isDigit would let digits of other scripts through. acceptCode
// uses this to tell an authenticator code from a backup code.
bool isSixDigits(const QString &text)
{
    if (text.size() != 6)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

CloudApi::CloudApi(World &world, QString serverId) : m_world(world), m_serverId(std::move(serverId)) {}

// An edge keeps the id of the cloud server behind its branch, so it can tell whether that cloud is
// down, and the branch id, which limits the devices it knows to that branch.
CloudApi CloudApi::edgeOf(World &world, const QString &branchId)
{
    CloudApi api(world, world.state.serverOfBranch(branchId));
    api.m_edgeBranch = branchId;
    return api;
}

// Gives a finished reply when the request ends here, or nullopt when it should go on to the API.
// The outage comes first, so a server that is down does not answer even its public pages.
std::optional<DevReply> CloudApi::before(const DevRequest &request, Lang lang)
{
    // An edge has an outage key of its own, "edge:" and the branch id, so it can be down while its
    // cloud is up, and the other way round.
    if (auto down = m_world.outageReply(isEdge() ? QStringLiteral("edge:") + m_edgeBranch : m_serverId, lang))
        return *down;

    if (!isEdge()) {
        // A point in a branch without internet cannot reach the cloud at all.
        if (cutOff(request)) {
            DevReply reply;
            reply.disposition = Disposition::drop;
            return reply;
        }
        // This page and the logos lie outside the API base and need no token, so they must be
        // matched before the prefix test below turns them into a 404.
        if (request.path == QLatin1String("/.well-known/corvat-environment"))
            return request.method == "GET" ? environment() : methodNotAllowed(lang, "GET");
        // The id may hold neither a slash nor a dot: "/logos/net_1.png" captures "net_1", while
        // "/logos/a/b.png" does not match and ends as a 404.
        static const QRegularExpression logoPath(QStringLiteral("^/logos/([A-Za-z0-9_-]+)\\.png$"));
        if (const auto match = logoPath.match(request.path); match.hasMatch())
            return request.method == "GET" ? logo(match.captured(1)) : methodNotAllowed(lang, "GET");
    }

    // The slash is part of the test so that "/api/v10/me" does not pass for "/api/v1". The bare
    // base passes too, and its empty rest finds no handler later.
    if (request.path != apiBase && !request.path.startsWith(apiBase + QLatin1Char('/')))
        return errorReply(404, QStringLiteral("NOT_FOUND"), text(Msg::notFound, lang));
    return std::nullopt;
}

// The request is taken by value, so this coroutine owns it while it is suspended. The handlers get
// `call` by reference, which holds because it lives in the same frame until they finish.
QCoro::Task<DevReply> CloudApi::respond(DevRequest request)
{
    const Lang lang = langOf(request.header("Accept-Language"));
    if (auto early = before(request, lang))
        co_return *early;
    // Handlers see the path without the base: "/api/v1/auth/login" becomes "/auth/login".
    const Call call{request, lang, request.path.mid(apiBase.size())};
    // Tested before the hashing calls, so an edge offers no sign-in and no password change.
    if (isEdge())
        co_return routeEdge(call);
    // The calls that hash: awaited, the rest answered at once.
    if (request.method == "POST") {
        if (call.path == QLatin1String("/auth/login"))
            co_return co_await login(call);
        if (call.path == QLatin1String("/auth/login/second-factor"))
            co_return co_await secondFactor(call);
        if (call.path == QLatin1String("/auth/login/second-factor/confirm"))
            co_return co_await secondFactorConfirm(call);
        if (call.path == QLatin1String("/auth/password"))
            co_return co_await changePassword(call);
    }
    co_return route(call);
}

// The blocking form of respond. While the task is suspended, waitFor runs an event loop, so other
// events can be handled before this returns.
DevReply CloudApi::handle(const DevRequest &request)
{
    return QCoro::waitFor(respond(request));
}

// Finds the handler by the exact path. Each path stands in the table once, so the first match
// settles the answer and a wrong method gets its 405 at once.
DevReply CloudApi::route(const Call &call)
{
    using Handler = DevReply (CloudApi::*)(const Call &);
    struct Entry {
        const char *path;
        const char *method;
        Handler handler;
    };
    static const Entry table[] = {
        // Only other methods reach here for the calls that hash (see respond).
        {"/auth/login", "POST", nullptr},
        {"/auth/login/second-factor", "POST", nullptr},
        {"/auth/login/second-factor/setup", "POST", &CloudApi::secondFactorSetup},
        {"/auth/login/second-factor/confirm", "POST", nullptr},
        {"/auth/password", "POST", nullptr},
        {"/auth/logout", "POST", &CloudApi::logout},
        {"/me", "GET", &CloudApi::me},
        {"/restaurants", "GET", &CloudApi::restaurants},
        {"/devices/bind", "POST", &CloudApi::bind},
        {"/devices/me", "GET", &CloudApi::deviceMe},
        {"/shift-qr/current", "GET", &CloudApi::shiftCode},
        {"/network-theme", "GET", &CloudApi::networkTheme},
        {"/version", "GET", &CloudApi::version},
    };
    for (const Entry &entry : table) {
        if (call.path != QLatin1String(entry.path))
            continue;
        // The null test keeps an empty handler from being called. GET /auth/login ends here with
        // "Allow: POST", its POST having gone to login in respond.
        if (call.request.method != entry.method || !entry.handler)
            return methodNotAllowed(call.lang, entry.method);
        return (this->*entry.handler)(call);
    }
    // The only path with a part that varies, so it cannot stand in the table. Any text without a
    // slash passes as the id; deactivate decides whether such a device exists.
    static const QRegularExpression deactivatePath(QStringLiteral("^/devices/([^/]+)/deactivate$"));
    if (const auto match = deactivatePath.match(call.path); match.hasMatch()) {
        if (call.request.method != "POST")
            return methodNotAllowed(call.lang, "POST");
        return deactivate(call, match.captured(1));
    }
    return fail(call, 404, QStringLiteral("NOT_FOUND"), Msg::notFound);
}

// Cloud paths such as "/devices/me" are a 404 here, even with a good device token.
DevReply CloudApi::routeEdge(const Call &call)
{
    // The edge server inside a branch serves the branch's points their shift code.
    if (call.path == QLatin1String("/shift-qr/current")) {
        if (call.request.method != "GET")
            return methodNotAllowed(call.lang, "GET");
        return shiftCode(call);
    }
    return fail(call, 404, QStringLiteral("NOT_FOUND"), Msg::notFound);
}

// ----- authorisation

std::optional<QString> CloudApi::deviceOf(const Call &call, DevReply &refusal)
{
    // Devices are stored with the hash of their token, so the token received is hashed to look one
    // up. An empty token is not looked up at all.
    const QString token = bearerToken(call.request, "Device");
    Device *device = token.isEmpty() ? nullptr : m_world.state.deviceByTokenHash(sha256Hex(token.toLatin1()));
    // An edge knows the devices of its own branch, a cloud those of the networks it hosts. A
    // device from elsewhere gets the same 401 as an unknown token.
    const bool known = device
        && (isEdge() ? device->restaurantId == m_edgeBranch
                     : m_world.state.serverOfNetwork(device->networkId) == m_serverId);
    if (!known) {
        refusal = fail(call, 401, QStringLiteral("UNAUTHORIZED"), Msg::signInRequired);
        return std::nullopt;
    }
    // Tested after `known`, so only the server a device belongs to tells it that it was
    // deactivated.
    if (device->deactivatedAt.isValid()) {
        refusal = fail(call, 401, QStringLiteral("DEVICE_REVOKED"), Msg::deviceRevoked, {{"rule", "DEVICE_REVOKED"}});
        return std::nullopt;
    }
    return device->id;
}

// Gives the id of the signed-in account, or nullopt with the refusal filled in. While the password
// is temporary, an account gets through only where allowTemporary is true: changing the password,
// signing out and asking for the version.
std::optional<QString> CloudApi::sessionOf(const Call &call, DevReply &refusal, bool allowTemporary)
{
    const QString token = bearerToken(call.request, "Bearer");
    const QString key = sha256Hex(token.toLatin1());
    // Without a token the search is skipped, so the hash of an empty text is never looked up.
    const auto found = token.isEmpty() ? m_world.state.sessions.end() : m_world.state.sessions.find(key);
    const QDateTime now = m_world.clock.now();
    // The end test must stand first, as the others read through the iterator. A session whose
    // expiry equals the present moment is already over.
    if (found == m_world.state.sessions.end() || found->serverId != m_serverId || found->expiresAt <= now
        || !m_world.state.account(found->accountId)) {
        // An expired session is removed as soon as it is met. One that is still running but
        // belongs to another server is refused here and left in place.
        if (found != m_world.state.sessions.end() && found->expiresAt <= now) {
            m_world.state.sessions.erase(found);
            m_world.changed();
        }
        refusal = fail(call, 401, QStringLiteral("UNAUTHORIZED"), Msg::signInRequired);
        return std::nullopt;
    }
    const Account *account = m_world.state.account(found->accountId);
    // The account is not null: the test above refused a session whose account is gone.
    if (!allowTemporary && account->temporaryPassword) {
        refusal = fail(call, 403, QStringLiteral("PASSWORD_CHANGE_REQUIRED"), Msg::passwordChangeRequired,
                       {{"rule", "PASSWORD_CHANGE_REQUIRED"}});
        return std::nullopt;
    }
    return account->id;
}

// The pointer is good only until the accounts change; bind and deactivate may keep it because they
// do not suspend. A missing right is a 403 rather than a 401, since the session itself is good.
const Account *CloudApi::deviceManagerOf(const Call &call, DevReply &refusal)
{
    const auto accountId = sessionOf(call, refusal);
    if (!accountId)
        return nullptr;
    const Account *account = m_world.state.account(*accountId);
    if (!account->permissions.contains(deviceManage)) {
        refusal = fail(call, 403, QStringLiteral("FORBIDDEN"), Msg::noDeviceRight);
        return nullptr;
    }
    return account;
}

// The branch is known only through the device token, so a request with a Bearer session or no
// token counts as not cut off.
bool CloudApi::cutOff(const DevRequest &request)
{
    const QString token = bearerToken(request, "Device");
    // With no branch cut, which is tested here, the token need not be hashed.
    if (token.isEmpty() || m_world.cutBranches.isEmpty())
        return false;
    const Device *device = m_world.state.deviceByTokenHash(sha256Hex(token.toLatin1()));
    return device && m_world.cutBranches.contains(device->restaurantId);
}

// ----- sign-in

QCoro::Task<DevReply> CloudApi::login(const Call &call)
{
    DevReply refusal;
    const auto body = bodyOf(call, refusal, {QStringLiteral("login"), QStringLiteral("password")});
    if (!body)
        co_return refusal;

    const QString login = corvatLoginOf(body->value("login").toString());
    const QString password = body->value("password").toString();
    const QString networkId = body->value("networkId").toString();

    // One phone may have an account in several networks of a server, so all of them are tried. A
    // networkId in the body narrows the choice to one network.
    QList<Account *> candidates = m_world.state.accountsWithPhone(m_serverId, login);
    if (!networkId.isEmpty())
        candidates.removeIf([&](const Account *a) { return a->networkId != networkId; });
    // This also takes in a known phone sent with a networkId in which it has no account, so that
    // case looks like an unknown phone.
    if (candidates.isEmpty()) {
        QCoro::Task<DevReply> unknown = loginUnknown(call, login, password);
        co_return co_await std::move(unknown);
    }

    // Ids and hashes are copied in step, index by index, as the account pointers may not be used
    // after the await. Locked accounts are left out, so their passwords are not checked.
    QStringList ids;
    QStringList hashes;
    for (const Account *a : candidates) {
        if (!isLocked(*a)) {
            ids.append(a->id);
            hashes.append(a->passwordHash);
        }
    }
    if (ids.isEmpty())
        co_return locked(call, candidates.first()->lockedUntil);

    // (Each awaited task is named first: GCC 12 mishandles temporaries inside co_await.)
    QCoro::Task<QList<bool>> checking = offLoop([password, hashes] {
        // Works on copies alone and touches no World state. It goes on after a match, because the
        // same password may be right in two networks and both must be found.
        QList<bool> out;
        for (const QString &hash : hashes)
            out.append(PasswordHash::verify(password, hash));
        return out;
    });
    const QList<bool> right = co_await std::move(checking);

    // Others may have signed in, failed or been locked meanwhile: the accounts are read anew.
    QList<Account *> open;
    // A part of `open`: `open` holds the accounts whose check still counts, `matched` those among
    // them whose password was right.
    QList<Account *> matched;
    QDateTime lockedMeanwhile;
    // ids, hashes and right share one index, so a skipped account does not shift the others.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        Account *a = m_world.state.account(ids[i]);
        if (!a)
            continue;
        if (isLocked(*a)) {
            lockedMeanwhile = a->lockedUntil;
            continue;
        }
        // A password changed meanwhile was not the one checked.
        if (a->passwordHash != hashes[i])
            continue;
        open.append(a);
        if (right[i])
            matched.append(a);
    }
    // Every account checked was removed, locked or given another password during the await. No
    // failure is counted, as the check no longer says anything about the present passwords.
    if (open.isEmpty()) {
        if (lockedMeanwhile.isValid())
            co_return locked(call, lockedMeanwhile);
        co_return fail(call, 401, QStringLiteral("INVALID_CREDENTIALS"), Msg::wrongLoginOrPassword);
    }
    // The phone does not tell which account was meant, so the wrong password counts against each
    // open one.
    if (matched.isEmpty()) {
        for (Account *a : open)
            countWrongPassword(a->failures, a->lockedUntil);
        m_world.changed();
        // One account still open is enough for the plain 401. The 423 comes only when this failure
        // has locked the last of them.
        for (Account *a : open) {
            if (!isLocked(*a))
                co_return fail(call, 401, QStringLiteral("INVALID_CREDENTIALS"), Msg::wrongLoginOrPassword);
        }
        co_return locked(call, open.first()->lockedUntil);
    }
    // Only the accounts that matched start again from zero; others with the same phone keep their
    // count.
    for (Account *a : matched)
        a->failures = 0;
    m_world.changed();

    // The password fits accounts in several networks, so no session is made yet. Only networks
    // where it was right are listed, and the client can repeat the call with the networkId it
    // wants.
    if (matched.size() > 1) {
        QJsonArray networks;
        for (const Account *a : matched)
            networks.append(networkJson(*m_world.state.network(a->networkId)));
        co_return fail(call, 409, QStringLiteral("NETWORK_CHOICE_REQUIRED"), Msg::networkChoiceRequired,
                       {{"rule", "NETWORK_CHOICE_REQUIRED"}, {"networks", networks}});
    }
    Account &account = *matched.first();
    // An authenticator, once set up, is asked for even when the account does not require it.
    // Required but not yet set up, it leads to enrolment.
    if (account.authenticator || account.secondFactorRequired)
        co_return askSecondFactor(call, account);
    co_return jsonReply(200, signIn(account));
}

// Gives a phone without an account the same counting, locking and replies as a real one. The
// reference arguments point into login's frame, which stays alive because login awaits this task.
QCoro::Task<DevReply> CloudApi::loginUnknown(const Call &call, const QString &login, const QString &password)
{
    const QDateTime now = m_world.clock.now();
    // A locked phone is answered without hashing, just as login skips its locked accounts.
    if (const auto found = m_world.unknownLogins.constFind(login);
        found != m_world.unknownLogins.cend() && found->lockedUntil > now)
        co_return locked(call, found->lockedUntil);

    // As long as a real check, so a phone nobody has cannot be told by the time.
    const QString hash = absentHash();
    QCoro::Task<bool> checking = offLoop([password, hash] { return PasswordHash::verify(password, hash); });
    // The result is dropped, as the answer is a failure either way; only the time spent matters.
    co_await std::move(checking);

    auto &logins = m_world.unknownLogins;
    // Keeps the table bounded. When a new login meets a full table, entries not locked at present
    // go first, along with their counts. If the locked ones alone still fill it, everything is
    // cleared.
    if (logins.size() >= World::unknownLoginsKept && !logins.contains(login)) {
        const QDateTime later = m_world.clock.now();
        logins.removeIf([&](const auto &entry) { return entry.value().lockedUntil <= later; });
        if (logins.size() >= World::unknownLoginsKept)
            logins.clear();
    }
    // Creates the entry when the login is new. The lock is tested again because another request
    // may have reached the limit during the await.
    World::UnknownLogin &entry = logins[login];
    if (entry.lockedUntil.isValid() && entry.lockedUntil > m_world.clock.now())
        co_return locked(call, entry.lockedUntil);
    countWrongPassword(entry.failures, entry.lockedUntil);
    // The try that reaches the limit is itself answered with 423, as in login.
    if (entry.lockedUntil.isValid() && entry.lockedUntil > m_world.clock.now())
        co_return locked(call, entry.lockedUntil);
    co_return fail(call, 401, QStringLiteral("INVALID_CREDENTIALS"), Msg::wrongLoginOrPassword);
}

QCoro::Task<DevReply> CloudApi::secondFactor(const Call &call)
{
    DevReply refusal;
    const auto body = bodyOf(call, refusal, {QStringLiteral("challenge"), QStringLiteral("code")});
    if (!body)
        co_return refusal;
    const auto key = challengeOf(call, *body, refusal);
    if (!key)
        co_return refusal;
    // A challenge opened for enrolment belongs to an account without an authenticator, so there is
    // nothing to check a code against. Indexing adds no entry here, since challengeOf has just
    // found the key.
    if (m_world.challenges[*key].enrol)
        co_return fail(call, 409, QStringLiteral("ENROL_REQUIRED"), Msg::enrolFirst);
    Account *account = accountOfChallenge(call, *key, refusal);
    if (!account)
        co_return refusal;
    // The id is passed rather than the pointer, because acceptCode may suspend as well.
    QCoro::Task<bool> checking = acceptCode(account->id, body->value("code").toString());
    const bool right = co_await std::move(checking);
    // The challenge may have ended meanwhile (another wrong code, or its time).
    const auto still = challengeOf(call, *body, refusal);
    if (!still)
        co_return refusal;
    // The earlier pointer may be stale after the await, so the account is fetched again through
    // the challenge.
    account = accountOfChallenge(call, *still, refusal);
    if (!account)
        co_return refusal;
    // Judged only now, so a wrong code is counted on a challenge that still exists.
    if (!right)
        co_return wrongChallengeCode(call, *still);
    // Removed before the session is made, so one challenge gives one sign-in.
    m_world.challenges.remove(*still);
    co_return jsonReply(200, signIn(*account));
}

// Shows the key to scan without giving it to the account. The account gets it in
// secondFactorConfirm, once a code has shown that the app holds it.
DevReply CloudApi::secondFactorSetup(const Call &call)
{
    DevReply refusal;
    const auto enrolment = enrolmentOf(call, {QStringLiteral("challenge")}, refusal);
    if (!enrolment)
        return refusal;
    const Account &account = *enrolment->account;
    // A reference, so that a key made here stays in the challenge for the confirming call to find.
    Challenge &challenge = m_world.challenges[enrolment->key];
    // Asking again shows the same key, so a key already scanned stays good.
    if (challenge.pendingSecret.isEmpty())
        challenge.pendingSecret = randomBytes(20);
    const QString issuer = m_world.state.network(account.networkId)->name;
    return jsonReply(200,
                     {{"otpauthUri", Totp::otpauthUri(challenge.pendingSecret, issuer, account.phone)},
                      {"key", Totp::groupedKey(challenge.pendingSecret)},
                      {"account", account.phone},
                      {"issuer", issuer}});
}

// Ends an enrolment: the code must fit the key shown by the setup call. The account is changed
// only after the backup codes are ready and the challenge has been checked again.
QCoro::Task<DevReply> CloudApi::secondFactorConfirm(const Call &call)
{
    DevReply refusal;
    const auto enrolment = enrolmentOf(call, {QStringLiteral("challenge"), QStringLiteral("code")}, refusal);
    if (!enrolment)
        co_return refusal;
    // Copied, as it is compared with the challenge's key after the await and then stored in the
    // account.
    const QByteArray secret = m_world.challenges[enrolment->key].pendingSecret;
    // Confirming before the setup call was made: there is no key yet to check the code against.
    if (secret.isEmpty())
        co_return fail(call, 409, QStringLiteral("SETUP_REQUIRED"), Msg::enrolFirst);

    const auto step =
        Totp::matchingStep(secret, enrolment->body.value("code").toString().trimmed(), m_world.clock.now());
    if (!step)
        co_return wrongChallengeCode(call, enrolment->key);

    QCoro::Task<BackupCodes::Fresh> making = offLoop([] { return BackupCodes::make(); });
    const BackupCodes::Fresh fresh = co_await std::move(making);
    // The challenge must still be there, with the same key being set up.
    const auto again = enrolmentOf(call, {QStringLiteral("challenge"), QStringLiteral("code")}, refusal);
    if (!again)
        co_return refusal;
    // If this or the check before it fails, the new backup codes are dropped and the account stays
    // as it was.
    if (m_world.challenges[again->key].pendingSecret != secret)
        co_return fail(call, 409, QStringLiteral("SETUP_REQUIRED"), Msg::enrolFirst);
    Account &account = *again->account;
    // The step of the confirming code is stored as the last one used. If it was 1000, acceptCode
    // takes only codes of step 1001 or later, so this code cannot serve again.
    account.authenticator = Authenticator{secret, *step};
    // Replaces the whole list, so backup codes from an earlier enrolment stop working.
    account.backupCodeHashes = fresh.hashes;
    m_world.challenges.remove(again->key);
    m_world.changed();
    QJsonObject answer = signIn(account);
    // The plain codes leave the server in this reply; the account keeps only their hashes.
    answer.insert("backupCodes", QJsonArray::fromStringList(fresh.codes));
    co_return jsonReply(200, answer);
}

// The steps go from the session and the lock to the current password, the rules for the new one,
// the second factor, and last the new hash. A temporary password is accepted, since this call is
// how it gets replaced.
QCoro::Task<DevReply> CloudApi::changePassword(const Call &call)
{
    DevReply refusal;
    const auto accountId = sessionOf(call, refusal, true);
    if (!accountId)
        co_return refusal;
    const auto body = bodyOf(call, refusal, {QStringLiteral("currentPassword"), QStringLiteral("newPassword")});
    if (!body)
        co_return refusal;

    const QString id = *accountId;
    if (const Account *a = m_world.state.account(id); isLocked(*a))
        co_return locked(call, a->lockedUntil);
    const QString current = body->value("currentPassword").toString();
    const QString next = body->value("newPassword").toString();
    // Kept to notice a password changed by another request: it is compared once after the check
    // and once more before the new hash is stored.
    const QString checked = m_world.state.account(id)->passwordHash;
    QCoro::Task<bool> checking = offLoop([current, checked] { return PasswordHash::verify(current, checked); });
    const bool right = co_await std::move(checking);
    Account *found = m_world.state.account(id);
    if (!found)
        co_return fail(call, 401, QStringLiteral("UNAUTHORIZED"), Msg::signInRequired);
    Account &account = *found;
    if (isLocked(account))
        co_return locked(call, account.lockedUntil);
    // A password replaced during the check counts as a wrong one, even if the text typed was right
    // when the check began.
    if (!right || account.passwordHash != checked) {
        countWrongPassword(account.failures, account.lockedUntil);
        m_world.changed();
        co_return fail(call, 401, QStringLiteral("INVALID_CREDENTIALS"), Msg::wrongCurrentPassword);
    }

    QList<Reason> reasons;
    // Counts Unicode code points, not UTF-16 units: ten emoji outside the basic plane are 10 here,
    // though QString::size() would say 20. Lengths 10 and 128 are both accepted.
    const qsizetype length = next.toUcs4().size();
    if (length < 10)
        reasons.append({QStringLiteral("TOO_SHORT"), Msg::passwordTooShort});
    if (length > 128)
        reasons.append({QStringLiteral("TOO_LONG"), Msg::passwordTooLong});
    // Comparing plain texts is enough, as `current` has just been checked against the stored hash.
    if (next == current)
        reasons.append(account.temporaryPassword
                           ? Reason{QStringLiteral("SAME_AS_TEMPORARY"), Msg::passwordSameAsTemporary}
                           : Reason{QStringLiteral("SAME_AS_CURRENT"), Msg::passwordSameAsCurrent});
    // Compared both as typed and in normalized form, so the phone written in another way is
    // refused too.
    if (next.trimmed() == account.phone || normalizePhone(next) == account.phone)
        reasons.append({QStringLiteral("SAME_AS_LOGIN"), Msg::passwordSameAsLogin});

    // With an authenticator the change needs a code too. It is checked only once the
    // password passes, so a good code is not spent on a refused password.
    const QString code = body->value("code").toString().trimmed();
    // Problems of the new password and a missing code are gathered and told in one reply.
    QList<FieldProblem> problems;
    if (!reasons.isEmpty())
        problems.append({QStringLiteral("newPassword"), reasons});
    const bool needsCode = account.authenticator.has_value();
    if (needsCode && code.isEmpty())
        problems.append({QStringLiteral("code"), {{QStringLiteral("REQUIRED"), Msg::codeRequired}}});
    if (!problems.isEmpty())
        co_return validation(call, problems);
    // The await below may leave the `account` reference stale, so from here on the work uses the
    // id and copied values.
    if (needsCode) {
        QCoro::Task<bool> coding = acceptCode(id, code);
        if (!co_await std::move(coding))
            co_return validation(call, {{QStringLiteral("code"), {{QStringLiteral("INVALID"), Msg::wrongCode}}}});
    }

    QCoro::Task<QString> making = offLoop([next] { return PasswordHash::make(next); });
    const QString made = co_await std::move(making);
    Account *changed = m_world.state.account(id);
    // Two more awaits may have passed since the last comparison. If another request has set a
    // password by now, it stays and this one is refused.
    if (!changed || changed->passwordHash != checked)
        co_return fail(call, 409, QStringLiteral("CONFLICT"), Msg::badRequest);
    changed->passwordHash = made;
    changed->temporaryPassword = false;
    changed->failures = 0;
    m_world.changed();
    co_return jsonReply(200, {{"ok", true}});
}

// Ends only the session whose token was sent; others of the same account go on.
DevReply CloudApi::logout(const Call &call)
{
    DevReply refusal;
    if (!sessionOf(call, refusal, true))
        return refusal;
    m_world.state.sessions.remove(sha256Hex(bearerToken(call.request, "Bearer").toLatin1()));
    m_world.changed();
    return jsonReply(200, {{"ok", true}});
}

DevReply CloudApi::me(const Call &call)
{
    DevReply refusal;
    const auto accountId = sessionOf(call, refusal);
    if (!accountId)
        return refusal;
    // Not null: sessionOf has just found this account, and nothing has suspended since.
    const Account &account = *m_world.state.account(*accountId);
    return jsonReply(
        200,
        {{"user", QJsonObject{{"id", account.id}, {"displayName", account.displayName}, {"phone", account.phone}}},
         {"permissions", QJsonArray::fromStringList(account.permissions)},
         {"network", networkJson(*m_world.state.network(account.networkId))}});
}

DevReply CloudApi::restaurants(const Call &call)
{
    DevReply refusal;
    const auto accountId = sessionOf(call, refusal);
    if (!accountId)
        return refusal;
    // The network comes from the account, not from the request, so a caller sees only the branches
    // of their own network.
    const QString networkId = m_world.state.account(*accountId)->networkId;
    QJsonArray items;
    for (const Branch &b : m_world.state.branches) {
        if (b.networkId == networkId)
            items.append(QJsonObject{{"id", b.id}, {"name", b.name}});
    }
    return jsonReply(200, {{"items", items}});
}

// ----- devices

DevReply CloudApi::bind(const Call &call)
{
    DevReply refusal;
    const Account *account = deviceManagerOf(call, refusal);
    if (!account)
        return refusal;
    // All problems of a binding are told at once, so its required members are checked below.
    const auto body = bodyOf(call, refusal);
    if (!body)
        return refusal;

    // restaurantId, kind and name are each checked before answering, so a single 422 can name all
    // three.
    QList<FieldProblem> problems = missingTexts(*body, {QStringLiteral("restaurantId")});
    if (body->value("kind").toString() != checkinPoint)
        problems.append({QStringLiteral("kind"), {{QStringLiteral("INVALID"), Msg::kindNotPoint}}});
    // Measured after trimming: 64 UTF-16 units pass, 65 are too long, and a name of blanks alone
    // counts as missing.
    const QString name = body->value("name").toString().trimmed();
    if (name.isEmpty())
        problems.append({QStringLiteral("name"), {{QStringLiteral("REQUIRED"), Msg::pointNameRequired}}});
    else if (name.size() > 64)
        problems.append({QStringLiteral("name"), {{QStringLiteral("TOO_LONG"), Msg::pointNameTooLong}}});
    if (!problems.isEmpty())
        return validation(call, problems);

    const Branch *branch = m_world.state.branch(body->value("restaurantId").toString());
    // A branch of another network is reported as not found, so the reply does not give away that
    // it exists.
    if (!branch || branch->networkId != account->networkId)
        return fail(call, 404, QStringLiteral("RESTAURANT_NOT_FOUND"), Msg::branchNotFound);

    // The plain token goes out only in this reply. The device keeps its hash, which is what
    // deviceOf looks up.
    const QString token = randomToken(QStringLiteral("dvt_"));
    Device device;
    // Six random bytes make twelve hex digits, so an id has 16 characters with its prefix.
    device.id = QStringLiteral("dev_") + QString::fromLatin1(randomBytes(6).toHex());
    device.networkId = account->networkId;
    device.restaurantId = branch->id;
    device.kind = checkinPoint;
    device.name = name;
    device.tokenHash = sha256Hex(token.toLatin1());
    device.createdAt = m_world.clock.now();
    m_world.state.devices.append(device);
    m_world.changed();
    return jsonReply(201, {{"deviceToken", token}, {"device", deviceJson(device)}});
}

// Can be repeated: a second call answers 200 and keeps the first time and reason. The device stays
// in the list, which is how deviceOf can later answer DEVICE_REVOKED.
DevReply CloudApi::deactivate(const Call &call, const QString &deviceId)
{
    DevReply refusal;
    const Account *account = deviceManagerOf(call, refusal);
    if (!account)
        return refusal;
    Device *device = m_world.state.device(deviceId);
    if (!device || device->networkId != account->networkId)
        return fail(call, 404, QStringLiteral("DEVICE_NOT_FOUND"), Msg::deviceNotFound);
    // The body is optional here: when it cannot be read as a JSON object, it counts as empty and
    // the reason stays empty.
    const QJsonObject body = jsonBody(call.request).value_or(QJsonObject());
    if (!device->deactivatedAt.isValid()) {
        device->deactivatedAt = m_world.clock.now();
        device->deactivationReason = body.value("reason").toString().trimmed().left(200);
        m_world.changed();
    }
    return jsonReply(200, {{"device", deviceJson(*device)}});
}

DevReply CloudApi::deviceMe(const Call &call)
{
    DevReply refusal;
    const auto deviceId = deviceOf(call, refusal);
    if (!deviceId)
        return refusal;
    const Device &device = *m_world.state.device(*deviceId);
    // The token was good, so another kind of device gets a 403 rather than a 401.
    if (device.kind != checkinPoint)
        return fail(call, 403, QStringLiteral("NOT_A_CHECKIN_POINT"), Msg::notAPoint);
    return jsonReply(200, deviceJson(device));
}

// Serves both the cloud and the edge; they differ in which devices deviceOf accepts and in the
// byEdge flag.
DevReply CloudApi::shiftCode(const Call &call)
{
    DevReply refusal;
    const auto deviceId = deviceOf(call, refusal);
    if (!deviceId)
        return refusal;
    const Device &device = *m_world.state.device(*deviceId);
    if (device.kind != checkinPoint)
        return fail(call, 403, QStringLiteral("NOT_A_CHECKIN_POINT"), Msg::notAPoint);
    const Branch *branch = m_world.state.branch(device.restaurantId);
    if (!branch)
        return fail(call, 404, QStringLiteral("RESTAURANT_NOT_FOUND"), Msg::branchNotFound);

    // Uses the server's clock with its offset, so a server set to a wrong time gives the code for
    // that time.
    const ShiftCode code = shiftCodeAt(m_world.state.codeSecret, *branch, m_world.clock.now());
    // Only rotating codes are counted; a static code is the same each time, so its repeats would
    // say nothing.
    if (!code.isStatic) {
        ++m_world.codesServed;
        // Compares with the last code given to this same device. At its first request there is
        // none, so that one does not count as repeated.
        if (m_world.lastCodeOf.value(*deviceId) == code.qr)
            ++m_world.codesRepeated;
        m_world.lastCodeOf.insert(*deviceId, code.qr);
    }
    // The edge says so when it answers on its own: the branch has no internet, or the
    // cloud behind it does not answer.
    const bool byEdge =
        isEdge() && (m_world.cutBranches.contains(branch->id) || m_world.outageOf(m_serverId) != Outage::none);
    return jsonReply(200,
                     {{"qr", code.qr},
                      {"refreshAt", isoTime(code.refreshAt)},
                      {"mode", code.isStatic ? "STATIC" : "ROTATING"},
                      {"byEdge", byEdge},
                      {"restaurantId", branch->id}});
}

// Open to a device of any kind, unlike the shift code, which is for check-in points only.
DevReply CloudApi::networkTheme(const Call &call)
{
    DevReply refusal;
    const auto deviceId = deviceOf(call, refusal);
    if (!deviceId)
        return refusal;
    const Network &network = *m_world.state.network(m_world.state.device(*deviceId)->networkId);
    return jsonReply(200, networkThemeJson(network, m_world.addresses.cloudRoot(m_serverId)));
}

DevReply CloudApi::version(const Call &call)
{
    DevReply refusal;
    // Either a device token or a session will do. When both fail, the reply is the one from
    // sessionOf, which wrote over the refusal from deviceOf.
    if (!deviceOf(call, refusal) && !sessionOf(call, refusal, true))
        return refusal;
    // With no minimum set the object stays empty, and the answer is still a 200.
    QJsonObject minimum;
    if (!m_world.state.settings.minCheckinVersion.isEmpty())
        minimum.insert("checkin", m_world.state.settings.minCheckinVersion);
    return jsonReply(200, {{"minAppVersions", minimum}});
}

DevReply CloudApi::environment()
{
    return textReply(200, "text/plain; charset=utf-8", m_world.state.settings.environment.toUtf8() + '\n');
}

// Needs no token. There is no Call here to take a language from, so the 404 text is in a fixed
// one.
DevReply CloudApi::logo(const QString &networkId)
{
    const Network *network = m_world.state.network(networkId);
    if (!network || network->serverId != m_serverId)
        return errorReply(404, QStringLiteral("NOT_FOUND"), text(Msg::notFound, Lang::ru));
    DevReply reply = textReply(200, "image/png", networkLogo(*network));
    // "no-cache" lets a client store the picture but makes it ask again before each use, so a
    // changed logo is noticed.
    reply.addHeader("Cache-Control", "no-cache");
    return reply;
}

// ----- pieces

QJsonObject CloudApi::networkJson(const Network &network) const
{
    // The address starts at the root of the network's own server and follows the path that
    // before() matches, so the two must change together.
    return {{"id", network.id},
            {"name", network.name},
            {"logoUrl",
             m_world.addresses.cloudRoot(network.serverId) + QStringLiteral("/logos/") + network.id
                 + QStringLiteral(".png")}};
}

// Describes a device without its token or token hash. When the branch is gone, the name is empty
// and the other members stay.
QJsonObject CloudApi::deviceJson(const Device &device) const
{
    const Branch *branch = m_world.state.branch(device.restaurantId);
    QJsonObject json{{"id", device.id},
                     {"kind", device.kind},
                     {"companyId", device.networkId},
                     {"restaurantId", device.restaurantId},
                     {"restaurantName", branch ? branch->name : QString()},
                     {"name", device.name},
                     {"createdAt", isoTime(device.createdAt)},
                     {"active", !device.deactivatedAt.isValid()}};
    const QString edge = m_world.addresses.edgeBase(device.restaurantId);
    // The edge address and fingerprint go in together, and only when the branch has an edge whose
    // address is known.
    if (branch && branch->edge && !edge.isEmpty()) {
        json.insert("branchEdgeUrl", edge);
        json.insert("branchEdgeFingerprint", m_world.addresses.edgeFingerprints.value(device.restaurantId));
    }
    return json;
}

// Makes the session that every successful sign-in ends with. The caller must have checked the
// password, and the second factor where one is needed, because nothing is checked here.
QJsonObject CloudApi::signIn(const Account &account)
{
    const QDateTime now = m_world.clock.now();
    // Expired sessions are cleared at each sign-in, so those whose tokens are never sent again do
    // not pile up.
    m_world.state.sessions.removeIf([&](const auto &entry) { return entry.value().expiresAt <= now; });
    const QString token = randomToken(QStringLiteral("act_"));
    const QDateTime expires = now.addSecs(m_world.sessionSeconds);
    // Stored under the hash of the token and tied to this server; sessionOf refuses it on any
    // other.
    m_world.state.sessions.insert(sha256Hex(token.toLatin1()), Session{account.id, m_serverId, expires});
    m_world.changed();
    return {{"accessToken", token},
            {"tokenType", "Bearer"},
            {"expiresAt", isoTime(expires)},
            {"network", networkJson(*m_world.state.network(account.networkId))},
            {"user", QJsonObject{{"id", account.id}, {"displayName", account.displayName}, {"phone", account.phone}}},
            {"passwordChangeRequired", account.temporaryPassword}};
}

// The password was right, but the reply is still a 401: it carries a challenge instead of a
// session. The challenge then goes either to secondFactor or, with `enrol` true, to the setup and
// confirm calls.
DevReply CloudApi::askSecondFactor(const Call &call, const Account &account)
{
    const QDateTime now = m_world.clock.now();
    m_world.challenges.removeIf([&](const auto &entry) { return entry.value().expiresAt <= now; });
    const QString challenge = randomToken(QStringLiteral("ch_"), 24);
    const bool enrol = !account.authenticator;
    const QDateTime expires = now.addSecs(m_world.challengeSeconds);
    // Like session tokens, challenges are stored by hash. A new one starts with no wrong codes and
    // no key being set up.
    m_world.challenges.insert(sha256Hex(challenge.toLatin1()),
                              Challenge{account.id, m_serverId, enrol, expires, 0, {}});
    return fail(call, 401, QStringLiteral("SECOND_FACTOR_REQUIRED"),
                enrol ? Msg::enrolRequired : Msg::secondFactorRequired,
                {{"rule", "SECOND_FACTOR_REQUIRED"},
                 {"challenge", challenge},
                 {"enrol", enrol},
                 {"network", networkJson(*m_world.state.network(account.networkId))},
                 {"expiresAt", isoTime(expires)}});
}

// Gives back the key rather than a pointer, so a caller can look the challenge up again after an
// await. Unknown, expired and another server's challenges all get the same answer.
std::optional<QString> CloudApi::challengeOf(const Call &call, const QJsonObject &body, DevReply &refusal)
{
    const QString key = sha256Hex(body.value("challenge").toString().toLatin1());
    const auto found = m_world.challenges.find(key);
    if (found == m_world.challenges.end() || found->serverId != m_serverId) {
        refusal = challengeExpired(call);
        return std::nullopt;
    }
    if (found->expiresAt <= m_world.clock.now()) {
        refusal = dropChallenge(call, key);
        return std::nullopt;
    }
    return key;
}

// The key must come from challengeOf without an await in between: indexing with an unknown key
// would add an empty challenge.
Account *CloudApi::accountOfChallenge(const Call &call, const QString &key, DevReply &refusal)
{
    Account *account = m_world.state.account(m_world.challenges[key].accountId);
    if (!account)
        refusal = dropChallenge(call, key);
    return account;
}

// The checks shared by the setup and confirm calls. The account pointer in the result is good only
// until the next await, which is why secondFactorConfirm calls this twice.
std::optional<CloudApi::Enrolment> CloudApi::enrolmentOf(const Call &call, const QStringList &required,
                                                         DevReply &refusal)
{
    const auto body = bodyOf(call, refusal, required);
    if (!body)
        return std::nullopt;
    const auto key = challengeOf(call, *body, refusal);
    if (!key)
        return std::nullopt;
    Account *account = accountOfChallenge(call, *key, refusal);
    if (!account)
        return std::nullopt;
    if (!m_world.challenges[*key].enrol) {
        refusal = fail(call, 409, QStringLiteral("ALREADY_ENROLLED"), Msg::badRequest);
        return std::nullopt;
    }
    return Enrolment{*body, *key, account};
}

DevReply CloudApi::wrongChallengeCode(const Call &call, const QString &key)
{
    // With maxFailures at 5, four wrong codes are answered INVALID_CODE; the fifth removes the
    // challenge, and sign-in has to start again from the password.
    if (++m_world.challenges[key].wrongCodes >= m_world.maxFailures)
        return dropChallenge(call, key);
    return fail(call, 401, QStringLiteral("INVALID_CODE"), Msg::wrongCode, {{"rule", "SECOND_FACTOR_CODE_INVALID"}});
}

DevReply CloudApi::dropChallenge(const Call &call, const QString &key)
{
    m_world.challenges.remove(key);
    return challengeExpired(call);
}

// The arguments are copies, so they outlast any suspension. The form of the text decides its kind:
// "123 456" becomes six digits and is checked with the authenticator, while anything else is tried
// as a backup code.
QCoro::Task<bool> CloudApi::acceptCode(QString accountId, QString code)
{
    Account *account = m_world.state.account(accountId);
    if (!account)
        co_return false;
    QString typed = code.trimmed();
    typed.remove(QLatin1Char(' '));
    if (isSixDigits(typed)) {
        if (!account->authenticator)
            co_return false;
        const auto step = Totp::matchingStep(account->authenticator->secret, typed, m_world.clock.now());
        // A code once taken is never taken again, even within its window.
        if (!step || *step <= account->authenticator->lastStep)
            co_return false;
        // Nothing suspends between the comparison and this line, so two requests with the same
        // code cannot both pass.
        account->authenticator->lastStep = *step;
        m_world.changed();
        co_return true;
    }
    const QStringList hashes = account->backupCodeHashes;
    QCoro::Task<qsizetype> finding = offLoop([hashes, code] { return BackupCodes::find(hashes, code); });
    // The index belongs to the copied list, as the account's own list may have shrunk meanwhile.
    // The hash is therefore removed by value: if two requests both find place 3, the second
    // removal finds nothing and that request is refused.
    const qsizetype at = co_await std::move(finding);
    if (at < 0)
        co_return false;
    // Spent once only, even when two requests brought the same code at once.
    account = m_world.state.account(accountId);
    if (!account || !account->backupCodeHashes.removeOne(hashes[at]))
        co_return false;
    m_world.changed();
    co_return true;
}

// Shared by real accounts and unknown phones. With maxFailures at 5 and lockMinutes at 15, the
// fifth failure locks for 900 seconds and sets the count back to 0, so a full run of tries is open
// once the lock ends.
void CloudApi::countWrongPassword(int &failures, QDateTime &lockedUntil)
{
    if (++failures >= m_world.maxFailures) {
        failures = 0;
        // Widened before multiplying, so a large number of minutes does not overflow an int.
        lockedUntil = m_world.clock.now().addSecs(qint64(m_world.lockMinutes) * 60);
    }
}

// A lock runs out by itself as the clock passes it, and at the exact end time it is already open.
// It follows the server's clock, so a changed offset can shorten or lengthen it.
bool CloudApi::isLocked(const Account &account) const
{
    return account.lockedUntil.isValid() && account.lockedUntil > m_world.clock.now();
}

// The message follows the caller's language; the code stays the same in every language.
DevReply CloudApi::fail(const Call &call, int status, const QString &code, Msg message, const QJsonObject &details)
{
    return errorReply(status, code, text(message, call.lang), details);
}

// Each field gets one entry with all its reasons, for example field "code" with the reason
// REQUIRED and its message.
DevReply CloudApi::validation(const Call &call, const QList<FieldProblem> &fields)
{
    QJsonArray list;
    for (const FieldProblem &field : fields) {
        QJsonArray reasons;
        for (const Reason &reason : field.reasons)
            reasons.append(QJsonObject{{"code", reason.code}, {"message", text(reason.message, call.lang)}});
        list.append(QJsonObject{{"field", field.field}, {"reasons", reasons}});
    }
    return fail(call, 422, QStringLiteral("VALIDATION_FAILED"), Msg::validationFailed, {{"fields", list}});
}

// A body that cannot be read is a 400, a required text that is missing is a 422. With no required
// names the body is only parsed, as bind does to gather its own problems.
std::optional<QJsonObject> CloudApi::bodyOf(const Call &call, DevReply &refusal, const QStringList &required)
{
    const auto body = jsonBody(call.request);
    if (!body) {
        refusal = fail(call, 400, QStringLiteral("BAD_REQUEST"), Msg::badRequest);
        return std::nullopt;
    }
    const QList<FieldProblem> missing = missingTexts(*body, required);
    if (!missing.isEmpty()) {
        refusal = validation(call, missing);
        return std::nullopt;
    }
    return body;
}

QList<CloudApi::FieldProblem> CloudApi::missingTexts(const QJsonObject &body, const QStringList &names)
{
    QList<FieldProblem> problems;
    for (const QString &name : names) {
        const QJsonValue value = body.value(name);
        // A value of another type counts as missing too: the number 5 is refused just like a blank
        // text.
        if (!value.isString() || value.toString().trimmed().isEmpty())
            problems.append({name, {{QStringLiteral("REQUIRED"), Msg::fieldRequired}}});
    }
    return problems;
}

DevReply CloudApi::locked(const Call &call, const QDateTime &until)
{
    // At least 1, so a lock that ends at this very moment does not give a zero or negative wait.
    // The message shows minutes rounded up: 61 seconds give (61 + 59) / 60 = 2, and 60 give 1.
    const qint64 seconds = qMax<qint64>(1, m_world.clock.now().secsTo(until));
    DevReply reply =
        errorReply(423, QStringLiteral("ACCOUNT_LOCKED"), text(Msg::accountLocked, call.lang).arg((seconds + 59) / 60),
                   {{"rule", "ACCOUNT_LOCKED"}, {"retryAfterSeconds", seconds}});
    reply.addHeader("Retry-After", QByteArray::number(seconds));
    return reply;
}

// One reply for a challenge that is unknown, out of time, used up by wrong codes or left without
// an account, so the caller cannot tell which it was.
DevReply CloudApi::challengeExpired(const Call &call)
{
    return fail(call, 401, QStringLiteral("CHALLENGE_EXPIRED"), Msg::challengeExpired,
                {{"rule", "SECOND_FACTOR_CHALLENGE_EXPIRED"}});
}

} // namespace devserver
