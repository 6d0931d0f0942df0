/*
 * Imitates an engine whose view is a plain child window and whose frames are timer ticks. The host
 * registers a callback with onNextFrame and then calls forceRedraw, which arms the timer; the tick
 * counts the frame, runs the callback and, at the first frame, the test's own hook. The counters
 * are in the TestEngine, to which the views hold a reference, so it must outlive them. Ticks come
 * through the thread's message loop, so a test that doesn't pump messages sees no frame.
 */
#include "TestEngine.h"

namespace {

constexpr UINT_PTR frameTimer = 1;

class TestView : public EngineView {
public:
    TestView(TestEngine &engine, int width, int height) : m_engine(engine)
    {
        // Made as the child of a message-only window until the host takes it in.
        m_window = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ++m_engine.viewsLive;
    }
    ~TestView() override
    {
        DestroyWindow(m_window);
        --m_engine.viewsLive;
    }

    HWND window() const override { return m_window; }

    std::optional<LRESULT> handleTopLevelMessage(HWND, UINT, WPARAM, LPARAM) override
    {
        ++m_engine.topLevelMessages;
        return std::nullopt;
    }

    void onNextFrame(FrameCallback callback, void *context) override
    {
        m_callback = callback;
        m_context = context;
    }

    void forceRedraw() override
    {
        if (m_engine.options.hangAfterFirstFrame && m_engine.framesRendered > 0)
            return;
        // As an engine does, nothing is drawn while the window is minimised.
        if (IsIconic(GetAncestor(m_window, GA_ROOT)))
            return;
        // Asking again before the tick restarts this same timer, so several requests end in one
        // frame.
        SetTimer(m_window, frameTimer, m_engine.options.firstFrameMs, &TestView::rendered);
    }

    void reloadSystemFonts() override { ++m_engine.fontReloads; }

private:
    static void CALLBACK rendered(HWND window, UINT, UINT_PTR timer, DWORD)
    {
        KillTimer(window, timer);
        auto *view = reinterpret_cast<TestView *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        ++view->m_engine.framesRendered;
        const FrameCallback callback = view->m_callback;
        // Cleared before the call, so that a callback which registers the next one from inside
        // doesn't lose it.
        view->m_callback = nullptr;
        if (callback)
            callback(view->m_context);
        if (view->m_engine.framesRendered == 1 && view->m_engine.afterFirstFrame)
            view->m_engine.afterFirstFrame(view->m_engine, GetAncestor(window, GA_ROOT));
    }

    TestEngine &m_engine;
    HWND m_window = nullptr;
    FrameCallback m_callback = nullptr;
    void *m_context = nullptr;
};

} // namespace

std::unique_ptr<EngineView> TestEngine::createView(int width, int height, const EngineProject &made)
{
    project = made;
    if (options.failView)
        return nullptr;
    ++viewsMade;
    return std::make_unique<TestView>(*this, width, height);
}

UINT TestEngine::monitorDpi(HMONITOR monitor)
{
    return options.dpi ? options.dpi : Engine::monitorDpi(monitor);
}
