// The supervisor: when to start the point again, and tarvo_checkin.exe as a process
// with a test engine that crashes or hangs, closed in the ways that are not failures, and
// closed for a setup. Short limits come through TARVO_SUPERVISION.

#include "Check.h"
#include "Program.h"
#include "Supervisor.h"

#include <functional>
#include <string_view>
#include <vector>

namespace {

using namespace program;
using supervision::Milliseconds;

void policyPauses()
{
    supervision::Limits limits; // 1 s for 3 a minute, then 15 s doubling to 5 min
    // Start and failure are milliseconds on one clock, and pause is the expected answer. In the
    // crash loop each start is the previous failure plus its pause: 11'000 + 15'000 = 26'000.
    struct Step {
        long long started;
        long long failed;
        long long pause;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases{
        {"a crash loop: three at once, then growing pauses up to the longest",
         {{0, 2'000, 1'000},
          {3'000, 5'000, 1'000},
          {6'000, 8'000, 1'000},
          {9'000, 11'000, 15'000},
          {26'000, 28'000, 30'000},
          {58'000, 60'000, 60'000},
          {120'000, 121'000, 120'000},
          {241'000, 242'000, 240'000},
          {482'000, 483'000, 300'000},
          {783'000, 784'000, 300'000},
          // ten minutes of running forget it all
          {1'084'000, 1'700'000, 1'000}}},
        {"a failure every half minute keeps the short pause",
         {{0, 29'000, 1'000}, {30'000, 59'000, 1'000}, {60'000, 89'000, 1'000}, {90'000, 119'000, 1'000}}},
        {"three failures within a minute, a fourth after it: the short pause",
         {{0, 1'000, 1'000}, {2'000, 3'000, 1'000}, {4'000, 5'000, 1'000}, {6'000, 70'000, 1'000}}},
    };
    // In the crash loop the pause goes on doubling even when failures are more than a minute
    // apart: 121'000 and 242'000 give 120 s and 240 s. The next doubling would be 480 s and is
    // held at 300 s. Only the last step, a run of 616 s, brings back the short pause.
    for (const Case &c : cases) {
        ::check::current = c.name;
        // The policy remembers earlier failures, so each case needs a new one and its steps have
        // to stay in order of time.
        supervision::RestartPolicy policy(limits);
        for (const Step &step : c.steps)
            CHECK_EQ(policy.pauseAfterFailure(Milliseconds(step.started), Milliseconds(step.failed)).count(),
                     step.pause);
    }

    ::check::current = "limits from the environment's text";
    // Good entries are taken one by one: the value that isn't a number and the empty one leave
    // their defaults in place, and the unknown name is passed over without spoiling the rest.
    const supervision::Limits parsed = supervision::parseLimits("hang=1500,beat=200,burst=2,pause=x,bogus=5,grace=");
    CHECK_EQ(parsed.hang.count(), 1500LL);
    CHECK_EQ(parsed.beat.count(), 200LL);
    CHECK_EQ(parsed.burst, 2);
    CHECK_EQ(parsed.firstPause.count(), limits.firstPause.count());
    CHECK_EQ(parsed.closeGrace.count(), limits.closeGrace.count());
}

struct Event {
    std::string what;
    unsigned long long tick = 0;
    DWORD pid = 0;
};

// Reads the file that the test engine adds its lines to. A file that doesn't exist yet gives an
// empty list, so a test can start polling before the first start. The width of 31 leaves room for
// the terminating zero in what.
std::vector<Event> events(const std::wstring &path)
{
    std::vector<Event> read;
    if (FILE *file = _wfopen(path.c_str(), L"rb")) {
        char what[32];
        unsigned long long tick = 0;
        unsigned long pid = 0;
        while (std::fscanf(file, "%31s %llu %lu", what, &tick, &pid) == 3)
            read.push_back({what, tick, static_cast<DWORD>(pid)});
        std::fclose(file);
    }
    return read;
}

// Keeps the order of the file, so back() of the result is the latest event of that kind.
std::vector<Event> only(const std::vector<Event> &all, const std::string &what)
{
    std::vector<Event> some;
    for (const Event &event : all) {
        if (event.what == what)
            some.push_back(event);
    }
    return some;
}

// Polls with Sleep instead of pumping messages, because the windows watched here belong to other
// processes. As the result can be false after the time is up, callers check it or what follows
// from it.
bool waitUntil(const std::function<bool()> &done, DWORD milliseconds = 20000)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (!done()) {
        if (GetTickCount64() > end)
            return false;
        Sleep(20);
    }
    return true;
}

std::string textOf(const std::wstring &path)
{
    std::string text;
    if (FILE *file = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, read);
        std::fclose(file);
    }
    return text;
}

// Finds the host's window among a process's top-level windows, or gives null. The process id alone
// isn't enough, since a process can own other top-level windows, so the class name must match too.
// The callback can't capture, so its data travels through the LPARAM, and returning FALSE ends the
// search at the first match.
HWND topLevelOf(DWORD process)
{
    struct Search {
        DWORD process;
        HWND found;
    } search{process, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto *wanted = reinterpret_cast<Search *>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (owner == wanted->process && std::wstring_view(name) == L"TarvoCheckinWindow")
                wanted->found = window;
            return wanted->found ? FALSE : TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A supervised point in a folder of its own: the engine's mode, how many starts go
// wrong, and the supervisor's limits. LOCALAPPDATA is the folder, so the log is there.
struct Supervised {
    std::wstring folder;
    std::wstring starts;
    // The supervisor, which is the process started here. The points are its children and are known
    // only by the ids in the starts file.
    Running running;

    Supervised(const std::wstring &name, const wchar_t *mode, int badStarts, const wchar_t *limits)
    {
        folder = layOut(name, true);
        starts = folder + L"\\starts.txt";
        // A folder can be used again, as "ends" is for two cases. Old lines would count as starts,
        // both in the checks and in the engine's choice of which starts go wrong.
        DeleteFileW(starts.c_str());
        DeleteFileW((folder + L"\\Tarvo\\logs\\checkin-supervisor.log").c_str());
        // A process inherits the environment as it is when it is started, so all four variables
        // have to be set before start().
        SetEnvironmentVariableW(L"LOCALAPPDATA", folder.c_str());
        SetEnvironmentVariableW(L"TARVO_TEST_STARTS", starts.c_str());
        SetEnvironmentVariableW(L"TARVO_TEST_BAD_STARTS", std::to_wstring(badStarts).c_str());
        SetEnvironmentVariableW(L"TARVO_SUPERVISION", limits);
        running = start(folder, L"", mode);
        CHECK(running.process != nullptr);
    }

    // A failed case leaves no point behind to hold the mutex for the next.
    ~Supervised()
    {
        // The supervisor goes first; otherwise it could take the end of its point for a failure
        // and start another.
        if (running.process) {
            TerminateProcess(running.process, 99);
            CloseHandle(running.process);
        }
        for (const Event &started : only(all(), "start")) {
            // Points that ended long ago are still in the file; for them OpenProcess usually gives
            // no handle, and they are passed over.
            if (const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, started.pid)) {
                TerminateProcess(process, 99);
                CloseHandle(process);
            }
        }
    }
    // A copy would terminate and close the same process handle a second time.
    Supervised(const Supervised &) = delete;
    Supervised &operator=(const Supervised &) = delete;

    std::vector<Event> all() const { return events(starts); }
    size_t count(const char *what) const { return only(all(), what).size(); }
    bool waitFor(const char *what, size_t n, DWORD milliseconds = 20000) const
    {
        return waitUntil([&] { return count(what) >= n; }, milliseconds);
    }
    std::string log() const { return textOf(folder + L"\\Tarvo\\logs\\checkin-supervisor.log"); }
    // The window of the latest start, once it has shown its first frame.
    HWND window() const
    {
        HWND found = nullptr;
        waitUntil([&] {
            // Both lists come from a single reading of the file, so the latest start and the
            // frames are from the same moment. A frame counts only with the latest start's process
            // id, which leaves out the windows of points that crashed before it.
            const std::vector<Event> all = this->all();
            const std::vector<Event> started = only(all, "start");
            if (started.empty())
                return false;
            for (const Event &frame : only(all, "frame")) {
                if (frame.pid == started.back().pid)
                    found = topLevelOf(frame.pid);
            }
            return found != nullptr;
        });
        return found;
    }
};

bool contains(const std::string &text, const char *needle)
{
    return text.find(needle) != std::string::npos;
}

void crashes()
{
    // Four crashes after the first frame; two quick starts, then 600 and 1200 ms.
    Supervised point(L"crash", L"crash", 4, L"restart=100,burst=2,pause=600,longest=1200,hang=30000");
    // The fifth start comes after pauses of 100, 100, 600 and 1200 ms, 2 s in all, plus the time
    // the processes take. The hang limit of 30000 ms keeps hang detection out of this test.
    CHECK(point.waitFor("start", 5, 30000));
    const std::vector<Event> all = point.all();
    const std::vector<Event> crashed = only(all, "crash");
    const std::vector<Event> started = only(all, "start");
    CHECK_EQ(crashed.size(), size_t(4));
    const long long pauses[] = {100, 100, 600, 1200};
    // The loop stays within all three lists, so missing events fail the size check above instead
    // of being read past the end.
    for (size_t i = 0; i < crashed.size() && i + 1 < started.size() && i < 4; ++i) {
        // Ticks count from the start of the system, so values written by different processes can
        // be subtracted. The casts keep a wrong order visible as a negative gap, where unsigned
        // values would wrap to a huge one.
        const long long gap = static_cast<long long>(started[i + 1].tick - crashed[i].tick);
        ::check::that(gap >= pauses[i] && gap < pauses[i] + 5000, "started again after the pause, within 5 s", __FILE__,
                      __LINE__, "crash " + std::to_string(i + 1) + ": " + std::to_string(gap) + " ms");
    }
    const std::string log = point.log();
    // 0xc0000005 is the code of the access violation that the test engine raises.
    CHECK(contains(log, "crashed with exit code 0xc0000005"));
    CHECK(contains(log, "starting the point again in 1200 ms"));

    // The fifth start is sound: closed, it stays closed.
    PostMessageW(point.window(), WM_CLOSE, 0, 0);
    CHECK_EQ(exitCode(point.running), DWORD(0));
    CHECK_EQ(point.count("start"), size_t(5));
}

void hangs()
{
    Supervised point(L"hang", L"hang", 1, L"restart=100,hang=1500,beat=200");
    CHECK(point.waitFor("frame", 1));
    const Event firstFrame = only(point.all(), "frame").at(0);
    // Opened while the hung process is still there: the handle keeps its exit code readable after
    // its end.
    const HANDLE hung = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, firstFrame.pid);
    CHECK(hung != nullptr);
    CHECK(point.waitFor("start", 2));
    const std::vector<Event> started = only(point.all(), "start");
    if (started.size() >= 2) {
        // The time runs from the only frame: 1500 ms without another, then the restart pause of
        // 100 ms, so about 1600 ms is the least to expect.
        const long long gap = static_cast<long long>(started[1].tick - firstFrame.tick);
        ::check::that(gap >= 1500 && gap < 1500 + 5000, "started again 1.5 s after the last frame, within 5 s",
                      __FILE__, __LINE__, std::to_string(gap) + " ms");
    }
    DWORD code = 0;
    CHECK(hung && WaitForSingleObject(hung, 5000) == WAIT_OBJECT_0 && GetExitCodeProcess(hung, &code));
    CHECK_EQ(code, supervision::hungExitCode);
    if (hung)
        CloseHandle(hung);
    CHECK(contains(point.log(), "showed no frame for 1500 ms"));

    // The sound point shows frames; minimised it shows none (the test engine draws
    // nothing then, as a real one), and that is no hang either. Each for longer than the
    // hang limit.
    const HWND window = point.window();
    Sleep(2000);
    ShowWindow(window, SW_MINIMIZE);
    Sleep(2500);
    CHECK(IsIconic(window));
    ShowWindow(window, SW_RESTORE);
    Sleep(2500);
    CHECK(!IsIconic(window));
    // Had any of the three waits been taken for a hang, there would be a third start by now.
    CHECK_EQ(point.count("start"), size_t(2));
    PostMessageW(window, WM_CLOSE, 0, 0);
    CHECK_EQ(exitCode(point.running), DWORD(0));
    CHECK_EQ(point.count("start"), size_t(2));
}

DWORD pointProcess(HWND window)
{
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    return id;
}

void endsThatAreNoFailure()
{
    struct Case {
        const char *name;
        std::function<void(HWND point)> end;
        DWORD exitCode;
    };
    const Case cases[] = {
        {"its window closed", [](HWND point) { PostMessageW(point, WM_CLOSE, 0, 0); }, 0},
        {"ended as Task Manager ends it",
         [](HWND point) {
             const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pointProcess(point));
             // Ends the point's process, not the supervisor's. The code 1 given here is also the
             // one expected from the supervisor, which passes on how its point ended.
             TerminateProcess(process, 1);
             CloseHandle(process);
         },
         1},
    };
    for (const Case &c : cases) {
        ::check::current = c.name;
        Supervised point(L"ends", nullptr, 0, L"restart=100");
        c.end(point.window());
        CHECK_EQ(exitCode(point.running), c.exitCode);
        // Counted after the supervisor has ended, when nothing is left to add another start.
        CHECK_EQ(point.count("start"), size_t(1));
    }
}

void askCloseForSetup()
{
    // Signals the named event that the supervisor waits on. It is opened, not created, so this
    // fails when no supervisor has made it.
    const auto askToClose = [] {
        const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, supervision::closeEventName);
        CHECK(event != nullptr);
        SetEvent(event);
        CloseHandle(event);
    };

    ::check::current = "asked to close while the point runs";
    {
        Supervised point(L"setup-running", nullptr, 0, L"restart=100");
        const HWND window = point.window();
        // Opened before the request, since the process may be gone right after it and its exit
        // code would be out of reach.
        const HANDLE shown = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pointProcess(window));
        askToClose();
        CHECK_EQ(exitCode(point.running, 5000), DWORD(0));
        DWORD code = 99;
        // The wait is zero because the supervisor has already ended: it may do so only after its
        // point has. The 99 set before can't be mistaken for a clean exit.
        CHECK(WaitForSingleObject(shown, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(shown, &code));
        CHECK_EQ(code, DWORD(0)); // closed through its window
        CloseHandle(shown);
        CHECK(!mutexExists());
        CHECK_EQ(point.count("start"), size_t(1));
    }

    ::check::current = "asked to close while waiting to start the point again";
    {
        Supervised point(L"setup-waiting", L"crash", 1, L"restart=30000");
        // The log line shows that the pause has begun. It lasts 30 s and the exit is awaited for
        // only 5 s, so the supervisor passes only if the request cuts the pause short.
        CHECK(waitUntil([&] { return contains(point.log(), "starting the point again in 30000 ms"); }));
        CHECK(mutexExists()); // a setup waits for the supervisor too
        askToClose();
        CHECK_EQ(exitCode(point.running, 5000), DWORD(0));
        CHECK(!mutexExists());
        CHECK_EQ(point.count("start"), size_t(1));
    }
}

void commandLines()
{
    struct Case {
        std::wstring own;
        std::wstring point;
    };
    const Case cases[] = {
        {L"\"C:\\Program Files\\t.exe\" a \"b c\"", L"\"P\" --tarvo-point=E a \"b c\""},
        {L"t.exe   --gpu", L"\"P\" --tarvo-point=E --gpu"},
        {L"\"C:\\t.exe\"", L"\"P\" --tarvo-point=E"},
    };
    for (const Case &c : cases) {
        // The program name is replaced by the quoted path and the role is put before the user's
        // arguments. These stay as they were typed, quotes included; only the blanks after the
        // program name shrink to one, as in the second case.
        const std::wstring made = supervision::pointCommandLine(L"P", L"E", c.own);
        CHECK(made == c.point);
        // Read back from the new line, the event name must be the one put in, while the user's own
        // line must give none.
        CHECK(supervision::frameEventOf(made) == std::optional<std::wstring>(L"E"));
        CHECK(!supervision::frameEventOf(c.own));
    }
}

} // namespace

int wmain()
{
    check::run("when the point starts again after failures", policyPauses);
    check::run("the point's command line: its role, then the arguments as given", commandLines);
    check::run("a crashing point starts again within 5 s, then after growing pauses", crashes);
    check::run("a point without frames is ended and started again; minimised it is not", hangs);
    check::run("closed through its window or ended by Task Manager: not started again", endsThatAreNoFailure);
    check::run("asked to close for a setup: the point closes, the supervisor ends", askCloseForSetup);
    return check::finish();
}
