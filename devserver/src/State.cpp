/*
 * Holds the lookups over the server's state and its conversion to and from one JSON document on
 * disk. The state is a set of plain lists tied together by ids: a branch names its network, and a
 * network its server, so questions about a server walk that chain. Saving goes through toJson and
 * loading through fromJson, which must change together: a field written by one and not read by the
 * other is lost at the next load. Lookups scan from the front and return pointers into the lists
 * themselves.
 */
#include "State.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <stdexcept>

namespace devserver {

namespace {

// An invalid time stands for "not set" and is written as an empty text, which timeOf turns back
// into an invalid time.
QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// A missing value, a value that is not text and a text that does not parse all give an invalid
// time rather than an error.
QDateTime timeOf(const QJsonValue &value)
{
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return time.isValid() ? time.toUTC() : QDateTime();
}

QJsonArray texts(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// Keeps one entry per array item: an item that is not text becomes an empty string, and a value
// that is not an array gives an empty list.
QStringList textsOf(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        out.append(item.toString());
    return out;
}

// Raw bytes are not valid JSON text, so secrets travel as base64; bytesOf reverses it.
QString bytesText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray bytesOf(const QJsonValue &value)
{
    return QByteArray::fromBase64(value.toString().toLatin1());
}

// Keeps the order of the list, which matters because lookups return the first match after a reload
// too.
template<typename T, typename F>
QJsonArray arrayOf(const QList<T> &items, F write)
{
    QJsonArray out;
    for (const T &item : items)
        out.append(write(item));
    return out;
}

// The first item of a list that matches, or null.
template<typename List, typename Matches>
auto firstWhere(List &list, Matches matches) -> decltype(&*list.begin())
{
    // The loop runs over references, so the address returned is that of the list's own item, not
    // of a copy. It holds only until the list is changed.
    for (auto &item : list) {
        if (matches(item))
            return &item;
    }
    return nullptr;
}

QJsonObject releaseJson(const Release &r)
{
    return {{"version", r.version}, {"build", r.build},   {"file", r.file},
            {"size", r.size},       {"sha256", r.sha256}, {"date", timeText(r.date)}};
}

} // namespace

const Server *DevState::server(const QString &id) const
{
    return firstWhere(servers, [&](const Server &s) { return s.id == id; });
}

const Network *DevState::network(const QString &id) const
{
    return firstWhere(networks, [&](const Network &n) { return n.id == id; });
}

const Branch *DevState::branch(const QString &id) const
{
    return firstWhere(branches, [&](const Branch &b) { return b.id == id; });
}

// Unlike the lookups above, this gives a writable account, so edits through the pointer land in
// the state. Do not keep it across an append to or removal from the list. An unknown id gives
// null.
Account *DevState::account(const QString &id)
{
    return firstWhere(accounts, [&](const Account &a) { return a.id == id; });
}

Device *DevState::device(const QString &id)
{
    return firstWhere(devices, [&](const Device &d) { return d.id == id; });
}

// The device is found by the stored hash, so the caller hashes the token first. A deactivated
// device is returned as well: whether it may still be used is for the caller to decide from
// deactivatedAt.
Device *DevState::deviceByTokenHash(const QString &hash)
{
    return firstWhere(devices, [&](const Device &d) { return d.tokenHash == hash; });
}

// Accounts carry a network and no server, so the search goes through the server's networks. A
// phone registered in two networks of one server gives two accounts, in the order of the networks.
// The phone is compared as exact text, so it must be in the form the accounts store.
QList<Account *> DevState::accountsWithPhone(const QString &serverId, const QString &phone)
{
    QList<Account *> out;
    for (const Network &n : networks) {
        if (n.serverId != serverId)
            continue;
        for (Account &a : accounts) {
            if (a.networkId == n.id && a.phone == phone)
                out.append(&a);
        }
    }
    return out;
}

// An unknown network gives an empty string, which callers must tell apart from a real server id.
QString DevState::serverOfNetwork(const QString &networkId) const
{
    const Network *n = network(networkId);
    return n ? n->serverId : QString();
}

// Follows branch to network to server; a break at either step gives an empty string.
QString DevState::serverOfBranch(const QString &branchId) const
{
    const Branch *b = branch(branchId);
    return b ? serverOfNetwork(b->networkId) : QString();
}

// The pointers aim into the branch list and last only as long as it is left unchanged.
QList<const Branch *> DevState::edgeBranches() const
{
    QList<const Branch *> out;
    for (const Branch &b : branches) {
        if (b.edge)
            out.append(&b);
    }
    return out;
}

QJsonObject DevState::toJson() const
{
    QJsonObject settingsJson{{"clockOffsetMs", settings.clockOffsetMs},
                             {"environment", settings.environment},
                             {"minCheckinVersion", settings.minCheckinVersion}};
    // The key is left out when nothing is published, and fromJson takes its absence as no release.
    if (settings.checkinRelease)
        settingsJson.insert("checkinRelease", releaseJson(*settings.checkinRelease));

    // Sessions are an object rather than an array: each one's key in the table becomes its JSON
    // name, so the key is not repeated inside.
    QJsonObject sessionsJson;
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        sessionsJson.insert(it.key(),
                            QJsonObject{{"accountId", it->accountId},
                                        {"serverId", it->serverId},
                                        {"expiresAt", timeText(it->expiresAt)}});
    }

