// data\tarvo_engine.dll: the engine of tarvo_checkin.exe over Qt. It starts the
// QGuiApplication, loads the application library `app` from the data folder, runs its
// entry on this (the main) thread, and embeds the application's window in the view
// window that the host places in its own window.
//
// Built by the main build for Windows with Qt (host/CMakeLists.txt on WIN32; here
// scripts/windows.sh cross-builds it), and tested under wine in the laid-out program with
// a stand-in application (tests/).

#include "AppEntry.h"
#include "Engine.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QLibrary>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QWindow>
#include <QtCore/private/qeventdispatcher_win_p.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

namespace {

using StartFunction = decltype(&tarvo_app_start);
using FinishFunction = decltype(&tarvo_app_finish);

constexpr const wchar_t *viewClass = L"TarvoQtView";

// Qt's software scene graph unless --gpu, QT_QUICK_BACKEND or QSG_RHI_BACKEND hands the
// choice back to Qt, as on Linux: for a clock and a QR code it is the lighter one, and
// it needs no shader compiler (Qt's Direct3D 11 shaders are compiled at run time).
void chooseSceneGraphBackend(const std::vector<std::string> &arguments)
{
    const bool gpu = std::find(arguments.begin(), arguments.end(), "--gpu") != arguments.end();
    if (gpu || qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// Qt carries out a deleteLater only from inside a Qt event or a Qt event loop. Here the
// host runs the message loop, so one called from outside both (a Win32 callback, start-up
// code) would wait for ever; this timer's event carries them out four times a second.
constexpr std::chrono::milliseconds deferredDeleteInterval{250};

// A close asked of the program's window (the desktop's, a setup's) while the application
// waits in an event loop of its own, in its start (QCoro::waitFor) or later, would be
// dispatched there: the window and the engine with it would go from inside that loop, and
// in the start the window is not even the host's yet, so the program would never end. Such
// a close is kept and handed to the host's loop, which takes it once the loop has returned.
class CloseKeeper : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        // Qt's loop offers each message here before it dispatches it; Qt's window
        // procedure offers the messages of Qt's own windows, which stay Qt's.
        auto *msg = static_cast<MSG *>(message);
        if (eventType != "windows_generic_MSG" || msg->message != WM_CLOSE || isQtWindow(msg->hwnd))
            return false;
        kept.push_back(*msg);
        return true;
    }

    std::vector<MSG> kept;

private:
    static bool isQtWindow(HWND window)
    {
        const QWindowList windows = QGuiApplication::allWindows();
        return std::any_of(windows.begin(), windows.end(), [window](QWindow *qt) {
            return qt->handle() && reinterpret_cast<HWND>(qt->winId()) == window;
        });
    }
};

// The view: a plain child window that the host sizes; the application's Qt window sits in
// it and follows its size.
class QtView : public EngineView {
public:
    QtView(int width, int height, const EngineProject &project)
    {
        static const bool registered = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = &QtView::procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = viewClass;
            return RegisterClassW(&windowClass) != 0;
        }();
        if (!registered)
            return;
        m_window = CreateWindowExW(0, viewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                                   HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!m_window)
            return;
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

        m_arguments.push_back("tarvo_checkin");
        m_arguments.insert(m_arguments.end(), project.arguments.begin(), project.arguments.end());
        for (std::string &argument : m_arguments)
            m_argv.push_back(argument.data());
        m_argv.push_back(nullptr);
        m_argc = static_cast<int>(m_arguments.size());
        chooseSceneGraphBackend(m_arguments);
        m_application = std::make_unique<QGuiApplication>(m_argc, m_argv.data());
        m_application->installNativeEventFilter(&m_closeKeeper);
        m_deferredDeletes.setInterval(deferredDeleteInterval);
        QObject::connect(&m_deferredDeletes, &QTimer::timeout,
                         [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
        m_deferredDeletes.start();

        // Never unloaded: the application's types and statics live until the process ends.
        m_library.setFileName(QString::fromStdWString(project.dataFolder) + QStringLiteral("/app"));
        if (!m_library.load()) {
            std::fprintf(stderr, "tarvo_checkin: %s\n", qPrintable(m_library.errorString()));
            return;
        }
        const auto start = reinterpret_cast<StartFunction>(m_library.resolve("tarvo_app_start"));
        m_finish = reinterpret_cast<FinishFunction>(m_library.resolve("tarvo_app_finish"));
        if (!start || !m_finish)
            return;
        m_quick = start(m_argc, m_argv.data());
        if (!m_quick)
            return;
        // A scene graph that cannot start (no Direct3D device with --gpu): unheard, Qt ends
        // the program with a fatal error, a crash to the supervisor, which starts it again
        // to fail the same way; heard and left to go on, the program hangs, even at its
        // close. It ends here as a window that could not be made, not started again.
        QObject::connect(
            m_quick, &QQuickWindow::sceneGraphError, m_quick,
            [](QQuickWindow::SceneGraphError, const QString &message) {
                std::fprintf(stderr, "tarvo_checkin: %s\n", qPrintable(message));
                std::fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 1);
            },
            Qt::DirectConnection);
        m_container = QWindow::fromWinId(reinterpret_cast<WId>(m_window));
        m_quick->setParent(m_container);
        fit(width, height);
        m_quick->show();
        // Started: a close kept meanwhile waits in the queue for the host's loop.
        for (const MSG &close : std::exchange(m_closeKeeper.kept, {}))
            PostMessageW(close.hwnd, close.message, close.wParam, close.lParam);
    }

