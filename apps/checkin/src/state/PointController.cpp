#include "PointController.h"

#include "api/PinnedClient.h"
#include "api/PointLog.h"
#include "state/PointAdmin.h"
#include "connect/NetworkJoin.h"
#include "net/UrlText.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/Strings.h"
#include "platform/Detached.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"

using namespace std::chrono_literals;

namespace {

std::chrono::milliseconds steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

PointController::PointController(CorvatLanguage *language, NetworkJoin *join, PrefsStore *prefs,
                                 CorvatThemeChoice *themeChoice, PointControllerOptions options, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_secure(options.secure ? std::move(options.secure) : std::make_unique<KeychainSecureStore>())
    , m_join(join)
    , m_language(language)
    , m_themeChoice(themeChoice)
    , m_clock(options.clock ? std::move(options.clock) : [] { return QDateTime::currentDateTimeUtc(); })
    , m_monotonic(options.monotonic ? std::move(options.monotonic) : steadyNow)
    , m_retry(options.retry)
    , m_apiTimeout(options.apiTimeout)
    , m_storeRetry(options.storeRetry)
    , m_probes(options.probes)
    , m_administration(std::make_unique<PointAdmin>(this))
{
    connect(m_administration.get(), &PointAdmin::adminChanged, this, &PointController::_publish);
    m_storeTimer.setSingleShot(true);
    connect(&m_storeTimer, &QTimer::timeout, this, [this] { runDetached(_readStoreAgain()); });
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // A wait longer than the timer takes at a time goes on without a request.
        const std::chrono::milliseconds left = m_due - monotonic();
        if (left > 0ms) {
            m_timer.start(std::min(left, std::chrono::milliseconds(longestWait)));
            // The device record is read again meanwhile, the code only when it is due.
            if (bound() && m_device)
                runDetached(_recheckDevice());
            return;
        }
        if (bound())
            runDetached(_tick());
    });
    m_probeTimer.setSingleShot(true);
    m_probeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_probeTimer, &QTimer::timeout, this, [this] { runDetached(_probe()); });
    connect(m_language, &CorvatLanguage::valueChanged, this, &PointController::_languageChanged);
    // What the screens see before the first change.
    m_shown = _shownNow();
}

PointController::~PointController() = default;

const Strings &PointController::s() const
{
    return stringsFor(m_language->value());
}

std::optional<QString> PointController::notice() const
{
    if (!m_notice)
        return std::nullopt;
    return (s().*(*m_notice))();
}

int PointController::secondsLeft() const
{
    return m_code ? m_code->secondsLeft(serverNow()) : 0;
}

bool PointController::awaitingRenewal() const
{
    if (!m_code || m_code->isStatic || m_link == PointLink::Offline)
        return false;
    return refreshing() || (timerPending() && m_due - monotonic() <= 1s);
}

QDateTime PointController::serverNow() const
{
    return m_serverClock.serverTime(monotonic()).value_or(now());
}

QNetworkAccessManager *PointController::_client()
{
    if (!m_client)
        m_client = pinnedClient(
            [this]() -> std::optional<EdgePin> {
                if (!m_device || !m_device->branchEdgeUrl || !m_edgeFingerprint)
                    return std::nullopt;
                return EdgePin{*m_device->branchEdgeUrl, *m_edgeFingerprint};
            },
            this);
    return m_client;
}

std::shared_ptr<const PointApi> PointController::_api(const QString &base, const std::optional<QString> &token,
                                                      const QString &route)
{
    auto made = std::make_shared<PointApi>(base, token, route, m_language, _client());
    made->timeout = m_apiTimeout;
    return made;
}

QCoro::Task<> PointController::start()
{
    const QPointer<PointController> self(this);
    // 1. The stored server address; a failed read is nothing stored.
    std::optional<QString> coreUrl;
    try {
        coreUrl = co_await m_prefs->read(QStringLiteral("coreUrl"));
    } catch (const std::exception &error) {
        qCWarning(tarvoState) << "the stored server address cannot be read:" << error.what();
    }
    if (!self)
        co_return;
    const auto joined = m_join->link();
    // 2-3.
    m_manualAddress = coreUrl.has_value() && !joined;
    m_serverUrl = joined ? joined->serverUrl : coreUrl.value_or(QString());

    // 4. The device token; an unreadable store starts the point unbound and says so.
    //    With an address stored the store is read again until it opens: a kiosk's
    //    keyring may open after the point starts (_readStoreAgain).
    const StoredToken stored = co_await _readToken();
    if (!self)
        co_return;
    const std::optional<QString> &token = stored.token;
    if (!stored.readable) {
        m_notice = &Strings::secureStore;
        m_storeAddress = m_serverUrl;
        if (!m_serverUrl.isEmpty())
            m_storeTimer.start(m_storeRetry);
    }

    // 5. A stored binding: load the device and the first code.
    if (token && !m_serverUrl.isEmpty()) {
        m_api = _api(m_serverUrl, token, QStringLiteral("CLOUD"));
        co_await _loadDevice();
        if (!self)
            co_return;
    }

    // 6.
    m_loading = false;
    _publish();
}

