#include "CorvatUpdate.h"

#include "net/HttpExchange.h"
#include "net/JsonText.h"
#include "platform/Detached.h"
#include "update/InstallerFetch.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrlQuery>

#include <exception>
#include <memory>

namespace {

// Tells a waiting coroutine that a raced task has ended.
class Finish : public QObject {
    Q_OBJECT

signals:
    void done();
};

struct ServerVersionRace {
    Finish finish;
    bool finished = false;
    std::optional<QJsonValue> result;
};

// The server's version answer, or none when it fails or takes longer than `timeout`.
// A late answer is dropped when it comes.
QCoro::Task<std::optional<QJsonValue>> versionWithin(const CorvatUpdate::ServerVersion &ask,
                                                     std::chrono::milliseconds timeout)
{
    if (!ask)
        co_return std::nullopt;
    auto race = std::make_shared<ServerVersionRace>();
    runDetached(
        [](std::shared_ptr<ServerVersionRace> state, QCoro::Task<std::optional<QJsonValue>> task) -> QCoro::Task<> {
            auto end = qScopeGuard([&state] {
                state->finished = true;
                emit state->finish.done();
            });
            state->result = co_await std::move(task);
        }(race, ask()));
    if (!race->finished)
        co_await qCoro(&race->finish, &Finish::done, timeout);
    if (!race->finished)
        co_return std::nullopt;
    co_return race->result;
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Where the manifest and the installers may come from: https, or plain http to this
// machine only (the development server).
bool isUpdateAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    return url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || QHostAddress(url.host()).isLoopback();
}

bool isEnvironmentWord(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_-]{0,31}")));
    return pattern.match(text).hasMatch();
}

} // namespace

// --- Construction and derived values ------------------------------------------------

CorvatUpdate *CorvatUpdate::released(ServerAddress serverAddress, const CorvatAppInfo &info,
                                     ServerVersion serverVersion, QObject *parent)
{
    return new CorvatUpdate(std::move(serverAddress), info.version, info.build, info.source, info.packageId,
                            std::move(serverVersion), parent);
}

CorvatUpdate::CorvatUpdate(ServerAddress address, QString runningVersion, qint64 runningBuild,
                           CorvatInstallSource installSource, QString storePackageId, ServerVersion askVersion,
                           QObject *parent)
    : QObject(parent)
    , version(std::move(runningVersion))
    , build(runningBuild)
    , source(installSource)
    , packageId(std::move(storePackageId))
    , serverAddress(std::move(address))
    , serverVersion(std::move(askVersion))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { runDetached(check()); });
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &CorvatUpdate::_launchDidNotHappen);
}

CorvatUpdate::~CorvatUpdate()
{
    // A fetch under way ends at once, and its step with it, without touching this.
    if (m_fetch)
        m_fetch->cancel();
}

bool CorvatUpdate::enabled() const
{
    return windowsInstallers && source != CorvatInstallSource::server && build >= 1;
}

bool CorvatUpdate::downloads() const
{
    return source == CorvatInstallSource::server && build > 0;
}

bool CorvatUpdate::blocked() const
{
    return requiredVersion && !version.isEmpty() && compareAppVersions(version, *requiredVersion) < 0;
}

bool CorvatUpdate::testServer() const
{
    return serverEnvironment && *serverEnvironment != QLatin1String("production");
}

bool CorvatUpdate::opensStore() const
{
    return (source == CorvatInstallSource::googlePlay && !packageId.isEmpty())
        || source == CorvatInstallSource::appStore || source == CorvatInstallSource::testFlight;
}

CorvatAppInfo CorvatUpdate::info() const
{
    return CorvatAppInfo{version, build, source, packageId};
}

bool CorvatUpdate::sound(const KeptUpdate &update)
{
    return sha256Hex(update.bytes) == update.release.sha256;
}

QString CorvatUpdate::stateName(State which)
{
    switch (which) {
    case State::none: return QStringLiteral("none");
    case State::available: return QStringLiteral("available");
    case State::downloading: return QStringLiteral("downloading");
    case State::ready: return QStringLiteral("ready");
    case State::installing: return QStringLiteral("installing");
    case State::failed: return QStringLiteral("failed");
    }
    return {};
}

void CorvatUpdate::notify()
{
    ++m_revision;
    emit changed();
}

