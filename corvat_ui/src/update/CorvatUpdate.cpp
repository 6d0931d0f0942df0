#include "CorvatUpdate.h"

#include "CorvatUpdate_p.h"
#include "net/HttpExchange.h"
#include "platform/CorvatLog.h"
#include "platform/Detached.h"
#include "update/InstallerFetch.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QHostAddress>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>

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
// A late answer is dropped when it comes; a failure is recorded and counts as none.
QCoro::Task<std::optional<QJsonValue>> versionWithin(const CorvatUpdate::ServerVersion &ask,
                                                     std::chrono::milliseconds timeout)
{
    if (!ask)
        co_return std::nullopt;
    auto race = std::make_shared<ServerVersionRace>();
    runDetached([](std::shared_ptr<ServerVersionRace> state,
                   QCoro::Task<std::optional<QJsonValue>> task) -> QCoro::Task<> {
        auto end = qScopeGuard([&state] {
            state->finished = true;
            emit state->finish.done();
        });
        try {
            state->result = co_await std::move(task);
        } catch (...) {
            qCWarning(corvatUpdate).noquote() << "the server's version answer failed:" << CorvatUpdatePrivate::caught();
        }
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

bool isEnvironmentWord(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_-]{0,31}")));
    return pattern.match(text).hasMatch();
}

// Stores `next` in `field`; true when that changed it.
template<typename T>
bool assign(T &field, T next)
{
    if (field == next)
        return false;
    field = std::move(next);
    return true;
}

} // namespace

// --- Construction --------------------------------------------------------------------

CorvatUpdatePrivate::CorvatUpdatePrivate(CorvatUpdate *owner, CorvatUpdate::ServerAddress address,
                                         QString runningVersion, qint64 runningBuild, CorvatInstallSource installSource,
                                         QString storePackageId, CorvatUpdate::ServerVersion askVersion)
    : q(owner)
    , version(std::move(runningVersion))
    , build(runningBuild)
    , source(installSource)
    , packageId(std::move(storePackageId))
    , serverAddress(std::move(address))
    , serverVersion(std::move(askVersion))
{
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, q, [this] { runDetached(check()); });
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, q, [this] { launchDidNotHappen(); });
}

CorvatUpdatePrivate::~CorvatUpdatePrivate()
{
    // A fetch under way ends at once, and its step with it, without touching this.
    if (fetch)
        fetch->cancel();
}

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
    , d(std::make_unique<CorvatUpdatePrivate>(this, std::move(address), std::move(runningVersion), runningBuild,
                                              installSource, std::move(storePackageId), std::move(askVersion)))
{
}

CorvatUpdate::~CorvatUpdate() = default;

// --- What it shows -------------------------------------------------------------------

QString CorvatUpdate::version() const
{
    return d->version;
}

qint64 CorvatUpdate::build() const
{
    return d->build;
}

CorvatInstallSource CorvatUpdate::source() const
{
    return d->source;
}

QString CorvatUpdate::packageId() const
{
    return d->packageId;
}

CorvatAppInfo CorvatUpdate::info() const
{
    return CorvatAppInfo{d->version, d->build, d->source, d->packageId};
}

CorvatUpdate::State CorvatUpdate::state() const
{
    return d->state;
}

bool CorvatUpdate::launching() const
{
    return d->launching;
}

bool CorvatUpdate::dismissed() const
{
    return d->dismissed;
}

bool CorvatUpdate::checking() const
{
    return d->checking;
}

std::optional<QString> CorvatUpdate::requiredVersion() const
{
    return d->requiredVersion;
}

std::optional<QString> CorvatUpdate::serverEnvironment() const
{
    return d->serverEnvironment;
}

bool CorvatUpdate::storeFailed() const
{
    return d->storeFailed;
}

bool CorvatUpdate::enabled() const
{
    return d->windowsInstallers && d->source != CorvatInstallSource::server && d->build >= 1;
}

bool CorvatUpdate::downloads() const
{
    return d->source == CorvatInstallSource::server && d->build > 0;
}

bool CorvatUpdate::blocked() const
{
    return d->requiredVersion && !d->version.isEmpty() && compareAppVersions(d->version, *d->requiredVersion) < 0;
}

bool CorvatUpdate::testServer() const
{
    return d->serverEnvironment && *d->serverEnvironment != QLatin1String("production");
}

QString CorvatUpdate::stateName() const
{
    return stateName(d->state);
}

