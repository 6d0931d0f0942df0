/*
 * Counts taps in a sliding window and starts afresh after each trigger.
 */
#include "widgets/CorvatFiveTaps.h"
#include "widgets/CorvatFiveTaps_p.h"

#include <chrono>

CorvatFiveTaps::CorvatFiveTaps(QObject *parent)
    : QObject(parent)
    , m_clock([] {
        return qint64(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    })
{
}

bool CorvatFiveTaps::tap()
{
    const qint64 now = m_clock();
    m_taps.removeIf([now](qint64 at) { return now - at > kWindowMicroseconds; });
    // Earlier taps only: at 0, 1, 2, 2.5 and 3 s, the last finds four, as one exactly 3 s old
    // still counts.
    const qsizetype before = m_taps.size();
    m_taps.append(now);
    if (before <= 3)
        return false;
    m_taps.clear();
    emit triggered();
    return true;
}
