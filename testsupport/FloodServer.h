#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;
class QTimer;

// A hostile server on a thread of its own, so that what it does costs the thread under
// test nothing: to every request it answers 200 with `prefix`, filler bytes and
// `suffix`, `bytes` in all, without a Content-Length (the body ends when it closes the
// connection), as fast as the client takes them. With `announce`, the head announces
// the true length instead.
class FloodServer {
public:
    explicit FloodServer(qint64 bytes, QByteArray prefix = {}, bool announce = false,
                         QByteArray contentType = "application/octet-stream", QByteArray suffix = {});
    ~FloodServer();
    FloodServer(const FloodServer &) = delete;
    FloodServer &operator=(const FloodServer &) = delete;

    QString origin() const; // "http://127.0.0.1:PORT"
    QString url(const QString &path) const { return origin() + path; }
    qint64 sent() const { return m_sent->load(); }
    int requests() const { return m_requests->load(); } // the requests answered

private:
    QThread m_thread;
    quint16 m_port = 0;
    std::shared_ptr<std::atomic<qint64>> m_sent = std::make_shared<std::atomic<qint64>>(0);
    std::shared_ptr<std::atomic<int>> m_requests = std::make_shared<std::atomic<int>>(0);
};

// Under AddressSanitizer freed memory stays in quarantine (what passed through counts
// as held) and every step is several times slower: the memory and timing bounds of an
// attack hold in the normal tree, and only there are they checked.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool attackBoundsChecked = false;
#else
inline constexpr bool attackBoundsChecked = true;
#endif

// Watches this thread's event loop while it lives: the longest gap between two turns of
// a 5 ms timer, and the most resident memory the process had at those turns, above
// what it had at the start. In a program with a screen it also shows a window that
// turns a square all the time (and waits until it draws), and measures the longest
// gap between its frames.
class LoopWatch {
public:
    LoopWatch();
    ~LoopWatch();
    LoopWatch(const LoopWatch &) = delete;
    LoopWatch &operator=(const LoopWatch &) = delete;

    // Right after an attack of `flood`: prints its figures, and says what went past its
    // bounds (empty when nothing did): the attack not over within 5 s of the watch's
    // start (it ran into a time-out instead of stopping at its limit), no frame drawn,
    // and where they are checked (attackBoundsChecked), memory growth of `memoryBound`
    // or more, a turn of the loop or a gap between two frames of 250 ms or more.
    QString afterAttack(const FloodServer &flood, qint64 memoryBound);

    std::chrono::milliseconds longestGap() const;
    // Once the window has drawn one more frame (it waits up to a second for it): the
    // longest gap between two frames since the watch began. None without a screen, or
    // when the window does not draw.
    std::optional<std::chrono::milliseconds> longestFrameGap();
    int frames() const { return m_frames; }
    // The most above the start, as the turns saw it and as the kernel's peak of the
    // resident set (reset when the watch began) has it.
    qint64 peakGrowthBytes() const;
    static qint64 residentBytes();
    static qint64 peakBytes();
    static void resetPeak();

private:
    void turn();

    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    int m_frames = 0;
    qint64 m_lastFrame = 0;
    qint64 m_longestFrameGap = 0;
    qint64 m_startResident = 0;
    qint64 m_ready = 0; // when the watch began, on the monotonic clock
    mutable qint64 m_peakResident = 0;
    qint64 m_lastTurn = 0;
    qint64 m_longestGap = 0;
};
