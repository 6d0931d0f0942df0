#include "PointController.h"

#include "api/PinnedClient.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/Strings.h"
#include "platform/Detached.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"

#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

// An answer that should have carried a body of a known shape and did not.
class MalformedAnswer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QJsonObject objectBody(const Answer &answer)
{
    if (!answer.body || !answer.body->isObject())
        throw MalformedAnswer("the answer is not a JSON object");
    return answer.body->toObject();
}

} // namespace

PointController::PointController(CorvatLanguage *lang, NetworkJoin *networkJoin, PrefsStore *prefsStore,
                                 CorvatThemeChoice *choice, std::unique_ptr<SecureStore> secureStore,
                                 QObject *parent)
    : QObject(parent)
    , prefs(prefsStore)
    , secure(secureStore ? std::move(secureStore) : std::make_unique<KeychainSecureStore>())
    , join(networkJoin)
    , language(lang)
    , themeChoice(choice)
    , clock([] { return QDateTime::currentDateTimeUtc(); })
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, [this] {
        if (api && api->deviceToken)
            runDetached(_tick());
    });
    connect(language, &CorvatLanguage::valueChanged, this, &PointController::_languageChanged);
}

PointController::~PointController() = default;

const Strings &PointController::s() const
{
    return stringsFor(language->value());
}

int PointController::secondsLeft() const
{
    return code ? code->secondsLeft(now()) : 0;
}

QNetworkAccessManager *PointController::_client()
{
    if (!m_client)
        m_client = pinnedClient([this] { return edgeFingerprint; }, this);
    return m_client;
}

std::shared_ptr<const PointApi> PointController::_api(const QString &base, const std::optional<QString> &token,
                                                      const QString &route)
{
    auto made = std::make_shared<PointApi>(base, token, route, language, _client());
    made->timeout = apiTimeout;
    return made;
}

QCoro::Task<> PointController::start()
{
    // 1. The stored server address; a failed read is nothing stored.
    std::optional<QString> coreUrl;
    try {
        coreUrl = co_await prefs->read(QStringLiteral("coreUrl"));
    } catch (const std::exception &) {
    }
    const auto joined = join->link();
    // 2-3.
    manualAddress = coreUrl.has_value() && !joined;
    serverUrl = joined ? joined->serverUrl : coreUrl.value_or(QString());

    // 4. The device token; an unreadable store starts the point unbound.
    std::optional<QString> token;
    try {
        token = co_await secure->readToken();
    } catch (const std::exception &) {
        notice = s().secureStore();
    }

    // 5. A stored binding: load the device and the first code.
    if (token && !serverUrl.isEmpty()) {
        api = _api(serverUrl, token, QStringLiteral("CLOUD"));
        co_await _loadDevice();
    }

    // 6.
    loading = false;
    emit changed();
}

QCoro::Task<> PointController::_loadDevice()
{
    const auto current = api;
    if (!current)
        co_return;
    enum class Failed { none, unauthorized, server, offline, unexpected } failed = Failed::none;
    try {
        // 1-2.
        const QJsonObject body = objectBody(co_await current->get(QStringLiteral("/devices/me")));
        if (body.value(QStringLiteral("kind")).toString() != u"CHECKIN_POINT") {
            co_await _forget(s().notAPoint());
            co_return;
        }
        // 3.
        const auto loaded = PointDevice::fromJson(body);
        if (!loaded)
            throw MalformedAnswer("the device record does not read");
        device = loaded;
        edgeFingerprint = loaded->branchEdgeFingerprint;
        deviceCheckedAt = now();
        // 4.
        co_await refresh();
    } catch (const ApiException &error) {
        failed = error.status == 401 ? Failed::unauthorized : Failed::server;
    } catch (const OfflineException &) {
        failed = Failed::offline;
    } catch (const std::exception &) {
        // A body that is not a device record, or an error body that breaks the
        // protocol: the point stays bound and tries again like after a server error.
        failed = Failed::unexpected;
    }
    // 5.
    switch (failed) {
    case Failed::none:
        break;
    case Failed::unauthorized:
        co_await _forget(s().deviceRevoked(), true);
        break;
    case Failed::offline:
        link = PointLink::offline;
        _schedule(retry);
        break;
    case Failed::server:
    case Failed::unexpected:
        _schedule(retry);
        break;
    }
}

