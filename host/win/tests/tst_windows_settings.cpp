// The user's Windows settings as the application reads them, from registry values and
// system settings this test sets.

#include "Check.h"
#include "ScratchUser.h"
#include "platform/WindowsSettings.h"

#include <optional>

namespace {

// Keeps an unset value apart from false, so a failure message shows which of the three answers
// came back.
std::string text(std::optional<bool> value)
{
    return value ? (*value ? "true" : "false") : "none";
}

void appsUseLightTheme()
{
    struct Case {
        const char *name;
        std::optional<DWORD> value;
        const wchar_t *textValue;
        std::optional<bool> expected;
    };
    // Only the number 0 means dark: 2 still gives true. The last row stores the text "0" and
    // expects nothing, so a value of the wrong type must not be read as dark.
    const Case cases[] = {
        {"missing", std::nullopt, nullptr, std::nullopt},
        {"0 is dark", 0, nullptr, false},
        {"1 is light", 1, nullptr, true},
        {"any other number is light", 2, nullptr, true},
        {"text instead of a number", std::nullopt, L"0", std::nullopt},
    };
    for (const Case &c : cases) {
        ScratchUser user;
        CHECK(user.ready());
        // With neither value nor textValue set, nothing is written, which is the "missing" case.
        if (c.value)
            ScratchUser::setDword(personalizeKey, L"AppsUseLightTheme", *c.value);
        if (c.textValue)
            ScratchUser::setText(personalizeKey, L"AppsUseLightTheme", c.textValue);
        ::check::that(windowsAppsUseLightTheme() == c.expected, c.name, __FILE__, __LINE__,
                      "got " + text(windowsAppsUseLightTheme()) + ", expected " + text(c.expected));
    }
}

void textScale()
{
    struct Case {
        const char *name;
        std::optional<DWORD> percent;
        double expected;
    };
    // Numbers outside 100..225 fall back to 1.0 and are not clamped: 226 gives 1.0, not 2.25.
    // Comparing doubles with == works here because 1.0, 1.5 and 2.25 are exact in binary.
    const Case cases[] = {
        {"missing", std::nullopt, 1.0}, {"100", 100, 1.0},          {"150", 150, 1.5}, {"225", 225, 2.25},
        {"99 is below", 99, 1.0},       {"226 is above", 226, 1.0},
    };
    for (const Case &c : cases) {
        ScratchUser user;
        if (c.percent)
            ScratchUser::setDword(accessibilityKey, L"TextScaleFactor", *c.percent);
        ::check::that(windowsTextScale() == c.expected, c.name, __FILE__, __LINE__,
                      "got " + std::to_string(windowsTextScale()));
    }
}

// The animation switch is a system setting rather than a registry value; set for this
// session only and put back.
void reducedMotion()
{
    BOOL before = TRUE;
    // Reading takes the address of a BOOL. The value is kept for the restoring call at the end.
    CHECK(SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &before, 0));
    for (const BOOL animate : {FALSE, TRUE}) {
        // Setting takes the value itself in the pointer argument, not its address, hence the cast
        // through INT_PTR. The final 0 leaves the user profile unwritten.
        CHECK(SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<void *>(INT_PTR(animate)), 0));
        CHECK_EQ(windowsReducedMotion(), animate == FALSE);
    }
    SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<void *>(INT_PTR(before)), 0);
}

} // namespace

int wmain()
{
    check::run("AppsUseLightTheme gives light, dark or nothing", appsUseLightTheme);
    check::run("TextScaleFactor gives the text scale within 100..225 percent", textScale);
    check::run("client-area animations off is reduced motion", reducedMotion);
    return check::finish();
}
