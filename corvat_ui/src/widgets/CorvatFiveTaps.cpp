#include "widgets/CorvatFiveTaps.h"

#include <QDateTime>

CorvatFiveTaps::CorvatFiveTaps(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTime().toMSecsSinceEpoch() * 1000; })
{
}

void CorvatFiveTaps::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

bool CorvatFiveTaps::tap()
{
    const qint64 now = m_clock();
    m_taps.removeIf([now](qint64 at) { return now - at > kWindowMicroseconds; });
    const qsizetype before = m_taps.size();
    m_taps.append(now);
    if (before <= 3)
        return false;
    m_taps.clear();
    emit triggered();
    return true;
}
