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
        m_changed = connect(controller, &PointController::changed, this, &PointClock::tick);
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

std::chrono::milliseconds PointClock::untilNextTick(const QDateTime &wall, const std::optional<QDateTime> &serverNow,
                                                    const std::optional<QDateTime> &renewal)
{
    if (!serverNow || !renewal)
        return untilNextSecond(wall);
    const qint64 toMinute = 60'000 - (wall.toMSecsSinceEpoch() % 60'000 + 60'000) % 60'000;
    const qint64 toStep = serverNow->msecsTo(renewal->addMSecs(renewalLag.count()));
    qint64 toSecond = (toStep % 1000 + 1000) % 1000;
    if (toSecond == 0)
        toSecond = 1000;
    return std::chrono::milliseconds(std::min(toMinute, toSecond)) + kPastTheTurn;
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
    // The second and the minute turn alike in every zone.
    const PointController *controller = m_controller.data();
    std::optional<QDateTime> serverNow;
    std::optional<QDateTime> renewal;
    if (controller && controller->code() && !controller->code()->isStatic) {
        serverNow = controller->serverNow();
        renewal = controller->code()->refreshAt;
    }
    m_timer.start(untilNextTick(now(), serverNow, renewal));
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
    int seconds = controller ? controller->secondsLeft() : 0;
    // Renewed on the server, the next code not yet here: it comes within moments.
    if (seconds == 0 && controller && controller->awaitingRenewal())
        seconds = 1;
    if (seconds != m_seconds) {
        m_seconds = seconds;
        emit secondsChanged();
    }
}
