#pragma once

#include "AppExport.h"

class QQuickWindow;

// The application's entry, the only symbols the shared library exports. The host
// resolves both by name from the library in the folder "data" next to the program.
extern "C" {
// Runs the start-up sequence on the calling thread (the GUI thread; a
// QGuiApplication must already exist). Returns the application's window, not yet
// shown, or null when it cannot be made. The host shows it and runs the event loop.
APP_EXPORT QQuickWindow *tarvo_app_start(int argc, char **argv);
// Destroys what start built, in the reverse order; call before the
// QGuiApplication is destroyed.
APP_EXPORT void tarvo_app_finish();
}