    // The format number is the one fromJson insists on. A change that old files cannot satisfy
    // needs a new number here and there.
    return {
        {"format", 1},
        {"sessions", sessionsJson},
        {"codeSecret", bytesText(codeSecret)},
        {"settings", settingsJson},
        {"servers",
         arrayOf(servers,
                 [](const Server &s) {
                     return QJsonObject{{"id", s.id}, {"name", s.name}};
                 })},
        {"networks",
         arrayOf(networks,
                 [](const Network &n) {
                     return QJsonObject{
                         {"id", n.id}, {"serverId", n.serverId}, {"name", n.name}, {"brandColor", n.brandColor}};
                 })},
        {"branches",
         arrayOf(branches,
                 [](const Branch &b) {
                     return QJsonObject{{"id", b.id},
                                        {"networkId", b.networkId},
                                        {"name", b.name},
                                        {"edge", b.edge},
                                        {"staticCode", b.staticCode}};
                 })},
        {"accounts",
         arrayOf(accounts,
                 [](const Account &a) {
                     QJsonObject o{{"id", a.id},
                                   {"networkId", a.networkId},
                                   {"phone", a.phone},
                                   {"displayName", a.displayName},
                                   {"passwordHash", a.passwordHash},
                                   {"temporaryPassword", a.temporaryPassword},
                                   {"permissions", texts(a.permissions)},
                                   {"secondFactorRequired", a.secondFactorRequired},
                                   {"backupCodeHashes", texts(a.backupCodeHashes)},
                                   {"failures", a.failures},
                                   {"lockedUntil", timeText(a.lockedUntil)}};
                     // An account without an authenticator has no such key at all, which keeps
                     // "none" distinct from one with an empty secret.
                     if (a.authenticator)
                         o.insert("authenticator",
                                  QJsonObject{{"secret", bytesText(a.authenticator->secret)},
                                              {"lastStep", a.authenticator->lastStep}});
                     return o;
                 })},
        {"devices",
         arrayOf(devices,
                 [](const Device &d) {
                     return QJsonObject{{"id", d.id},
                                        {"networkId", d.networkId},
                                        {"restaurantId", d.restaurantId},
                                        {"kind", d.kind},
                                        {"name", d.name},
                                        {"tokenHash", d.tokenHash},
                                        {"createdAt", timeText(d.createdAt)},
                                        {"deactivatedAt", timeText(d.deactivatedAt)},
                                        {"deactivationReason", d.deactivationReason}};
                 })},
    };
}

// Strict about two things, the format and the code secret, and lenient about the rest: a missing
// or mistyped field takes its default and unknown keys are ignored. References between ids are not
// checked here, so a branch may name a network that is not in the file.
std::optional<DevState> DevState::fromJson(const QJsonObject &json)
{
    // A missing format reads as 0, so JSON that is not a state file is refused here.
    if (json.value("format").toInt() != 1)
        return std::nullopt;
    DevState state;
    state.codeSecret = bytesOf(json.value("codeSecret"));
    // Shift codes are signed with this secret. An absent one decodes to zero bytes and is refused
    // like a short one, so the caller gets no state rather than one with a weak key.
    if (state.codeSecret.size() < 16)
        return std::nullopt;

    const QJsonObject s = json.value("settings").toObject();
    // JSON numbers are read as doubles, which hold whole numbers exactly up to 2^53, far beyond
    // what an offset in milliseconds needs.
    state.settings.clockOffsetMs = static_cast<qint64>(s.value("clockOffsetMs").toDouble());
    state.settings.environment = s.value("environment").toString(QStringLiteral("development"));
    state.settings.minCheckinVersion = s.value("minCheckinVersion").toString();
    if (s.value("checkinRelease").isObject()) {
        const QJsonObject r = s.value("checkinRelease").toObject();
        // The values are given by position, so they must follow the order in which Release
        // declares its fields. The same holds for the servers, networks, branches, devices and
        // sessions below.
        state.settings.checkinRelease =
            Release{r.value("version").toString(), static_cast<qint64>(r.value("build").toDouble()),
                    r.value("file").toString(),    static_cast<qint64>(r.value("size").toDouble()),
                    r.value("sha256").toString(),  timeOf(r.value("date"))};
    }

    for (const QJsonValue &v : json.value("servers").toArray()) {
        const QJsonObject o = v.toObject();
        state.servers.append({o.value("id").toString(), o.value("name").toString()});
    }
    for (const QJsonValue &v : json.value("networks").toArray()) {
        const QJsonObject o = v.toObject();
        state.networks.append({o.value("id").toString(), o.value("serverId").toString(), o.value("name").toString(),
                               o.value("brandColor").toString()});
    }
    for (const QJsonValue &v : json.value("branches").toArray()) {
        const QJsonObject o = v.toObject();
        state.branches.append({o.value("id").toString(), o.value("networkId").toString(), o.value("name").toString(),
                               o.value("edge").toBool(), o.value("staticCode").toBool()});
    }
    for (const QJsonValue &v : json.value("accounts").toArray()) {
        const QJsonObject o = v.toObject();
        // Filled by name, unlike its neighbours, because the authenticator is set only when the
        // file has one.
        Account a;
        a.id = o.value("id").toString();
        a.networkId = o.value("networkId").toString();
        a.phone = o.value("phone").toString();
        a.displayName = o.value("displayName").toString();
        a.passwordHash = o.value("passwordHash").toString();
        a.temporaryPassword = o.value("temporaryPassword").toBool();
        a.permissions = textsOf(o.value("permissions"));
        a.secondFactorRequired = o.value("secondFactorRequired").toBool();
        a.backupCodeHashes = textsOf(o.value("backupCodeHashes"));
        a.failures = o.value("failures").toInt();
        a.lockedUntil = timeOf(o.value("lockedUntil"));
        if (o.value("authenticator").isObject()) {
            const QJsonObject t = o.value("authenticator").toObject();
            // A missing lastStep becomes -1, below any step counted from 0, so step 0 is not
            // mistaken for one already recorded.
            a.authenticator =
                Authenticator{bytesOf(t.value("secret")), static_cast<qint64>(t.value("lastStep").toDouble(-1))};
        }
        state.accounts.append(a);
    }
    for (const QJsonValue &v : json.value("devices").toArray()) {
        const QJsonObject o = v.toObject();
        // Seven of these nine values are texts or times in a row, so a swapped pair would compile
        // without complaint; check the order against Device when adding a field.
        state.devices.append({o.value("id").toString(), o.value("networkId").toString(),
                              o.value("restaurantId").toString(), o.value("kind").toString(),
                              o.value("name").toString(), o.value("tokenHash").toString(), timeOf(o.value("createdAt")),
                              timeOf(o.value("deactivatedAt")), o.value("deactivationReason").toString()});
    }
    const QJsonObject sessions = json.value("sessions").toObject();
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        // An expired session is loaded like any other, with its expiry time; nothing is pruned
        // here.
        state.sessions.insert(
            it.key(), {o.value("accountId").toString(), o.value("serverId").toString(), timeOf(o.value("expiresAt"))});
    }
    return state;
}

bool StateFile::exists() const
{
    return QFile::exists(m_path);
}

// An unreadable file, broken JSON and a refused state all give the same empty result. A caller
// that must tell a first start from a damaged file has to ask exists() as well.
std::optional<DevState> StateFile::load() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return DevState::fromJson(document.object());
}

void StateFile::save(const DevState &state) const
{
    // QSaveFile writes to a temporary file and puts it in place of the old one at commit, so a
    // failure midway leaves the previous state whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + m_path.toStdString());
    // The result of the write is not looked at here because QSaveFile remembers a write error and
    // makes commit() fail, which throws below.
    file.write(QJsonDocument(state.toJson()).toJson(QJsonDocument::Indented));
    if (!file.commit())
        throw std::runtime_error("cannot write " + m_path.toStdString());
    // It holds password hashes and authenticator keys: the owner alone reads it.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace devserver
