/*
 * Reads the registry flag at construction and again when a native event filter sees the theme
 * broadcast, then passes the result to set(), which signals only a real change. The filter needs
 * an application object; without one the starting value stays.
 */
#include "platform/PlatformDark.h"
#include "platform/WindowsSettings.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

namespace {

// Absent (an old Windows) counts as light.
bool readRegistry()
{
    return !windowsAppsUseLightTheme().value_or(true);
}

} // namespace

// The system broadcasts WM_SETTINGCHANGE with the text "ImmersiveColorSet" to every
// top-level window when the user switches between light and dark.
struct PlatformDark::Watch : QAbstractNativeEventFilter {
    explicit Watch(PlatformDark *watched) : owner(watched)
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
        // For this message lParam may be null or point to text, so it is tested before the
        // comparison.
        if (msg->message == WM_SETTINGCHANGE && msg->lParam
            && lstrcmpW(reinterpret_cast<LPCWSTR>(msg->lParam), L"ImmersiveColorSet") == 0)
            owner->set(readRegistry());
        // False lets the message travel on to Qt and other filters.
        return false;
    }

    PlatformDark *owner;
};

PlatformDark::PlatformDark(QObject *parent) : QObject(parent), m_dark(readRegistry())
{
    if (QCoreApplication::instance())
        m_watch = std::make_unique<Watch>(this);
}

PlatformDark::~PlatformDark() = default;

void PlatformDark::set(bool dark)
{
    // Several top-level windows can each receive the broadcast; the repeats end here.
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed();
}
