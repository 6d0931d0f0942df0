#include "platform/PlatformMotion.h"
#include "platform/SettingChangeWatch_win.h"
#include "platform/WindowsSettings.h"

// SPI_SETCLIENTAREAANIMATION comes with the change when the user turns animations on or off.
struct PlatformMotion::Watch : SettingChangeWatch {
    using SettingChangeWatch::SettingChangeWatch;
};

PlatformMotion::PlatformMotion(QObject *parent) : QObject(parent)
{
    if (QCoreApplication::instance())
        m_watch = std::make_unique<Watch>([this](WPARAM wparam, LPARAM) {
            if (wparam == SPI_SETCLIENTAREAANIMATION)
                emit changed();
        });
}

PlatformMotion::~PlatformMotion() = default;

bool PlatformMotion::reduced() const
{
    return windowsReducedMotion();
}
