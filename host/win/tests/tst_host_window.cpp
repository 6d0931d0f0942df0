// The host's window with the test engine, in this process: scale arithmetic, creation at
// a monitor scale, showing at the first frame, the child's size, the title-bar theme,
// closing, and the window class's lifetime.

#include "Check.h"
#include "EngineWindow.h"
#include "HostMain.h"
#include "ScratchUser.h"
#include "TestEngine.h"

#include <dwmapi.h>

#include <optional>
#include <vector>

namespace {

// Keeps the message loop turning until done() or the time is up.
template<typename Done>
bool pumpUntil(Done done, DWORD milliseconds = 5000)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (!done()) {
        // The deadline is looked at only after done() has said no, so a condition that comes true
        // late still counts.
        if (GetTickCount64() > end)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Sleeps until a message arrives, but for 10 ms at most, so that done() and the deadline
        // are looked at again even when the queue stays empty.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// The window's outer rectangle in the client coordinates of the parent, which makes a child's
// place comparable with the parent's client area. Passing 2 points maps both corners of the
// rectangle in one call.
RECT rectIn(HWND window, HWND parent)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

bool sameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct AttributeCall {
    HWND window;
    DWORD attribute;
    BOOL value;
};
// Shared by all the tests in this process and growing from one to the next. A test must therefore
// pick out its own window, as cloakedNow does, or clear the list first.
std::vector<AttributeCall> attributeCalls;

// Takes the place of the system call that sets a window attribute. The host is told S_OK, but
// nothing is really cloaked or darkened. A value that isn't the size of a BOOL is kept as -1,
// which is neither TRUE nor FALSE.
HRESULT WINAPI recordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    attributeCalls.push_back({window, attribute, size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1});
    return S_OK;
}

// The last cloaking the host asked of the system for the window, if any.
std::optional<BOOL> cloakedNow(HWND window)
{
    std::optional<BOOL> last;
    for (const AttributeCall &call : attributeCalls) {
        if (call.window == window && call.attribute == DWMWA_CLOAK)
            last = call.value;
    }
    return last;
}

// Remembers where and how big the window was created, before the screen's bounds and the
// maximising apply.
class WatchedWindow : public EngineWindow {
public:
    using EngineWindow::EngineWindow;
    POINT createdAt{};
    SIZE created{};

protected:
    LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        // WM_CREATE carries the position and size passed to the creating call. They are noted
        // before the base class handles the message, and the message still goes on to it.
        if (message == WM_CREATE) {
            const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(lparam);
            createdAt = {creation->x, creation->y};
            created = {creation->cx, creation->cy};
        }
        return EngineWindow::messageHandler(window, message, wparam, lparam);
    }
};

// The window as the program makes it.
struct ProgramWindow {
    // Keeps to the order the host needs: minimum size and maximised start are set before create().
    // The engine is taken by reference and must outlive the window.
    explicit ProgramWindow(TestEngine &engine) : window(engine, EngineProject{L"C:\\tarvo\\data", {"a"}})
    {
        window.setMinimumSize({800, 600});
        window.setStartMaximised(true);
    }
    // Position and size are for 100 %; the host multiplies them by the monitor's scale, so at 144
    // dpi the window is created at 15,15 with 1920 x 1200.
    bool create() { return window.create(L"Tarvo · Отметка", {10, 10}, {1280, 800}); }
    WatchedWindow window;
};

void scaleArithmetic()
{
    struct Case {
        UINT dpi;
        int origin, width, height;
    };
    // 100 %, 125 %, 150 %, 175 %: origin 10, size 1280 x 800, truncated to whole pixels.
    for (const Case &c :
         {Case{96, 10, 1280, 800}, Case{120, 12, 1600, 1000}, Case{144, 15, 1920, 1200}, Case{168, 17, 2240, 1400}}) {
        // The scale is dpi / 96. At 120 dpi it is 1.25 and the origin 12.5 becomes 12; at 168 dpi
        // it is 1.75 and 17.5 becomes 17. Rounding to nearest would give 13 and 18 and fail here.
        const double scale = window_metrics::scaleOf(c.dpi);
        CHECK_EQ(window_metrics::scaled(10, scale), c.origin);
        CHECK_EQ(window_metrics::scaled(1280, scale), c.width);
        CHECK_EQ(window_metrics::scaled(800, scale), c.height);
    }
    // 1200 x 900 client pixels at 150 % plus a frame of 16 x 39.
    const POINT minimum =
        window_metrics::minimumTrackSize(800, 600, 1.5, RECT{15, 15, 1031, 854}, RECT{0, 0, 1000, 800});
    // The outer rectangle is 1016 x 839 around a client area of 1000 x 800, which leaves the 16 x
    // 39 of frame. Its offset of 15,15 must not enter the result.
    CHECK_EQ(minimum.x, 1216);
    CHECK_EQ(minimum.y, 939);
}

