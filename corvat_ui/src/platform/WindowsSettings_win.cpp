/*
 * Reads registry values and a system parameter afresh on each call, with a fallback for a failed
 * read.
 */
#include "WindowsSettings.h"

#include <windows.h>

namespace {

std::optional<DWORD> readUserDword(const wchar_t *key, const wchar_t *name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // The type filter makes a value that is not a DWORD fail like a missing one.
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<bool> windowsAppsUseLightTheme()
{
    const auto value =
        readUserDword(L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", L"AppsUseLightTheme");
    if (!value)
        return std::nullopt;
    return *value != 0;
}

bool windowsReducedMotion()
{
    BOOL animate = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0))
        return false;
    return animate == FALSE;
}

double windowsTextScale()
{
    const auto percent = readUserDword(L"Software\\Microsoft\\Accessibility", L"TextScaleFactor");
    // Checked before dividing: 150 gives 1.5, while 90 or 300 gives 1.0.
    if (!percent || *percent < 100 || *percent > 225)
        return 1.0;
    return *percent / 100.0;
}