QCoro::Task<> PointController::_readStoreAgain()
{
    // Bound meanwhile, or another address chosen: the waiting ends.
    const auto over = [this] { return m_api || m_serverUrl.isEmpty() || m_serverUrl != m_storeAddress; };
    if (over())
        co_return;
    const QPointer<PointController> self(this);
    const StoredToken stored = co_await _readToken();
    if (!self || over())
        co_return;
    if (!stored.readable) {
        m_storeTimer.start(m_storeRetry);
        co_return;
    }
    // Readable: the stored binding, as at start-up, or none.
    m_notice.reset();
    if (stored.token) {
        m_api = _api(m_serverUrl, stored.token, QStringLiteral("CLOUD"));
        co_await _loadDevice();
        if (!self)
            co_return;
    }
    _publish();
}

QCoro::Task<PointController::StoredToken> PointController::_readToken()
{
    StoredToken stored;
    try {
        stored.token = co_await m_secure->readToken();
        stored.readable = true;
    } catch (const std::exception &error) {
        qCWarning(tarvoState) << "the device token cannot be read:" << error.what();
        stored.readable = false;
    }
    co_return stored;
}

PointController::Binding PointController::_binding()
{
    return Binding{QPointer<PointController>(this), m_api};
}

bool PointController::Binding::holds() const
{
    const PointController *const controller = self.data();
    return controller != nullptr && controller->m_api.get() == api.get();
}

QCoro::Task<> PointController::_loadDevice()
{
    const Binding binding = _binding();
    if (!binding.api)
        co_return;
    enum class Failed { none, unauthorized, server, offline, unexpected } failed = Failed::none;
    try {
        // 1-2.
        const QJsonObject body = co_await deviceRecordOf(binding.api);
        // An answer for a binding that is no longer in force is dropped.
        if (!binding.holds())
            co_return;
        if (body.value(QStringLiteral("kind")).toString() != u"CHECKIN_POINT") {
            co_await _forget(&Strings::notAPoint);
            co_return;
        }
        // 3.
        const auto loaded = PointDevice::fromJson(body);
        if (!loaded)
            throw MalformedAnswer("the device record does not read");
        m_device = loaded;
        m_edgeFingerprint = loaded->branchEdgeFingerprint;
        m_deviceCheckedAt = m_monotonic();
        // 4.
        co_await refresh();
    } catch (const ApiException &error) {
        failed = error.status == 401 ? Failed::unauthorized : Failed::server;
    } catch (const OfflineException &) {
        failed = Failed::offline;
    } catch (const std::exception &error) {
        // A body that is not a device record, or an error body that breaks the
        // protocol: the point stays bound and tries again like after a server error.
        qCWarning(tarvoState) << "the device record does not read:" << error.what();
        failed = Failed::unexpected;
    }
    // 5. Only for the binding the failure belongs to.
    if (failed == Failed::none || !binding.holds())
        co_return;
    switch (failed) {
    case Failed::none: break;
    case Failed::unauthorized: co_await _forget(&Strings::deviceRevoked, true); break;
    case Failed::offline:
        m_link = PointLink::Offline;
        _schedule(m_retry);
        break;
    case Failed::server:
    case Failed::unexpected: _schedule(m_retry); break;
    }
}

std::vector<std::shared_ptr<const PointApi>> PointController::_routes()
{
    // 1.
    if (!m_api)
        return {};
    // 2.
    auto cloud = _api(m_serverUrl, m_api->deviceToken, QStringLiteral("CLOUD"));
    // 3. The branch edge server, only over https with a known fingerprint.
    if (m_device && m_device->branchEdgeUrl && m_device->branchEdgeFingerprint
        && m_device->branchEdgeUrl->startsWith(QStringLiteral("https://"))) {
        const QString &edgeUrl = *m_device->branchEdgeUrl;
        const QString edgeBase = edgeUrl.endsWith(QStringLiteral("/api/v1"))
            ? edgeUrl
            : withoutTrailingSlashes(edgeUrl) + QStringLiteral("/api/v1");
        return {_api(edgeBase, m_api->deviceToken, QStringLiteral("EDGE")), cloud};
    }
    // 4.
    return {cloud};
}

