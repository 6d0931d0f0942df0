#include "HostMain.h"

#include "EngineWindow.h"

#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace {

// Started from a console, the output goes there; under a debugger without one, the
// program gets a console of its own.
void attachConsole(Engine &engine)
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent())
        return;
    if (!AllocConsole())
        return;
    FILE *stream = nullptr;
    freopen_s(&stream, "CONOUT$", "w", stdout);
    freopen_s(&stream, "CONOUT$", "w", stderr);
    std::ios::sync_with_stdio();
    engine.resyncOutputStreams();
}

// Under a supervisor a crash ends the point at once with the exception's code as its exit
// code: no error box, no debugger waiting for a person, and the supervisor starts it again.
LONG WINAPI endAtCrash(EXCEPTION_POINTERS *exception)
{
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Under a supervisor the point shows that it still draws: every beat it asks the engine
// for a frame and sets the supervisor's event when the frame is there. Minimised, the
// engine draws nothing; that the message loop still turns is then enough.
struct FrameBeat {
    HANDLE event = nullptr;
    EngineWindow *window = nullptr;
};
FrameBeat beat;

void frameShown(void *event)
{
    SetEvent(static_cast<HANDLE>(event));
}

void CALLBACK beatTimer(HWND, UINT, UINT_PTR, DWORD)
{
    // Again each time: a library loaded later (a plug-in at its first use) may have put
    // its run-time library's filter in place of ours.
    SetUnhandledExceptionFilter(&endAtCrash);
    const HWND topLevel = beat.window ? beat.window->handle() : nullptr;
    if (!topLevel)
        return;
    if (IsIconic(topLevel))
        SetEvent(beat.event);
    else
        beat.window->requestFrame();
}

} // namespace

std::string utf8Of(const wchar_t *text)
{
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string converted(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, converted.data(), length, nullptr, nullptr)
        != length)
        return {};
    converted.resize(static_cast<size_t>(length) - 1); // the terminating zero
    return converted;
}

std::vector<std::string> commandLineArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t **list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf8Of(list[i]));
    LocalFree(list);
    return arguments;
}

std::wstring programFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

int runHost(Engine &engine, const HostStart &start)
{
    attachConsole(engine);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Setup programs see by it that the point runs. A second copy opens the same mutex
    // and runs too; the handle lives until the process ends.
    CreateMutexW(nullptr, FALSE, L"TarvoApp-checkin");
    EngineProject project{programFolder() + L"\\data", start.arguments};
    // The point shows its code all day: neither the computer nor the display sleeps
    // while this thread runs.
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);

    EngineWindow window(engine, std::move(project));
    window.setMinimumSize({800, 600});
    window.setStartMaximised(true);
    if (!start.frameEvent.empty())
        beat.event = OpenEventW(EVENT_MODIFY_STATE, FALSE, start.frameEvent.c_str());
    if (beat.event) {
        beat.window = &window;
        window.setFrameObserver(&frameShown, beat.event);
    }
    if (!window.create(L"Tarvo · Отметка", {10, 10}, {1280, 800}))
        return 1;
    window.setQuitOnClose(true);
    if (beat.event) {
        // Once the engine and what it loads are in: their run-time libraries set filters
        // of their own as they load.
        SetUnhandledExceptionFilter(&endAtCrash);
        SetTimer(nullptr, 0, static_cast<UINT>(start.beat.count()), &beatTimer);
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        window.dispatchSetAsideMessages();
    }
    beat.window = nullptr;
    CoUninitialize();
    return 0;
}
