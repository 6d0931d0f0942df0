#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class PlatformMotion;
class QQmlEngine;
class QJSEngine;

// Whether motion is reduced, as the platform says, for the whole process. Every
// animation takes its duration through of(), so reduced motion makes all of it instant.
// QML reads it through the singleton `CorvatMotion` (CorvatMotion.reduced,
// CorvatMotion.of(220)), which follows this object (`CorvatMotionState`).
class CorvatMotionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduced READ reduced NOTIFY reducedChanged)

public:
    static CorvatMotionState *instance();
    static CorvatMotionState *create(QQmlEngine *, QJSEngine *);

    bool reduced() const { return m_reduced; }
    // What the platform says; tests set it directly.
    void setReduced(bool reduced);

    // Zero when motion is reduced, otherwise the duration given.
    int of(int milliseconds) const { return m_reduced ? 0 : milliseconds; }

signals:
    void reducedChanged();

private:
    CorvatMotionState();

    PlatformMotion *m_platform;
    bool m_reduced;
};
