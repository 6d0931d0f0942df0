/*
 * Runs the point as a child process and starts it again after a crash, a hang or a failed start.
 * The supervisor puts the name of an event on the child's command line, and the child sets that
 * event as a sign of life; one loop waits for the child's end, a close request and that event
 * together. RestartPolicy turns the times of failures into the pause before the next start. Exit
 * codes 0 and 1 of the child end the supervisor as well, and what happens is logged to stderr and
 * to a file.
 */
#include "Supervisor.h"

#include "HostMain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace supervision {

namespace {

std::wstring_view trimmedFront(std::wstring_view text)
{
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t'))
        text.remove_prefix(1);
    return text;
}

// The command line after the program's name, as the system splits the first argument:
// up to the closing quote when it starts with one, else up to the first blank.
std::wstring_view afterProgram(std::wstring_view commandLine)
{
    size_t end = 0;
    if (!commandLine.empty() && commandLine.front() == L'"') {
        end = commandLine.find(L'"', 1);
        // Without a closing quote the whole line counts as the program, and no arguments are left.
        end = end == std::wstring_view::npos ? commandLine.size() : end + 1;
    } else {
        // With no blank the search gives npos, the largest size_t, which min turns into the end of
        // the text.
        end = std::min(commandLine.find_first_of(L" \t"), commandLine.size());
    }
    return trimmedFront(commandLine.substr(end));
}

std::wstring environment(const wchar_t *name)
{
    const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0)
        return {};
    // The first call counts the terminating zero, the second does not, so the resize drops it. A
    // variable that is unset and one that is empty both come out as an empty string.
    std::wstring value(length, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), length));
    return value;
}

// Counts from the system's start, so a change of the wall clock moves no deadline.
Milliseconds now()
{
    return Milliseconds(GetTickCount64());
}

void log(const char *format, auto... values)
{
    char line[512];
    // A longer line is cut to fit the buffer.
    std::snprintf(line, sizeof line, format, values...);
    std::fprintf(stderr, "tarvo_checkin: %s\n", line);
    std::fflush(stderr);

    const std::wstring path = logFilePath();
    // Past 1 MiB the log becomes the .old file, replacing the one before, so about two files'
    // worth is kept. The high half of the size is checked too: a file of exactly 4 GiB has a low
    // half of 0.
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)
        && (attributes.nFileSizeHigh != 0 || attributes.nFileSizeLow > 1024 * 1024))
        MoveFileExW(path.c_str(), (path + L".old").c_str(), MOVEFILE_REPLACE_EXISTING);
    FILE *file = _wfopen(path.c_str(), L"ab");
    if (!file)
        return;
    SYSTEMTIME time{};
    GetLocalTime(&time);
    std::fprintf(file, "%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu] %s\r\n", time.wYear, time.wMonth, time.wDay,
                 time.wHour, time.wMinute, time.wSecond, time.wMilliseconds, GetCurrentProcessId(), line);
    std::fclose(file);
}

long long seconds(Milliseconds duration)
{
    return static_cast<long long>(duration.count() / 1000);
}

// Whoever receives it closes the process handle; a null handle means the start failed. While the
// handle is open the system does not give the id to another process, so askToClose can rely on it.
struct Child {
    HANDLE process = nullptr;
    DWORD id = 0;
};

Child startPoint(const std::wstring &program, const std::wstring &frameEvent)
{
    // A string of its own, since CreateProcessW may write into the command line it is given.
    std::wstring commandLine = pointCommandLine(program, frameEvent, GetCommandLineW());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The point writes where the supervisor writes (a console, or wine's output).
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // Handles are passed on only when both outputs are usable. The supervisor's events are created
    // without security attributes, so the child does not inherit them and has to open the frame
    // event by its name.
    const bool passOutput = output && output != INVALID_HANDLE_VALUE && error && error != INVALID_HANDLE_VALUE;
    if (passOutput) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output;
        startup.hStdError = error;
    }
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, passOutput ? TRUE : FALSE, 0, nullptr,
                        nullptr, &startup, &info))
        return {};
    CloseHandle(info.hThread);
    return {info.hProcess, info.dwProcessId};
}

// Asks every top-level window of the process to close, as the desktop does.
void askToClose(DWORD processId)
{
    EnumWindows(
        [](HWND window, LPARAM id) -> BOOL {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // Posted, not sent: a point that no longer takes messages cannot hold up the
            // supervisor.
            if (owner == static_cast<DWORD>(id))
                PostMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        },
        static_cast<LPARAM>(processId));
}