void CorvatUpdate::setState(State next)
{
    state = next;
    notify();
}

// --- Start-up ------------------------------------------------------------------------

QCoro::Task<> CorvatUpdate::prepare()
{
    // 1. Only on the installer path.
    if (!enabled())
        co_return;
    // What earlier runs left behind: the installers' run copies, a cut-short download.
    co_await installer.removeLeftovers(appKey);
    try {
        // 2. What is kept.
        std::optional<KeptUpdate> kept = co_await installer.kept(appKey);
        if (!kept)
            co_return;
        // 3. Newer and sound: offered, or launched when it was never tried.
        if (kept->release.isNewerThan(version, build) && sound(*kept)) {
            const bool tried = kept->tried;
            keptUpdate = std::move(kept);
            if (tried) {
                setState(State::ready);
            } else {
                launching = true;
                setState(State::installing);
            }
            co_return;
        }
        // 4. Not newer, or damaged.
        co_await installer.forget(appKey);
    } catch (...) {
        // 5. Nothing changes.
    }
}

QCoro::Task<> CorvatUpdate::start()
{
    // 1. Once.
    if (started)
        co_return;
    started = true;
    // 2. The installer kept from the last run, started once by itself. While it is
    // expected to close the application no check runs, until the watchdog gives up.
    if (launching && keptUpdate) {
        bool launched = true;
        try {
            co_await installer.tried(appKey);
            keptUpdate->tried = true;
            const KeptUpdate update = *keptUpdate;
            co_await installer.run(update.bytes, update.release.fileName());
        } catch (...) {
            launched = false;
        }
        if (launched)
            m_watchdog.start(launchWatchdog);
        else
            _launchDidNotHappen();
        co_return;
    }
    // 3. Checking, now and on every return to the foreground.
    _registerResume();
    co_await check();
}

void CorvatUpdate::_launchDidNotHappen()
{
    m_watchdog.stop();
    launching = false;
    setState(State::ready);
    if (m_resumeListeners == 0) {
        _registerResume();
        runDetached(check());
    }
}

void CorvatUpdate::_registerResume()
{
    if (m_resumeListeners > 0)
        return;
    ++m_resumeListeners;
    if (onResume) {
        onResume([this] { runDetached(check()); });
        return;
    }
    // On the desktop the application returns when one of its windows becomes active
    // again after it was not.
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui)
        return;
    m_away = gui->applicationState() != Qt::ApplicationActive;
    connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState now) {
        if (now != Qt::ApplicationActive) {
            m_away = true;
        } else if (m_away) {
            m_away = false;
            runDetached(check());
        }
    });
}

// --- The check cycle -------------------------------------------------------------

QCoro::Task<> CorvatUpdate::check()
{
    const Life life = m_life;
    ++m_checksRunning;
    auto ended = qScopeGuard([this, life] {
        if (!life.expired())
            --m_checksRunning;
    });
    // 1. This cycle sets the next one.
    m_timer.stop();
    // 2. The server's accepted versions.
    const bool answered = co_await _askServer();
    if (life.expired())
        co_return;
    // 3. The server's environment.
    co_await _askEnvironment();
    if (life.expired())
        co_return;
    // 4. A newer installer, quietly.
    co_await _download(false);
    if (life.expired())
        co_return;
    // 5. The next check: later when the server answered, soon when it did not.
    if (started) {
        const std::chrono::milliseconds delay = answered ? checkEvery : retryEvery;
        m_timer.start(delay);
        nextCheckAt = clock().addMSecs(delay.count());
    }
}

QCoro::Task<> CorvatUpdate::checkAgain()
{
    if (checking)
        co_return;
    checking = true;
    notify();
    const Life life = m_life;
    co_await check();
    if (life.expired())
        co_return;
    checking = false;
    notify();
}

