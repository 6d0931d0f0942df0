#pragma once

// tarvo_checkin.exe as a person, the logon or the setup starts it is the supervisor: no
// window, no engine. It starts the same program again as the point (the first argument
// pointRole, then the arguments it was given) and starts it once more when the point
// crashes or stops showing frames; a point that ends by itself (closed, or unable to make
// its window) ends the supervisor with the point's exit code.

#include <windows.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace supervision {

using Milliseconds = std::chrono::milliseconds;

struct Limits {
    Milliseconds hang{60'000};   // no frame for this long: the point is hung
    Milliseconds beat{10'000};   // how often the point asks its engine for a frame
    Milliseconds restart{1'000}; // the pause before a start again while under the rate
    // The first `burst` starts again within `window` come after `restart`; after them each
    // one waits longer, 15 s, 30 s, 1 min, 2 min, 4 min, then 5 min, until a run of
    // `stable` forgets them all.
    int burst = 3;
    Milliseconds window{60'000};
    Milliseconds firstPause{15'000};
    Milliseconds longestPause{300'000};
    Milliseconds stable{600'000};
    Milliseconds closeGrace{10'000}; // asked to stop: how long the point may take to close
};

// The limits with what `text` sets ("hang=1500,beat=200"; names as in Limits, see the
// .cpp; a value in milliseconds or a count); what it does not name or cannot be read
// stays.
Limits parseLimits(std::string_view text, Limits limits = {});
// The limits from the environment variable TARVO_SUPERVISION, which only tests set.
Limits limitsFromEnvironment();

// When to start the point again. Times are milliseconds of one steady clock.
class RestartPolicy {
public:
    explicit RestartPolicy(const Limits &limits) : m_limits(limits) {}

    // The point started at `started` failed at `now`: the pause before it starts again.
    Milliseconds pauseAfterFailure(Milliseconds started, Milliseconds now);

private:
    Limits m_limits;
    std::deque<Milliseconds> m_restarts; // within the window
    int m_grown = 0;                     // longer pauses since the last stable run
};

// How the point ended.
enum class Ending {
    Closed,   // exit code 0: its window was closed (a person, Alt+F4, taskkill, the setup)
    NoWindow, // exit code 1: its window could not be made, or Task Manager ended it
    Crashed,  // any other exit code: an exception's code, abort's 3
};
Ending endingOf(DWORD exitCode);
// The exit code the supervisor gives the point it ends as hung.
constexpr DWORD hungExitCode = 0x7E57A11Fu;

// The first argument of the point's command line; the name of the event the point sets
// at each frame follows the "=".
constexpr std::wstring_view pointRole = L"--tarvo-point=";
// Set (a manual-reset event of the session) to ask every supervisor to close its point
// and end, even while it waits to start the point again: the setup does before it
// installs.
constexpr const wchar_t *closeEventName = L"TarvoApp-checkin-close";
// The supervisor's log: %LOCALAPPDATA%\Tarvo\logs\checkin-supervisor.log (the system's
// temporary folder without LOCALAPPDATA); over 1 MiB it moves to ...log.old.
std::wstring logFilePath();

// The point's command line: the program, the point's role with the frame event, and the
// supervisor's own arguments exactly as it got them.
std::wstring pointCommandLine(const std::wstring &program, const std::wstring &frameEvent,
                              std::wstring_view ownCommandLine);
// The frame event named by the point's command line, when it is the point's.
std::optional<std::wstring> frameEventOf(std::wstring_view commandLine);

// The supervisor, from start to exit; returns the exit code.
int runSupervisor(const Limits &limits);

} // namespace supervision
