/*
 * Creates a top-level window whose messages come back to its C++ object, and keeps the child
 * content, the title bar and the minimum size in step with them. create() passes the object to
 * windowProcedure, which stores it with the window at WM_NCCREATE and sends later messages to
 * messageHandler(). Sizes arrive in logical pixels and are scaled by the DPI the engine reports
 * for the monitor. Teardown runs through destroy(), whether the program calls it or the system
 * sends WM_DESTROY. The object count and the class flag are shared by the whole process and have
 * no lock.
 */
#include "Win32Window.h"

#include "Engine.h"
#include "platform/WindowsSettings.h"

#include <dwmapi.h>

namespace {

// Counts Win32Window objects, not system windows: an object counts from its constructor, even if
// create() is never called.
int liveWindowCount = 0;
bool windowClassRegistered = false;

void registerWindowClassOnce(WNDPROC procedure)
{
    if (windowClassRegistered)
        return;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(101));
    windowClass.lpszClassName = Win32Window::className;
    // A failed registration leaves the flag false, so the next create() tries again.
    windowClassRegistered = RegisterClassW(&windowClass) != 0;
}

void unregisterWindowClass()
{
    if (!windowClassRegistered)
        return;
    UnregisterClassW(Win32Window::className, GetModuleHandleW(nullptr));
    windowClassRegistered = false;
}

// Windows 10 1607 and later scale the title bar and frame of a window of a per-monitor
// program themselves when asked; earlier systems lack the call.
void enableNonClientDpiScaling(HWND window)
{
    HMODULE user32 = GetModuleHandleW(L"User32.dll");
    if (!user32)
        return;
    using Function = BOOL(WINAPI *)(HWND);
    // Looked up at run time because a direct import would keep the program from loading on systems
    // without this function.
    const auto function =
        reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (function)
        function(window);
}

} // namespace

namespace window_metrics {

// 96 DPI is scale 1, so 144 DPI gives 1.5.
double scaleOf(UINT dpi)
{
    return dpi / 96.0;
}

int scaled(unsigned logical, double scale)
{
    return static_cast<int>(logical * scale);
}

// The frame is added after scaling because the window rectangles are already in physical pixels.
// For a minimum of 800 × 600 at scale 1.5, with an outer size of 1016 × 739 and a client area of
// 1000 × 700, the frame is 16 × 39 and the result 1216 × 939.
POINT minimumTrackSize(unsigned minimumWidth, unsigned minimumHeight, double scale, const RECT &window,
                       const RECT &client)
{
    const LONG frameWidth = (window.right - window.left) - (client.right - client.left);
    const LONG frameHeight = (window.bottom - window.top) - (client.bottom - client.top);
    return {scaled(minimumWidth, scale) + frameWidth, scaled(minimumHeight, scale) + frameHeight};
}

} // namespace window_metrics

HRESULT(WINAPI *Win32Window::setWindowAttribute)(HWND, DWORD, LPCVOID, DWORD) = DwmSetWindowAttribute;

Win32Window::Win32Window(Engine &engine) : m_engine(engine)
{
    ++liveWindowCount;
}

Win32Window::~Win32Window()
{
    // Lowered before destroy(), which compares the count with zero. From a destructor, virtual
    // calls no longer reach a derived class, so the onDestroy() run here is this class's own.
    --liveWindowCount;
    destroy();
}

int Win32Window::liveWindows()
{
    return liveWindowCount;
}

bool Win32Window::classRegistered()
{
    return windowClassRegistered;
}

bool Win32Window::create(const std::wstring &title, Point origin, Size size)
{
    // A second create() on the same object first takes down the window it already has.
    destroy();
    registerWindowClassOnce(windowProcedure);

    // The monitor is looked up with the unscaled origin, since the scale is not known until the
    // monitor is. An origin of 10 on a 144 DPI monitor then becomes 15.
    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    const HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const double scale = window_metrics::scaleOf(m_engine.monitorDpi(monitor));

    const HWND window =
        CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW, window_metrics::scaled(origin.x, scale),
                        window_metrics::scaled(origin.y, scale), window_metrics::scaled(size.width, scale),
                        window_metrics::scaled(size.height, scale), nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    // m_window is already set here: windowProcedure stored it while CreateWindowExW was still
    // running. If onCreate() returns false, the window stays until destroy().
    applyTitleBarTheme();
    return onCreate();
}

void Win32Window::destroy()
{
    // Runs on each call, even without a window, and DestroyWindow below re-enters destroy()
    // through WM_DESTROY. An override of onDestroy() must therefore tolerate being called
    // repeatedly.
    onDestroy();
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (liveWindowCount == 0)
        unregisterWindowClass();
}

void Win32Window::show()
{
    ShowWindow(m_window, m_startMaximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

void Win32Window::setCloaked(bool cloaked)
{
    const BOOL value = cloaked ? TRUE : FALSE;
    setWindowAttribute(m_window, DWMWA_CLOAK, &value, sizeof value);
}

void Win32Window::setChildContent(HWND content)
{
    m_childContent = content;
    SetParent(content, m_window);
    const RECT frame = clientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(m_childContent);
}

RECT Win32Window::clientArea() const
{
    RECT frame{};
    GetClientRect(m_window, &frame);
    return frame;
}

LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Messages sent before WM_NCCREATE, such as the first WM_GETMINMAXINFO, find no stored object
    // and get the default handling. WM_NCCREATE itself also goes on to DefWindowProcW, whose
    // result lets the creation continue.
    if (message == WM_NCCREATE) {
        const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(lparam);
        auto *object = static_cast<Win32Window *>(creation->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        // Has to be called during WM_NCCREATE to take effect.
        enableNonClientDpiScaling(window);
        object->m_window = window;
    } else if (auto *object = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return object->messageHandler(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first so that the nested destroy() does not call DestroyWindow on a window
        // already being destroyed. A destroy() from the program also comes through here, so it too
        // posts the quit message when m_quitOnClose is set.
        m_window = nullptr;
        destroy();
        if (m_quitOnClose)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // Windows suggests a rectangle already sized for the new DPI. Taking it resizes the
        // window, and the WM_SIZE that follows fits the child.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_childContent) {
            const RECT frame = clientArea();
            MoveWindow(m_childContent, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        // Default handling would put the focus on this window, and keystrokes would miss the
        // child.
        if (m_childContent)
            SetFocus(m_childContent);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED: applyTitleBarTheme(); return 0;
    case WM_GETMINMAXINFO:
        // One dimension other than zero is enough to set a limit; 0 × 0 leaves the system's own
        // minimum.
        if (m_minimumSize.width != 0 || m_minimumSize.height != 0) {
            RECT outer{};
            RECT inner{};
            GetWindowRect(window, &outer);
            GetClientRect(window, &inner);
            auto *info = reinterpret_cast<MINMAXINFO *>(lparam);
            info->ptMinTrackSize = window_metrics::minimumTrackSize(m_minimumSize.width, m_minimumSize.height,
                                                                    scaleOfWindow(), outer, inner);
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::onCreate()
{
    return true;
}

void Win32Window::onDestroy() {}

void Win32Window::applyTitleBarTheme()
{
    const std::optional<bool> light = windowsAppsUseLightTheme();
    // Without a readable setting the title bar keeps its present look.
    if (!light)
        return;
    // The setting says light and the attribute asks for dark, so the value is inverted.
    const BOOL dark = *light ? FALSE : TRUE;
    setWindowAttribute(m_window, immersiveDarkModeAttribute, &dark, sizeof dark);
}

double Win32Window::scaleOfWindow() const
{
    return window_metrics::scaleOf(m_engine.monitorDpi(MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST)));
}
