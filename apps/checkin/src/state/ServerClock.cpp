#include "ServerClock.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace {
// More answers than a window can hold at one refresh a second are never kept.
constexpr std::size_t kMostKept = 1024;
} // namespace

void ServerClock::forgetBefore(ms at)
{
    bool dropped = false;
    while (!m_bounds.empty() && (m_bounds.front().arrived < at || m_bounds.size() >= kMostKept)) {
        m_bounds.pop_front();
        dropped = true;
    }
    if (!dropped || m_bounds.empty())
        return;
    m_lower = m_bounds.front().lower;
    m_upper = m_bounds.front().upper;
    m_lowerArrived = m_bounds.front().arrived;
    for (const Bounds &b : m_bounds) {
        if (b.lower >= m_lower) {
            m_lower = b.lower;
            m_lowerArrived = b.arrived;
        }
        m_upper = std::min(m_upper, b.upper);
    }
}

void ServerClock::answered(const std::optional<QDateTime> &date, ms sent, ms arrived)
{
    if (!date || !date->isValid() || arrived < sent)
        return;
    const qint64 read = date->toMSecsSinceEpoch();
    const Bounds bounds{read - arrived.count(), read + 1000 - sent.count(), arrived};
    forgetBefore(arrived - window);
    // Bounds that do not meet the kept ones: one of them is wrong, and the newest
    // answer is the one to believe.
    if (!m_bounds.empty() && (bounds.lower > m_upper || bounds.upper < m_lower))
        m_bounds.clear();
    if (m_bounds.empty()) {
        m_lower = bounds.lower;
        m_upper = bounds.upper;
        m_lowerArrived = arrived;
    } else {
        if (bounds.lower >= m_lower) {
            m_lower = bounds.lower;
            m_lowerArrived = arrived;
        }
        m_upper = std::min(m_upper, bounds.upper);
    }
    m_bounds.push_back(bounds);
}

std::optional<QDateTime> ServerClock::serverTime(ms at) const
{
    if (m_bounds.empty())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(at.count() + m_lower, Qt::UTC);
}

std::optional<ServerClock::ms> ServerClock::width() const
{
    if (m_bounds.empty())
        return std::nullopt;
    return ms(m_upper - m_lower);
}

ServerClock::ms ServerClock::lagAfter(const QDateTime &renewal, ms lag, ms at) const
{
    if (m_bounds.empty())
        return lag;
    const qint64 wide = m_upper - m_lower;
    // The shortest round trip of the window: what an aimed answer cannot get below.
    qint64 roundTrip = wide;
    for (const Bounds &b : m_bounds)
        roundTrip = std::min(roundTrip, b.upper - b.lower - 1000);
    const bool ageing = at - m_lowerArrived > window - std::chrono::minutes(1);
    if (wide <= tightEnough.count() + roundTrip && !ageing)
        return lag;
    const qint64 from = renewal.toMSecsSinceEpoch() + lag.count();
    // The first turn of the server's second at or after the earliest allowed ask.
    const qint64 past = ((from % 1000) + 1000) % 1000;
    const qint64 turn = past == 0 ? from : from - past + 1000;
    // Sent x before the turn on the estimate: an answer after the turn raises the lower
    // bound to x less the round trip, one before lowers the upper to x above it; with
    // x = (wide + round trip) / 2 both leave that much.
    const qint64 aimed = std::max(from, turn - (wide + roundTrip) / 2);
    return lag + ms(aimed - from);
}
