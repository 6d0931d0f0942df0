// tarvo_checkin.exe as a user starts it: copied with the test engine as
// data\tarvo_engine.dll into a folder of its own, started as a process, closed through
// its window. Also what its resources say.

#include "Check.h"
#include "HostMain.h"
#include "Program.h"

#include <vector>

namespace {

using namespace program;

void runsUntilClosed()
{
    const std::wstring folder = layOut(L"close", true);
    // Non-ASCII text, a character beyond the BMP, a quoted pair and a lone surrogate.
    std::wstring arguments = L"plain \"two words\" Отметка \U0001F600 ";
    // The lone surrogate becomes the fifth argument. It has no UTF-8 form, and the list below
    // expects an empty string in its place, so the count stays at five.
    arguments += wchar_t(0xD800);
    Running program = start(folder, arguments);
    CHECK(program.process != nullptr);
    const auto report = waitForReport(program);

    std::vector<std::string> received;
    for (auto [it, end] = report.equal_range("argument"); it != end; ++it)
        received.push_back(it->second);
    const std::vector<std::string> expected{
        "plain", "two words", "\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0", "\xF0\x9F\x98\x80", ""};
    CHECK(received == expected);
    // ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED while the window is up.
    ::check::that(first(report, "awake") == "80000003", "awake", __FILE__, __LINE__, first(report, "awake"));
    CHECK(first(report, "shown") == "1 1");
    // 1 is S_FALSE: COM was already initialised on the window's thread as a single-threaded
    // apartment. A thread without COM would report 0, and one in the other apartment model an
    // error code.
    CHECK(first(report, "com") == "1");
    ::check::that(first(report, "dpi-awareness") == "2", "per-monitor aware", __FILE__, __LINE__,
                  first(report, "dpi-awareness"));
    CHECK(first(report, "data") == utf8Of(folder.c_str()) + "\\data");
    CHECK(mutexExists());

    PostMessageW(windowOf(report), WM_CLOSE, 0, 0);
    CHECK_EQ(exitCode(program), DWORD(0));
}

void startedTwice()
{
    const std::wstring folder = layOut(L"twice", true);
    // Each copy gets a report name of its own, since a second report under the same name would
    // replace the first. Waiting for the first report before starting the second copy settles
    // which of them made the mutex.
    Running one = start(folder, L"", nullptr, L"one.txt");
    const auto reportOne = waitForReport(one);
    Running two = start(folder, L"", nullptr, L"two.txt");
    const auto reportTwo = waitForReport(two);
    // Both copies run, each with its window.
    CHECK(first(reportOne, "shown") == "1 1");
    CHECK(first(reportTwo, "shown") == "1 1");
    // A wait of zero only asks: WAIT_TIMEOUT means that the process is still running.
    CHECK(WaitForSingleObject(one.process, 0) == WAIT_TIMEOUT);
    CHECK(WaitForSingleObject(two.process, 0) == WAIT_TIMEOUT);

    // The second copy holds the mutex the first one made: it outlives the first copy and
    // goes with the second.
    PostMessageW(windowOf(reportOne), WM_CLOSE, 0, 0);
    CHECK_EQ(exitCode(one), DWORD(0));
    // Windows removes a named mutex when its last handle is closed, so it must still be found here
    // and be gone after the second copy ends.
    CHECK(mutexExists());
    PostMessageW(windowOf(reportTwo), WM_CLOSE, 0, 0);
    CHECK_EQ(exitCode(two), DWORD(0));
    CHECK(!mutexExists());
}

void failsWithoutAView()
{
    struct Case {
        const char *name;
        bool withEngine;
        const wchar_t *mode;
    };
    for (const Case &c : {Case{"the engine makes no view", true, L"fail"}, Case{"no engine library", false, nullptr}}) {
        ::check::current = c.name;
        // The two cases have separate folders, so the engine library copied for the first can't be
        // found by the second.
        const std::wstring folder = layOut(c.withEngine ? L"noview" : L"noengine", c.withEngine);
        Running program = start(folder, L"", c.mode);
        CHECK(program.process != nullptr);
        CHECK_EQ(exitCode(program), DWORD(1));
    }
}

std::wstring versionText(const std::vector<BYTE> &block, const wchar_t *name)
{
    void *value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0)
        return L"<none>";
    // The value points into the block and is copied, so the result doesn't depend on how long the
    // block lives.
    return std::wstring(static_cast<const wchar_t *>(value));
}

void resources()
{
    const std::wstring program = here + L"\\tarvo_checkin.exe";
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
    std::vector<BYTE> block(size);
    CHECK(size > 0 && GetFileVersionInfoW(program.c_str(), 0, size, block.data()));
    const std::pair<const wchar_t *, const wchar_t *> texts[] = {
        {L"FileVersion", L"0.1.0+17"},
        {L"ProductVersion", L"0.1.0+17"},
        {L"ProductName", L"Tarvo Отметка"},
        {L"FileDescription", L"Tarvo Отметка"},
        {L"CompanyName", L"Tarvo"},
        {L"InternalName", L"tarvo_checkin"},
        {L"OriginalFilename", L"tarvo_checkin.exe"},
    };
    for (const auto &[name, expected] : texts)
        ::check::that(versionText(block, name) == expected, utf8Of(name).c_str(), __FILE__, __LINE__,
                      utf8Of(versionText(block, name).c_str()));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    CHECK(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    CHECK(fixed && fixed->dwFileVersionMS == MAKELONG(1, 0) && fixed->dwFileVersionLS == MAKELONG(17, 0));

    // Mapped as data, the program's resources can be read without running its code or loading the
    // libraries it imports.
    const HMODULE image =
        LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK(image != nullptr);
    CHECK(LoadImageW(image, MAKEINTRESOURCEW(101), IMAGE_ICON, 32, 32, 0) != nullptr);
    // Type 24 is RT_MANIFEST, and 1 is the id under which Windows looks for a program's own
    // manifest.
    const HRSRC manifest = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    CHECK(manifest != nullptr);
    if (manifest) {
        const auto *bytes = static_cast<const char *>(LockResource(LoadResource(image, manifest)));
        // The resource has no terminating zero, so its length has to come from SizeofResource.
        const std::string text(bytes, SizeofResource(image, manifest));
        for (const char *needle : {"level=\"asInvoker\"", ">PerMonitorV2<", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
            ::check::that(text.find(needle) != std::string::npos, needle, __FILE__, __LINE__);
    }
    FreeLibrary(image);
}

} // namespace

int wmain()
{
    check::run("runs until its window is closed: exit code 0, awake, COM, per-monitor DPI, arguments", runsUntilClosed);
    check::run("started twice: both run, the second opens the same mutex", startedTwice);
    check::run("exit code 1 when no view can be made", failsWithoutAView);
    check::run("icon 101, manifest and version block", resources);
    return check::finish();
}
