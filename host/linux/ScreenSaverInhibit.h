#pragma once

#include <QString>

#include <optional>

// Keeps the desktop's screen saver and display sleep away while the object lives,
// through the session's org.freedesktop.ScreenSaver service. Where the session has no
// bus or no such service, one line on the console says the display may sleep.
class ScreenSaverInhibit {
public:
    ScreenSaverInhibit(const QString &application, const QString &reason);
    ~ScreenSaverInhibit();
    ScreenSaverInhibit(const ScreenSaverInhibit &) = delete;
    ScreenSaverInhibit &operator=(const ScreenSaverInhibit &) = delete;

    bool active() const { return m_cookie.has_value(); }

private:
    std::optional<uint> m_cookie;
};
