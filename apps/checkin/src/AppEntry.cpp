// The entry of the application library: the start-up sequence, in its order, and the
// teardown in the reverse order.
#include "AppEntry.h"

#include "app/CheckinFrame.h"
#include "app/Startup.h"
#include "i18n/PointTexts.h"
#include "platform/Detached.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"
#include "state/PointController.h"
#include "theme/CorvatFonts.h"
#include "theme/NetworkTheme.h"
#include "update/CorvatUpdate.h"
#include "platform/PlatformDark.h"
#include "widgets/CorvatSharedTexts.h"

#include <QCoreApplication>
#include <QNetworkProxyFactory>
#include <QCoroTask>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {

// Stages 15 and 16: the point controller restores the binding, and only then does the
// update controller start, so that its first check already asks the point's server.
QCoro::Task<> startInOrder(QPointer<PointController> controller, QPointer<CorvatUpdate> update)
{
    // An installer kept to be started now asks no server: it does not wait.
    if (CorvatUpdate *kept = update.data(); kept != nullptr && kept->launching()) {
        QCoro::Task<> launching = kept->start();
        co_await std::move(launching);
    }
    if (controller) {
        QCoro::Task<> restoring = controller->start();
        co_await std::move(restoring);
    }
    // start() does nothing when it has run.
    if (update) {
        QCoro::Task<> starting = update->start();
        co_await std::move(starting);
    }
}

// Everything start built, in the order it was built; the members go in the reverse
// order when it is destroyed.
struct Running {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<CheckinObjects> objects;
    std::unique_ptr<NetworkThemeController> theme;
    std::unique_ptr<CorvatUpdate> update;
    std::unique_ptr<CheckinFrame> frame;
    std::unique_ptr<PlatformDark> platformDark;
    std::unique_ptr<PointTexts> texts;
    std::unique_ptr<QQuickWindow> window;
};

Running *running = nullptr;

QQuickWindow *failed(const QString &why)
{
    std::fprintf(stderr, "app: %s\n", qPrintable(why));
    delete running;
    running = nullptr;
    return nullptr;
}

} // namespace

QQuickWindow *tarvo_app_start(int argc, char **argv)
{
    // The host's arguments are not used.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (running)
        return running->window.get();
    running = new Running;

    // Every request (the point, the directory, the sign-in, the update check) goes
    // through the proxy the system names (Qt 6 does so by default where it can; said here
    // so that every platform and build of Qt does); the branch's edge server goes direct
    // (BranchProxies).
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    // 1. The user-interface engine, with the application's typeface.
    corvatLoadFonts();
    running->engine = std::make_unique<QQmlEngine>();
    running->engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // 2. A desktop has no immersive system-UI mode to ask for; the host's kiosk switch
    //    shows the window full screen.

    // The point's preferences live under its own name, whatever the host calls itself
    // (Tarvo/checkin: the registry on Windows, ~/.config/Tarvo/checkin.conf on Linux).
    if (QCoreApplication::organizationName().isEmpty()) {
        QCoreApplication::setOrganizationName(QStringLiteral("Tarvo"));
        QCoreApplication::setApplicationName(QStringLiteral("checkin"));
    }

    // 3-9. Preferences, the network link, directory and join holder, language, theme
    //      choice and the point controller.
    running->objects = QCoro::waitFor(CheckinObjects::build());
    CheckinObjects &objects = *running->objects;
    // The shared controls speak the language in force from here on.
    CorvatSharedTexts::instance()->setLanguage(objects.language());

    // 10. The network theme controller, restored from its cache.
    running->theme = std::make_unique<NetworkThemeController>(objects.textStore());
    QCoro::waitFor(running->theme->restore());

    // 11. The application information: constants of the build.
    const CorvatAppInfo info = QCoro::waitFor(CorvatAppInfo::load());
    // 12. The update controller, asking the point's server through the point controller.
    PointController *controller = objects.controller();
    running->update.reset(CorvatUpdate::released([controller] { return serverAddress(*controller); }, info,
                                                 [controller] { return serverVersion(*controller); }));
    // 13. Prepared: whether the installer kept by the last run is to be started now.
    QCoro::waitFor(running->update->prepare());

    // 14. The root of the screens.
    running->frame = std::make_unique<CheckinFrame>(objects.controller(), running->theme.get());
    // The "system" look follows the platform's dark setting, also when it changes.
    running->platformDark = std::make_unique<PlatformDark>();
    CheckinFrame *frame = running->frame.get();
    PlatformDark *platformDark = running->platformDark.get();
    frame->setPlatformDark(platformDark->dark());
    QObject::connect(platformDark, &PlatformDark::changed, frame,
                     [frame, platformDark] { frame->setPlatformDark(platformDark->dark()); });
    running->texts = std::make_unique<PointTexts>(objects.language());
    QString error;
    running->window.reset(createCheckinApp(*running->engine, objects.controller(), frame, running->texts.get(), &error,
                                           running->update.get()));
    if (!running->window)
        return failed(error);
    running->frame->start();

    // 15. The point controller starts; nobody waits for it.
    // 16. Once it has restored the binding, the update controller starts: the kept
    // installer, or the checks.
    runDetached(startInOrder(objects.controller(), running->update.get()));
    return running->window.get();
}

void tarvo_app_finish()
{
    delete running;
    running = nullptr;
}