QCoro::Task<bool> CorvatUpdate::_askServer()
{
    // 1. The server's version answer, within the time-out.
    const Life life = m_life;
    std::optional<QJsonValue> answer;
    try {
        answer = co_await versionWithin(serverVersion, queryTimeout);
    } catch (...) {
        answer.reset();
    }
    if (life.expired())
        co_return false;
    const bool answered = answer.has_value();
    // 2. The lowest version it accepts for this application, when it names a valid one.
    std::optional<QString> required;
    if (answer && answer->isObject()) {
        const QJsonValue versions = answer->toObject().value(QStringLiteral("minAppVersions"));
        if (versions.isObject()) {
            const QJsonValue mine = versions.toObject().value(appKey);
            if (mine.isString() && isAppVersionText(mine.toString()))
                required = mine.toString();
        }
    }
    // 3. Stored on a change; a server that did not answer lifts the block.
    if (required != requiredVersion) {
        requiredVersion = required;
        notify();
    }
    co_return answered;
}

QCoro::Task<> CorvatUpdate::_askEnvironment()
{
    // 1. The server's address, when it is a usable one.
    const std::optional<QString> address = serverAddress ? serverAddress() : std::nullopt;
    QUrl url;
    if (address)
        url = QUrl(*address, QUrl::StrictMode);
    const bool usable = address && url.isValid()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && !url.host().isEmpty();
    std::optional<QString> word;
    const Life life = m_life;
    if (usable) {
        // 2. Its word, from the same server.
        url.setPath(QStringLiteral("/.well-known/corvat-environment"));
        url.setFragment(QString());
        try {
            const HttpResponse response = co_await _get(url, queryTimeout);
            if (life.expired())
                co_return;
            const QString text = QString::fromUtf8(response.body).trimmed();
            if (response.status == 200 && isEnvironmentWord(text))
                word = text;
        } catch (...) {
            // 3. The same server as last time keeps its word through a failure.
            if (life.expired() || address == lastEnvironmentAddress)
                co_return;
            word.reset();
        }
    }
    // 4-5. Stored, and announced on a change.
    lastEnvironmentAddress = address;
    if (word != serverEnvironment) {
        serverEnvironment = word;
        notify();
    }
}

QCoro::Task<> CorvatUpdate::_download(bool loud)
{
    // 1. The mobile download-by-hand path only looks the release up.
    if (downloads()) {
        co_await _findFile(loud);
        co_return;
    }
    // 2. One download at a time, from the manifest on (two checks that start together,
    // at start and on the window's first activation, fetch it once), and none while
    // installing.
    if (!enabled() || m_fetching || state == State::downloading || state == State::installing)
        co_return;
    const State prior = state;
    const Life life = m_life;
    m_fetching = true;
    auto fetched = qScopeGuard([this, life] {
        if (!life.expired())
            m_fetching = false;
    });
    try {
        // 3. The manifest's latest release, only from an address updates may come from.
        const QUrl manifestAddress(manifestUrl);
        if (!isUpdateAddress(manifestAddress)) {
            if (loud)
                setState(State::failed);
            co_return;
        }
        const HttpResponse manifest = co_await _get(manifestAddress, queryTimeout);
        if (life.expired())
            co_return;
        std::optional<AppVersion> release =
            manifest.status == 200 ? AppVersion::latestOf(manifest.body, appKey) : std::nullopt;
        // An installer from anywhere else is no release to take.
        if (release && !isUpdateAddress(release->url))
            release.reset();
        if (release && release->isNewerThan(version, build)) {
            // 4a. Already kept.
            if (keptUpdate && keptUpdate->release.sha256 == release->sha256)
                co_return;
            // 4b. Downloaded whole, off the screens' thread, never past its size.
            setState(State::downloading);
            const AppVersion wanted = *release;
            const InstallerDownload download = co_await _fetchInstaller(wanted);
            if (life.expired())
                co_return;
            // 4c. Kept only when complete and its digest matches.
            if (download.outcome == InstallerDownload::Outcome::verified) {
                co_await installer.keep(appKey, *release, download.bytes);
                keptUpdate = KeptUpdate{*release, download.bytes, false};
                setState(State::ready);
            } else {
                // 4d.
                setState(loud ? State::failed : prior);
            }
        } else if (loud) {
            // 5. Nothing newer to install.
            setState(State::failed);
        }
    } catch (...) {
        // 6.
        if (life.expired())
            co_return;
        if (state == State::downloading || loud)
            setState(loud ? State::failed : prior);
    }
}

// --- The buttons -----------------------------------------------------------------------

