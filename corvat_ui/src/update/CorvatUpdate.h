#pragma once

#include "net/HttpExchange.h"
#include "platform/BuildAddresses.h"
#include "update/AppVersion.h"
#include "update/InstallerFetch.h"
#include "update/WindowsUpdateInstaller.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// Keeps the running application current and tells the screens what to show about it:
// the version the point's server still accepts, the server's environment word, a newer
// installer downloaded, verified and kept in the background, and running it (once by
// itself at the next start, or when the user presses the update button).
//
// One instance lives for the whole run: built and prepared before the first screen,
// started after it. Every change the screens show is announced with changed().
class CorvatUpdate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    Q_PROPERTY(QString state READ stateName NOTIFY changed)
    Q_PROPERTY(bool launching MEMBER launching NOTIFY changed)
    Q_PROPERTY(bool dismissed MEMBER dismissed NOTIFY changed)
    Q_PROPERTY(bool checking MEMBER checking NOTIFY changed)
    Q_PROPERTY(bool blocked READ blocked NOTIFY changed)
    Q_PROPERTY(bool testServer READ testServer NOTIFY changed)
    Q_PROPERTY(QString requiredVersion READ requiredVersionText NOTIFY changed)
    Q_PROPERTY(bool storeFailed MEMBER storeFailed NOTIFY changed)
    Q_PROPERTY(QString version MEMBER version CONSTANT)
    Q_PROPERTY(qint64 build MEMBER build CONSTANT)
    // Goes up on every change: a binding that reads it is evaluated again.
    Q_PROPERTY(int revision MEMBER m_revision NOTIFY changed)

public:
    enum class State { none, available, downloading, ready, installing, failed };

    using ServerAddress = std::function<std::optional<QString>()>;
    using ServerVersion = std::function<QCoro::Task<std::optional<QJsonValue>>()>;
    using Clock = std::function<QDateTime()>;
    // Registers a callback to run every time the application returns to the foreground.
    using ResumeHook = std::function<void(std::function<void()>)>;
    // Opens an address outside the application; false when it could not.
    using UrlOpener = std::function<QCoro::Task<bool>(QUrl)>;

    // The constructor the application uses.
    static CorvatUpdate *released(ServerAddress serverAddress, const CorvatAppInfo &info, ServerVersion serverVersion,
                                  QObject *parent = nullptr);
    CorvatUpdate(ServerAddress serverAddress, QString version, qint64 build, CorvatInstallSource source,
                 QString packageId, ServerVersion serverVersion, QObject *parent = nullptr);
    ~CorvatUpdate() override;

    // Derived values.
    bool enabled() const;    // the Windows installer path is active (only where it runs)
    bool downloads() const;  // the mobile download-by-hand path is active
    bool blocked() const;    // the server no longer accepts this version
    bool testServer() const; // the server reported an environment other than "production"
    bool opensStore() const;
    CorvatAppInfo info() const;

    // Operations.
    QCoro::Task<> prepare();
    QCoro::Task<> start();
    QCoro::Task<> check();
    QCoro::Task<> checkAgain();
    QCoro::Task<> install();
    void again();
    void later();
    QCoro::Task<> openStore();

    // The buttons of the screens: the operations above, not awaited.
    Q_INVOKABLE void pressInstall();
    Q_INVOKABLE void pressAgain();
    Q_INVOKABLE void pressLater();
    Q_INVOKABLE void pressCheckAgain();
    Q_INVOKABLE void pressOpenStore();

    // Fixed by the build.
    const QString appKey = QStringLiteral("checkin");
    const QString version;
    const qint64 build;
    const CorvatInstallSource source;
    const QString packageId;
    const ServerAddress serverAddress;
    const ServerVersion serverVersion;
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

    // State.
    State state = State::none;
    std::optional<AppVersion> latestRelease;
    std::optional<KeptUpdate> keptUpdate;
    bool launching = false;
    bool dismissed = false;
    bool checking = false;
    bool started = false;
    std::optional<QString> requiredVersion;
    std::optional<QString> serverEnvironment;
    std::optional<QString> lastEnvironmentAddress;
    bool openingStore = false;
    bool storeFailed = false;

    // The pending check (at most one) and the watchdog of the automatic launch.
    bool checkPending() const
    {
        return m_timer.isActive();
    }
    std::chrono::milliseconds checkDelay() const
    {
        return m_timer.intervalAsDuration();
    }
    std::optional<QDateTime> nextCheckAt;
    bool watchdogPending() const
    {
        return m_watchdog.isActive();
    }
    int resumeListeners() const
    {
        return m_resumeListeners;
    }
    int checksRunning() const
    {
        return m_checksRunning;
    }

    // Steps of the check, and of the mobile paths.
    QCoro::Task<bool> _askServer();
    QCoro::Task<> _askEnvironment();
    QCoro::Task<> _download(bool loud);
    QCoro::Task<> _findFile(bool loud);
    QCoro::Task<> _downloadInBrowser();
    QCoro::Task<QList<QUrl>> _storeLinks();
    QCoro::Task<std::optional<qint64>> _appStoreId();
    QCoro::Task<bool> _tryOpen(QList<QUrl> links);
    void _launchDidNotHappen();

    static bool sound(const KeptUpdate &update);
    // Tells the screens that something they show has changed.
    void notify();
    static QString stateName(State state);

signals:
    void changed();

private:
    QString stateName() const
    {
        return stateName(state);
    }
    QString requiredVersionText() const
    {
        return requiredVersion.value_or(QString());
    }
    void setState(State next);
    void _registerResume();
    QNetworkAccessManager *_client();
    // The release's installer, streamed and verified on a thread of its own.
    QCoro::Task<InstallerDownload> _fetchInstaller(AppVersion release);
    // Answers other than the installer are small: larger ones are not read.
    QCoro::Task<HttpResponse> _get(QUrl url, std::chrono::milliseconds timeout,
                                   std::optional<qint64> limit = maxAnswerBytes);

    // Every step that waits looks at it on waking: once the controller is gone, it ends
    // without touching it (a reply destroyed with the controller's client wakes its wait).
    using Life = std::weak_ptr<const char>;
    std::shared_ptr<const char> m_life = std::make_shared<const char>('\0');
    QTimer m_timer;
    QTimer m_watchdog;
    int m_resumeListeners = 0;
    int m_checksRunning = 0;
    int m_revision = 0;
    bool m_away = false;
    bool m_fetching = false; // a download step is under way, manifest included
    QPointer<InstallerFetch> m_fetch;
    QNetworkAccessManager *m_ownClient = nullptr;
};

using CorvatUpdateState = CorvatUpdate::State;
