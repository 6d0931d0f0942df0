// data\tarvo_engine.dll for the program's tests: the test engine, told by the
// environment what to do, writing what the program gave it to a report file.
//   TARVO_TEST_REPORT      the report file, written at the first frame
//   TARVO_TEST_ENGINE      "fail": no view can be made; "crash": the process crashes
//                          after the first frame; "hang": no frame after the first one
//   TARVO_TEST_STARTS      a file to which each start adds "start <tick> <pid>", its
//                          first frame "frame <tick> <pid>", a crash "crash <tick> <pid>"
//   TARVO_TEST_BAD_STARTS  only the first this many starts in that file fail, crash or hang

#include "HostMain.h"
#include "TestEngine.h"

#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::wstring environment(const wchar_t *name)
{
    wchar_t value[1024];
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

// One line each: "argument <text>" per argument, "awake <execution state>",
// "shown <visible> <maximised>", "com <result of initialising COM again>",
// "dpi-awareness <awareness>", "data <data folder>", "window <top-level handle>".
void report(TestEngine &engine, HWND topLevel)
{
    const std::wstring path = environment(L"TARVO_TEST_REPORT");
    if (path.empty())
        return;
    const std::wstring partial = path + L".partial";
    FILE *file = _wfopen(partial.c_str(), L"wb");
    if (!file)
        return;
    for (const std::string &argument : engine.project.arguments)
        std::fprintf(file, "argument %s\n", argument.c_str());
    // Asking without ES_CONTINUOUS changes nothing and tells what is in force.
    std::fprintf(file, "awake %lx\n", static_cast<unsigned long>(SetThreadExecutionState(0)));
    std::fprintf(file, "shown %d %d\n", IsWindowVisible(topLevel) ? 1 : 0, IsZoomed(topLevel) ? 1 : 0);
    // S_FALSE: this thread is a single-threaded apartment already.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(com))
        CoUninitialize();
    std::fprintf(file, "com %lx\n", static_cast<unsigned long>(com));
    std::fprintf(file, "dpi-awareness %d\n",
                 static_cast<int>(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext())));
    std::fprintf(file, "data %s\n", utf8Of(engine.project.dataFolder.c_str()).c_str());
    std::fprintf(file, "window %llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(topLevel)));
    std::fclose(file);
    MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void addStartsLine(const char *what)
{
    const std::wstring path = environment(L"TARVO_TEST_STARTS");
    if (path.empty())
        return;
    if (FILE *file = _wfopen(path.c_str(), L"ab")) {
        std::fprintf(file, "%s %llu %lu\n", what, static_cast<unsigned long long>(GetTickCount64()),
                     static_cast<unsigned long>(GetCurrentProcessId()));
        std::fclose(file);
    }
}

// Starts counted before this one.
int earlierStarts()
{
    int starts = 0;
    if (FILE *file = _wfopen(environment(L"TARVO_TEST_STARTS").c_str(), L"rb")) {
        char line[256];
        while (std::fgets(line, sizeof line, file))
            starts += std::strncmp(line, "start ", 6) == 0 ? 1 : 0;
        std::fclose(file);
    }
    return starts;
}

bool crashes = false;

void afterFirstFrame(TestEngine &engine, HWND topLevel)
{
    report(engine, topLevel);
    addStartsLine("frame");
    if (!crashes)
        return;
    addStartsLine("crash");
    // An access violation nobody handles, on a thread of its own, where no system
    // callback frame can swallow it.
    const HANDLE thread = CreateThread(
        nullptr, 0,
        [](void *) -> DWORD {
            RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
            return 0;
        },
        nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
}

} // namespace

extern "C" __declspec(dllexport) Engine *tarvo_engine()
{
    static TestEngine engine([] {
        const std::wstring badStarts = environment(L"TARVO_TEST_BAD_STARTS");
        const bool bad = badStarts.empty() || earlierStarts() < _wtoi(badStarts.c_str());
        addStartsLine("start");
        const std::wstring mode = bad ? environment(L"TARVO_TEST_ENGINE") : std::wstring();
        TestEngineOptions options;
        options.failView = mode == L"fail";
        options.hangAfterFirstFrame = mode == L"hang";
        crashes = mode == L"crash";
        return options;
    }());
    engine.afterFirstFrame = afterFirstFrame;
    return &engine;
}
