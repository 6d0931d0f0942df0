/*
 * Brings up a whole development server in one process: start() loads or seeds a World, gives edge
 * branches their certificates, then opens an HTTP front for each cloud server and edge branch, one
 * for the services and one for control. The fronts hand requests to API objects that share that
 * one World, which also collects the addresses as ports open. Two callbacks placed in the World
 * lead back to the fronts, to list them and to swap an edge certificate. The address files are
 * written last, once the ports are known. Destruction clears the callbacks, then deletes the
 * fronts, then the rest.
 */
#include "DevServer.h"

#include "CloudApi.h"
#include "Control.h"
#include "Crypto.h"
#include "HttpFront.h"
#include "Services.h"
#include "TlsCert.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <stdexcept>

namespace devserver {

namespace {

void writePrivate(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a failed or short write
    // throws and leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The branch id becomes part of the file name: br-abaya gives edge-br-abaya.crt. Keep the names
// here and in edgeKeyPath() in step with the patterns in forget(), or old certificates stay
// behind.
QString edgeCertPath(const QString &folder, const QString &branch)
{
    return QDir(folder).filePath(QStringLiteral("edge-%1.crt").arg(branch));
}

QString edgeKeyPath(const QString &folder, const QString &branch)
{
    return QDir(folder).filePath(QStringLiteral("edge-%1.key").arg(branch));
}

} // namespace

// Whether this file exists decides in loadOrSeed() between loading and seeding.
QString DevServer::statePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("state.json"));
}

QString DevServer::tokenPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("control.token"));
}

QString DevServer::addressesPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("addresses.json"));
}

QString DevServer::sheetPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("demo-accounts.json"));
}

// The generic data location carries no application name, so every program that asks, whatever it
// is called, gets the same folder.
QString DevServer::defaultDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("tarvo-devserver"));
}

// Works from file names alone and never reads the state, so it also clears a folder whose state
// cannot be loaded. The folder itself stays.
void DevServer::forget(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    for (const QString &name : {statePath(folder), sheetPath(folder), tokenPath(folder), addressesPath(folder)})
        QFile::remove(name);
    // Matched by pattern because the branch ids are known only from the state. With these gone,
    // the next start makes new certificates, and fingerprints noted earlier no longer match.
    for (const QString &name : dir.entryList({QStringLiteral("edge-*.crt"), QStringLiteral("edge-*.key")}, QDir::Files))
        QFile::remove(dir.filePath(name));
    QDir releases(dir.filePath(QStringLiteral("releases")));
    for (const QString &name : releases.entryList({QStringLiteral("tarvo-checkin-*.exe")}, QDir::Files))
        QFile::remove(releases.filePath(name));
    // rmdir removes only an empty folder, so a foreign file among the releases keeps both itself
    // and the folder.
    dir.rmdir(QStringLiteral("releases"));
}

// Only stores the options. The world exists after start(), so world(), addresses() and banner()
// must not be called before it.
DevServer::DevServer(DevServerOptions options, QObject *parent) : QObject(parent), m_options(std::move(options)) {}

DevServer::~DevServer()
{
    // The world is null when start() was never called or failed before the state was loaded. The
    // callbacks use the fronts, so they are cleared before the fronts are deleted.
    if (m_world) {
        m_world->listeners = nullptr;
        m_world->showEdgeCertificate = nullptr;
    }
    // The fronts call into the services; they go first.
    for (HttpFront *front : m_fronts)
        delete front;
}

// Null when no front has that name, as for a branch without an edge server; the certificate
// callback in start() relies on this.
HttpFront *DevServer::front(const QString &name) const
{
    for (HttpFront *f : m_fronts) {
        if (f->name() == name)
            return f;
    }
    return nullptr;
}

// Only builds the path. The services, the control interface and the first publish all take it from
// here, so they work on the same folder.
QString DevServer::releasesFolder() const
{
    return QDir(m_options.dataFolder).filePath(QStringLiteral("releases"));
}

