#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class PointController;

// The point screen's one-second tick: the clock text and the seconds left of the
// current code. With a rotating code it fires once a second in step with the server's
// clock, just after the moment each second before the code's renewal plus the renewal
// lag, so that the countdown shows 1 for the last second before the next code comes
// and that code restarts it; and just after each turn of the wall-clock minute, so the
// clock changes on time. Without one it fires after each turn of the wall-clock
// second. While the next code is on its way the countdown stays at 1. It tells only
// about the values that changed; nothing else on the screen is redrawn by it. Runs
// while it exists (the screen owns it).
//   PointClock { id: tick; controller: screen.controller }   tick.time, tick.seconds
class PointClock : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(PointController *controller READ controller WRITE setController NOTIFY controllerChanged)
    // Local time, hours and minutes, 24-hour, two digits each: "09:05".
    Q_PROPERTY(QString time READ time NOTIFY timeChanged)
    // Whole seconds until the code renews on the server's clock, 0..30 (0 without a code).
    Q_PROPERTY(int seconds READ seconds NOTIFY secondsChanged)
    // The countdown bar's fill: seconds / 30, 0..1.
    Q_PROPERTY(qreal progress READ progress NOTIFY secondsChanged)

public:
    explicit PointClock(QObject *parent = nullptr);

    PointController *controller() const { return m_controller; }
    void setController(PointController *controller);
    QString time() const { return m_time; }
    int seconds() const { return m_seconds; }
    qreal progress() const { return m_seconds / 30.0; }

    // "HH:mm" of the local time of `now`.
    static QString clockText(const QDateTime &now);
    // From `now` to just after the next turn of the second.
    static std::chrono::milliseconds untilNextSecond(const QDateTime &now);
    // From now to the next tick: just after the next turn of the wall-clock minute of
    // `wall`, or before it, with a renewal at `renewal` (server time) and the server's
    // time `serverNow`, just after the next moment a whole number of seconds before
    // the renewal plus the lag; without a renewal, just after the next turn of the second.
    static std::chrono::milliseconds untilNextTick(const QDateTime &wall, const std::optional<QDateTime> &serverNow,
                                                   const std::optional<QDateTime> &renewal);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void controllerChanged();
    void timeChanged();
    void secondsChanged();

private:
    QDateTime now() const;
    // Reads the clock and the code, tells what changed, and waits for the next second.
    void tick();
    void update();

    QPointer<PointController> m_controller;
    QMetaObject::Connection m_changed;
    QTimer m_timer;
    QString m_time;
    qint64 m_minute = 0; // of the clock, when m_time was worked out
    int m_seconds = 0;
};
