#include "ServerClock.h"

#include <algorithm>
#include <vector>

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

void ServerClock::answered(const std::optional<QDateTime> &date, ms sent, ms arrived, bool probe)
{
    if (!date || !date->isValid() || arrived < sent)
        return;
    const qint64 read = date->toMSecsSinceEpoch();
    const Bounds bounds{read - arrived.count(), read + 1000 - sent.count(), arrived, probe};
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

std::optional<ServerClock::ms> ServerClock::enoughWidth() const
{
    if (m_bounds.empty())
        return std::nullopt;
    // Each answer's bounds are a second and its round trip wide.
    std::vector<qint64> trips;
    trips.reserve(m_bounds.size());
    for (const Bounds &b : m_bounds)
        trips.push_back(b.upper - b.lower - 1000);
    const auto middle = trips.begin() + std::ptrdiff_t(trips.size() / 2);
    std::nth_element(trips.begin(), middle, trips.end());
    const qint64 typical = *middle;
    const qint64 shortest = *std::min_element(trips.begin(), trips.end());
    // Aimed with the shortest round trip, a probe that takes the typical one lands
    // up to their difference off the middle, on either side.
    return ms(shortest + 2 * (typical - shortest) + probeSlack.count());
}

std::optional<ServerClock::ms> ServerClock::probeAt(ms at) const
{
    if (m_bounds.empty())
        return std::nullopt;
    int lastMinute = 0;
    for (const Bounds &b : m_bounds)
        lastMinute += b.probe && b.arrived > at - std::chrono::minutes(1);
    if (lastMinute >= mostProbesAMinute)
        return std::nullopt;
    // The bounds as they will be once the answers about to leave the window have left.
    const ms staying = at - window + probeLead;
    std::optional<qint64> lower;
    std::optional<qint64> upper;
    for (const Bounds &b : m_bounds) {
        if (b.arrived < staying)
            continue;
        lower = std::max(lower.value_or(b.lower), b.lower);
        upper = std::min(upper.value_or(b.upper), b.upper);
    }
    const qint64 enough = enoughWidth()->count();
    if (lower && upper && *upper - *lower <= enough)
        return std::nullopt;
    const qint64 wide = m_upper - m_lower;
    qint64 roundTrip = wide;
    for (const Bounds &b : m_bounds)
        roundTrip = std::min(roundTrip, b.upper - b.lower - 1000);
    // How far before a turn of the server's second the probe is sent, on the clock of
    // the lower bound `base`.
    qint64 base = m_lower;
    qint64 before = 0;
    if (wide > enough) {
        // Sent x before the turn: an answer after the turn raises the lower bound to x
        // less the round trip, one before lowers the upper to x above it; with
        // x = (wide + round trip) / 2 both leave that much.
        before = (wide + roundTrip + 1) / 2;
    } else if (!lower || *lower < m_lower - enough) {
        // Tight now, but the best lower bound is about to leave: sent at the turn on
        // the estimate, the answer comes after the server's turn and holds the lower
        // bound to within a round trip (a round trip as long as the bounds may be wide
        // is close enough: what stays is narrowed below).
        before = 0;
    } else if (!upper || *upper > m_upper + enough) {
        // The same for the upper bound: sent so early that the answer comes before the turn.
        before = wide + roundTrip + 1;
    } else {
        // Both bounds that stay are near the best: the probes narrow them as they
        // narrow wide bounds, before the best answers leave.
        base = *lower;
        before = (*upper - *lower + roundTrip + 1) / 2;
    }
    const qint64 from = at.count() + base + before; // the earliest turn
    const qint64 past = ((from % 1000) + 1000) % 1000;
    const qint64 turn = past == 0 ? from : from - past + 1000;
    return ms(turn - before - base);
}