// The order matters: the state names the servers and branches to open, the budget must exist
// before listen() hands it out, and the runtime files need the final ports. Call it once per
// object, since the open fronts keep references to the world made here. After a throw, the
// destructor deletes the fronts opened so far.
void DevServer::start()
{
    const QString folder = m_options.dataFolder;
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the data folder " + folder.toStdString());
    // Applied at every start, so an existing folder given as the data folder is narrowed to its
    // owner too.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    loadOrSeed();

    // As many connections as the open-files limit allows, with room kept for the
    // listening sockets and the files the server writes and serves.
    constexpr int reservedDescriptors = 64;
    // A limit of 1024 gives 960 connections; a limit below 64 gives 0, not a negative budget.
    m_budget = std::make_unique<ConnectionBudget>(std::max(0, raiseOpenFilesLimit() - reservedDescriptors));

    // The edge servers' certificates are made once and kept, so a bound point's pin holds.
    Addresses &addresses = m_world->addresses;
    addresses.host = m_options.host;
    QHash<QString, TlsCert::Identity> identities;
    for (const Branch *branch : m_world->state.edgeBranches()) {
        // A new pair is made only when the stored one does not load, and is saved at once so the
        // next start finds the same fingerprint.
        auto identity = TlsCert::load(edgeCertPath(folder, branch->id), edgeKeyPath(folder, branch->id));
        if (!identity) {
            identity = TlsCert::makeSelfSigned({m_options.host, QStringLiteral("localhost")});
            TlsCert::save(*identity, edgeCertPath(folder, branch->id), edgeKeyPath(folder, branch->id));
        }
        identities.insert(branch->id, *identity);
        addresses.edgeFingerprints.insert(branch->id, TlsCert::fingerprint(identity->certificate));
    }

    // Made anew at each start and 48 hex characters long (24 bytes), so a client has to read the
    // token file again after a restart.
    m_controlToken = QString::fromLatin1(randomBytes(24).toHex());
    World &world = *m_world;
    // The fronts take the time from the world's clock, not the system's, so they agree with the
    // services when that clock is moved.
    const auto now = [&world] { return world.clock.now(); };
    // Port 0 lets the system choose. Otherwise ports count up from the first: with 8480, the third
    // cloud server gets 8482.
    auto port = [&](quint16 first, int index) -> quint16 {
        return m_options.anyPorts || first == 0 ? 0 : static_cast<quint16>(first + index);
    };

    int index = 0;
    for (const Server &server : world.state.servers) {
        // The front's handler keeps the raw pointer, not the reference: the vector may move its
        // unique_ptrs as it grows, but the CloudApi objects stay where they are.
        auto &api = m_apis.emplace_back(std::make_unique<CloudApi>(world, server.id));
        auto *front = new HttpFront(
            QStringLiteral("cloud:") + server.id,
            [api = api.get()](DevRequest r) { return api->respond(std::move(r)); }, now);
        listen(front, port(m_options.cloudPort, index++), QStringLiteral("cloud server ") + server.id);
        // Asked of the front after listening, because the requested port may have been 0.
        addresses.cloudPorts.insert(server.id, front->serverPort());
    }
    // Edge servers count from their own first port, independent of how many cloud servers there
    // are.
    index = 0;
    for (const Branch *branch : world.state.edgeBranches()) {
        auto &api = m_apis.emplace_back(std::make_unique<CloudApi>(CloudApi::edgeOf(world, branch->id)));
        auto *front = new HttpFront(
            QStringLiteral("edge:") + branch->id,
            [api = api.get()](DevRequest r) { return api->respond(std::move(r)); }, now);
        const TlsCert::Identity &identity = identities[branch->id];
        // Set before listen(), so that no connection can arrive while the front has no
        // certificate.
        front->setTlsIdentity(identity.certificate, identity.key);
        listen(front, port(m_options.edgePort, index++), QStringLiteral("edge server of ") + branch->id);
        addresses.edgePorts.insert(branch->id, front->serverPort());
    }

    // Created before its front listens, since the handler dereferences m_services for each
    // request. The control interface below follows the same order.
    m_services = std::make_unique<ServicesApi>(world, releasesFolder());
    auto *services =
        new HttpFront(QStringLiteral("services"),
                      HttpFront::direct([this](const DevRequest &r) { return m_services->handle(r); }), now);
    listen(services, port(m_options.servicesPort, 0), QStringLiteral("directory and downloads"));
    addresses.servicesPort = services->serverPort();

    m_control = std::make_unique<ControlApi>(world, m_controlToken, releasesFolder());
    auto *control = new HttpFront(QStringLiteral("control"),
                                  HttpFront::direct([this](const DevRequest &r) { return m_control->handle(r); }), now);
    listen(control, port(m_options.controlPort, 0), QStringLiteral("control interface"));
    addresses.controlPort = control->serverPort();

    // The identities are copied into the callback because the local table ends with start(). A
    // branch's wrong certificate is made on first demand and kept in memory, so switching back and
    // forth shows the same one until a restart. It returns the fingerprint now shown, or an empty
    // string when the branch has no front; the recorded edge fingerprint stays that of the right
    // certificate.
    world.showEdgeCertificate = [this, identities](const QString &branch, bool wrong) {
        HttpFront *edge = front(QStringLiteral("edge:") + branch);
        if (!edge)
            return QString();
        if (wrong && !m_otherEdgeIdentities.contains(branch))
            m_otherEdgeIdentities.insert(branch,
                                         TlsCert::makeSelfSigned({m_options.host, QStringLiteral("localhost")}));
        const TlsCert::Identity shown = wrong ? m_otherEdgeIdentities.value(branch) : identities.value(branch);
        edge->setTlsIdentity(shown.certificate, shown.key);
        if (wrong)
            m_world->wrongEdgeCertificates.insert(branch);
        else
            m_world->wrongEdgeCertificates.remove(branch);
        return TlsCert::fingerprint(shown.certificate);
    };
    // Reads the list of fronts when called, so the control front that may be serving the request
    // is in it as well.
    world.listeners = [this] {
        QJsonArray out;
        for (const HttpFront *f : m_fronts)
            out.append(f->statusJson());
        return out;
    };

    // The first release is the running build itself, so the manifest is valid at once.
    if (!world.state.settings.checkinRelease)
        Releases::publish(world, releasesFolder(), QStringLiteral("0.1.0"), 17);

    // Comes last so that the files appear only after every port is open; a failed start leaves
    // those of an earlier run untouched.
    writeRuntimeFiles();
}

