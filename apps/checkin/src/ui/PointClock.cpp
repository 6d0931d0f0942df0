#include "ui/PointClock.h"

#include "state/PointController.h"

namespace {
// Lands the tick safely past the turn, not a hair before it.
constexpr std::chrono::milliseconds kPastTheTurn{5};
} // namespace

PointClock::PointClock(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PointClock::tick);
    update();
}

void PointClock::setController(PointController *controller)
{
    if (m_controller == controller)
        return;
    disconnect(m_changed);
    m_controller = controller;
    // A new code or a cleared one shows at once, not on the next second.
    if (controller)
        m_changed = connect(controller, &PointController::changed, this, &PointClock::update);
    emit controllerChanged();
    update();
}

QString PointClock::clockText(const QDateTime &now)
{
    return now.toLocalTime().toString(QStringLiteral("HH:mm"));
}

std::chrono::milliseconds PointClock::untilNextSecond(const QDateTime &now)
{
    return std::chrono::milliseconds(1000 - now.time().msec()) + kPastTheTurn;
}

void PointClock::componentComplete()
{
    tick();
}

QDateTime PointClock::now() const
{
    const PointController *controller = m_controller.data();
    return controller ? controller->now() : QDateTime::currentDateTimeUtc();
}

void PointClock::tick()
{
    update();
    m_timer.start(untilNextSecond(QDateTime::currentDateTimeUtc())); // the second turns alike in every zone
}

void PointClock::update()
{
    // "HH:mm" can turn only with a minute of the clock (every zone is a whole number of
    // minutes off UTC): the local time is worked out again only then, not every second.
    const QDateTime at = now();
    const qint64 minute = at.toMSecsSinceEpoch() / 60000;
    if (minute != m_minute || m_time.isEmpty()) {
        m_minute = minute;
        const QString time = clockText(at);
        if (time != m_time) {
            m_time = time;
            emit timeChanged();
        }
    }
    const PointController *controller = m_controller.data();
    const int seconds = controller ? controller->secondsLeft() : 0;
    if (seconds != m_seconds) {
        m_seconds = seconds;
        emit secondsChanged();
    }
}