QCoro::Task<> CorvatUpdate::install()
{
    // 1. Not twice.
    if (state == State::downloading || state == State::installing)
        co_return;
    // 2. The mobile download-by-hand path opens the download in the browser.
    if (downloads()) {
        co_await _downloadInBrowser();
        co_return;
    }
    // 3. Downloaded first when nothing is kept.
    const Life life = m_life;
    if (!keptUpdate)
        co_await _download(true);
    if (life.expired())
        co_return;
    // 4. Run when sound; a damaged one is forgotten.
    if (!keptUpdate)
        co_return;
    if (!sound(*keptUpdate)) {
        keptUpdate.reset();
        co_await installer.forget(appKey);
        setState(State::failed);
        co_return;
    }
    setState(State::installing);
    bool startedInstaller = true;
    try {
        const KeptUpdate update = *keptUpdate;
        co_await installer.run(update.bytes, update.release.fileName());
    } catch (...) {
        startedInstaller = false;
    }
    if (!startedInstaller)
        setState(State::failed);
}

void CorvatUpdate::again()
{
    if (keptUpdate)
        state = State::ready;
    else if (latestRelease)
        state = State::available;
    else
        state = State::none;
    notify();
}

void CorvatUpdate::later()
{
    dismissed = true;
    notify();
}

void CorvatUpdate::pressInstall()
{
    runDetached(install());
}

void CorvatUpdate::pressAgain()
{
    again();
}

void CorvatUpdate::pressLater()
{
    later();
}

void CorvatUpdate::pressCheckAgain()
{
    runDetached(checkAgain());
}

void CorvatUpdate::pressOpenStore()
{
    runDetached(openStore());
}

// --- The mobile paths ----------------------------------------------------------------

QCoro::Task<> CorvatUpdate::_findFile(bool loud)
{
    const Life life = m_life;
    try {
        const QUrl manifestAddress(manifestUrl);
        if (!isUpdateAddress(manifestAddress))
            throw std::runtime_error("the manifest's address is not one updates come from");
        const HttpResponse manifest = co_await _get(manifestAddress, queryTimeout);
        if (life.expired())
            co_return;
        const std::optional<AppVersion> release = manifest.status == 200
            ? AppVersion::latestOf(manifest.body, appKey + QStringLiteral("-android"))
            : std::nullopt;
        if (release && release->isNewerThan(version, build)) {
            latestRelease = release;
            state = State::available;
        } else if (loud) {
            state = State::failed;
        }
        notify();
    } catch (...) {
        if (!life.expired() && loud)
            setState(State::failed);
    }
}

QCoro::Task<> CorvatUpdate::_downloadInBrowser()
{
    const Life life = m_life;
    if (!latestRelease)
        co_await _findFile(true);
    if (life.expired() || !latestRelease)
        co_return;
    const QList<QUrl> links{latestRelease->url};
    const bool opened = co_await _tryOpen(links);
    if (life.expired())
        co_return;
    if (!opened)
        setState(State::failed);
}

QCoro::Task<> CorvatUpdate::openStore()
{
    if (!opensStore() || openingStore)
        co_return;
    openingStore = true;
    const Life life = m_life;
    auto clear = qScopeGuard([this, life] {
        if (!life.expired())
            openingStore = false;
    });
    const QList<QUrl> links = co_await _storeLinks();
    if (life.expired())
        co_return;
    const bool failed = !(co_await _tryOpen(links));
    if (life.expired())
        co_return;
    if (failed != storeFailed) {
        storeFailed = failed;
        notify();
    }
}

QCoro::Task<bool> CorvatUpdate::_tryOpen(QList<QUrl> links)
{
    const Life life = m_life;
    for (const QUrl &link : links) {
        if (life.expired())
            co_return false;
        try {
            const bool opened = openUrl ? co_await openUrl(link) : QDesktopServices::openUrl(link);
            if (opened)
                co_return true;
        } catch (...) {
            // The next link, then.
        }
    }
    co_return false;
}