// Fills m_sheet and m_world. An unreadable state file stops the start instead of being overwritten
// by fresh data, while a missing or unreadable sheet only leaves the account list empty.
void DevServer::loadOrSeed()
{
    const QString folder = m_options.dataFolder;
    const StateFile file(statePath(folder));
    DevState state;
    if (file.exists()) {
        auto loaded = file.load();
        if (!loaded)
            throw std::runtime_error("the state file " + file.path().toStdString()
                                     + " cannot be read; move it away to start with fresh demo data");
        state = std::move(*loaded);
        QFile sheet(sheetPath(folder));
        if (sheet.open(QIODevice::ReadOnly))
            m_sheet = sheetOf(QJsonDocument::fromJson(sheet.readAll()).array());
    } else {
        DemoData demo = seedDemo(m_options.demoPassword, m_options.demoIterations);
        state = std::move(demo.state);
        m_sheet = demo.sheet;
        // The sheet goes first: if the run stops before the state is saved, the next start finds
        // no state and seeds both again. The other way round, accounts could exist whose passwords
        // were written nowhere.
        writePrivate(sheetPath(folder), QJsonDocument(sheetJson(m_sheet)).toJson());
        file.save(state);
    }
    m_world = std::make_unique<World>(std::move(state), m_options.clock);
    // The path is copied because the local StateFile is gone when this runs; the state is read
    // from the world at each call.
    m_world->persist = [this, path = file.path()] { StateFile(path).save(m_world->state); };
}

// Takes ownership of the front and opens it, throwing when the host or port will not do.
void DevServer::listen(HttpFront *front, quint16 port, const QString &what)
{
    // No QObject parent, so m_fronts is the only owner and the destructor decides when the front
    // goes.
    front->setParent(nullptr);
    front->setLogging(m_options.logging);
    front->setLimits(m_options.limits);
    front->setBudget(m_budget.get());
    // Added before the checks below, so a front whose listen fails is still deleted by the
    // destructor.
    m_fronts.push_back(front);
    const QHostAddress address(m_options.host);
    if (address.isNull() || !address.isLoopback())
        throw std::runtime_error("the development server listens on loopback only");
    if (!front->listen(address, port))
        throw std::runtime_error(QStringLiteral("cannot listen on %1:%2 for the %3 (in use?)")
                                     .arg(m_options.host)
                                     .arg(port)
                                     .arg(what)
                                     .toStdString());
}

