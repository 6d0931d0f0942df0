/*
 * Answers control requests by reading and changing the running World directly. handle() checks the
 * bearer token, takes the command name from the path, parses the optional JSON body and passes
 * both to command(), while "status" is answered before the method and body are looked at. Commands
 * that edit World::state themselves call m_world.changed() afterwards; those for outages, cut
 * branches and limits set members of the World beside the state and do not call it. The outage
 * words and the "edge:" prefix are shared between the outage command and the status reply, so both
 * must change together.
 */
#include "Control.h"

#include "CloudApi.h"
#include "Crypto.h"
#include "Services.h"
#include "ShiftCodes.h"
#include "Totp.h"
#include "connect/Phone.h"
#include "theme/BrandPalette.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace devserver {

namespace {

// The body is taken by value so the flag can be added to it; an "ok" member set by the caller
// would be overwritten.
DevReply ok(QJsonObject body = {})
{
    body.insert("ok", true);
    return jsonReply(200, body);
}

// Only 404 has a code word of its own. Every other status, 405 included, carries BAD_REQUEST, so a
// client tells those apart by the HTTP status.
DevReply refused(int status, const QString &message)
{
    return errorReply(status, status == 404 ? QStringLiteral("NOT_FOUND") : QStringLiteral("BAD_REQUEST"), message);
}

// A version as the control commands take it: 1.2 or 1.2.3.
bool isVersion(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+(\\.\\d+){1,2}$"));
    return pattern.match(text).hasMatch();
}

// The environment word as the point takes it.
bool isEnvironmentWord(const QString &text)
{
    // The first character must be a letter and up to 31 more may follow, so the longest word has
    // 32 characters.
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9_-]{0,31}$"));
    return pattern.match(text).hasMatch();
}

// A whole number within bounds, or none.
std::optional<qint64> wholeNumber(const QJsonValue &value, qint64 low, qint64 high)
{
    // The JSON type is tested first, so a number sent as text, such as "5", is refused and not
    // converted.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Both bounds are included. 2.5 fails because its floor is 2. The range is checked before the
    // cast below, since casting a double that does not fit the integer type is undefined.
    if (!std::isfinite(number) || number != std::floor(number) || number < double(low) || number > double(high))
        return std::nullopt;
    return static_cast<qint64>(number);
}

// The server's clock may be set up to a year either way: far enough for any test of a
// wrong clock, near enough that every date stays a date.
constexpr double maxClockShiftSeconds = 366.0 * 24 * 3600;

} // namespace

// These words are what the outage command accepts and what the replies show; the state without an
// outage is written "up".
QString outageName(Outage outage)
{
    switch (outage) {
    case Outage::none: return QStringLiteral("up");
    case Outage::refuse: return QStringLiteral("refuse");
    case Outage::silent: return QStringLiteral("silent");
    case Outage::gateway: return QStringLiteral("gateway");
    case Outage::unavailable: return QStringLiteral("unavailable");
    case Outage::limited: return QStringLiteral("limited");
    }
    // Reached only by a value outside the listed enumerators. With no default case, a compiler can
    // warn when a new enumerator lacks its word.
    return {};
}

// Finds the mode by trying outageName() on each one, so the words are spelled in one place. A new
// enumerator must be added to this list as well, or its word is refused. The match is exact,
// including case.
std::optional<Outage> outageNamed(const QString &name)
{
    for (const Outage o :
         {Outage::none, Outage::refuse, Outage::silent, Outage::gateway, Outage::unavailable, Outage::limited}) {
        if (outageName(o) == name)
            return o;
    }
    return std::nullopt;
}

// The given phone goes through corvatLoginOf() before it is compared with the stored ones. One
// phone can have accounts in several networks, each with its own secret, so there may be several
// entries; no match gives an empty array. The codes are for the time passed in, not for the system
// clock.
QJsonArray totpCodes(const DevState &state, const QString &phone, const QDateTime &now)
{
    const QString login = corvatLoginOf(phone);
    QJsonArray out;
    for (const Account &a : state.accounts) {
        if (a.phone != login || !a.authenticator)
            continue;
        const Network *network = state.network(a.networkId);
        // When the network's record is not found, its id stands in for the name, so the code is
        // still listed.
        out.append(QJsonObject{{"network", network ? network->name : a.networkId},
                               {"code", Totp::codeAt(a.authenticator->secret, now)},
                               {"secondsLeft", Totp::secondsLeft(now)}});
    }
    return out;
}

