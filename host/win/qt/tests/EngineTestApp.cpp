// A stand-in for app.dll, for the engine adapter's tests under wine: the real program and
// the real data\tarvo_engine.dll start it as they start the application. It shows a text
// field with the focus, and writes what it sees to report.txt next to the program:
//
//   backend NAME           the scene graph backend the adapter asked for ("" for Qt's choice)
//   frame RENDERER         its window rendered a frame, with "software" or "other"
//   deleted N              a deleteLater from a Win32 timer callback (outside any Qt
//                          event) was carried out after N ms
//   typed TEXT             the field's text after two keys typed as the keyboard does,
//                          once the program's window is in front
//
// then closes the program's window. With --gpu it closes the window after 500 ms; under
// wine, which has no Direct3D device, the scene graph cannot start, and the program ends
// with exit code 1 instead.
// With --close-in-qt-wait it posts the close at the first frame and then lets Qt take
// messages without input (QEventLoop::ExcludeUserInputEvents, as Qt's own waits do), which
// takes the close off the queue too; the program must still close. With --close-in-start
// the close comes while the start waits in an event loop of its own, before the program's
// window is shown; the program must close once started. With --send-close-in-start the
// close is sent (SendMessage from another thread, as a setup does from its process) in that
// loop, and so reaches the host's window procedure directly; the program must still close.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <windows.h>

#include <cwchar>
#include <memory>

namespace {

struct Run {
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQmlEngine> engine;
    QQuickItem *field = nullptr;
    QElapsedTimer deleteClock;
    QElapsedTimer typeClock;
    bool closing = false;
    bool deleted = false;
    bool typed = false;
};
Run *run = nullptr;

void report(const QString &line)
{
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/report.txt"));
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((line + QLatin1Char('\n')).toUtf8());
}

HWND programWindow()
{
    return GetAncestor(reinterpret_cast<HWND>(run->window->winId()), GA_ROOT);
}

void closeProgram()
{
    if (run->closing)
        return;
    run->closing = true;
    PostMessageW(programWindow(), WM_CLOSE, 0, 0);
}

void typeKey(WORD key)
{
    INPUT inputs[2]{};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = key;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// Runs from the host's DispatchMessage, outside any Qt event.
void CALLBACK deleteFromWin32(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    auto *doomed = new QObject;
    QObject::connect(doomed, &QObject::destroyed, [] {
        report(QStringLiteral("deleted %1").arg(run->deleteClock.elapsed()));
        run->deleted = true;
        if (run->typed)
            closeProgram();
    });
    run->deleteClock.start();
    doomed->deleteLater();
}

void CALLBACK closeFromWin32(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    closeProgram();
}

// Keys go to the foreground window, which the program's window becomes a moment after it
// is shown: typed once it is, as a user would; then the field's text once it has both
// keys, or after 5 s.
void typeOnceInFront()
{
    if (GetForegroundWindow() != programWindow() && run->typeClock.elapsed() < 10000) {
        QTimer::singleShot(20, &typeOnceInFront);
        return;
    }
    typeKey('4');
    typeKey('2');
    run->typeClock.start();
    auto *poll = new QTimer(run->window.get());
    QObject::connect(poll, &QTimer::timeout, [poll] {
        const QString text = run->field->property("text").toString();
        if (text != QLatin1String("42") && run->typeClock.elapsed() < 5000)
            return;
        poll->stop();
        report(QStringLiteral("typed ") + text);
        run->typed = true;
        // Closed once the deferred delete is reported too, or 2 s on without it.
        if (run->deleted)
            closeProgram();
        else
            QTimer::singleShot(2000, &closeProgram);
    });
    poll->start(20);
}

// Runs from the host's DispatchMessage, outside any Qt event.
void CALLBACK closeInQtWait(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    closeProgram();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    report(QStringLiteral("closed in a Qt wait"));
}

void afterFirstFrame()
{
    const bool software = run->window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    report(QStringLiteral("frame ") + (software ? QStringLiteral("software") : QStringLiteral("other")));
    SetTimer(nullptr, 0, 10, &deleteFromWin32);
    run->typeClock.start();
    typeOnceInFront();
}

BOOL CALLBACK findHostWindow(HWND window, LPARAM found)
{
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    if (wcscmp(name, L"TarvoCheckinWindow") != 0)
        return TRUE;
    *reinterpret_cast<HWND *>(found) = window;
    return FALSE;
}

DWORD WINAPI sendClose(void *window)
{
    SendMessageW(static_cast<HWND>(window), WM_CLOSE, 0, 0);
    return 0;
}

// A close that comes while the application starts, as it waits in an event loop of its
// own (QCoro::waitFor does so); the program's window exists but is not shown yet. Posted,
// it waits in the queue; sent from another thread, the loop's wait for messages hands it
// to the host window's procedure.
void closeInStart(bool send)
{
    HWND host = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &findHostWindow, reinterpret_cast<LPARAM>(&host));
    QEventLoop loop;
    if (!send) {
        PostMessageW(host, WM_CLOSE, 0, 0);
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        report(QStringLiteral("closed in the start"));
        return;
    }
    // The loop runs until the close has been answered (the sender has ended), 5 s at most.
    const HANDLE sender = CreateThread(nullptr, 0, &sendClose, host, 0, nullptr);
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (WaitForSingleObject(sender, 0) == WAIT_OBJECT_0 || clock.elapsed() > 5000)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    const bool answered = WaitForSingleObject(sender, 0) == WAIT_OBJECT_0;
    CloseHandle(sender);
    report(answered ? QStringLiteral("close sent in the start") : QStringLiteral("close sent, not answered"));
}

} // namespace

