/*
 * Keeps one process-wide reduced-motion flag, read from the platform at construction and updated
 * on each of its change signals.
 */
#include "theme/CorvatMotion.h"

#include "platform/PlatformMotion.h"

#include <QJSEngine>

CorvatMotion::CorvatMotion() : m_platform(new PlatformMotion(this)), m_reduced(m_platform->reduced())
{
    connect(m_platform, &PlatformMotion::changed, this, [this] { setReduced(m_platform->reduced()); });
}

CorvatMotion *CorvatMotion::instance()
{
    static CorvatMotion *const motion = new CorvatMotion;
    return motion;
}

CorvatMotion *CorvatMotion::create(QQmlEngine *, QJSEngine *)
{
    CorvatMotion *motion = instance();
    // Without this the QML engine would delete the shared object when the engine itself is
    // destroyed.
    QJSEngine::setObjectOwnership(motion, QJSEngine::CppOwnership);
    return motion;
}

void CorvatMotion::setReduced(bool reduced)
{
    if (reduced == m_reduced)
        return;
    // Stored before the signal, so handlers already read the new value.
    m_reduced = reduced;
    emit reducedChanged();
}