// Keeps a reference to the World, which must outlive this object.
ControlApi::ControlApi(World &world, QString token, QString releasesFolder)
    : m_world(world)
    , m_token(std::move(token))
    , m_releases(std::move(releasesFolder))
{
}

// The token is checked before anything else, so a request without it learns nothing about which
// commands exist. Each later check returns its own refusal, and command() runs only with a JSON
// object, possibly empty.
DevReply ControlApi::handle(const DevRequest &request)
{
    const QByteArray expected = "Bearer " + m_token.toLatin1();
    // With no token configured every request is refused; without the first test, a header of just
    // "Bearer " would equal the expected value.
    if (m_token.isEmpty() || !constantTimeEquals(request.header("Authorization"), expected)) {
        DevReply reply = errorReply(401, QStringLiteral("UNAUTHORIZED"), QStringLiteral("control token required"));
        // HTTP requires a 401 to name the scheme the client should use.
        reply.addHeader("WWW-Authenticate", "Bearer");
        return reply;
    }
    // Only one segment of lower-case letters and hyphens is a command: "/control/min-version"
    // gives "min-version", while a digit, a capital or a further slash ends in 404.
    static const QRegularExpression path(QStringLiteral("^/control/([a-z-]+)$"));
    const auto match = path.match(request.path);
    if (!match.hasMatch())
        return refused(404, QStringLiteral("no such command"));
    const QString name = match.captured(1);
    // Status only reads, so it is answered here for any method and its body is ignored.
    if (name == QLatin1String("status"))
        return status();
    if (request.method != "POST")
        return refused(405, QStringLiteral("commands are POST requests"));
    QJsonObject args;
    // An empty or blank body means no arguments. Commands then read missing members as empty text,
    // false or no number, and their own checks decide.
    if (!request.body.trimmed().isEmpty()) {
        const auto body = jsonBody(request);
        if (!body)
            return refused(400, QStringLiteral("the arguments are a JSON object"));
        args = *body;
    }
    // A command that throws a standard exception becomes a 500 with its message, so the exception
    // does not travel on to the caller of handle().
    try {
        return command(name, args);
    } catch (const std::exception &error) {
        return errorReply(500, QStringLiteral("INTERNAL_ERROR"), QString::fromUtf8(error.what()));
    }
}