QCoro::Task<QList<QUrl>> CorvatUpdate::_storeLinks()
{
    switch (source) {
    case CorvatInstallSource::testFlight:
        co_return QList<QUrl>{QUrl(QStringLiteral("itms-beta://")), QUrl(testFlightWeb)};
    case CorvatInstallSource::googlePlay: {
        const QString id = QString::fromLatin1(QUrl::toPercentEncoding(packageId));
        QUrl web(playWeb);
        web.setPath(QStringLiteral("/store/apps/details"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("id"), QString::fromLatin1(QUrl::toPercentEncoding(packageId)));
        web.setQuery(query);
        co_return QList<QUrl>{QUrl(QStringLiteral("market://details?id=") + id), web};
    }
    case CorvatInstallSource::appStore: {
        const Life life = m_life;
        const std::optional<qint64> id = co_await _appStoreId();
        if (life.expired())
            co_return QList<QUrl>{};
        if (!id)
            co_return QList<QUrl>{QUrl(QStringLiteral("itms-apps://"))};
        const QString path = QStringLiteral("/app/id") + QString::number(*id);
        QUrl native(appStoreWeb);
        native.setScheme(QStringLiteral("itms-apps"));
        native.setPath(path);
        QUrl web(appStoreWeb);
        web.setPath(path);
        co_return QList<QUrl>{native, web};
    }
    case CorvatInstallSource::unknown:
    case CorvatInstallSource::server:
    case CorvatInstallSource::appTester: break;
    }
    co_return QList<QUrl>{};
}

QCoro::Task<std::optional<qint64>> CorvatUpdate::_appStoreId()
{
    if (packageId.isEmpty())
        co_return std::nullopt;
    QString country = countryCode ? *countryCode : QLocale::territoryToCode(QLocale::system().territory());
    country = country.toLower();
    QList<std::optional<QString>> attempts;
    if (!country.isEmpty())
        attempts.append(country);
    attempts.append(std::nullopt);
    const Life life = m_life;
    for (const std::optional<QString> &inCountry : attempts) {
        if (life.expired())
            co_return std::nullopt;
        QUrl url(storeLookupUrl);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("bundleId"), packageId);
        if (inCountry)
            query.addQueryItem(QStringLiteral("country"), *inCountry);
        url.setQuery(query);
        try {
            const HttpResponse response = co_await _get(url, queryTimeout);
            if (response.status != 200)
                continue;
            const std::optional<QJsonValue> answer = decodeJson(response.body);
            if (!answer || !answer->isObject())
                continue;
            const QJsonArray results = answer->toObject().value(QStringLiteral("results")).toArray();
            if (results.isEmpty())
                continue;
            const QJsonValue trackId = results.first().toObject().value(QStringLiteral("trackId"));
            if (trackId.isDouble() && trackId.toDouble() == static_cast<double>(trackId.toInteger()))
                co_return trackId.toInteger();
        } catch (...) {
            // The next attempt.
        }
    }
    co_return std::nullopt;
}

// --- HTTP ------------------------------------------------------------------------------

QNetworkAccessManager *CorvatUpdate::_client()
{
    if (client)
        return client;
    if (!m_ownClient)
        m_ownClient = new QNetworkAccessManager(this);
    return m_ownClient;
}

QCoro::Task<InstallerDownload> CorvatUpdate::_fetchInstaller(AppVersion release)
{
    // No more than the manifest announces, and never more than any installer may be.
    InstallerDownload refused;
    if (release.size > maxInstallerBytes)
        co_return refused;
    InstallerRequest request;
    request.url = release.url;
    request.partPath = WindowsUpdateInstaller::join(
        {WindowsUpdateInstaller::downloadFolder(appKey), release.fileName() + QStringLiteral(".part")});
    request.sha256 = release.sha256;
    request.limit = release.size;
    request.timeout = downloadTimeout;
    if (fetchInstaller) {
        QCoro::Task<InstallerDownload> fetching = fetchInstaller(std::move(request));
        co_return co_await std::move(fetching);
    }
    const Life life = m_life;
    const auto fetch = std::make_unique<InstallerFetch>(request);
    m_fetch = fetch.get();
    if (!fetch->done())
        co_await qCoro(fetch.get(), &InstallerFetch::ended);
    if (!life.expired())
        m_fetch = nullptr;
    co_return fetch->result();
}

QCoro::Task<HttpResponse> CorvatUpdate::_get(QUrl url, std::chrono::milliseconds timeout, std::optional<qint64> limit)
{
    // A plain GET; the time-out holds for the answer's head and again for its body. A
    // redirect is followed only within the same scheme, host and port.
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    co_return co_await sendWithTimeouts(_client(), request, "GET", std::nullopt, timeout, timeout, limit);
}

#include "CorvatUpdate.moc"
