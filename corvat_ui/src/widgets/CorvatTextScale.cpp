/*
 * Holds one process-wide text scale, first read from the platform, and turns designed sizes into
 * drawn ones. Sizes and fonts taken through the gadget end in the static scaled(), so the limit is
 * applied in one place.
 */
#include "widgets/CorvatTextScale.h"

#include "platform/PlatformTextScale.h"
#include "theme/CorvatFonts.h"

#include <QJSEngine>

#include <algorithm>
#include <cmath>

CorvatTextScale::CorvatTextScale() : m_value(1.0)
{
    setValue(platformTextScale());
}

CorvatTextScale *CorvatTextScale::instance()
{
    // Lives as long as the process, like the screens that read it.
    static CorvatTextScale *const scale = new CorvatTextScale;
    return scale;
}

CorvatTextScale *CorvatTextScale::create(QQmlEngine *, QJSEngine *)
{
    CorvatTextScale *scale = instance();
    // Without this the QML engine would own the singleton and delete it with itself, while C++
    // callers still hold the pointer.
    QJSEngine::setObjectOwnership(scale, QJSEngine::CppOwnership);
    return scale;
}

void CorvatTextScale::setValue(double value)
{
    if (!std::isfinite(value) || value <= 0)
        value = 1.0;
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

double CorvatTextScale::scaled(double size, double scale, double limit)
{
    // Size 24 at scale 2 with limit 1.25 gives 30.
    if (limit > 0)
        scale = std::min(scale, limit);
    return size * scale;
}

CorvatScaledText CorvatTextScale::scaled() const
{
    return CorvatScaledText{m_value};
}

double CorvatScaledText::size(double points, double limit) const
{
    return CorvatTextScale::scaled(points, scale, limit);
}

QFont CorvatScaledText::font(double points, int weight, double limit) const
{
    return corvatFont(size(points, limit), weight);
}
