// tarvo_checkin.exe: started by a person, at logon or by the setup, the supervisor that
// keeps the point running; started by the supervisor, the point's window with the engine
// adapter and the application from the folder "data" next to the program.

#include "HostMain.h"
#include "LibraryEngine.h"
#include "Supervisor.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const supervision::Limits limits = supervision::limitsFromEnvironment();
    std::optional<std::wstring> frameEvent = supervision::frameEventOf(GetCommandLineW());
    if (!frameEvent)
        return supervision::runSupervisor(limits);
    HostStart start{commandLineArguments(), std::move(*frameEvent), limits.beat};
    start.arguments.erase(start.arguments.begin()); // the point's role
    LibraryEngine engine(programFolder() + L"\\data");
    return runHost(engine, start);
}
