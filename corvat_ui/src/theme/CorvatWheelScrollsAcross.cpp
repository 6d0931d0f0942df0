#include "theme/CorvatWheelScrollsAcross.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>

namespace {

// One notch of a wheel (120 eighths of a degree) scrolls this many lines of 20 pixels.
constexpr double kPixelsPerLine = 20;

} // namespace

std::optional<double> corvatWheelAcrossTarget(double deltaX, double deltaY, double offset, double minExtent,
                                              double maxExtent)
{
    // 1. Only a purely vertical turn.
    if (deltaY == 0 || deltaX != 0)
        return std::nullopt;
    // 3. The new offset, inside the list.
    const double target = std::clamp(offset + deltaY, minExtent, std::max(minExtent, maxExtent));
    // 4. Taken only when the list moves.
    if (target == offset)
        return std::nullopt;
    return target;
}

CorvatWheelScrollsAcross::CorvatWheelScrollsAcross(QObject *parent) : QObject(parent) {}

QQuickItem *CorvatWheelScrollsAcross::flickable() const
{
    return m_flickable;
}

void CorvatWheelScrollsAcross::setFlickable(QQuickItem *flickable)
{
    if (flickable == m_flickable)
        return;
    if (m_flickable)
        m_flickable->removeEventFilter(this);
    m_flickable = flickable;
    if (m_flickable)
        m_flickable->installEventFilter(this);
    emit flickableChanged();
}

void CorvatWheelScrollsAcross::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

bool CorvatWheelScrollsAcross::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_enabled || watched != m_flickable || event->type() != QEvent::Wheel)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);

    // Qt counts a turn away from the user as positive; here down (and right) is positive.
    double deltaX = 0, deltaY = 0;
    if (!wheel->pixelDelta().isNull()) {
        deltaX = -wheel->pixelDelta().x();
        deltaY = -wheel->pixelDelta().y();
    } else {
        const double perNotch = QGuiApplication::styleHints()->wheelScrollLines() * kPixelsPerLine;
        deltaX = -wheel->angleDelta().x() / 120.0 * perNotch;
        deltaY = -wheel->angleDelta().y() / 120.0 * perNotch;
    }

    // 2. The list's extents must be known.
    QQuickItem *list = m_flickable;
    bool known = false;
    const double contentWidth = list->property("contentWidth").toDouble(&known);
    if (!known || contentWidth < 0 || list->width() <= 0)
        return false;
    const double originX = list->property("originX").toDouble();
    const double minExtent = originX - list->property("leftMargin").toDouble();
    const double maxExtent = originX + contentWidth + list->property("rightMargin").toDouble() - list->width();
    const double offset = list->property("contentX").toDouble();

    const auto target = corvatWheelAcrossTarget(deltaX, deltaY, offset, minExtent, maxExtent);
    if (!target)
        return false;
    QMetaObject::invokeMethod(list, "cancelFlick");
    list->setProperty("contentX", *target);
    wheel->accept();
    return true;
}
