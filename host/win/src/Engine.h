#pragma once

// The user-interface engine as the host sees it. The host only opens the window, keeps
// the computer awake and runs the message loop; the engine draws the application into a
// child window of the host's window. The Qt adapter (qt/) implements this over Qt and the
// application library; the tests implement it with a plain child window.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the engine is started with.
struct EngineProject {
    std::wstring dataFolder;            // "data" next to the program, absolute
    std::vector<std::string> arguments; // the command line without the program, as UTF-8
};

// One view of the engine: a child window and the engine behind it. Destroying the view
// destroys the engine.
class EngineView {
public:
    virtual ~EngineView() = default;

    using FrameCallback = void (*)(void *context);

    // The view's own window; the host makes it a child of the top-level window.
    virtual HWND window() const = 0;
    // Offered every message of the top-level window first; a result means handled.
    virtual std::optional<LRESULT> handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
    // Called once, at the next frame the engine has rendered.
    virtual void onNextFrame(FrameCallback callback, void *context) = 0;
    virtual void forceRedraw() = 0;
    virtual void reloadSystemFonts() = 0;
    // Messages the engine took off the thread's queue to hand out itself later, from a
    // message loop of its own that does not run here (Qt, when it waits without letting
    // input in, sets aside input and WM_CLOSE): the host's loop dispatches them.
    virtual std::vector<MSG> takeSetAsideMessages() { return {}; }
};

// The engine's library: makes views and answers what the host asks of the system
// through it.
class Engine {
public:
    virtual ~Engine() = default;

    // A view of the given client size in physical pixels, or null when the engine or its
    // view cannot be made.
    virtual std::unique_ptr<EngineView> createView(int width, int height, const EngineProject &project) = 0;
    // The monitor's DPI (96 at 100 %); by default the system's effective DPI.
    virtual UINT monitorDpi(HMONITOR monitor);
    // After a console was allocated: the engine's own output streams follow it.
    virtual void resyncOutputStreams() {}
};

// The engine library's one export, found by its name (LibraryEngine) in
// data\tarvo_engine.dll: the engine, made at the first call and living until the process ends.
extern "C" Engine *tarvo_engine();