std::vector<std::shared_ptr<const PointApi>> PointController::_routes()
{
    // 1.
    if (!api)
        return {};
    // 2.
    auto cloud = _api(serverUrl, api->deviceToken, QStringLiteral("CLOUD"));
    // 3. The branch edge server, only over https with a known fingerprint.
    if (device && device->branchEdgeUrl && device->branchEdgeFingerprint
        && device->branchEdgeUrl->startsWith(QStringLiteral("https://"))) {
        static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
        const QString &edgeUrl = *device->branchEdgeUrl;
        const QString edgeBase = edgeUrl.endsWith(QStringLiteral("/api/v1"))
            ? edgeUrl
            : QString(edgeUrl).remove(trailingSlashes) + QStringLiteral("/api/v1");
        return {_api(edgeBase, api->deviceToken, QStringLiteral("EDGE")), cloud};
    }
    // 4.
    return {cloud};
}

QCoro::Task<> PointController::_forget(std::optional<QString> noticeText, bool wasRevoked)
{
    // 1-2.
    timer.stop();
    revoked = wasRevoked;
    // 3. A token that cannot be deleted is forgotten all the same.
    try {
        co_await secure->deleteToken();
    } catch (const std::exception &) {
    }
    // 4-5.
    api.reset();
    device.reset();
    code.reset();
    link = PointLink::online;
    notice = std::move(noticeText);
    emit changed();
}

void PointController::_languageChanged()
{
    emit changed();
    if (api && api->deviceToken && device)
        runDetached(refresh());
}

QCoro::Task<> PointController::refresh()
{
    // 1.
    const auto current = api;
    if (!current)
        co_return;

    // 2. Re-read the device record every five minutes.
    if (deviceCheckedAt && deviceCheckedAt->msecsTo(now()) >= std::chrono::milliseconds(deviceRecheck).count()) {
        deviceCheckedAt = now();
        bool wasRevoked = false;
        try {
            const QJsonObject body = objectBody(co_await current->get(QStringLiteral("/devices/me")));
            // A record that does not read keeps the one already known.
            if (const auto loaded = PointDevice::fromJson(body)) {
                device = loaded;
                edgeFingerprint = loaded->branchEdgeFingerprint;
            }
        } catch (const ApiException &error) {
            wasRevoked = error.status == 401;
        } catch (const std::exception &) {
            // Other server errors, no connection, or a malformed answer: go on.
        }
        if (wasRevoked) {
            co_await _forget(s().deviceRevoked(), true);
            co_return;
        }
    }

    // 3. Each route in turn, the branch edge server first.
    for (const auto &route : _routes()) {
        int refusedWith = 0;
        try {
            // 3.1-3.2
            const Answer answer = co_await route->get(QStringLiteral("/shift-qr/current"));
            const QJsonObject body = objectBody(answer);
            const QDateTime arrived = now();
            const std::chrono::milliseconds offset{answer.date ? arrived.msecsTo(*answer.date) : 0};
            auto fetched = PointCode::fromJson(body, offset);
            if (!fetched)
                throw MalformedAnswer("the shift code does not read");
            code = fetched;
            link = body.value(QStringLiteral("byEdge")) == QJsonValue(true) ? PointLink::byEdge : PointLink::online;
            emit changed();
            // 3.3-3.4
            _schedule(nextRefreshDelay(*code, now()));
            co_return;
        } catch (const ApiException &error) {
            // 3.5-3.7
            if (error.status == 401 || error.status == 403)
                refusedWith = error.status;
        } catch (const std::exception &) {
            // Offline, or an answer that does not read: the next route.
        }
        if (refusedWith == 401) {
            co_await _forget(s().deviceRevoked(), true);
            co_return;
        }
        if (refusedWith == 403) {
            co_await _forget(s().notAPoint());
            co_return;
        }
    }

    // 4. No route answered.
    link = PointLink::offline;
    if (code && !code->isStatic && code->expiredBy(now(), offlineGrace))
        code.reset();
    emit changed();
    _schedule(retry);
}

void PointController::_schedule(std::chrono::milliseconds delay)
{
    // Restarting the one timer cancels what was pending.
    timer.start(delay);
}

QCoro::Task<> PointController::_tick()
{
    if (device) {
        co_await refresh();
    } else {
        co_await _loadDevice();
        emit changed();
    }
}
