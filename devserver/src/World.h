#pragma once

#include "Clock.h"
#include "Http.h"
#include "Messages.h"
#include "State.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace devserver {

// A password accepted, waiting for the second factor (or for an authenticator to be set up).
struct Challenge {
    QString accountId;
    QString serverId;
    bool enrol = false;
    QDateTime expiresAt;
    int wrongCodes = 0;
    QByteArray pendingSecret; // the authenticator key being set up
};

// How a service that is "down" behaves: the connection closes without an answer, or it
// is held open and never answered, or a gateway in front answers with its own page, or
// the service itself answers 503 (busy) or 429 (too many requests) with its own error
// body and "retryAfterSeconds".
enum class Outage { none, refuse, silent, gateway, unavailable, limited };

// Where each service listens, known once the sockets are open.
struct Addresses {
    QString host = QStringLiteral("127.0.0.1");
    // How the cloud servers and the services are named to the point when something stands
    // in front of them (a test's https proxy): scheme and host of their addresses, with the
    // ports set to the ones in front. Empty: http on the host.
    QString frontScheme;
    QString frontHost;
    QHash<QString, quint16> cloudPorts; // server id
    QHash<QString, quint16> edgePorts;  // branch id
    QHash<QString, QString> edgeFingerprints;
    quint16 servicesPort = 0;
    quint16 controlPort = 0;

    QString cloudRoot(const QString &serverId) const; // "http://127.0.0.1:8480"
    QString cloudBase(const QString &serverId) const; // cloudRoot + "/api/v1"
    QString edgeBase(const QString &branchId) const;  // "https://127.0.0.1:8443/api/v1", empty without an edge
    QString servicesRoot() const;
    QString directoryBase() const;
    QString probeUrl() const;
    QString manifestUrl() const;
    QString controlRoot() const;
};

// Everything the services share: the kept state, the clock, and what lives only while
// the server runs (challenges, outages, branches cut off from the internet).
class World {
public:
    explicit World(
        DevState initial, ServerClock::Source real = [] { return QDateTime::currentDateTimeUtc(); });

    DevState state;
    ServerClock clock;
    Addresses addresses;
    QHash<QString, Challenge> challenges; // by challenge hash
    QHash<QString, Outage> outages;       // by service: a server id, "edge:<branch>", "directory", "probe", "downloads"
    QSet<QString> cutBranches;
    QHash<QString, QList<QDateTime>> directoryLookups; // by phone, the recent ones
    // Wrong passwords for logins nobody has, counted and locked like an account's, so
    // guessing at phones is as slow as guessing at passwords and looks the same.
    struct UnknownLogin {
        int failures = 0;
        QDateTime lockedUntil;
    };
    QHash<QString, UnknownLogin> unknownLogins; // by normalised login
    static constexpr int unknownLoginsKept = 10000;
    // False once the World is gone: work that finished off the loop after that drops its result.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    ~World() { *alive = false; }

    // Tunables (tests shorten them).
    int challengeSeconds = 300;
    int sessionSeconds = 3600;
    int maxFailures = 5;
    int lockMinutes = 10;
    int lookupsPerMinute = 10;

    // Makes a branch's edge show a certificate other than the reported one (true) or its
    // own again; gives the fingerprint it shows now (set by the server).
    std::function<QString(const QString &branch, bool wrong)> showEdgeCertificate;
    QSet<QString> wrongEdgeCertificates; // branches whose edge shows the other certificate

    // The rotating codes answered, and the answers that gave a device the same code as
    // its previous answer did: a point that asked again before the renewal.
    int codesServed = 0;
    int codesRepeated = 0;
    QHash<QString, QString> lastCodeOf; // by device id

    // The listening fronts as the status shows them (set by the server).
    std::function<QJsonArray()> listeners;

    // Called after every change of `state`; the server writes the state file.
    std::function<void()> persist;
    void changed();

    Outage outageOf(const QString &service) const { return outages.value(service, Outage::none); }
    // The reply of a service that is down, or none when it is up.
    std::optional<DevReply> outageReply(const QString &service, Lang lang = Lang::ru) const;
    int outageRetrySeconds = 30; // "retryAfterSeconds" of a 503 or 429 outage

    void setClockOffsetMs(qint64 offset);
};

} // namespace devserver