void utf8Conversion()
{
    struct Case {
        const wchar_t *text;
        std::string expected;
    };
    const Case cases[] = {
        {L"plain", "plain"},
        {L"Отметка", "\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {L"", ""},
        {L"a\xD800z", ""}, // a lone high surrogate
        {L"\xDC00", ""},   // a lone low surrogate
    };
    // One unpaired surrogate empties the whole result: "a\xD800z" gives neither "az" nor a
    // replacement character.
    for (const Case &c : cases)
        ::check::that(utf8Of(c.text) == c.expected, "conversion", __FILE__, __LINE__, "got \"" + utf8Of(c.text) + "\"");
}

void createdAtScaleShownAtFirstFrame()
{
    // 144 dpi is answered whatever the real monitor has, so the numbers below hold on any machine.
    // The frame is a timer tick that needs the message loop, so the checks before pumpUntil see
    // the window as it is without a frame.
    TestEngine engine({.failView = false, .dpi = 144, .firstFrameMs = 100});
    ProgramWindow program(engine);
    CHECK(program.create());
    const HWND window = program.window.handle();
    CHECK(window != nullptr);

    CHECK_EQ(program.window.createdAt.x, 15L);
    CHECK_EQ(program.window.createdAt.y, 15L);
    CHECK_EQ(program.window.created.cx, 1920L);
    CHECK_EQ(program.window.created.cy, 1200L);
    // Shown, so that the engine renders, but cloaked until its first frame.
    CHECK(IsWindowVisible(window));
    CHECK(cloakedNow(window) == std::optional<BOOL>(TRUE));
    CHECK_EQ(engine.framesRendered, 0);
    CHECK_EQ(engine.viewsMade, 1);
    CHECK_EQ(engine.project.arguments.size(), size_t(1));
    const HWND child = program.window.view()->window();
    // The view's window was made under a message-only parent; the host must have moved it under
    // its own.
    CHECK(GetParent(child) == window);

    // The count goes up and the host's callback runs within the same tick, so once the count is 1
    // the cloak must already be off.
    CHECK(pumpUntil([&] { return engine.framesRendered == 1; }));
    CHECK(IsWindowVisible(window));
    CHECK(cloakedNow(window) == std::optional<BOOL>(FALSE));
    CHECK(IsZoomed(window));
    CHECK(sameRect(rectIn(child, window), program.window.clientArea()));

    // The smallest the user can make it: 800 x 600 at 150 % plus the frame.
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    MINMAXINFO info{};
    // The structure goes in zeroed and the message is sent directly, so the answer is complete
    // when the call returns. A client rectangle starts at 0,0, so outer size less client.right and
    // client.bottom is the frame.
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    CHECK_EQ(info.ptMinTrackSize.x, 1200 + (outer.right - outer.left) - client.right);
    CHECK_EQ(info.ptMinTrackSize.y, 900 + (outer.bottom - outer.top) - client.bottom);
}

void sizeMessageResizesTheChild()
{
    TestEngine engine({.failView = false, .dpi = 96, .firstFrameMs = 1});
    ProgramWindow program(engine);
    CHECK(program.create());
    const HWND window = program.window.handle();
    CHECK(pumpUntil([&] { return engine.framesRendered == 1; }));
    const HWND child = program.window.view()->window();

    // The window starts maximised and has to be restored before it is given a size of its own.
    ShowWindow(window, SW_RESTORE);
    SetWindowPos(window, nullptr, 40, 40, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    CHECK(sameRect(rectIn(child, window), program.window.clientArea()));
    // Puts the child in a wrong place on purpose. The parent's size doesn't change, so the system
    // sends no WM_SIZE of its own; only the handling of the message sent below can bring the child
    // back.
    MoveWindow(child, 3, 3, 10, 10, FALSE);
    const RECT client = program.window.clientArea();
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    CHECK(sameRect(rectIn(child, window), client));

    // Moved to a monitor of another scale: the rectangle the system suggests.
    RECT suggested{50, 60, 950, 760};
    // Both halves of wParam carry the new dpi and lParam the suggested outer rectangle, here 900 x
    // 700 at 50,60. The host has to take it as it is, without scaling it again.
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT outer{};
    GetWindowRect(window, &outer);
    CHECK(sameRect(outer, suggested));
    CHECK(sameRect(rectIn(child, window), program.window.clientArea()));
}

void titleBarFollowsTheSetting()
{
    struct Case {
        const char *name;
        std::optional<DWORD> atStart;
        std::optional<DWORD> switchedTo;
        std::vector<BOOL> darkCalls; // DWM attribute 20 values set at creation and at the message
    };
    const Case cases[] = {
        {"dark at start", 0, std::nullopt, {TRUE, TRUE}},
        {"light at start, switched to dark", 1, 0, {FALSE, TRUE}},
        {"no value at start, switched to dark", std::nullopt, 0, {TRUE}},
        {"no value at all: untouched", std::nullopt, std::nullopt, {}},
    };
    for (const Case &c : cases) {
        ::check::current = c.name;
        ScratchUser user;
        if (c.atStart)
            ScratchUser::setDword(personalizeKey, L"AppsUseLightTheme", *c.atStart);
        // Drops the calls of earlier cases. It must come before create(), which already makes the
        // first title-bar call.
        attributeCalls.clear();
        TestEngine engine;
        ProgramWindow program(engine);
        CHECK(program.create());
        if (c.switchedTo)
            ScratchUser::setDword(personalizeKey, L"AppsUseLightTheme", *c.switchedTo);
        // Sent in every case, also when the setting hasn't changed. That is why "dark at start"
        // expects TRUE twice, once from creation and once from the message. The setting counts
        // light, so a 0 there becomes TRUE here.
        SendMessageW(program.window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);

        std::vector<AttributeCall> darkCalls;
        for (const AttributeCall &call : attributeCalls) {
            if (call.attribute != DWMWA_CLOAK)
                darkCalls.push_back(call);
        }
        CHECK_EQ(darkCalls.size(), c.darkCalls.size());
        // Bounded by both lists, so that a wrong number of calls is reported above without reading
        // past the end of either.
        for (size_t i = 0; i < darkCalls.size() && i < c.darkCalls.size(); ++i) {
            CHECK(darkCalls[i].window == program.window.handle());
            CHECK_EQ(darkCalls[i].attribute, DWORD(20));
            CHECK_EQ(darkCalls[i].value, c.darkCalls[i]);
        }
    }
}

void closingAndTheWindowClass()
{
    // Declared outside the inner blocks, because the views count themselves out of it when the
    // windows go.
    TestEngine engine;
    {
        ProgramWindow first(engine);
        CHECK(first.create());
        first.window.setQuitOnClose(true);
        {
            ProgramWindow second(engine);
            CHECK(second.create());
            CHECK_EQ(Win32Window::liveWindows(), 2);
            CHECK_EQ(engine.viewsLive, 2);
        }
        // The second object is gone; the first one still needs the class.
        CHECK(Win32Window::classRegistered());

        // Destroys the window while its C++ object lives on. The handle becomes null and the view
        // goes at once, but the class stays registered until the object itself is gone.
        DestroyWindow(first.window.handle());
        CHECK(first.window.handle() == nullptr);
        CHECK_EQ(engine.viewsLive, 0);
        MSG quit{};
        // Takes the quit message out of the queue, so that it doesn't stay there for a later test.
        // Its wParam is the exit code.
        CHECK(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        CHECK_EQ(quit.wParam, WPARAM(0));
        CHECK(Win32Window::classRegistered());
    }
    CHECK_EQ(Win32Window::liveWindows(), 0);
    CHECK(!Win32Window::classRegistered());
}

void engineFailures()
{
    TestEngine failing({.failView = true, .dpi = 0, .firstFrameMs = 1});
    ProgramWindow program(failing);
    CHECK(!program.create());

    // A window with a view takes font changes to the engine and offers it every message.
    TestEngine engine;
    ProgramWindow working(engine);
    CHECK(working.create());
    // Creation already offers messages to the engine, so only an increase from here on shows that
    // this one was offered.
    const int offered = engine.topLevelMessages;
    SendMessageW(working.window.handle(), WM_FONTCHANGE, 0, 0);
    CHECK_EQ(engine.fontReloads, 1);
    CHECK(engine.topLevelMessages > offered);
}

} // namespace

int wmain()
{
    // The title-bar calls of every window made here are recorded instead of made.
    const auto realAttribute = Win32Window::setWindowAttribute;
    Win32Window::setWindowAttribute = recordAttribute;
    check::run("scale arithmetic at 100 to 175 percent", scaleArithmetic);
    check::run("arguments from UTF-16 to UTF-8", utf8Conversion);
    check::run("created at 15,15 at 150 %, shown maximised at once, cloaked until the first frame",
               createdAtScaleShownAtFirstFrame);
    check::run("size and DPI messages keep the child on the client area", sizeMessageResizesTheChild);
    check::run("the title bar follows AppsUseLightTheme", titleBarFollowsTheSetting);
    check::run("closing quits, the class goes with the last window", closingAndTheWindowClass);
    check::run("a view that cannot be made fails creation; font changes reach the engine", engineFailures);
    Win32Window::setWindowAttribute = realAttribute;
    return check::finish();
}