QCoro::Task<> PointController::_forget(std::optional<Strings::Text> notice, bool wasRevoked)
{
    const Binding binding = _binding();
    // 1-2.
    m_timer.stop();
    m_probeTimer.stop();
    m_revoked = wasRevoked;
    // 3. A token that cannot be deleted is forgotten all the same.
    try {
        co_await m_secure->deleteToken();
    } catch (const std::exception &error) {
        qCWarning(tarvoState) << "the device token cannot be deleted, forgotten all the same:" << error.what();
    }
    // A binding made meanwhile stays.
    if (!binding.holds())
        co_return;
    // 4-5.
    m_api.reset();
    m_device.reset();
    m_code.reset();
    m_link = PointLink::Online;
    m_notice = notice;
    _publish();
}

void PointController::_languageChanged()
{
    _publish();
    if (bound() && m_device)
        runDetached(refresh());
}

QCoro::Task<> PointController::_recheckDevice()
{
    const Binding binding = _binding();
    if (!binding.api)
        co_return;
    // 2. Re-read the device record every five minutes (on the monotonic clock: a local
    // clock set back does not hold it off).
    if (m_deviceCheckedAt && m_monotonic() - *m_deviceCheckedAt >= deviceRecheck) {
        m_deviceCheckedAt = m_monotonic();
        bool wasRevoked = false;
        try {
            const QJsonObject body = co_await deviceRecordOf(binding.api);
            if (!binding.holds())
                co_return;
            // A record that does not read keeps the one already known.
            if (const auto loaded = PointDevice::fromJson(body)) {
                m_device = loaded;
                m_edgeFingerprint = loaded->branchEdgeFingerprint;
            }
        } catch (const ApiException &error) {
            wasRevoked = error.status == 401;
        } catch (const std::exception &error) {
            // Other server errors, no connection, or a malformed answer: go on.
            qCWarning(tarvoState) << "the device record was not read again:" << error.what();
        }
        if (!binding.holds())
            co_return;
        if (wasRevoked) {
            co_await _forget(&Strings::deviceRevoked, true);
            co_return;
        }
    }
}

QCoro::Task<> PointController::refresh()
{
    // 1.
    const Binding binding = _binding();
    if (!binding.api)
        co_return;
    InFlight inFlight(this);

    // 2. Re-read the device record every five minutes.
    QCoro::Task<> rechecking = _recheckDevice();
    co_await std::move(rechecking);
    if (!binding.holds())
        co_return;

    // 3. Each route in turn, the branch edge server first.
    for (const auto &route : _routes()) {
        int refusedWith = 0;
        try {
            // 3.1-3.2
            const std::chrono::milliseconds sent = monotonic();
            const Answer answer = co_await route->get(QStringLiteral("/shift-qr/current"));
            const std::chrono::milliseconds arrived = monotonic();
            if (!binding.holds())
                co_return;
            const QJsonObject body = objectOf(answer);
            const QDateTime localArrived = now();
            auto fetched = PointCode::fromJson(body, 0ms);
            if (!fetched)
                throw MalformedAnswer("the shift code does not read");
            // Only a code's answer tells the time of the server the codes come from.
            m_serverClock.answered(answer.date, sent, arrived);
            if (const auto serverArrived = m_serverClock.serverTime(arrived))
                fetched->offset = std::chrono::milliseconds(localArrived.msecsTo(*serverArrived));
            m_code = fetched;
            m_codeRoute = route;
            m_link = body.value(QStringLiteral("byEdge")) == QJsonValue(true) ? PointLink::ByEdge : PointLink::Online;
            inFlight.end();
            _publish();
            // 3.3-3.4 On the lower bound of the server's time: never before its renewal.
            _schedule(nextRefreshDelay(*m_code, serverNow()), !m_code->isStatic);
            _planProbe();
            co_return;
        } catch (const ApiException &error) {
            // 3.5-3.7
            if (error.status == 401 || error.status == 403)
                refusedWith = error.status;
        } catch (const std::exception &error) {
            // Offline, or an answer that does not read: the next route.
            qCWarning(tarvoState) << "route" << route->route << "gave no code:" << error.what();
        }
        if (!binding.holds())
            co_return;
        if (refusedWith == 401) {
            co_await _forget(&Strings::deviceRevoked, true);
            co_return;
        }
        if (refusedWith == 403) {
            co_await _forget(&Strings::notAPoint);
            co_return;
        }
    }

    // 4. No route answered.
    m_link = PointLink::Offline;
    m_probeTimer.stop();
    inFlight.end();
    if (m_code && !m_code->isStatic && m_code->expiredBy(serverNow(), offlineGrace))
        m_code.reset();
    _publish();
    _schedule(m_retry);
}