QString CorvatUpdate::requiredVersionText() const
{
    return d->requiredVersion.value_or(QString());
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

bool CorvatUpdatePrivate::isUpdateAddress(const QUrl &url)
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

QString CorvatUpdatePrivate::caught()
{
    try {
        throw;
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("an error of no known type");
    }
}

bool CorvatUpdatePrivate::sound(const KeptUpdate &update)
{
    return sha256Hex(update.bytes) == update.release.sha256;
}

void CorvatUpdatePrivate::setState(State next)
{
    if (!assign(state, next))
        return;
    emit q->stateChanged();
    emit q->changed();
}

void CorvatUpdatePrivate::setLaunching(bool next)
{
    if (!assign(launching, next))
        return;
    emit q->launchingChanged();
    emit q->changed();
}

void CorvatUpdatePrivate::setDismissed(bool next)
{
    if (!assign(dismissed, next))
        return;
    emit q->dismissedChanged();
    emit q->changed();
}

void CorvatUpdatePrivate::setChecking(bool next)
{
    if (!assign(checking, next))
        return;
    emit q->checkingChanged();
    emit q->changed();
}

void CorvatUpdatePrivate::setRequiredVersion(std::optional<QString> next)
{
    if (!assign(requiredVersion, std::move(next)))
        return;
    emit q->requiredVersionChanged();
    emit q->changed();
}

void CorvatUpdatePrivate::setServerEnvironment(std::optional<QString> next)
{
    if (!assign(serverEnvironment, std::move(next)))
        return;
    emit q->serverEnvironmentChanged();
    emit q->changed();
}

void CorvatUpdatePrivate::setStoreFailed(bool next)
{
    if (!assign(storeFailed, next))
        return;
    emit q->storeFailedChanged();
    emit q->changed();
}

// --- Start-up ------------------------------------------------------------------------

QCoro::Task<> CorvatUpdatePrivate::prepare()
{
    // 1. Only on the installer path.
    if (!q->enabled())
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
            if (!tried)
                setLaunching(true);
            setState(tried ? State::ready : State::installing);
            co_return;
        }
        // 4. Not newer, or damaged.
        co_await installer.forget(appKey);
    } catch (...) {
        // 5. Nothing changes.
        qCWarning(corvatUpdate).noquote() << "the kept update could not be read or forgotten:" << caught();
    }
}

QCoro::Task<> CorvatUpdatePrivate::start()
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
            qCWarning(corvatUpdate).noquote() << "the kept installer did not start:" << caught();
            launched = false;
        }
        if (launched)
            watchdog.start(launchWatchdog);
        else
            launchDidNotHappen();
        co_return;
    }
    // 3. Checking, now and on every return to the foreground.
    registerResume();
    co_await check();
}

void CorvatUpdatePrivate::launchDidNotHappen()
{
    watchdog.stop();
    // Ready first: the launch cover gives way to the bar's offer, never to "updating".
    setState(State::ready);
    setLaunching(false);
    if (resumeListeners == 0) {
        registerResume();
        runDetached(check());
    }
}

void CorvatUpdatePrivate::registerResume()
{
    if (resumeListeners > 0)
        return;
    ++resumeListeners;
    if (onResume) {
        onResume([this] { runDetached(check()); });
        return;
    }
    // On the desktop the application returns when one of its windows becomes active
    // again after it was not.
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui)
        return;
    away = gui->applicationState() != Qt::ApplicationActive;
    QObject::connect(gui, &QGuiApplication::applicationStateChanged, q, [this](Qt::ApplicationState now) {
        if (now != Qt::ApplicationActive) {
            away = true;
        } else if (away) {
            away = false;
            runDetached(check());
        }
    });
}

// --- The check cycle -------------------------------------------------------------

QCoro::Task<> CorvatUpdatePrivate::check()
{
    const Life alive = life;
    ++checksRunning;
    auto ended = qScopeGuard([this, alive] {
        if (!alive.expired())
            --checksRunning;
    });
    // 1. This cycle sets the next one.
    timer.stop();
    // 2. The server's accepted versions.
    const bool answered = co_await askServer();
    if (alive.expired())
        co_return;
    // 3. The server's environment.
    co_await askEnvironment();
    if (alive.expired())
        co_return;
    // 4. A newer installer, quietly.
    co_await download(false);
    if (alive.expired())
        co_return;
    // 5. The next check: later when the server answered, soon when it did not.
    if (started) {
        const std::chrono::milliseconds delay = answered ? checkEvery : retryEvery;
        timer.start(delay);
        nextCheckAt = clock().addMSecs(delay.count());
    }
}

QCoro::Task<> CorvatUpdatePrivate::checkAgain()
{
    if (checking)
        co_return;
    setChecking(true);
    const Life alive = life;
    co_await check();
    if (alive.expired())
        co_return;
    setChecking(false);
}

QCoro::Task<bool> CorvatUpdatePrivate::askServer()
{
    // 1. The server's version answer, within the time-out.
    const Life alive = life;
    const std::optional<QJsonValue> answer = co_await versionWithin(serverVersion, queryTimeout);
    if (alive.expired())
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
    // 3. Stored, and announced on a change; a server that did not answer lifts the block.
    setRequiredVersion(required);
    co_return answered;
}

