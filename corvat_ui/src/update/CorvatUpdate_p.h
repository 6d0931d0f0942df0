#pragma once

// The inside of CorvatUpdate: its state, its settings and the steps of its check. Not
// part of the update area's interface; its own sources and the tests include it.

#include "net/HttpExchange.h"
#include "platform/BuildAddresses.h"
#include "update/AppVersion.h"
#include "update/CorvatUpdate.h"
#include "update/InstallerFetch.h"
#include "update/WindowsUpdateInstaller.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

class CorvatUpdatePrivate {
public:
    using State = CorvatUpdate::State;
    using Clock = std::function<QDateTime()>;
    // Registers a callback to run every time the application returns to the foreground.
    using ResumeHook = std::function<void(std::function<void()>)>;
    // Opens an address outside the application; false when it could not.
    using UrlOpener = std::function<QCoro::Task<bool>(QUrl)>;

    CorvatUpdatePrivate(CorvatUpdate *owner, CorvatUpdate::ServerAddress address, QString runningVersion,
                        qint64 runningBuild, CorvatInstallSource installSource, QString storePackageId,
                        CorvatUpdate::ServerVersion askVersion);
    ~CorvatUpdatePrivate();

    static CorvatUpdatePrivate *get(CorvatUpdate *update) { return update->d.get(); }
    static const CorvatUpdatePrivate *get(const CorvatUpdate *update) { return update->d.get(); }

    CorvatUpdate *const q;

    // Fixed by the build.
    const QString appKey = QStringLiteral("checkin");
    const QString version;
    const qint64 build;
    const CorvatInstallSource source;
    const QString packageId;
    const CorvatUpdate::ServerAddress serverAddress;
    const CorvatUpdate::ServerVersion serverVersion;
    const WindowsUpdateInstaller installer{};

    // Settings; tests shorten the times and point the addresses at their own servers.
    // Whether this platform downloads and runs the Windows installer: on Windows only.
    // Elsewhere the point is updated by the platform's own packages and the controller
    // only reads the required version and the environment; tests of the installer path
    // turn it on.
#ifdef Q_OS_WIN
    bool windowsInstallers = true;
#else
    bool windowsInstallers = false;
#endif
    QString manifestUrl = BuildAddresses::manifestUrl();
    QString storeLookupUrl = QStringLiteral("https://itunes.apple.com/lookup");
    QString appStoreWeb = QStringLiteral("https://apps.apple.com");
    QString playWeb = QStringLiteral("https://play.google.com");
    QString testFlightWeb = QStringLiteral("https://testflight.apple.com");
    std::optional<QString> countryCode; // the device's country; none: the system locale's
    std::chrono::milliseconds queryTimeout{std::chrono::seconds(5)};
    std::chrono::milliseconds downloadTimeout{std::chrono::seconds(600)}; // the installer's head, then its body
    std::chrono::milliseconds checkEvery{std::chrono::seconds(1800)};
    std::chrono::milliseconds retryEvery{std::chrono::seconds(60)};
    std::chrono::milliseconds launchWatchdog{std::chrono::seconds(120)};
    Clock clock = [] { return QDateTime::currentDateTimeUtc(); };
    ResumeHook onResume; // none: the application's windows becoming active again
    UrlOpener openUrl;   // none: the desktop's opener
    // For the manifest and the small answers (an installer comes through a client on its
    // fetch's own thread); none: one of its own.
    QNetworkAccessManager *client = nullptr;
    // How an installer is fetched; none: an InstallerFetch on a thread of its own. The
    // fuzz target answers from its canned network instead of reaching for the address.
    std::function<QCoro::Task<InstallerDownload>(InstallerRequest)> fetchInstaller;

    // State. What the screens show changes through the setters, which announce it.
    State state = State::none;
    bool launching = false;
    bool dismissed = false;
    bool checking = false;
    std::optional<QString> requiredVersion;
    std::optional<QString> serverEnvironment;
    bool storeFailed = false;
    void setState(State next);
    void setLaunching(bool next);
    void setDismissed(bool next);
    void setChecking(bool next);
    void setRequiredVersion(std::optional<QString> next);
    void setServerEnvironment(std::optional<QString> next);
    void setStoreFailed(bool next);

    std::optional<AppVersion> latestRelease;
    std::optional<KeptUpdate> keptUpdate;
    bool started = false;
    std::optional<QString> lastEnvironmentAddress;
    bool openingStore = false;
    // The pending check (at most one) and the watchdog of the automatic launch.
    std::optional<QDateTime> nextCheckAt;
    bool checkPending() const
    {
        return timer.isActive();
    }
    std::chrono::milliseconds checkDelay() const
    {
        return timer.intervalAsDuration();
    }
    bool watchdogPending() const
    {
        return watchdog.isActive();
    }

    // Operations of CorvatUpdate.
    QCoro::Task<> prepare();
    QCoro::Task<> start();
    QCoro::Task<> check();
    QCoro::Task<> checkAgain();
    QCoro::Task<> install();
    void again();

    // Steps of the check.
    QCoro::Task<bool> askServer();
    QCoro::Task<> askEnvironment();
    QCoro::Task<> download(bool loud);
    void launchDidNotHappen();
    void registerResume();
    static bool sound(const KeptUpdate &update);
    // Where the manifest and the installers may come from: https, or plain http to this
    // machine only (the development server).
    static bool isUpdateAddress(const QUrl &url);
    // What the error being handled says, for the log; called only inside a catch block.
    static QString caught();

    // The paths of the other install sources (CorvatUpdateMobile.cpp): the mobile
    // download by hand and the stores.
    QCoro::Task<> findFile(bool loud);
    QCoro::Task<> downloadInBrowser();
    QCoro::Task<> openStore();
    QCoro::Task<QList<QUrl>> storeLinks();
    QCoro::Task<std::optional<qint64>> appStoreId();
    QCoro::Task<bool> tryOpen(QList<QUrl> links);

    // HTTP.
    QNetworkAccessManager *httpClient();
    // The release's installer, streamed and verified on a thread of its own.
    QCoro::Task<InstallerDownload> fetchRelease(AppVersion release);
    // Answers other than the installer are small: larger ones are not read.
    QCoro::Task<HttpResponse> get(QUrl url, std::chrono::milliseconds timeout,
                                  std::optional<qint64> limit = maxAnswerBytes);

    // Every step that waits looks at it on waking: once the controller is gone, it ends
    // without touching it (a reply destroyed with the controller's client wakes its wait).
    using Life = std::weak_ptr<const char>;
    std::shared_ptr<const char> life = std::make_shared<const char>('\0');
    QTimer timer;
    QTimer watchdog;
    int resumeListeners = 0;
    int checksRunning = 0;
    bool away = false;
    bool fetching = false; // a download step is under way, manifest included
    QPointer<InstallerFetch> fetch;
    QNetworkAccessManager *ownClient = nullptr;
};
