#include "platform/PlatformDark.h"
#include "platform/SettingChangeWatch_win.h"
#include "platform/WindowsSettings.h"

namespace {

// Absent (an old Windows) counts as light.
bool readRegistry()
{
    return !windowsAppsUseLightTheme().value_or(true);
}

} // namespace

// The text "ImmersiveColorSet" comes with the change when the user switches between light
// and dark.
struct PlatformDark::Watch : SettingChangeWatch {
    using SettingChangeWatch::SettingChangeWatch;
};

PlatformDark::PlatformDark(QObject *parent) : QObject(parent), m_dark(readRegistry())
{
    if (QCoreApplication::instance())
        m_watch = std::make_unique<Watch>([this](WPARAM, LPARAM lparam) {
            if (lparam && lstrcmpW(reinterpret_cast<LPCWSTR>(lparam), L"ImmersiveColorSet") == 0)
                set(readRegistry());
        });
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
