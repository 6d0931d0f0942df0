#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class PointController;

// The point screen's one-second tick: the clock text and the seconds left of the
// current code. It fires just after each turn of the wall-clock second, so the minute
// changes on time, and tells only about the values that changed; nothing else on the
// screen is redrawn by it. Runs while it exists (the screen owns it).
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

public:
    explicit PointClock(QObject *parent = nullptr);

    PointController *controller() const { return m_controller; }
    void setController(PointController *controller);
    QString time() const { return m_time; }
    int seconds() const { return m_seconds; }

    // "HH:mm" of the local time of `now`.
    static QString clockText(const QDateTime &now);
    // From `now` to just after the next turn of the second.
    static std::chrono::milliseconds untilNextSecond(const QDateTime &now);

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