    ~QtView() override
    {
        m_deferredDeletes.stop();
        if (m_finish)
            m_finish(); // destroys the application's window too
        delete m_container;
        m_application.reset();
        if (m_window)
            DestroyWindow(m_window);
    }

    bool ready() const { return m_quick != nullptr; }

    HWND window() const override { return m_window; }

    // Qt's own windows receive their messages directly; nothing of the host's is needed.
    std::optional<LRESULT> handleTopLevelMessage(HWND, UINT, WPARAM, LPARAM) override { return std::nullopt; }

    void onNextFrame(FrameCallback callback, void *context) override
    {
        QObject::connect(
            m_quick, &QQuickWindow::frameSwapped, m_quick, [callback, context] { callback(context); },
            Qt::SingleShotConnection);
    }

    void forceRedraw() override { m_quick->requestUpdate(); }

    // Qt's windows take the font change broadcast themselves.
    void reloadSystemFonts() override {}

    // Qt's processEvents with ExcludeUserInputEvents (or ExcludeSocketNotifiers) takes
    // input, WM_CLOSE (or socket notices) off the queue and keeps them for its own loop's
    // next round; the host's loop is the only one here, so they are handed to it, with the
    // closes kept from Qt's loops.
    std::vector<MSG> takeSetAsideMessages() override
    {
        auto *dispatcher = qobject_cast<QEventDispatcherWin32 *>(QAbstractEventDispatcher::instance());
        if (!dispatcher)
            return {};
        auto *state = static_cast<QEventDispatcherWin32Private *>(QObjectPrivate::get(dispatcher));
        std::vector<MSG> messages(state->queuedUserInputEvents.begin(), state->queuedUserInputEvents.end());
        messages.insert(messages.end(), state->queuedSocketEvents.begin(), state->queuedSocketEvents.end());
        state->queuedUserInputEvents.clear();
        state->queuedSocketEvents.clear();
        messages.insert(messages.end(), m_closeKeeper.kept.begin(), m_closeKeeper.kept.end());
        m_closeKeeper.kept.clear();
        return messages;
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        auto *view = reinterpret_cast<QtView *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_SIZE && view && view->m_quick)
            view->fit(LOWORD(lparam), HIWORD(lparam));
        // The host gives the focus to this window; the keys belong to Qt's window in it.
        if (message == WM_SETFOCUS && view && view->m_quick)
            SetFocus(reinterpret_cast<HWND>(view->m_quick->winId()));
        return DefWindowProcW(window, message, wparam, lparam);
    }

    // The view's size is in physical pixels, Qt's geometry in logical ones.
    void fit(int width, int height)
    {
        const qreal ratio = m_quick->devicePixelRatio();
        m_quick->setGeometry(0, 0, qRound(width / ratio), qRound(height / ratio));
    }

    HWND m_window = nullptr;
    std::vector<std::string> m_arguments;
    std::vector<char *> m_argv;
    int m_argc = 0;
    CloseKeeper m_closeKeeper;
    std::unique_ptr<QGuiApplication> m_application;
    QLibrary m_library;
    FinishFunction m_finish = nullptr;
    QWindow *m_container = nullptr;
    QQuickWindow *m_quick = nullptr;
    QTimer m_deferredDeletes;
};

class QtEngine : public Engine {
public:
    std::unique_ptr<EngineView> createView(int width, int height, const EngineProject &project) override
    {
        auto view = std::make_unique<QtView>(width, height, project);
        if (!view->ready())
            return nullptr;
        return view;
    }
};

} // namespace

extern "C" __declspec(dllexport) Engine *tarvo_engine()
{
    static QtEngine engine;
    return &engine;
}
