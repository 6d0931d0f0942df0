#pragma once

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The hidden trigger on the brand logo: the fifth tap within 3 seconds runs it.
// It remembers the times of recent taps (oldest first); each tap first forgets those
// more than 3 s older than it, and when more than three remain, forgets them all and
// fires.
//   CorvatFiveTaps { id: taps; onTriggered: openSettings() }   ...   taps.tap()
class CorvatFiveTaps : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    // A monotonic clock in microseconds (a local clock set back or ahead between two
    // taps changes nothing).
    using Clock = std::function<qint64()>;
    static constexpr qint64 kWindowMicroseconds = 3'000'000;

    explicit CorvatFiveTaps(QObject *parent = nullptr);

    // One tap; true (and triggered emitted) when it is at least the fifth within 3 s.
    Q_INVOKABLE bool tap();

signals:
    void triggered();

private:
    friend class CorvatFiveTapsPrivate;

    Clock m_clock;
    QList<qint64> m_taps;
};
