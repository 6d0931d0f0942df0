#pragma once

#include "api/PointApi.h"
#include "state/PointModel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CorvatLanguage;
class CorvatThemeChoice;
class NetworkJoin;
class PrefsStore;
class QNetworkAccessManager;
class SecureStore;
class Strings;

// The point's one state holder: binding, device record, current shift code and
// how the server is reached. Screens read its fields and call its operations; it
// tells them with changed() after every change they show.
class PointController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool bound READ isBound NOTIFY changed)
    Q_PROPERTY(PointLinkState::PointLink link READ linkState NOTIFY changed)
    Q_PROPERTY(bool revoked READ isRevoked NOTIFY changed)
    Q_PROPERTY(QString notice READ noticeText NOTIFY changed)
    Q_PROPERTY(QString serverUrl READ server NOTIFY changed)
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY changed)
    Q_PROPERTY(QString qr READ qrText NOTIFY changed)
    Q_PROPERTY(bool staticCode READ isStaticCode NOTIFY changed)
    Q_PROPERTY(QString restaurantName READ restaurantNameText NOTIFY changed)
    Q_PROPERTY(QString pointName READ pointNameText NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;

    // The secure store defaults to the platform's own (a new one); tests pass theirs.
    PointController(CorvatLanguage *language, NetworkJoin *join, PrefsStore *prefs, CorvatThemeChoice *themeChoice,
                    std::unique_ptr<SecureStore> secure = {}, QObject *parent = nullptr);
    ~PointController() override;

    // Restores the binding at start-up; ends with loading cleared.
    QCoro::Task<> start();
    // Fetches the current code now and schedules the next fetch.
    QCoro::Task<> refresh();

    const Strings &s() const;

    // Seconds left of the current code on the server's clock (0 when none).
    Q_INVOKABLE int secondsLeft() const;

    // What the screens read.
    PrefsStore *const prefs;
    const std::unique_ptr<SecureStore> secure;
    NetworkJoin *const join;
    CorvatLanguage *const language;
    CorvatThemeChoice *const themeChoice;
    std::chrono::milliseconds retry{std::chrono::seconds(5)};
    Clock clock;
    bool loading = true;
    QString serverUrl;
    std::shared_ptr<const PointApi> api;
    std::optional<PointDevice> device;
    std::optional<PointCode> code;
    PointLink link = PointLink::online;
    std::optional<QString> notice;
    std::optional<QDateTime> deviceCheckedAt;
    std::optional<QString> edgeFingerprint;
    bool revoked = false;
    bool manualAddress = false;
    // The wait of every request of this controller's APIs, for the head and then the body.
    std::chrono::milliseconds apiTimeout{std::chrono::seconds(8)};

    // The pending refresh: at most one, ever.
    bool timerPending() const { return timer.isActive(); }
    std::chrono::milliseconds timerDelay() const { return timer.intervalAsDuration(); }

    // Timing of the refresh.
    static constexpr std::chrono::minutes deviceRecheck{5};
    static constexpr std::chrono::seconds offlineGrace{30};

    std::shared_ptr<const PointApi> _api(const QString &base, const std::optional<QString> &token,
                                         const QString &route);
    std::vector<std::shared_ptr<const PointApi>> _routes();
    QCoro::Task<> _loadDevice();
    QCoro::Task<> _forget(std::optional<QString> noticeText, bool wasRevoked = false);
    void _languageChanged();
    void _schedule(std::chrono::milliseconds delay);
    QCoro::Task<> _tick();

signals:
    void changed();

private:
    QNetworkAccessManager *_client();
    QDateTime now() const { return clock(); }

    bool isLoading() const { return loading; }
    bool isBound() const { return api && api->deviceToken.has_value(); }
    PointLink linkState() const { return link; }
    bool isRevoked() const { return revoked; }
    QString noticeText() const { return notice.value_or(QString()); }
    QString server() const { return serverUrl; }
    bool hasCode() const { return code.has_value(); }
    QString qrText() const { return code ? code->qr : QString(); }
    bool isStaticCode() const { return code && code->isStatic; }
    QString restaurantNameText() const { return device ? device->restaurantName : QString(); }
    QString pointNameText() const { return device ? device->name : QString(); }

    QTimer timer;
    QNetworkAccessManager *m_client = nullptr;
};
