#include "EngineWindow.h"

#include <utility>

EngineWindow::EngineWindow(Engine &engine, EngineProject project)
    : Win32Window(engine)
    , m_engine(engine)
    , m_project(std::move(project))
{
}

EngineWindow::~EngineWindow()
{
    // While this object is still whole: the view goes first, then the window.
    destroy();
}

bool EngineWindow::onCreate()
{
    if (!Win32Window::onCreate())
        return false;
    const RECT frame = clientArea();
    // The engine's start may take messages (it waits in loops of its own), and a close
    // sent to this window then comes straight here, past the host's loop: handled now it
    // would destroy the window before the view is in it, and nothing would ever quit.
    m_makingView = true;
    m_view = m_engine.createView(frame.right - frame.left, frame.bottom - frame.top, m_project);
    m_makingView = false;
    if (!m_view || !m_view->window())
        return false;
    // Handled by the host's loop, once the window is whole and quits when it closes.
    if (std::exchange(m_closeHeld, false))
        PostMessageW(handle(), WM_CLOSE, 0, 0);
    setChildContent(m_view->window());
    // Shown at once, so that the engine's windows are exposed and render (a window in a
    // hidden parent never does), and cloaked until their first frame is there.
    setCloaked(true);
    m_cloaked = true;
    show();
    requestFrame();
    return true;
}

void EngineWindow::requestFrame()
{
    if (!m_view)
        return;
    if (!m_framePending) {
        m_framePending = true;
        m_view->onNextFrame(&EngineWindow::frameShown, this);
    }
    // Again when the frame asked for has not come: an engine may drop a redraw it was
    // asked for while it had nothing to draw on (minimised).
    m_view->forceRedraw();
}

void EngineWindow::setFrameObserver(void (*observer)(void *context), void *context)
{
    m_frameObserver = observer;
    m_frameObserverContext = context;
}

void EngineWindow::onDestroy()
{
    m_view.reset();
    m_framePending = false;
    Win32Window::onDestroy();
}

void EngineWindow::frameShown(void *context)
{
    auto *window = static_cast<EngineWindow *>(context);
    window->m_framePending = false;
    if (window->m_cloaked) {
        window->setCloaked(false);
        window->m_cloaked = false;
    }
    if (window->m_frameObserver)
        window->m_frameObserver(window->m_frameObserverContext);
}

void EngineWindow::dispatchSetAsideMessages()
{
    if (!m_view)
        return;
    // A close among them destroys the view: the list is the loop's own.
    std::vector<MSG> messages = m_view->takeSetAsideMessages();
    for (MSG &message : messages) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

LRESULT EngineWindow::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CLOSE && m_makingView) {
        m_closeHeld = true;
        return 0;
    }
    if (m_view) {
        if (const std::optional<LRESULT> result = m_view->handleTopLevelMessage(window, message, wparam, lparam))
            return *result;
    }
    if (message == WM_FONTCHANGE && m_view)
        m_view->reloadSystemFonts();
    return Win32Window::messageHandler(window, message, wparam, lparam);
}
