// tarvo_checkin.exe: the point's window on Windows, with the engine adapter and the
// application from the folder "data" next to the program.

#include "HostMain.h"
#include "LibraryEngine.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    LibraryEngine engine(programFolder() + L"\\data");
    return runHost(engine);
}
