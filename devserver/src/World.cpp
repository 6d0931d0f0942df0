/*
 * Builds the addresses under which the services are reached, turns a configured outage into the
 * reply a caller gets, and keeps the clock offset equal in the clock and the kept state. Cloud and
 * services addresses share one helper that can name a front, while edge and control addresses use
 * the plain host.
 */
#include "World.h"

namespace devserver {

namespace {

QString frontRoot(const Addresses &a, quint16 port)
{
    return QStringLiteral("%1://%2:%3")
        .arg(a.frontScheme.isEmpty() ? QStringLiteral("http") : a.frontScheme,
             a.frontHost.isEmpty() ? a.host : a.frontHost)
        .arg(port);
}

} // namespace

QString Addresses::cloudRoot(const QString &serverId) const
{
    // An id without a port yields port 0 here, whereas edgeBase gives an empty string for a branch
    // without an edge.
    return frontRoot(*this, cloudPorts.value(serverId));
}

QString Addresses::cloudBase(const QString &serverId) const
{
    return cloudRoot(serverId) + QStringLiteral("/api/v1");
}

QString Addresses::edgeBase(const QString &branchId) const
{
    if (!edgePorts.contains(branchId))
        return {};
    return QStringLiteral("https://%1:%2/api/v1").arg(host).arg(edgePorts.value(branchId));
}

QString Addresses::servicesRoot() const
{
    return frontRoot(*this, servicesPort);
}

QString Addresses::directoryBase() const
{
    return servicesRoot() + QStringLiteral("/api/v1");
}

QString Addresses::probeUrl() const
{
    return servicesRoot() + QStringLiteral("/generate_204");
}

QString Addresses::manifestUrl() const
{
    return servicesRoot() + QStringLiteral("/manifest.json");
}

QString Addresses::controlRoot() const
{
    return QStringLiteral("http://%1:%2").arg(host).arg(controlPort);
}

World::World(DevState initial, ServerClock::Source real) : state(std::move(initial)), clock(std::move(real))
{
    // Reads the member, because `initial` has already been moved from.
    clock.setOffsetMs(state.settings.clockOffsetMs);
}

void World::changed()
{
    // Calling an empty std::function would throw, so a World without a callback just keeps its
    // changes in memory.
    if (persist)
        persist();
}

std::optional<DevReply> World::outageReply(const QString &service, Lang lang) const
{
    auto structured = [&](int status, const QString &code, Msg message) {
        // The same wait goes into the body and the Retry-After header.
        DevReply reply = errorReply(status, code, text(message, lang), {{"retryAfterSeconds", outageRetrySeconds}});
        reply.addHeader("Retry-After", QByteArray::number(outageRetrySeconds));
        return reply;
    };
    switch (outageOf(service)) {
    case Outage::none: return std::nullopt;
    case Outage::refuse: {
        DevReply reply;
        reply.disposition = Disposition::drop;
        return reply;
    }
    case Outage::silent: {
        DevReply reply;
        reply.disposition = Disposition::hold;
        return reply;
    }
    case Outage::gateway: return gatewayPage();
    case Outage::unavailable: return structured(503, QStringLiteral("SERVICE_UNAVAILABLE"), Msg::serviceUnavailable);
    case Outage::limited: return structured(429, QStringLiteral("TOO_MANY_REQUESTS"), Msg::tooManyRequests);
    }
    return std::nullopt;
}

void World::setClockOffsetMs(qint64 offset)
{
    clock.setOffsetMs(offset);
    // The constructor reads this value back, which carries the offset over a restart.
    state.settings.clockOffsetMs = offset;
    changed();
}

} // namespace devserver