QCoro::Task<> CorvatUpdatePrivate::askEnvironment()
{
    // 1. The server's address, when it is a usable one.
    const std::optional<QString> address = serverAddress ? serverAddress() : std::nullopt;
    QUrl url;
    if (address)
        url = QUrl(*address, QUrl::StrictMode);
    const bool usable = address && url.isValid()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && !url.host().isEmpty();
    std::optional<QString> word;
    const Life alive = life;
    if (usable) {
        // 2. Its word, from the same server.
        url.setPath(QStringLiteral("/.well-known/corvat-environment"));
        url.setFragment(QString());
        try {
            const HttpResponse response = co_await get(url, queryTimeout);
            if (alive.expired())
                co_return;
            const QString text = QString::fromUtf8(response.body).trimmed();
            if (response.status == 200 && isEnvironmentWord(text))
                word = text;
        } catch (...) {
            qCWarning(corvatUpdate).noquote() << "the server's environment could not be read:" << caught();
            // 3. The same server as last time keeps its word through a failure.
            if (alive.expired() || address == lastEnvironmentAddress)
                co_return;
            word.reset();
        }
    }
    // 4-5. Stored, and announced on a change.
    lastEnvironmentAddress = address;
    setServerEnvironment(word);
}

QCoro::Task<> CorvatUpdatePrivate::download(bool loud)
{
    // 1. The other install sources have paths of their own.
    if (q->downloads()) {
        co_await findFile(loud);
        co_return;
    }
    // 2. One download at a time, from the manifest on (two checks that start together,
    // at start and on the window's first activation, fetch it once), and none while
    // installing.
    if (!q->enabled() || fetching || state == State::downloading || state == State::installing)
        co_return;
    const State prior = state;
    const Life alive = life;
    fetching = true;
    auto fetchingEnds = qScopeGuard([this, alive] {
        if (!alive.expired())
            fetching = false;
    });
    try {
        // 3. The manifest's latest release, only from an address updates may come from.
        const QUrl manifestAddress(manifestUrl);
        if (!isUpdateAddress(manifestAddress)) {
            if (loud)
                setState(State::failed);
            co_return;
        }
        const HttpResponse manifest = co_await get(manifestAddress, queryTimeout);
        if (alive.expired())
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
            const InstallerDownload fetched = co_await fetchRelease(wanted);
            if (alive.expired())
                co_return;
            // 4c. Kept only when complete and its digest matches.
            if (fetched.outcome == InstallerDownload::Outcome::verified) {
                co_await installer.keep(appKey, *release, fetched.bytes);
                keptUpdate = KeptUpdate{*release, fetched.bytes, false};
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
        // 6. The manifest did not come, or the installer could not be kept.
        qCWarning(corvatUpdate).noquote() << "the update did not download:" << caught();
        if (alive.expired())
            co_return;
        if (state == State::downloading || loud)
            setState(loud ? State::failed : prior);
    }
}

// --- The buttons -----------------------------------------------------------------------

QCoro::Task<> CorvatUpdatePrivate::install()
{
    // 1. Not twice.
    if (state == State::downloading || state == State::installing)
        co_return;
    // 2. The other install sources have paths of their own.
    if (q->downloads()) {
        co_await downloadInBrowser();
        co_return;
    }
    // 3. Downloaded first when nothing is kept.
    const Life alive = life;
    if (!keptUpdate)
        co_await download(true);
    if (alive.expired())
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
        qCWarning(corvatUpdate).noquote() << "the installer did not start:" << caught();
        startedInstaller = false;
    }
    if (!startedInstaller)
        setState(State::failed);
}

void CorvatUpdatePrivate::again()
{
    if (keptUpdate)
        setState(State::ready);
    else if (latestRelease)
        setState(State::available);
    else
        setState(State::none);
}

QCoro::Task<> CorvatUpdate::prepare()
{
    return d->prepare();
}

QCoro::Task<> CorvatUpdate::start()
{
    return d->start();
}

QCoro::Task<> CorvatUpdate::check()
{
    return d->check();
}

QCoro::Task<> CorvatUpdate::checkAgain()
{
    return d->checkAgain();
}

QCoro::Task<> CorvatUpdate::install()
{
    return d->install();
}

QCoro::Task<> CorvatUpdate::openStore()
{
    return d->openStore();
}

void CorvatUpdate::again()
{
    d->again();
}

void CorvatUpdate::later()
{
    d->setDismissed(true);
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

// --- HTTP ------------------------------------------------------------------------------

QNetworkAccessManager *CorvatUpdatePrivate::httpClient()
{
    if (client)
        return client;
    if (!ownClient)
        ownClient = new QNetworkAccessManager(q);
    return ownClient;
}

QCoro::Task<InstallerDownload> CorvatUpdatePrivate::fetchRelease(AppVersion release)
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
        QCoro::Task<InstallerDownload> download = fetchInstaller(std::move(request));
        co_return co_await std::move(download);
    }
    const Life alive = life;
    const auto running = std::make_unique<InstallerFetch>(request);
    fetch = running.get();
    if (!running->done())
        co_await qCoro(running.get(), &InstallerFetch::ended);
    if (!alive.expired())
        fetch = nullptr;
    co_return running->result();
}

QCoro::Task<HttpResponse> CorvatUpdatePrivate::get(QUrl url, std::chrono::milliseconds timeout,
                                                   std::optional<qint64> limit)
{
    // A plain GET; the time-out holds for the answer's head and again for its body. A
    // redirect is followed only within the same scheme, host and port.
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    co_return co_await sendWithTimeouts(httpClient(), request, "GET", std::nullopt, timeout, timeout, limit);
}

#include "CorvatUpdate.moc"
