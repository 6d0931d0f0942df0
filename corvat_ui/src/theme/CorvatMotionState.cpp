/*
 * Holds one process-wide flag, seeded from PlatformMotion and refreshed by its changed signal.
 */
#include "theme/CorvatMotionState.h"

#include "platform/PlatformMotion.h"

#include <QJSEngine>

// m_platform is declared before m_reduced, so it exists when reduced() is asked.
CorvatMotionState::CorvatMotionState() : m_platform(new PlatformMotion(this)), m_reduced(m_platform->reduced())
{
    connect(m_platform, &PlatformMotion::changed, this, [this] { setReduced(m_platform->reduced()); });
}

CorvatMotionState *CorvatMotionState::instance()
{
    static CorvatMotionState *const motion = new CorvatMotionState;
    return motion;
}

CorvatMotionState *CorvatMotionState::create(QQmlEngine *, QJSEngine *)
{
    CorvatMotionState *motion = instance();
    // Keeps a QML engine from deleting the object that C++ still uses.
    QJSEngine::setObjectOwnership(motion, QJSEngine::CppOwnership);
    return motion;
}

void CorvatMotionState::setReduced(bool reduced)
{
    if (reduced == m_reduced)
        return;
    m_reduced = reduced;
    emit reducedChanged();
}