extern "C" __declspec(dllexport) QQuickWindow *tarvo_app_start(int argc, char **argv)
{
    run = new Run;
    report(QStringLiteral("backend \"%1\"").arg(QQuickWindow::sceneGraphBackend()));
    run->window = std::make_unique<QQuickWindow>();
    run->engine = std::make_unique<QQmlEngine>();
    bool gpu = false;
    bool closeInWait = false;
    for (int i = 1; i < argc; ++i) {
        gpu = gpu || qstrcmp(argv[i], "--gpu") == 0;
        closeInWait = closeInWait || qstrcmp(argv[i], "--close-in-qt-wait") == 0;
        const bool sent = qstrcmp(argv[i], "--send-close-in-start") == 0;
        if (sent || qstrcmp(argv[i], "--close-in-start") == 0) {
            closeInStart(sent);
            return run->window.get();
        }
    }
    if (gpu) {
        SetTimer(nullptr, 0, 500, &closeFromWin32);
        return run->window.get();
    }
    if (closeInWait) {
        QObject::connect(
            run->window.get(), &QQuickWindow::frameSwapped, run->window.get(),
            [] { SetTimer(nullptr, 0, 10, &closeInQtWait); }, Qt::SingleShotConnection);
        return run->window.get();
    }

    QQmlComponent component(run->engine.get());
    component.setData("import QtQuick\nTextInput { width: 300; height: 40; focus: true; font.pixelSize: 24 }", {});
    run->field = qobject_cast<QQuickItem *>(component.create());
    if (!run->field) {
        report(QStringLiteral("qml ") + component.errorString());
        return nullptr;
    }
    run->field->setParentItem(run->window->contentItem());
    run->window->setColor(Qt::white);
    QObject::connect(run->window.get(), &QQuickWindow::frameSwapped, run->window.get(), &afterFirstFrame,
                     Qt::SingleShotConnection);
    // A window that never renders reports so and closes the program.
    QTimer::singleShot(20000, [] {
        report(QStringLiteral("no frame"));
        closeProgram();
    });
    return run->window.get();
}

extern "C" __declspec(dllexport) void tarvo_app_finish()
{
    delete run->field;
    delete run;
    run = nullptr;
}
