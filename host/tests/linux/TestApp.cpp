// A stand-in for the application library: exports the entry the host resolves, as
// AppEntry.h declares it, and returns a plain window that reports its state once shown
// and then closes itself. With TARVO_TEST_APP=null it makes no window. Every step is
// written to standard output for the test to read.

#include "AppEntry.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace {
QQuickWindow *window = nullptr;

const char *stateName(Qt::WindowStates state)
{
    if (state & Qt::WindowFullScreen)
        return "fullscreen";
    if (state & Qt::WindowMaximized)
        return "maximized";
    return "normal";
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

QQuickWindow *tarvo_app_start(int argc, char **argv)
{
    QByteArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments += QByteArray(" ") + argv[i];
    // What the host asked for, before a window exists: on a machine without a GPU Qt
    // falls back to software rendering later anyway.
    const bool software = QQuickWindow::sceneGraphBackend() == QLatin1String("software");
    say("start" + arguments);
    if (qgetenv("TARVO_TEST_APP") == "null")
        return nullptr;
    window = new QQuickWindow;
    QObject::connect(window, &QWindow::visibleChanged, window, [software](bool visible) {
        if (!visible)
            return;
        say(QByteArray("shown ") + stateName(window->windowStates())
            + " min=" + QByteArray::number(window->minimumWidth()) + 'x' + QByteArray::number(window->minimumHeight())
            + " backend=" + (software ? "software" : "default"));
        QTimer::singleShot(50, window, [] { window->close(); });
    });
    return window;
}

#ifndef TEST_APP_WITHOUT_FINISH
void tarvo_app_finish()
{
    say(QByteArray("finish with-application=") + (QGuiApplication::instance() ? "yes" : "no"));
    delete window;
    window = nullptr;
}
#endif
