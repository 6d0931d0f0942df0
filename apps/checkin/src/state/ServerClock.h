#pragma once

#include <QDateTime>

#include <chrono>
#include <deque>
#include <optional>

// The server's time, kept on the monotonic clock and bounded by the "date" headers of its
// answers. An answer sent at monotonic t0 and arrived at t1 with "date" D says that the
// server read D at some moment of [t0, t1] while its clock was below D + 1 s, so
//     server time - monotonic time  lies in  [D - t1, D + 1 s - t0].
// The tightest bounds of the answers of a recent window are kept; the lower one is the
// estimate, so a moment worked out from it is never earlier on the server's clock. An
// answer whose bounds do not meet the kept ones (the server's clock was set, a cache or
// a replay answered) starts the window again. Pure arithmetic: the caller reads the
// monotonic clock and gives its readings.
class ServerClock {
public:
    using ms = std::chrono::milliseconds;

    // How long an answer's bounds count: short enough that the two clocks' drift stays
    // far below a millisecond.
    static constexpr ms window{std::chrono::minutes(10)};
    // Probes start again this long before the best answers leave the window, so the
    // bounds never widen under the renewals.
    static constexpr ms probeLead{std::chrono::minutes(1)};
    // Bounds this much wider than the round trips allow are wide enough to probe.
    static constexpr ms probeSlack{4};
    // The most probes in any minute, whatever the round trips do.
    static constexpr int mostProbesAMinute = 16;

    // An answer with its "date" (none: not usable, nothing changes), sent at monotonic
    // `sent` and arrived at `arrived`; `probe`: asked for its "date" alone.
    void answered(const std::optional<QDateTime> &date, ms sent, ms arrived, bool probe = false);

    bool known() const { return !m_bounds.empty(); }
    // The server's time at monotonic `at` (the lower bound); none before any usable answer.
    std::optional<QDateTime> serverTime(ms at) const;
    // Upper minus lower bound: how far the server's time may be past the estimate.
    std::optional<ms> width() const;

    // The width the round trips allow: the shortest round trip of the window, twice
    // how far the typical one is above it, and probeSlack. None before any answer.
    std::optional<ms> enoughWidth() const;
    // When to send the next probe (monotonic, at `at` or later): a request asked for
    // its "date" alone, aimed at the middle of the bounds just before a turn of the
    // server's second. Whether its "date" shows that turn or not, the answer brings the
    // bounds to half their width plus half a round trip. None while the bounds that
    // will still be in the window probeLead from now are no wider than enoughWidth,
    // before any answer, and after mostProbesAMinute probes in the last minute. With
    // the bounds tight but their best answers about to leave, the probe goes where its
    // answer surely holds the leaving bound (within a round trip), then where it narrows
    // what stays. Answers at the same place in the server's second (every plain renewal lands its
    // lag after a turn) would teach nothing new.
    std::optional<ms> probeAt(ms at) const;

private:
    struct Bounds {
        qint64 lower; // server ms since the epoch minus monotonic ms
        qint64 upper;
        ms arrived;
        bool probe;
    };
    void forgetBefore(ms at);

    std::deque<Bounds> m_bounds;
    qint64 m_lower = 0; // the tightest of m_bounds
    qint64 m_upper = 0;
    ms m_lowerArrived{0}; // when the answer of m_lower arrived
};
