#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace devserver {

// A cloud server of its own (its own port, its own accounts and tokens).
struct Server {
    QString id;
    QString name;
};

// A network (company) of branches on one server.
struct Network {
    QString id;
    QString serverId;
    QString name;
    QString brandColor; // "#RRGGBB"
};

struct Branch {
    QString id;
    QString networkId;
    QString name;
    bool edge = false;       // runs an edge server inside the branch
    bool staticCode = false; // uses a printed code instead of a rotating one
};

struct Authenticator {
    QByteArray secret;
    qint64 lastStep = -1; // the last time step accepted; a code is never taken twice
};

// One person's membership of one network: a phone on several networks has one account
// in each, each with its own password and second factor.
struct Account {
    QString id;
    QString networkId;
    QString phone; // normalised
    QString displayName;
    QString passwordHash;
    bool temporaryPassword = false;
    QStringList permissions;
    bool secondFactorRequired = false; // without an authenticator the account must set one up
    std::optional<Authenticator> authenticator;
    QStringList backupCodeHashes; // unused codes only
    int failures = 0;
    QDateTime lockedUntil;
};

struct Device {
    QString id;
    QString networkId;
    QString restaurantId;
    QString kind;
    QString name;
    QString tokenHash;
    QDateTime createdAt;
    QDateTime deactivatedAt; // invalid while active
    QString deactivationReason;
};

// A signed-in administrator: who, on which server, until when.
struct Session {
    QString accountId;
    QString serverId;
    QDateTime expiresAt;
};

struct Release {
    QString version;
    qint64 build = 0;
    QString file; // name under the data folder's "releases"
    qint64 size = 0;
    QString sha256; // as published (may be deliberately wrong)
    QDateTime date;
};

struct Settings {
    qint64 clockOffsetMs = 0;
    QString environment = QStringLiteral("development");
    QString minCheckinVersion = QStringLiteral("0.1.0"); // empty: no minimum
    std::optional<Release> checkinRelease;
};

// Everything the server keeps across restarts.
struct DevState {
    QList<Server> servers;
    QList<Network> networks;
    QList<Branch> branches;
    QList<Account> accounts;
    QList<Device> devices;
    QHash<QString, Session> sessions; // by the SHA-256 of the access token
    QByteArray codeSecret;            // signs the shift codes
    Settings settings;

    const Server *server(const QString &id) const;
    const Network *network(const QString &id) const;
    const Branch *branch(const QString &id) const;
    Account *account(const QString &id);
    Device *device(const QString &id);
    Device *deviceByTokenHash(const QString &hash);
    // The accounts of one server with this phone, in the order of the networks.
    QList<Account *> accountsWithPhone(const QString &serverId, const QString &phone);
    QString serverOfNetwork(const QString &networkId) const;
    QString serverOfBranch(const QString &branchId) const;
    QList<const Branch *> edgeBranches() const;

    QJsonObject toJson() const;
    static std::optional<DevState> fromJson(const QJsonObject &json);
};

// The state file: read once at start, written (atomically, owner only) after each change.
class StateFile {
public:
    explicit StateFile(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }
    bool exists() const;
    std::optional<DevState> load() const;
    void save(const DevState &state) const; // throws std::runtime_error

private:
    QString m_path;
};

} // namespace devserver
