#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;
Q_MOC_INCLUDE(<QQuickItem>)

// Where a mouse wheel moves a sideways list, or none when the wheel is not for it: the
// wheel must turn only vertically (deltaY not 0, deltaX exactly 0), and the list must
// move; target = offset + deltaY within minExtent..maxExtent. Deltas in logical pixels,
// positive down (and right).
std::optional<double> corvatWheelAcrossTarget(double deltaX, double deltaY, double offset, double minExtent,
                                              double maxExtent);

// Lets a mouse wheel move a horizontal Flickable or ListView: a vertical turn jumps the
// list across by the same distance, without animation, and is taken so that no other
// scrollable moves with it. At either end the wheel is left alone for the scrollables
// around it. A trackpad swipe with any sideways part stays with the list itself.
class CorvatWheelScrollsAcross : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit CorvatWheelScrollsAcross(QObject *parent = nullptr);

    QQuickItem *flickable() const;
    void setFlickable(QQuickItem *flickable);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void flickableChanged();
    void enabledChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickItem> m_flickable;
    bool m_enabled = true;
};
