// tarvo_checkin on Linux: opens the point's window from the application library in
// the folder "data" next to this program and keeps the display awake while it runs.
//
//   tarvo_checkin [--kiosk] [--gpu]
//     --kiosk  full screen instead of maximised
//     --gpu    Qt's default scene-graph backend instead of the software one
//              (so do QT_QUICK_BACKEND and QSG_RHI_BACKEND in the environment)

#include "AppEntry.h"
#include "FrameLog.h"
#include "ScreenSaverInhibit.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QQuickWindow>
#include <QScreen>
#include <QSGRendererInterface>

#include <cstdio>
#include <cstring>

namespace {

using StartFunction = decltype(&tarvo_app_start);
using FinishFunction = decltype(&tarvo_app_finish);

bool hasSwitch(int argc, char **argv, const char *name)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return true;
    }
    return false;
}

// The point shows a clock and a QR code all day. Without a GPU the software renderer
// costs a fraction of the CPU that OpenGL through llvmpipe does for that, so it is the
// default; the environment or --gpu hand the choice back to Qt. Measured on the bound
// point screen under Xvfb at 1920 x 1080 (no GPU), medians of 3 runs of a minute:
// software 0.07 s of CPU a minute and 67 MB resident; Qt's default (OpenGL on llvmpipe)
// 0.86 s and 158 MB, about 12 times the CPU and 2.4 times the memory.
void chooseSceneGraphBackend(int argc, char **argv)
{
    if (hasSwitch(argc, argv, "--gpu") || qEnvironmentVariableIsSet("QT_QUICK_BACKEND")
        || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

int fail(const QString &message)
{
    std::fprintf(stderr, "tarvo_checkin: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    chooseSceneGraphBackend(argc, argv);
    const bool kiosk = hasSwitch(argc, argv, "--kiosk");
    QGuiApplication application(argc, argv);

    // Never unloaded: the application's types and statics live until the process ends.
    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/data/libapp.so"));
    if (!library.load())
        return fail(QStringLiteral("cannot load the application: %1").arg(library.errorString()));
    const auto start = reinterpret_cast<StartFunction>(library.resolve("tarvo_app_start"));
    const auto finish = reinterpret_cast<FinishFunction>(library.resolve("tarvo_app_finish"));
    for (const auto &[found, name] :
         {std::pair{start != nullptr, "tarvo_app_start"}, std::pair{finish != nullptr, "tarvo_app_finish"}}) {
        if (!found)
            return fail(QStringLiteral("%1 has no %2").arg(library.fileName(), QLatin1String(name)));
    }

    QQuickWindow *window = start(argc, argv);
    if (!window) {
        finish();
        return fail(QStringLiteral("the application made no window"));
    }

    int code = 0;
    {
        const ScreenSaverInhibit awake(QStringLiteral("tarvo_checkin"),
                                       QStringLiteral("the shift check-in code is on screen"));
        window->setMinimumSize(QSize(800, 600));
        attachFrameLog(window);
        if (kiosk) {
            // The whole screen, also where no window manager sizes a full-screen window
            // (a kiosk session, Xvfb).
            window->setGeometry(window->screen()->geometry());
            window->showFullScreen();
        } else
            window->showMaximized();
        QGuiApplication::setQuitOnLastWindowClosed(true);
        code = QGuiApplication::exec();
    }
    finish();
    return code;
}
