/*
 * Answers the services port and publishes installers for it. A request is matched by path, then
 * checked against a simulated outage and, on most routes, its method, before the route's own work
 * runs. Publishing writes the installer into the releases folder and records it in the world's
 * settings; the manifest reads that record and the download route reads the file. The two sides
 * meet only through the file name and the shared world, so the folder given to both must be the
 * same.
 */
#include "Services.h"

#include "Crypto.h"
#include "Messages.h"
#include "connect/Phone.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSaveFile>

#include <stdexcept>

namespace devserver {

ServicesApi::ServicesApi(World &world, QString releasesFolder) : m_world(world), m_releases(std::move(releasesFolder))
{
}

DevReply ServicesApi::handle(const DevRequest &request)
{
    const Lang lang = langOf(request.header("Accept-Language"));
    // Returns nothing when the method fits, so a route goes on; otherwise a finished 405 whose
    // Allow header names the one accepted method.
    auto only = [&](const QByteArray &method) -> std::optional<DevReply> {
        if (request.method == method)
            return std::nullopt;
        DevReply reply = errorReply(405, QStringLiteral("METHOD_NOT_ALLOWED"), text(Msg::methodNotAllowed, lang));
        reply.addHeader("Allow", method);
        return reply;
    };

    if (request.path == QLatin1String("/api/v1/directory/sign-in")) {
        // The outage check comes before the method check, so a service that is down answers as
        // down even to a wrong method.
        if (auto down = m_world.outageReply(QStringLiteral("directory")))
            return *down;
        if (auto refused = only("POST"))
            return *refused;
        return directorySignIn(request);
    }
    // This route takes any method: a probe needs just the empty 204.
    if (request.path == QLatin1String("/generate_204")) {
        if (auto down = m_world.outageReply(QStringLiteral("probe")))
            return *down;
        return emptyReply(204);
    }
    if (request.path == QLatin1String("/manifest.json")) {
        if (auto down = m_world.outageReply(QStringLiteral("downloads")))
            return *down;
        if (auto refused = only("GET"))
            return *refused;
        return manifest();
    }
    // The name is a single path segment: a slash cannot match, so such a path falls through to the
    // 404 below.
    static const QRegularExpression downloadPath(QStringLiteral("^/downloads/([A-Za-z0-9._-]+)$"));
    if (const auto match = downloadPath.match(request.path); match.hasMatch()) {
        if (auto down = m_world.outageReply(QStringLiteral("downloads")))
            return *down;
        if (auto refused = only("GET"))
            return *refused;
        return download(match.captured(1));
    }
    return errorReply(404, QStringLiteral("NOT_FOUND"), text(Msg::notFound, lang));
}

// The phone is normalized before the limit is counted, so different spellings that normalize alike
// share one allowance. A bad body or phone is refused earlier and uses none of it.
DevReply ServicesApi::directorySignIn(const DevRequest &request)
{
    const Lang lang = langOf(request.header("Accept-Language"));
    const auto body = jsonBody(request);
    if (!body)
        return errorReply(400, QStringLiteral("BAD_REQUEST"), text(Msg::badRequest, lang));
    const auto phone = normalizePhone(body->value("phone").toString());
    if (!phone)
        return errorReply(
            422, QStringLiteral("VALIDATION_FAILED"), text(Msg::phoneInvalid, lang),
            {{"fields",
              QJsonArray{QJsonObject{
                  {"field", "phone"},
                  {"reasons",
                   QJsonArray{QJsonObject{{"code", "INVALID"}, {"message", text(Msg::phoneInvalid, lang)}}}}}}}});

    // A phone may be looked up a few times a minute.
    const QDateTime now = m_world.clock.now();
    // A reference into the world's table, so the pruning and the append below change the stored
    // list. A phone seen for the first time starts with an empty one.
    QList<QDateTime> &recent = m_world.directoryLookups[*phone];
    // Times later than now are dropped too: the server's clock can be set back, and such entries
    // would otherwise count until it caught up.
    recent.removeIf([&](const QDateTime &t) { return t.secsTo(now) >= 60 || t > now; });
    if (recent.size() >= m_world.lookupsPerMinute) {
        // The list is in time order, so the first entry is the next to expire: a lookup made 45
        // seconds ago gives a wait of 15.
        const qint64 wait = qMax<qint64>(1, 60 - recent.first().secsTo(now));
        DevReply reply = errorReply(429, QStringLiteral("TOO_MANY_REQUESTS"), text(Msg::tooManyLookups, lang),
                                    {{"retryAfterSeconds", wait}});
        reply.addHeader("Retry-After", QByteArray::number(wait));
        return reply;
    }
    // Only admitted lookups are recorded, so retrying while refused does not lengthen the wait. A
    // phone that no server knows still counts.
    recent.append(now);

    QJsonArray servers;
    for (const Server &server : m_world.state.servers) {
        // A server is listed once however many accounts it holds for the phone. With no match at
        // all the answer is still 200, with an empty list.
        if (!m_world.state.accountsWithPhone(server.id, *phone).isEmpty())
            servers.append(QJsonObject{{"serverUrl", m_world.addresses.cloudBase(server.id)}, {"name", server.name}});
    }
    return jsonReply(200, {{"servers", servers}});
}

DevReply ServicesApi::manifest()
{
    QJsonObject apps;
    // Before anything is published "apps" is an empty object and the answer is still 200.
    if (const auto &release = m_world.state.settings.checkinRelease) {
        apps.insert(
            "checkin",
            QJsonObject{
                {"latest",
                 QJsonObject{{"version", release->version},
                             {"build", release->build},
                             {"url", m_world.addresses.servicesRoot() + QStringLiteral("/downloads/") + release->file},
                             {"size", release->size},
                             {"sha256", release->sha256},
                             {"date", isoTime(release->date)}}}});
    }
    DevReply reply = jsonReply(200, {{"apps", apps}});
    // Makes clients revalidate a stored manifest before using it, so a new release is seen at the
    // next check.
    reply.addHeader("Cache-Control", "no-cache");
    return reply;
}

DevReply ServicesApi::download(const QString &file)
{
    QFile installer(QDir(m_releases).filePath(file));
    if (!installer.open(QIODevice::ReadOnly))
        return errorReply(404, QStringLiteral("NOT_FOUND"), text(Msg::notFound, Lang::ru));
    return textReply(200, "application/octet-stream", installer.readAll());
}

namespace Releases {

QByteArray installerBytes(const QString &version, qint64 build)
{
    // A development installer that installs nothing. Started on this machine (the
    // point's installer runner makes its run copy executable), it appends how it was
    // started to the file that TARVO_INSTALLER_RECORD names, when that is set: its
    // path, then each argument, each on a line of its own, then a line "--", and exits.
    // Filler lines drawn from the version follow the exit, so that each release has its
    // own digest and a size like a real download.
    QByteArray bytes = QStringLiteral("#!/bin/sh\n"
                                      "# Tarvo check-in point %1 (build %2), development installer\n"
                                      "if [ -n \"$TARVO_INSTALLER_RECORD\" ]; then\n"
                                      "  printf '%s\\n' \"$0\" \"$@\" -- >> \"$TARVO_INSTALLER_RECORD\"\n"
                                      "fi\n"
                                      "exit 0\n")
                           .arg(version)
                           .arg(build)
                           .toUtf8();
    // A hash chain seeded by "version/build": each block is the SHA-256 of the one before, so the
    // filler needs no randomness and repeats exactly.
    QByteArray block = (version + QLatin1Char('/') + QString::number(build)).toUtf8();
    while (bytes.size() < 256 * 1024) {
        block = QCryptographicHash::hash(block, QCryptographicHash::Sha256);
        // Each line is 67 bytes: "# ", 64 hex digits and a newline. The loop stops at the first
        // line that reaches 262144 bytes, so the size ends at most 66 bytes above that.
        bytes += "# " + block.toHex() + "\n";
    }
    return bytes;
}

// The file is committed before the settings name it, so a failed read or write throws with the
// previous release still in the manifest.
Release publish(World &world, const QString &releasesFolder, const QString &version, qint64 build, bool wrongDigest,
                const QString &installer)
{
    QByteArray bytes;
    if (installer.isEmpty()) {
        bytes = installerBytes(version, build);
    } else {
        QFile given(installer);
        if (!given.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the installer " + installer.toStdString());
        bytes = given.readAll();
    }
    // The download route matches letters, digits, dots, underscores and hyphens, so a version must
    // keep to these to be downloadable. Publishing the same version and build again replaces the
    // file.
    const QString file = QStringLiteral("tarvo-checkin-%1-%2.exe").arg(version).arg(build);
    QDir().mkpath(releasesFolder);
    QSaveFile out(QDir(releasesFolder).filePath(file));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw std::runtime_error("cannot write the installer " + file.toStdString());

    QString digest = sha256Hex(bytes);
    // Any last digit but 0 becomes 0, and 0 becomes 1, so the result differs in every case. The
    // size recorded below stays the true one.
    if (wrongDigest) // the last digit changed: well-formed, but not this file's
        digest[63] = digest[63] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    Release release{version, build, file, bytes.size(), digest, world.clock.now()};
    world.state.settings.checkinRelease = release;
    world.changed();
    return release;
}

} // namespace Releases
} // namespace devserver
