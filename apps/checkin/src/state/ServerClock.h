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
    // Bounds no wider than this plus a round trip need no further aiming: five aimed
    // answers bring the second of the first answer down to it (1000 / 32 ms and the
    // round trips' spread).
    static constexpr ms tightEnough{50};

    // An answer with its "date" (none: not usable, nothing changes), sent at monotonic
    // `sent` and arrived at `arrived`.
    void answered(const std::optional<QDateTime> &date, ms sent, ms arrived);

    bool known() const { return !m_bounds.empty(); }
    // The server's time at monotonic `at` (the lower bound); none before any usable answer.
    std::optional<QDateTime> serverTime(ms at) const;
    // Upper minus lower bound: how far the server's time may be past the estimate.
    std::optional<ms> width() const;

    // How long after a renewal at `renewal` (server time) to ask for the next code, at
    // the least `lag`. With bounds still wide, or the best lower bound within a minute of
    // leaving the window, the ask is aimed at the middle of the bounds just before the next turn of
    // the server's second: whether the answer's "date" shows that turn or not, it halves
    // the bounds. Answers at the same place in the server's second (every plain renewal
    // lands `lag` after a turn) would teach nothing new.
    ms lagAfter(const QDateTime &renewal, ms lag, ms at) const;

private:
    struct Bounds {
        qint64 lower; // server ms since the epoch minus monotonic ms
        qint64 upper;
        ms arrived;
    };
    void forgetBefore(ms at);

    std::deque<Bounds> m_bounds;
    qint64 m_lower = 0; // the tightest of m_bounds
    qint64 m_upper = 0;
    ms m_lowerArrived{0}; // when the answer of m_lower arrived
};
