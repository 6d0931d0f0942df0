#pragma once

#include <QDateTime>

#include <functional>

namespace devserver {

// The server's clock: the real time (or a test's), moved by an offset that the control
// interface sets, so a point can be shown a server whose clock is wrong.
class ServerClock {
public:
    using Source = std::function<QDateTime()>;

    explicit ServerClock(Source real = [] { return QDateTime::currentDateTimeUtc(); }) : m_real(std::move(real)) {}

    QDateTime now() const { return m_real().toUTC().addMSecs(m_offsetMs); }
    qint64 offsetMs() const { return m_offsetMs; }
    void setOffsetMs(qint64 offset) { m_offsetMs = offset; }

private:
    Source m_real;
    qint64 m_offsetMs = 0;
};

// "Sun, 06 Nov 1994 08:49:37 GMT"
QByteArray httpDate(const QDateTime &time);
// "2024-05-01T10:00:30.000Z"
QString isoTime(const QDateTime &time);

} // namespace devserver