// The point closed for a setup: through its window, and ended when it does not close in time.
void closePoint(const Child &child, const Limits &limits)
{
    // The request is repeated about every 500 ms, so a window that appears after the first round
    // is asked too. A grace of 0 skips the loop and ends the point at once.
    const Milliseconds end = now() + limits.closeGrace;
    while (now() < end) {
        askToClose(child.id);
        if (WaitForSingleObject(child.process, 500) == WAIT_OBJECT_0)
            return;
    }
    log("the point (process %lu) did not close in %lld s; ended", child.id, seconds(limits.closeGrace));
    TerminateProcess(child.process, hungExitCode);
    // TerminateProcess only starts the ending; the wait makes sure the process is gone on return.
    WaitForSingleObject(child.process, INFINITE);
}

} // namespace

// Changes only the limits the text names, durations in milliseconds; of two items with the same
// name the later wins. "hang=5000,burst=3,beat=5s" sets hang to 5000 ms and burst to 3 and leaves
// beat as it was, because of the trailing letter.
Limits parseLimits(std::string_view text, Limits limits)
{
    struct Field {
        std::string_view name;
        Milliseconds Limits::*duration;
    };
    // A new duration needs only a row here; burst is a count, not a duration, and is handled on
    // its own below.
    static constexpr Field fields[] = {
        {"hang", &Limits::hang},     {"beat", &Limits::beat},        {"restart", &Limits::restart},
        {"window", &Limits::window}, {"pause", &Limits::firstPause}, {"longest", &Limits::longestPause},
        {"stable", &Limits::stable}, {"grace", &Limits::closeGrace},
    };
    while (!text.empty()) {
        const size_t comma = std::min(text.find(','), text.size());
        const std::string_view item = text.substr(0, comma);
        // For the last item comma is already the size, and one more would reach past the end.
        text.remove_prefix(std::min(comma + 1, text.size()));
        const size_t equals = item.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = item.substr(0, equals);
        const std::string number(item.substr(equals + 1));
        char *end = nullptr;
        const long long value = std::strtoll(number.c_str(), &end, 10);
        // An empty number needs its own check: strtoll stops at the terminating zero there and
        // would pass it as 0.
        if (number.empty() || *end != '\0' || value < 0)
            continue;
        if (name == "burst") {
            limits.burst = static_cast<int>(std::min(value, 1000LL));
            continue;
        }
        for (const Field &field : fields) {
            if (field.name == name)
                limits.*field.duration = Milliseconds(value);
        }
    }
    return limits;
}

Limits limitsFromEnvironment()
{
    return parseLimits(utf8Of(environment(L"TARVO_SUPERVISION").c_str()));
}

// A run of at least m_limits.stable forgets all earlier failures. Otherwise the first burst
// restarts within the window get the short restart pause, and later ones a growing pause. Once
// m_grown is above 0, only a stable run brings the short pause back, even when the window has
// emptied.
Milliseconds RestartPolicy::pauseAfterFailure(Milliseconds started, Milliseconds now)
{
    if (now - started >= m_limits.stable) {
        m_restarts.clear();
        m_grown = 0;
    }
    while (!m_restarts.empty() && now - m_restarts.front() >= m_limits.window)
        m_restarts.pop_front();
    Milliseconds pause = m_limits.restart;
    if (m_grown > 0 || static_cast<int>(m_restarts.size()) >= m_limits.burst) {
        pause = m_limits.firstPause;
        // With a first pause of 10 s and a longest of 60 s, the pauses are 10, 20, 40, 60 and 60
        // s. Stopping at the longest also keeps the doubling from overflowing after many failures.
        for (int i = 0; i < m_grown && pause < m_limits.longestPause; ++i)
            pause *= 2;
        pause = std::min(pause, m_limits.longestPause);
        ++m_grown;
    }
    // The time the next start is due, not the time of the failure, is what ages out of the window.
    m_restarts.push_back(now + pause);
    return pause;
}

// 0 and 1 are what runHost returns; any other code, such as an exception's code from endAtCrash,
// counts as a crash and leads to a restart.
Ending endingOf(DWORD exitCode)
{
    if (exitCode == 0)
        return Ending::Closed;
    if (exitCode == 1)
        return Ending::NoWindow;
    return Ending::Crashed;
}