PointController::InFlight::InFlight(PointController *refreshed) : controller(refreshed)
{
    ++refreshed->m_refreshing;
}

void PointController::InFlight::end()
{
    if (PointController *refreshed = controller.data())
        --refreshed->m_refreshing;
    controller.clear();
}

void PointController::_schedule(std::chrono::milliseconds delay, bool renewal)
{
    // Restarting the one timer cancels what was pending. A wait longer than
    // longestWait is taken in steps, so the timer never takes more than it can hold.
    m_due = monotonic() + delay;
    m_renewalPending = renewal;
    m_renewalFloor = monotonic() + shortestRefreshDelay;
    m_timer.start(std::min(delay, std::chrono::milliseconds(longestWait)));
}

void PointController::_planProbe()
{
    m_probeTimer.stop();
    // Only while a rotating code is renewed from an answering server.
    if (!m_probes || m_probing || !bound() || !m_device || !m_code || m_code->isStatic || m_link == PointLink::Offline
        || !m_codeRoute)
        return;
    const std::chrono::milliseconds at = monotonic();
    if (const auto probeAt = m_serverClock.probeAt(at)) {
        m_probeDue = *probeAt;
        m_probeTimer.start(*probeAt - at);
    }
}

QCoro::Task<> PointController::_probe()
{
    const Binding binding = _binding();
    const std::shared_ptr<const PointApi> route = m_codeRoute;
    if (m_probing || !binding.api || !route || !m_code || m_code->isStatic || m_link == PointLink::Offline)
        co_return;
    // The device record, for its "date" alone: the five-minute re-check stays the one
    // reader of the record (and of a revocation), and a probe that fails changes nothing.
    m_probing = true;
    const std::chrono::milliseconds sent = monotonic();
    std::optional<QDateTime> date;
    bool dated = false;
    try {
        date = (co_await route->get(QStringLiteral("/devices/me"))).date;
        dated = true;
    } catch (const ApiException &error) {
        // The server's own refusal dates itself as well (a branch edge server serves
        // the codes alone).
        date = error.date;
        dated = true;
    } catch (const std::exception &error) {
        // Nothing changes; the next code's answer plans the probes again.
        qCDebug(tarvoState) << "a probe of the server's time was not answered:" << error.what();
    }
    if (!binding.self)
        co_return;
    const std::chrono::milliseconds arrived = monotonic();
    m_probing = false;
    // Only for the binding and the server it was sent for.
    if (!dated || !date || !binding.holds() || !m_codeRoute || m_codeRoute->baseUrl != route->baseUrl)
        co_return;
    const QDateTime before = serverNow();
    m_serverClock.answered(date, sent, arrived, true);
    qCDebug(tarvoState) << "the server's time probed: bounds" << m_serverClock.width()->count() << "ms wide";
    // The pending renewal is a moment on the server's clock: it moves with the estimate,
    // and keeps the shortest wait after the answer it was set by.
    const std::chrono::milliseconds moved(before.msecsTo(serverNow()));
    if (m_renewalPending && timerPending() && !refreshing() && moved != 0ms) {
        m_due = std::max(m_due - moved, m_renewalFloor);
        m_timer.start(std::clamp(m_due - monotonic(), 0ms, std::chrono::milliseconds(longestWait)));
    }
    _planProbe();
}

QCoro::Task<> PointController::_tick()
{
    const QPointer<PointController> self(this);
    if (m_device) {
        co_await refresh();
    } else {
        co_await _loadDevice();
        if (self)
            _publish();
    }
}

// --- What the screens read ------------------------------------------------------------

