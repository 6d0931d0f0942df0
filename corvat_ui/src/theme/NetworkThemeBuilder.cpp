/*
 * Drives the theme controller from the session's sign-in state and passes the controller's
 * changed() on as rebuild(). Each changed() of the session leads to _sessionCheck(), which
 * compares the state with the one seen last and acts only on a difference. Both connections exist
 * only between start() and stop(), and the setters move them to the new object.
 */
#include "theme/NetworkThemeBuilder.h"
#include "theme/NetworkThemeBuilder_p.h"

#include "platform/Detached.h"

NetworkThemeBuilder::NetworkThemeBuilder(NetworkThemeController *controller, QObject *session,
                                         NetworkThemeSession functions, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_session(session)
    , m_functions(std::move(functions))
{
}

void NetworkThemeBuilder::start()
{
    if (m_started)
        return;
    // 1.
    m_started = true;
    // Subscribing comes first, so a theme change set off by the check already reaches rebuild().
    subscribe();
    _sessionCheck();
}

void NetworkThemeBuilder::stop()
{
    // 6.
    m_started = false;
    // m_signedIn is kept, so stopping and starting within one session does not fetch again, while
    // a sign-out in between is noticed at the next start.
    unsubscribe();
}

void NetworkThemeBuilder::setController(NetworkThemeController *controller)
{
    // 5.
    if (controller == m_controller)
        return;
    // subscribe() overwrites the stored connections, so the old ones must be cut first or they
    // could no longer be reached.
    unsubscribe();
    m_controller = controller;
    if (m_started)
        subscribe();
    emit rebuild();
}

void NetworkThemeBuilder::setSession(QObject *session)
{
    // 5.
    if (session == m_session)
        return;
    unsubscribe();
    m_session = session;
    if (m_started)
        subscribe();
}

void NetworkThemeBuilder::_sessionCheck()
{
    // 2.
    const bool signedIn = m_functions.signedIn();
    if (m_controller) {
        if (signedIn && !m_signedIn)
            runDetached(m_controller->refresh(m_functions.fetch, m_functions.companyId()));
        else if (!signedIn && m_signedIn)
            runDetached(m_controller->reset());
    }
    m_signedIn = signedIn;
}

void NetworkThemeBuilder::subscribe()
{
    if (QObject *session = m_session.data()) {
        // The session notifies with a changed() signal (the point controller does).
        const QMetaMethod signal = session->metaObject()->method(session->metaObject()->indexOfSignal("changed()"));
        // The session is known only as a QObject, so signal and slot are looked up by name at run
        // time; a session without changed() is simply not watched.
        const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("sessionChanged()"));
        if (signal.isValid())
            m_sessionWatch = connect(session, signal, this, slot);
    }
    // 3.
    if (m_controller)
        m_controllerWatch =
            connect(m_controller, &NetworkThemeController::changed, this, &NetworkThemeBuilder::rebuild);
}

void NetworkThemeBuilder::unsubscribe()
{
    disconnect(m_sessionWatch);
    disconnect(m_controllerWatch);
}