std::wstring logFilePath()
{
    std::wstring base = environment(L"LOCALAPPDATA");
    if (base.empty()) {
        wchar_t temporary[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
        base.assign(temporary, length);
        // The temporary path ends in a separator, and the folder names below bring their own.
        while (!base.empty() && (base.back() == L'\\' || base.back() == L'/'))
            base.pop_back();
    }
    // CreateDirectoryW makes one level at a time, hence two calls; they fail harmlessly when the
    // folders exist.
    CreateDirectoryW((base + L"\\Tarvo").c_str(), nullptr);
    CreateDirectoryW((base + L"\\Tarvo\\logs").c_str(), nullptr);
    return base + L"\\Tarvo\\logs\\checkin-supervisor.log";
}

// The role and event name come straight after the program, the only place frameEventOf looks. The
// supervisor's own arguments follow unchanged, with their quotes. The event name must hold no
// blank, since frameEventOf ends it at the first one.
std::wstring pointCommandLine(const std::wstring &program, const std::wstring &frameEvent,
                              std::wstring_view ownCommandLine)
{
    std::wstring commandLine = L"\"" + program + L"\" ";
    commandLine.append(pointRole).append(frameEvent);
    const std::wstring_view rest = afterProgram(ownCommandLine);
    if (!rest.empty())
        commandLine.append(L" ").append(rest);
    return commandLine;
}

// No value means the process was not started as the point; an empty name means the role was there
// without an event.
std::optional<std::wstring> frameEventOf(std::wstring_view commandLine)
{
    const std::wstring_view rest = afterProgram(commandLine);
    if (rest.substr(0, pointRole.size()) != pointRole)
        return std::nullopt;
    const std::wstring_view name = rest.substr(pointRole.size());
    return std::wstring(name.substr(0, std::min(name.find_first_of(L" \t"), name.size())));
}

int runSupervisor(const Limits &limits)
{
    // A crash ends the point at once, without the system's error box waiting for a click
    // that nobody in the branch gives; the point inherits the mode.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Setup programs see by it that the point runs, also while it waits to start again.
    CreateMutexW(nullptr, FALSE, L"TarvoApp-checkin");
    // Manual reset: a request that comes while a point is being started stays set until one of the
    // waits below sees it.
    const HANDLE closeRequest = CreateEventW(nullptr, TRUE, FALSE, closeEventName);
    const std::wstring frameEvent = L"Local\\TarvoCheckin-frames-" + std::to_wstring(GetCurrentProcessId());
    // Auto reset: each wait that returns for it uses up the signal. The process id in the name
    // keeps the events of two supervisors apart.
    const HANDLE frames = CreateEventW(nullptr, FALSE, FALSE, frameEvent.c_str());
    if (!closeRequest || !frames)
        return 1;
    const std::wstring program = programFolder() + L"\\tarvo_checkin.exe";

    RestartPolicy policy(limits);
    for (;;) {
        // A last signal from the point that has just ended must not count as a frame of the new
        // one.
        ResetEvent(frames);
        const Milliseconds started = now();
        const Child child = startPoint(program, frameEvent);
        if (child.process) {
            Milliseconds lastFrame = started;
            // The order matters: when several are set, the wait reports the lowest index, so the
            // end of the process comes before a close request, and both before a frame.
            const HANDLE waited[] = {child.process, closeRequest, frames};
            bool hung = false;
            for (;;) {
                // The time left of the hang limit: with a limit of 30 s and the last frame 12 s
                // ago it is 18 s. A deadline already past would be negative and turn into a huge
                // wait as a DWORD. The first frame has the same limit, counted from the start.
                const Milliseconds left = std::max(Milliseconds(0), lastFrame + limits.hang - now());
                const DWORD woken = WaitForMultipleObjects(3, waited, FALSE, static_cast<DWORD>(left.count()));
                if (woken == WAIT_OBJECT_0)
                    break;
                if (woken == WAIT_OBJECT_0 + 1) {
                    log("asked to close: closing the point (process %lu)", child.id);
                    closePoint(child, limits);
                    CloseHandle(child.process);
                    return 0;
                }
                if (woken == WAIT_OBJECT_0 + 2) {
                    lastFrame = now();
                    continue;
                }
                if (woken == WAIT_TIMEOUT) {
                    // Skips the look at the exit code below, so a hang leads to a restart even if
                    // the point exits with 0 just before it is ended.
                    hung = true;
                    log("the point (process %lu) showed no frame for %lld ms; ended", child.id,
                        static_cast<long long>(limits.hang.count()));
                    TerminateProcess(child.process, hungExitCode);
                    WaitForSingleObject(child.process, INFINITE);
                    break;
                }
                // The handles are ours and live: not expected. Wait a while, not in a tight loop.
                Sleep(100);
            }
            DWORD code = 0;
            GetExitCodeProcess(child.process, &code);
            CloseHandle(child.process);
            if (!hung) {
                const Ending ending = endingOf(code);
                // Closed by a person or unable to make its window, the point is not started again;
                // its code becomes the supervisor's.
                if (ending != Ending::Crashed)
                    return static_cast<int>(code);
                log("the point (process %lu) crashed with exit code 0x%08lx", child.id, code);
            }
        } else {
            log("the point could not be started (error %lu)", GetLastError());
        }
        // A failed start counts like a crash, so a program that cannot be started is retried at
        // growing pauses too.
        const Milliseconds pause = policy.pauseAfterFailure(started, now());
        log("starting the point again in %lld ms", static_cast<long long>(pause.count()));
        // The pause is spent waiting for the close request, which therefore cuts it short; no
        // point runs at this time, so there is nothing to close.
        if (WaitForSingleObject(closeRequest, static_cast<DWORD>(pause.count())) == WAIT_OBJECT_0) {
            log("asked to close while waiting to start the point again");
            return 0;
        }
    }
}

} // namespace supervision
