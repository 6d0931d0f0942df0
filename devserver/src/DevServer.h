#pragma once

#include "Crypto.h"
#include "DemoSeed.h"
#include "HttpFront.h"
#include "TlsCert.h"
#include "World.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace devserver {

class CloudApi;
class ControlApi;
class HttpFront;
class ServicesApi;

struct DevServerOptions {
    QString dataFolder; // created when missing
    QString host = QStringLiteral("127.0.0.1");
    quint16 cloudPort = 8480;    // the first server; each further server the next port (0: any)
    quint16 edgePort = 8443;     // the first branch edge server; each further one the next port
    quint16 servicesPort = 8490; // directory, probe, manifest and downloads
    quint16 controlPort = 8499;
    bool anyPorts = false;                                 // let the system choose every port (tests)
    bool logging = true;                                   // one line per request: service, method, path, status
    std::function<QString()> demoPassword;                 // fixed passwords for a new data folder (tests)
    int demoIterations = PasswordHash::passwordIterations; // cheaper demo hashes (tests)
    ServerClock::Source clock = [] { return QDateTime::currentDateTimeUtc(); };
    FrontLimits limits; // time-outs and sizes of every listening front
};

// The whole development server in one object: the state in its data folder, and the
// cloud servers, branch edge servers, directory services and control interface
// listening on loopback. Tests run it in-process with anyPorts.
class DevServer : public QObject {
    Q_OBJECT

public:
    explicit DevServer(DevServerOptions options, QObject *parent = nullptr);
    ~DevServer() override;

    // Loads or seeds the state, makes the edge certificates when missing, and opens every
    // port. Throws std::runtime_error with a message for the console.
    void start();

    World &world() { return *m_world; }
    const Addresses &addresses() const { return m_world->addresses; }
    const QString &controlToken() const { return m_controlToken; }
    const QList<DemoAccount> &demoSheet() const { return m_sheet; }
    QString releasesFolder() const;
    // The listening fronts, by name ("cloud:main", "edge:br-abaya", "services", "control").
    HttpFront *front(const QString &name) const;

    // What the console shows at start: addresses, build settings, demo accounts, control.
    // Without `secrets`, the control token and the demo passwords are left out and the
    // banner says where they are (the data folder's files, readable by the owner only),
    // so that it can go to a log others may read.
    QString banner(bool secrets = true);

    // The data folder's files.
    static QString statePath(const QString &folder);
    static QString tokenPath(const QString &folder);
    static QString addressesPath(const QString &folder);
    static QString sheetPath(const QString &folder);
    static QString defaultDataFolder();
    // Removes the server's own files from the data folder (nothing else in it).
    static void forget(const QString &folder);

private:
    void loadOrSeed();
    void listen(HttpFront *front, quint16 port, const QString &what);
    void writeRuntimeFiles();

    DevServerOptions m_options;
    std::unique_ptr<World> m_world;
    QList<DemoAccount> m_sheet;
    QString m_controlToken;
    std::vector<std::unique_ptr<CloudApi>> m_apis;
    std::unique_ptr<ServicesApi> m_services;
    std::unique_ptr<ControlApi> m_control;
    std::vector<HttpFront *> m_fronts;
    std::unique_ptr<ConnectionBudget> m_budget;              // shared by the fronts; outlives them
    QHash<QString, TlsCert::Identity> m_otherEdgeIdentities; // by branch: shown by edge-cert wrong
};

} // namespace devserver
