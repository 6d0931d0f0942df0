#pragma once

#include <windows.h>

#include <string>

class Engine;

// Scale arithmetic of the window, in one place for the window and its tests.
namespace window_metrics {
// The scale of a monitor: its DPI over 96.
double scaleOf(UINT dpi);
// A logical length at a scale, truncated to whole pixels.
int scaled(unsigned logical, double scale);
// The smallest outer size that keeps a client area of minimum × scale, for a window whose
// frame adds (window − client).
POINT minimumTrackSize(unsigned minimumWidth, unsigned minimumHeight, double scale, const RECT &window,
                       const RECT &client);
} // namespace window_metrics

// The top-level window: created hidden with a title, an origin and a size in logical
// pixels; holds one child (the engine's view) over its whole client area, keeps a minimum
// size, and follows the system's light or dark mode in its title bar.
class Win32Window {
public:
    struct Point {
        unsigned x = 0;
        unsigned y = 0;
    };
    struct Size {
        unsigned width = 0;
        unsigned height = 0;
    };

    // The engine's library tells the DPI of a monitor.
    explicit Win32Window(Engine &engine);
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window, hidden, and runs onCreate(); false when either fails.
    bool create(const std::wstring &title, Point origin, Size size);
    // onDestroy(), the window itself, and the window class with the last window object.
    void destroy();
    // Shows the window maximised or in its normal size, as set.
    void show();
    // Cloaked, the window is shown to the programs inside it (it is exposed, so they
    // render) but the desktop does not draw it. Where the system cannot cloak, it is
    // drawn at once.
    void setCloaked(bool cloaked);

    void setChildContent(HWND content);
    void setQuitOnClose(bool quit) { m_quitOnClose = quit; }
    bool quitOnClose() const { return m_quitOnClose; }
    void setMinimumSize(Size size) { m_minimumSize = size; }
    void setStartMaximised(bool maximised) { m_startMaximised = maximised; }
    HWND handle() const { return m_window; }
    RECT clientArea() const;

    static constexpr const wchar_t *className = L"TarvoCheckinWindow";
    // Process-wide: how many window objects live and whether the class is registered.
    static int liveWindows();
    static bool classRegistered();
    // DwmSetWindowAttribute; a test puts a recorder in its place.
    static HRESULT(WINAPI *setWindowAttribute)(HWND, DWORD, LPCVOID, DWORD);
    // DWMWA_USE_IMMERSIVE_DARK_MODE, which older headers lack.
    static constexpr DWORD immersiveDarkModeAttribute = 20;

protected:
    virtual LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool onCreate();
    virtual void onDestroy();

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void applyTitleBarTheme();
    double scaleOfWindow() const;

    Engine &m_engine;
    bool m_quitOnClose = false;
    HWND m_window = nullptr;
    HWND m_childContent = nullptr;
    Size m_minimumSize;
    bool m_startMaximised = false;
};