// The blocks are tried in turn and each one returns, so a name that matches none reaches the 404
// at the end. Text arguments are read with toString(), which turns a missing or wrongly typed
// member into an empty string; the look-up or pattern check that follows then has to deal with it.
DevReply ControlApi::command(const QString &name, const QJsonObject &args)
{
    DevState &state = m_world.state;
    // This is the server's clock with its offset, so revocation times, authenticator codes and QR
    // checks follow the clock command.
    const QDateTime now = m_world.clock.now();

    if (name == QLatin1String("revoke")) {
        Device *device = state.device(args.value("device").toString());
        if (!device)
            return refused(404, QStringLiteral("no such device"));
        // Revoking again keeps the first time and reason and reports no change, yet the answer is
        // the same as the first time.
        if (!device->deactivatedAt.isValid()) {
            device->deactivatedAt = now;
            device->deactivationReason = QStringLiteral("revoked from the control interface");
            m_world.changed();
        }
        return ok({{"device", device->id}});
    }
    if (name == QLatin1String("cut") || name == QLatin1String("restore")) {
        const QString branch = args.value("branch").toString();
        if (!state.branch(branch))
            return refused(404, QStringLiteral("no such branch"));
        // Repeating either command has no further effect. The reply's "internet" is false after a
        // cut and true after a restore.
        if (name == QLatin1String("cut"))
            m_world.cutBranches.insert(branch);
        else
            m_world.cutBranches.remove(branch);
        return ok({{"branch", branch}, {"internet", name == QLatin1String("restore")}});
    }
    if (name == QLatin1String("outage")) {
        const QString service = args.value("service").toString();
        const auto mode = outageNamed(args.value("mode").toString());
        if (!mode)
            return refused(400, QStringLiteral("mode is one of up, refuse, silent, gateway, unavailable, limited"));
        QStringList services;
        // "cloud" stands for all servers at once. Otherwise the name is a server id, one of three
        // fixed services, or "edge:" and a branch id; mid(5) drops that prefix, so "edge:br-abaya"
        // looks for "br-abaya" among the edge ports.
        if (service == QLatin1String("cloud")) {
            for (const Server &s : state.servers)
                services.append(s.id);
        } else if (state.server(service) || service == QLatin1String("directory") || service == QLatin1String("probe")
                   || service == QLatin1String("downloads")
                   || (service.startsWith(QLatin1String("edge:"))
                       && m_world.addresses.edgePorts.contains(service.mid(5)))) {
            services.append(service);
        } else {
            return refused(404, QStringLiteral("no such service"));
        }
        for (const QString &s : services) {
            // "up" removes the entry instead of storing Outage::none, so this command leaves only
            // services with an outage in the map that status lists.
            if (*mode == Outage::none)
                m_world.outages.remove(s);
            else
                m_world.outages.insert(s, *mode);
        }
        return ok({{"services", QJsonArray::fromStringList(services)}, {"mode", outageName(*mode)}});
    }
    if (name == QLatin1String("clock")) {
        // The default is NaN, so a missing offset cannot pass as 0, which would silently reset the
        // clock. The limit is 366 days, 31622400 seconds, in both directions.
        const double seconds = args.value("offsetSeconds").toDouble(qQNaN());
        if (!args.value("offsetSeconds").isDouble() || !std::isfinite(seconds)
            || std::abs(seconds) > maxClockShiftSeconds)
            return refused(400,
                           QStringLiteral("offsetSeconds is a number of seconds within a year either way "
                                          "(-31622400 to 31622400)"));
        // Fractions of a second are kept to the millisecond: 1.5 becomes 1500.
        m_world.setClockOffsetMs(qRound64(args.value("offsetSeconds").toDouble() * 1000));
        // The time is asked for again because `now` was taken before the offset changed.
        return ok({{"offsetMs", m_world.clock.offsetMs()}, {"serverTime", isoTime(m_world.clock.now())}});
    }
    if (name == QLatin1String("min-version")) {
        const QString version = args.value("version").toString();
        // An empty version is let through on purpose: it clears the minimum. A missing "version"
        // argument reads as empty and so clears it too.
        if (!version.isEmpty() && !isVersion(version))
            return refused(400, QStringLiteral("a version is 1.2 or 1.2.3; empty for none"));
        state.settings.minCheckinVersion = version;
        m_world.changed();
        return ok({{"minCheckinVersion", version}});
    }
    if (name == QLatin1String("environment")) {
        const QString word = args.value("word").toString();
        const bool broken = args.value("broken").toBool();
        // A word the point would reject is served only when asked for as a fault.
        if (!isEnvironmentWord(word) && !broken)
            return refused(400,
                           QStringLiteral("the environment word is a lower-case letter, then up to 31 of a-z, 0-9, "
                                          "_ and -; to serve another on purpose, add \"broken\": true"));
        // "broken" lifts only the pattern check above. Empty, multi-line and over-long words are
        // refused with or without it.
        if (word.isEmpty() || word.size() > 100 || word.contains(QLatin1Char('\n')) || word.contains(QLatin1Char('\r')))
            return refused(400, QStringLiteral("even broken, the environment is one line of up to 100 characters"));
        state.settings.environment = word;
        m_world.changed();
        // "broken" in the reply tells whether the word breaks the pattern, not whether the flag
        // was sent: "prod" sent with "broken": true is answered with false.
        return ok({{"environment", word}, {"broken", !isEnvironmentWord(word)}});
    }
    if (name == QLatin1String("publish")) {
        const QString version = args.value("version").toString();
        // The upper bound is the largest signed 32-bit integer. A missing build, 0 or 1.5 gives no
        // value and is refused below.
        const auto build = wholeNumber(args.value("build"), 1, 2147483647);
        if (!isVersion(version) || !build)
            return refused(400,
                           QStringLiteral("publish needs a version (1.2 or 1.2.3) and a whole build number from 1"));
        // A missing "wrongDigest" counts as false and a missing "installer" as empty text. The
        // reply is filled from the returned Release, not from the arguments.
        const Release release =
            Releases::publish(m_world, m_releases, version, *build, args.value("wrongDigest").toBool(),
                              args.value("installer").toString());
        return ok({{"version", release.version},
                   {"build", release.build},
                   {"sha256", release.sha256},
                   {"size", release.size},
                   {"file", release.file}});
    }
    // An unknown phone, or one without an authenticator, gives an empty list and not a 404.
    if (name == QLatin1String("totp"))
        return ok({{"codes", totpCodes(state, args.value("phone").toString(), now)}});
    if (name == QLatin1String("unlock")) {
        const QString phone = corvatLoginOf(args.value("phone").toString());
        // Phones without an account have an entry of their own here, so unlocking clears that as
        // well; the answer is then a success with "accounts" 0.
        m_world.unknownLogins.remove(phone);
        int count = 0;
        for (Account &a : state.accounts) {
            // All accounts of the phone are reset, whichever network they belong to. An invalid
            // QDateTime stands for no lock.
            if (a.phone == phone) {
                a.failures = 0;
                a.lockedUntil = QDateTime();
                ++count;
            }
        }
        m_world.changed();
        return ok({{"accounts", count}});
    }
    if (name == QLatin1String("theme")) {
        // The colour is parsed first but judged only once the network is found, so an unknown
        // network answers 404 even when the colour is wrong too.
        const auto color = parseHexColor(args.value("color"));
        for (Network &n : state.networks) {
            if (n.id != args.value("network").toString())
                continue;
            if (!color)
                return refused(400, QStringLiteral("color is #RRGGBB"));
            // The stored text is written anew from the parsed colour, so it has the form hexOf()
            // gives and not the caller's spelling.
            n.brandColor = hexOf(*color);
            m_world.changed();
            return ok({{"network", n.id}, {"brandColor", n.brandColor}});
        }
        return refused(404, QStringLiteral("no such network"));
    }
    if (name == QLatin1String("device-kind")) {
        // A device that is not a point: its code and its own record answer 403.
        Device *device = state.device(args.value("device").toString());
        if (!device)
            return refused(404, QStringLiteral("no such device"));
        // Only the form is checked, not a list of known kinds: a capital letter, then up to 31
        // capitals, digits or underscores.
        static const QRegularExpression kindPattern(QStringLiteral("^[A-Z][A-Z0-9_]{0,31}$"));
        const QString kind = args.value("kind").toString();
        if (!kindPattern.match(kind).hasMatch())
            return refused(400, QStringLiteral("a kind is upper case, e.g. CHECKIN_POINT or KIOSK"));
        device->kind = kind;
        m_world.changed();
        return ok({{"device", device->id}, {"kind", kind}});
    }
    if (name == QLatin1String("edge-cert")) {
        // The edge shows another certificate than the one whose fingerprint the cloud
        // reports (as after a replacement the cloud was not told of), or its own again.
        const QString branch = args.value("branch").toString();
        const QString mode = args.value("mode").toString();
        if (mode != QLatin1String("wrong") && mode != QLatin1String("kept"))
            return refused(400, QStringLiteral("mode is wrong or kept"));
        // The hook that switches certificates may be unset, so it is tested before the call below.
        if (!m_world.addresses.edgePorts.contains(branch) || !m_world.showEdgeCertificate)
            return refused(404, QStringLiteral("no edge server in that branch"));
        const QString shown = m_world.showEdgeCertificate(branch, mode == QLatin1String("wrong"));
        // Both fingerprints are returned so that a test can compare what the edge shows with what
        // the cloud reports; this command does not write the reported one.
        return ok({{"branch", branch},
                   {"mode", mode},
                   {"shownFingerprint", shown},
                   {"reportedFingerprint", m_world.addresses.edgeFingerprints.value(branch)}});
    }
    if (name == QLatin1String("limits")) {
        // Each row ties an argument name to the World member it sets and to its inclusive bounds,
        // so both passes below work from the same table.
        struct Limit {
            const char *key;
            int *value;
            qint64 low, high;
        };
        const Limit limits[] = {{"loginFailures", &m_world.maxFailures, 1, 1000},
                                {"lockMinutes", &m_world.lockMinutes, 1, 1440},
                                {"lookupsPerMinute", &m_world.lookupsPerMinute, 1, 10000},
                                {"retryAfterSeconds", &m_world.outageRetrySeconds, 1, 86400}};
        // Everything is checked before anything is written. With loginFailures 3 and lockMinutes 0
        // the request is refused and loginFailures keeps its old value.
        for (const Limit &limit : limits) {
            if (args.contains(QLatin1String(limit.key)) && !wholeNumber(args.value(limit.key), limit.low, limit.high))
                return refused(400,
                               QStringLiteral("%1 is a whole number from %2 to %3")
                                   .arg(QLatin1String(limit.key))
                                   .arg(limit.low)
                                   .arg(limit.high));
        }
        QJsonObject current;
        // Limits that were not sent stay as they are, but all four are reported, so a call without
        // arguments simply reads them. The cast fits because the first pass has bounded each value
        // well within an int.
        for (const Limit &limit : limits) {
            if (args.contains(QLatin1String(limit.key)))
                *limit.value = static_cast<int>(args.value(limit.key).toDouble());
            current.insert(QLatin1String(limit.key), *limit.value);
        }
        return ok(current);
    }
    if (name == QLatin1String("check-qr")) {
        // A code that does not hold is a normal answer, not an error: status 200 with "valid"
        // false and an empty branch.
        const auto branch = branchOfShiftCode(state.codeSecret, args.value("qr").toString(), now);
        return ok({{"valid", branch.has_value()}, {"branch", branch.value_or(QString())}});
    }
    return refused(404, QStringLiteral("no such command"));
}