PointController::Shown PointController::_shownNow() const
{
    Shown shown;
    shown.loading = m_loading;
    shown.bound = bound();
    shown.device = m_device;
    shown.hasCode = m_code.has_value();
    if (m_code) {
        shown.qr = m_code->qr;
        shown.refreshAt = m_code->refreshAt;
        shown.staticCode = m_code->isStatic;
    }
    shown.link = m_link;
    shown.revoked = m_revoked;
    shown.notice = notice();
    shown.serverUrl = m_serverUrl;
    shown.manualAddress = m_manualAddress;
    shown.networkLinked = networkLinked();
    shown.networkName = networkName();
    shown.networkLogo = networkLogo();
    shown.adminSignedIn = adminSignedIn();
    shown.adminName = adminName();
    if (const auto &admin = m_administration->admin())
        shown.branches = admin->branches;
    return shown;
}

void PointController::_publish()
{
    const Shown was = std::exchange(m_shown, _shownNow());
    const Shown &is = m_shown;
    if (was.loading != is.loading)
        emit loadingChanged();
    if (was.bound != is.bound || was.device != is.device)
        emit deviceChanged();
    // A code renewed with the same text still moves the countdown's turn.
    if (was.hasCode != is.hasCode || was.qr != is.qr || was.refreshAt != is.refreshAt
        || was.staticCode != is.staticCode)
        emit codeChanged();
    if (was.link != is.link)
        emit linkChanged();
    if (was.revoked != is.revoked || was.notice != is.notice)
        emit noticeChanged();
    if (was.serverUrl != is.serverUrl || was.manualAddress != is.manualAddress || was.networkLinked != is.networkLinked
        || was.networkName != is.networkName || was.networkLogo != is.networkLogo)
        emit serverChanged();
    if (was.adminSignedIn != is.adminSignedIn || was.adminName != is.adminName || was.branches != is.branches)
        emit adminChanged();
    emit changed();
}

bool PointController::networkLinked() const
{
    return m_join->link().has_value();
}

QString PointController::networkName() const
{
    return m_join->link() ? m_join->link()->name : QString();
}

QByteArray PointController::networkLogo() const
{
    return m_join->link() ? m_join->link()->logo.value_or(QByteArray()) : QByteArray();
}

bool PointController::adminSignedIn() const
{
    return m_administration->admin().has_value();
}

QString PointController::adminName() const
{
    const auto &admin = m_administration->admin();
    return admin ? admin->displayName : QString();
}

QVariantList PointController::branchList() const
{
    return m_administration->branchList();
}

// --- QML ---------------------------------------------------------------------------------

namespace {

QCoro::Task<> reported(QPointer<PointController> self, QString operation, QCoro::Task<> running,
                       std::function<void(PointController *, QString, PointFailure)> emitFinished)
{
    std::exception_ptr error;
    try {
        co_await std::move(running);
    } catch (...) {
        // Any failure at all is told to the screen, which maps it to a text.
        error = std::current_exception();
    }
    if (PointController *const controller = self.data())
        emitFinished(controller, operation, PointFailure::of(error));
}

QCoro::Task<> ignoringStep(QCoro::Task<bool> running)
{
    co_await std::move(running);
}

} // namespace

void PointController::_report(QString operation, QCoro::Task<> running)
{
    // The task already runs; its end is reported when it comes (never before the
    // caller has returned, so a QML handler connected after the call still hears it).
    reported(QPointer<PointController>(this), std::move(operation), std::move(running),
             [](PointController *controller, QString name, PointFailure failure) {
                 QMetaObject::invokeMethod(
                     controller, [controller, name, failure] { emit controller->operationFinished(name, failure); },
                     Qt::QueuedConnection);
             });
}

void PointController::startBind(const QString &restaurantId, const QString &name)
{
    _report(QStringLiteral("bind"), m_administration->bind(restaurantId, name));
}

void PointController::startOtherAdmin()
{
    _report(QStringLiteral("otherAdmin"), m_administration->otherAdmin());
}

void PointController::startLeaveNetwork()
{
    _report(QStringLiteral("leaveNetwork"), m_administration->leaveNetwork());
}

void PointController::startConnectByAddress(const QString &text)
{
    _report(QStringLiteral("connectByAddress"), m_administration->connectByAddress(text));
}

void PointController::startDisconnect(const QString &login, const QString &password)
{
    _report(QStringLiteral("disconnect"), ignoringStep(m_administration->disconnect(login, password)));
}

void PointController::requestBindAgain()
{
    m_administration->bindAgain();
}