// Puts the token and the base addresses where other programs can find them. Both files are
// replaced at each start, as the token and perhaps the ports are new.
void DevServer::writeRuntimeFiles()
{
    const QString folder = m_options.dataFolder;
    const Addresses &a = m_world->addresses;
    // The line break is not part of the token; a reader has to trim it.
    writePrivate(tokenPath(folder), m_controlToken.toLatin1() + '\n');
    QJsonObject clouds;
    for (const Server &s : m_world->state.servers)
        clouds.insert(s.id, a.cloudBase(s.id));
    QJsonObject edges;
    for (auto it = a.edgePorts.begin(); it != a.edgePorts.end(); ++it)
        edges.insert(it.key(),
                     QJsonObject{{"url", a.edgeBase(it.key())}, {"fingerprint", a.edgeFingerprints.value(it.key())}});
    writePrivate(addressesPath(folder),
                 QJsonDocument(QJsonObject{{"cloud", clouds},
                                           {"edge", edges},
                                           {"directory", a.directoryBase()},
                                           {"probe", a.probeUrl()},
                                           {"manifest", a.manifestUrl()},
                                           {"control", a.controlRoot()}})
                     .toJson());
}

// Built from the current world at each call, so a later call shows the accounts and the clock as
// they are then.
QString DevServer::banner(bool secrets)
{
    const Addresses &a = m_world->addresses;
    const DevState &s = m_world->state;
    QString out;
    out += QStringLiteral("Tarvo development server, data folder %1\n\n").arg(m_options.dataFolder);
    // The paddings of 14 here and 15 for the edges make up for the one letter between "cloud" and
    // "edge", so both address columns start 24 characters in. A longer id is not cut and pushes
    // its address right.
    for (const Server &server : s.servers)
        out += QStringLiteral("  cloud %1  %2\n").arg(server.id.leftJustified(14), a.cloudBase(server.id));
    for (const Branch *branch : s.edgeBranches())
        out += QStringLiteral("  edge %1  %2  sha256 %3\n")
                   .arg(branch->id.leftJustified(15), a.edgeBase(branch->id), a.edgeFingerprints.value(branch->id));
    out += QStringLiteral("  directory        %1\n").arg(a.directoryBase());
    out += QStringLiteral("  probe            %1\n").arg(a.probeUrl());
    out += QStringLiteral("  manifest         %1\n").arg(a.manifestUrl());
    out +=
        QStringLiteral("  control          %1  token %2\n\n")
            .arg(a.controlRoot(), secrets ? m_controlToken : QStringLiteral("in ") + tokenPath(m_options.dataFolder));

    out += QStringLiteral("Build the point against it:\n  cmake -DCORVAT_DIRECTORY_URL=%1 -DCORVAT_PROBE_URL=%2 "
                          "-DCORVAT_MANIFEST_URL=%3 ...\n")
               .arg(a.directoryBase(), a.probeUrl(), a.manifestUrl());
    // The settings screen example uses the first server in the state; first() must not be called
    // on an empty list, hence the test.
    const QString main = s.servers.isEmpty() ? QString() : s.servers.first().id;
    out += QStringLiteral("Server address for the connection settings screen: %1:%2 (gives %3)\n\n")
               .arg(a.host)
               .arg(a.cloudPorts.value(main))
               .arg(a.cloudBase(main));

    out += QStringLiteral("Branches:\n");
    for (const Branch &b : s.branches) {
        QString note;
        if (b.edge)
            note = QStringLiteral("  edge server");
        if (b.staticCode)
            note = QStringLiteral("  printed (static) code");
        // One arg() call with all values replaces in a single pass, so a branch name containing %3
        // is printed as it is.
        out += QStringLiteral("  %1  %2%3\n").arg(b.id.leftJustified(15), b.name, note);
    }
    if (secrets)
        out += QStringLiteral("\nDemo accounts (as they are now; devserver/run.sh accounts prints this again):\n")
            + sheetTable(m_sheet, m_world->state, m_world->clock.now());
    else
        out += QStringLiteral("\nDemo accounts: devserver/run.sh accounts (their passwords are in %1)\n")
                   .arg(sheetPath(m_options.dataFolder));
    out += QStringLiteral("\nAuthenticator codes: devserver/run.sh totp +77001000002\n");
    out += QStringLiteral("Control: devserver/run.sh ctl status | revoke <device> | cut <branch> | restore <branch> | "
                          "cloud down|up | clock <seconds> | ... (see devserver/README.md)\n");
    // The paths are compared as text, so another spelling of the default folder also brings the
    // hint.
    if (m_options.dataFolder != defaultDataFolder())
        out += QStringLiteral("(this data folder is not the default: add --data-dir %1 to totp, accounts and ctl)\n")
                   .arg(m_options.dataFolder);
    return out;
}

} // namespace devserver
