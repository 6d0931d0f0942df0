/*
 * Forwards the system's animation broadcast as changed() through a native event filter, while
 * reduced() asks Windows afresh on each call. No value is kept here, so a listener has to call
 * reduced() after the signal.
 */
#include "platform/PlatformMotion.h"
#include "platform/WindowsSettings.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

// The system broadcasts WM_SETTINGCHANGE with SPI_SETCLIENTAREAANIMATION to every
// top-level window when the user turns animations on or off.
struct PlatformMotion::Watch : QAbstractNativeEventFilter {
    explicit Watch(PlatformMotion *watched) : owner(watched)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Watch() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        // For this message wParam names the changed parameter. One change may emit the signal
        // several times, once for each window that receives the broadcast.
        if (msg->message == WM_SETTINGCHANGE && msg->wParam == SPI_SETCLIENTAREAANIMATION)
            emit owner->changed();
        return false;
    }

    PlatformMotion *owner;
};

PlatformMotion::PlatformMotion(QObject *parent) : QObject(parent)
{
    // Without an application object there is nothing to filter; reduced() still works, but
    // changed() is not emitted.
    if (QCoreApplication::instance())
        m_watch = std::make_unique<Watch>(this);
}

PlatformMotion::~PlatformMotion() = default;

bool PlatformMotion::reduced() const
{
    return windowsReducedMotion();
}