// Builds a snapshot from the live World and changes nothing. Several members appear only when they
// apply, so a reader must test for their presence.
DevReply ControlApi::status() const
{
    const DevState &state = m_world.state;
    const Addresses &a = m_world.addresses;
    QJsonObject servers;
    for (const Server &s : state.servers)
        servers.insert(s.id, QJsonObject{{"cloud", a.cloudBase(s.id)}, {"outage", outageName(m_world.outageOf(s.id))}});
    QJsonArray branches;
    for (const Branch &b : state.branches) {
        QJsonObject o{{"id", b.id},
                      {"network", b.networkId},
                      {"name", b.name},
                      {"staticCode", b.staticCode},
                      {"internet", !m_world.cutBranches.contains(b.id)}};
        // The edge members are added only for a branch with an edge address. Their outage is
        // looked up under "edge:" and the branch id, the same key the outage command stores.
        if (!a.edgeBase(b.id).isEmpty()) {
            o.insert("edge", a.edgeBase(b.id));
            o.insert("edgeFingerprint", a.edgeFingerprints.value(b.id));
            o.insert("edgeOutage", outageName(m_world.outageOf(QStringLiteral("edge:") + b.id)));
            o.insert("edgeCertificate", m_world.wrongEdgeCertificates.contains(b.id) ? "wrong" : "kept");
        }
        branches.append(o);
    }
    QJsonArray devices;
    // Revoked devices stay in the list; "active" is false once a deactivation time is set.
    for (const Device &d : state.devices) {
        devices.append(QJsonObject{{"id", d.id},
                                   {"branch", d.restaurantId},
                                   {"name", d.name},
                                   {"kind", d.kind},
                                   {"active", !d.deactivatedAt.isValid()}});
    }
    QJsonObject outages;
    for (auto it = m_world.outages.begin(); it != m_world.outages.end(); ++it)
        outages.insert(it.key(), outageName(it.value()));
    // The names under "limits" are those the limits command takes, so a value read here can be
    // sent back under the same name; "retryAfterSeconds" is held in outageRetrySeconds.
    QJsonObject body{{"pid", QCoreApplication::applicationPid()},
                     {"servers", servers},
                     {"directory", a.directoryBase()},
                     {"probe", a.probeUrl()},
                     {"manifest", a.manifestUrl()},
                     {"outages", outages},
                     {"branches", branches},
                     {"devices", devices},
                     {"clockOffsetMs", m_world.clock.offsetMs()},
                     {"codes", QJsonObject{{"served", m_world.codesServed}, {"repeated", m_world.codesRepeated}}},
                     {"serverTime", isoTime(m_world.clock.now())},
                     {"environment", state.settings.environment},
                     {"minCheckinVersion", state.settings.minCheckinVersion},
                     {"limits",
                      QJsonObject{{"loginFailures", m_world.maxFailures},
                                  {"lockMinutes", m_world.lockMinutes},
                                  {"lookupsPerMinute", m_world.lookupsPerMinute},
                                  {"retryAfterSeconds", m_world.outageRetrySeconds}}}};
    // The listeners come from an optional hook, and without it the member is left out.
    if (m_world.listeners)
        body.insert("listeners", m_world.listeners());
    // Tests the optional itself, so "release" is missing until a release is set.
    if (const auto &r = state.settings.checkinRelease)
        body.insert("release", QJsonObject{{"version", r->version}, {"build", r->build}, {"sha256", r->sha256}});
    return ok(body);
}

} // namespace devserver
