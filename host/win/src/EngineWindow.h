#pragma once

#include "Engine.h"
#include "Win32Window.h"

#include <memory>

// The top-level window with the engine's view inside it. The view, and with it the
// engine, is made when the window is created and destroyed with it; the window is shown
// at once but cloaked (not drawn by the desktop) until the engine's first frame.
class EngineWindow : public Win32Window {
public:
    EngineWindow(Engine &engine, EngineProject project);
    ~EngineWindow() override;

    EngineView *view() const { return m_view.get(); }
    // Asks the engine for a frame; the observer hears of it when it is there.
    void requestFrame();
    // Called at every frame the window asked for (the first one included).
    void setFrameObserver(void (*observer)(void *context), void *context);
    // The messages the view set aside, dispatched; after each message of the loop.
    void dispatchSetAsideMessages();

protected:
    LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool onCreate() override;
    void onDestroy() override;

private:
    static void frameShown(void *window);

    Engine &m_engine;
    EngineProject m_project;
    std::unique_ptr<EngineView> m_view;
    bool m_framePending = false;
    bool m_cloaked = false;
    // A close sent while the engine makes its view, held until the view is in the window.
    bool m_makingView = false;
    bool m_closeHeld = false;
    void (*m_frameObserver)(void *context) = nullptr;
    void *m_frameObserverContext = nullptr;
};
