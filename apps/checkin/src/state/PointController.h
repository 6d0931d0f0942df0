#pragma once

#include "api/PointApi.h"
#include "state/BindingAdmin.h"
#include "state/PointFailure.h"
#include "state/PointModel.h"
#include "state/ServerClock.h"
#include "i18n/Strings.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CorvatLanguage;
class CorvatThemeChoice;
class NetworkJoin;
class PointAdmin;
class PrefsStore;
class QNetworkAccessManager;
class SecureStore;

// What a point controller is built with besides its collaborators; the defaults are
// those of a running point, tests set their own.
struct PointControllerOptions {
    // The wall clock: the time shown, and the server's time until an answer dates
    // itself; none: the current time.
    std::function<QDateTime()> clock;
    // The monotonic clock every wait and the server's time are measured on, in
    // milliseconds from any fixed start; none: the steady clock.
    std::function<std::chrono::milliseconds()> monotonic;
    // The delay before the next attempt after a failed load or refresh.
    std::chrono::milliseconds retry{std::chrono::seconds(5)};
    // The wait of every request of the controller's APIs, for the head and then the body.
    std::chrono::milliseconds apiTimeout{std::chrono::seconds(8)};
    // The secure store of "deviceToken"; none: the platform's own.
    std::unique_ptr<SecureStore> secure;
    // How often a store that could not be read at start-up is read again.
    std::chrono::milliseconds storeRetry{std::chrono::seconds(5)};
    // Between renewals the point learns the server's second from probes: the device
    // record asked for at chosen moments, for its "date" alone. Off: only the codes'
    // answers date the server (for tests that count the requests of other matters).
    bool probes = true;
};

// The point's one state holder: binding, device record, current shift code and
// how the server is reached; the administrator's part (sign-in, binding, disconnect)
// is its PointAdmin. Screens read its properties and call its operations. Each
// property tells of its own change, grouped by what changes together: the screens'
// bindings are evaluated again only when what they read has changed. changed() comes
// after every change of any of them, for the C++ that follows the whole state. Made at
// start-up, never from QML.
class PointController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The point controller is made at start-up")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The binding and its device record.
    Q_PROPERTY(bool bound READ bound NOTIFY deviceChanged)
    Q_PROPERTY(QString restaurantName READ restaurantNameText NOTIFY deviceChanged)
    Q_PROPERTY(QString pointName READ pointNameText NOTIFY deviceChanged)
    // The current shift code.
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY codeChanged)
    Q_PROPERTY(QString qr READ qrText NOTIFY codeChanged)
    Q_PROPERTY(bool staticCode READ isStaticCode NOTIFY codeChanged)
    Q_PROPERTY(PointLinkState::PointLink link READ link NOTIFY linkChanged)
    // The bind screen's notice, and whether the binding was revoked.
    Q_PROPERTY(bool revoked READ revoked NOTIFY noticeChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    // Where the point's server is: the address, and the network it belongs to.
    Q_PROPERTY(QString serverUrl READ serverUrl NOTIFY serverChanged)
    Q_PROPERTY(bool manualAddress READ manualAddress NOTIFY serverChanged)
    Q_PROPERTY(bool networkLinked READ networkLinked NOTIFY serverChanged)
    Q_PROPERTY(QString networkName READ networkName NOTIFY serverChanged)
    Q_PROPERTY(QByteArray networkLogo READ networkLogo NOTIFY serverChanged)
    // The administrator signed in on the bind screen.
    Q_PROPERTY(bool adminSignedIn READ adminSignedIn NOTIFY adminChanged)
    Q_PROPERTY(QString adminName READ adminName NOTIFY adminChanged)
    Q_PROPERTY(QVariantList branches READ branchList NOTIFY adminChanged)

public:
    PointController(CorvatLanguage *language, NetworkJoin *join, PrefsStore *prefs, CorvatThemeChoice *themeChoice,
                    PointControllerOptions options = {}, QObject *parent = nullptr);
    ~PointController() override;

    // Restores the binding at start-up; ends with loading cleared.
    QCoro::Task<> start();
    // Fetches the current code now and schedules the next fetch.
    QCoro::Task<> refresh();

    // The check-in texts of the language in force.
    const Strings &s() const;

    // Seconds left of the current code on the server's clock (0 when none).
    Q_INVOKABLE int secondsLeft() const;
    // The server's time: the estimate of its answers' "date" on the monotonic clock,
    // or the wall clock before any answer dated itself.
    QDateTime serverNow() const;
    // The renewal of a rotating code is being asked for, or will be within a second,
    // while the link holds: the next code is on its way.
    bool awaitingRenewal() const;

    // Collaborators, given at construction.
    NetworkJoin *join() const { return m_join; }
    CorvatLanguage *language() const { return m_language; }
    CorvatThemeChoice *themeChoice() const { return m_themeChoice; }
    // The administrator's part: sign-in, binding and disconnect.
    PointAdmin *administration() const { return m_administration.get(); }

    // The state; changed only by the operations.
    bool loading() const { return m_loading; }
    // Bound exactly while the API has a device token.
    bool bound() const { return m_api && m_api->deviceToken.has_value(); }
    QString serverUrl() const { return m_serverUrl; }
    std::shared_ptr<const PointApi> api() const { return m_api; }
    const std::optional<PointDevice> &device() const { return m_device; }
    const std::optional<PointCode> &code() const { return m_code; }
    PointLink link() const { return m_link; }
    // The bind screen's notice in the language in force (it is kept as which notice).
    std::optional<QString> notice() const;
    bool revoked() const { return m_revoked; }
    bool manualAddress() const { return m_manualAddress; }
    std::chrono::milliseconds retry() const { return m_retry; }
    QDateTime now() const { return m_clock(); }

    // Timing of the refresh.
    static constexpr std::chrono::minutes deviceRecheck{5};
    static constexpr std::chrono::seconds offlineGrace{30};
    // The longest the timer waits at a time; a later refresh is reached in steps of
    // this, without a request until it is due.
    static constexpr std::chrono::seconds longestWait{60};

    // The operations for QML: each starts at once and ends with operationFinished
    // (the operation's name, and a failure of kind None when it succeeded).
    Q_INVOKABLE void startBind(const QString &restaurantId, const QString &name);
    Q_INVOKABLE void startOtherAdmin();
    Q_INVOKABLE void startLeaveNetwork();
    Q_INVOKABLE void startConnectByAddress(const QString &text);
    Q_INVOKABLE void startDisconnect(const QString &login, const QString &password);
    Q_INVOKABLE void requestBindAgain();

signals:
    void loadingChanged();
    void deviceChanged();
    void codeChanged();
    void linkChanged();
    void noticeChanged();
    void serverChanged();
    void adminChanged();
    // After every change of the state, whatever changed.
    void changed();
    void operationFinished(const QString &operation, const PointFailure &failure);

private:
    friend class PointAdmin;
    friend class PointControllerPrivate;

    // What an operation started on: this controller and the binding then in force.
    // After every wait the operation goes on only while both still stand, so an
    // answer acts only on the binding it belongs to, and nothing touches a
    // controller that is gone.
    struct Binding {
        QPointer<PointController> self;
        std::shared_ptr<const PointApi> api;
        bool holds() const;
    };
    Binding _binding();

    // A refresh under way, from its start until it tells what came (or ends).
    struct InFlight {
        explicit InFlight(PointController *refreshed);
        InFlight(const InFlight &) = delete;
        InFlight &operator=(const InFlight &) = delete;
        ~InFlight() { end(); }
        void end();
        QPointer<PointController> controller;
    };

    // What the properties showed when last told, by group: publishing tells the groups
    // that differ now, then changed().
    struct Shown {
        bool loading = true;
        bool bound = false;
        std::optional<PointDevice> device;
        bool hasCode = false;
        QString qr;
        QDateTime refreshAt;
        bool staticCode = false;
        PointLink link = PointLink::Online;
        bool revoked = false;
        std::optional<QString> notice;
        QString serverUrl;
        bool manualAddress = false;
        bool networkLinked = false;
        QString networkName;
        QByteArray networkLogo;
        bool adminSignedIn = false;
        QString adminName;
        QList<CorvatBindBranch> branches;
    };
    Shown _shownNow() const;
    void _publish();

    std::chrono::milliseconds monotonic() const { return m_monotonic(); }
    // A refresh is under way (its answer not in yet).
    bool refreshing() const { return m_refreshing > 0; }
    bool timerPending() const { return m_timer.isActive() && m_timer.timerId() > 0; }

    std::shared_ptr<const PointApi> _api(const QString &base, const std::optional<QString> &token,
                                         const QString &route);
    std::vector<std::shared_ptr<const PointApi>> _routes();
    QCoro::Task<> _loadDevice();
    // Reads the device record again when it is five minutes old (a revocation forgets
    // the binding).
    QCoro::Task<> _recheckDevice();
    QCoro::Task<> _forget(std::optional<Strings::Text> notice, bool wasRevoked = false);
    void _languageChanged();
    // `renewal`: the wait is for a rotating code's renewal, a moment on the server's
    // clock; a probe that moves the estimate moves the wait with it.
    void _schedule(std::chrono::milliseconds delay, bool renewal = false);
    // Arms the probe timer when the server's clock wants a probe, or stops it.
    void _planProbe();
    QCoro::Task<> _probe();
    QCoro::Task<> _tick();
    QNetworkAccessManager *_client();
    void _report(QString operation, QCoro::Task<> running);

    QString noticeText() const { return notice().value_or(QString()); }
    bool hasCode() const { return m_code.has_value(); }
    QString qrText() const { return m_code ? m_code->qr : QString(); }
    bool isStaticCode() const { return m_code && m_code->isStatic; }
    QString restaurantNameText() const { return m_device ? m_device->restaurantName : QString(); }
    QString pointNameText() const { return m_device ? m_device->name : QString(); }
    bool networkLinked() const;
    QString networkName() const;
    QByteArray networkLogo() const;
    bool adminSignedIn() const;
    QString adminName() const;
    QVariantList branchList() const;

    PrefsStore *const m_prefs;
    const std::unique_ptr<SecureStore> m_secure;
    NetworkJoin *const m_join;
    CorvatLanguage *const m_language;
    CorvatThemeChoice *const m_themeChoice;
    const std::function<QDateTime()> m_clock;
    const std::function<std::chrono::milliseconds()> m_monotonic;
    const std::chrono::milliseconds m_retry;
    const std::chrono::milliseconds m_apiTimeout;
    const std::chrono::milliseconds m_storeRetry;

    bool m_loading = true;
    QString m_serverUrl;
    std::shared_ptr<const PointApi> m_api;
    std::optional<PointDevice> m_device;
    std::optional<PointCode> m_code;
    PointLink m_link = PointLink::Online;
    std::optional<Strings::Text> m_notice; // which text of the catalogue
    std::optional<std::chrono::milliseconds> m_deviceCheckedAt;
    std::optional<QString> m_edgeFingerprint;
    bool m_revoked = false;
    bool m_manualAddress = false;
    Shown m_shown;

    ServerClock m_serverClock;
    const bool m_probes;
    // The route that gave the current code: probes ask the server the codes come from.
    std::shared_ptr<const PointApi> m_codeRoute;
    // The pending probe, and whether one is under way.
    QTimer m_probeTimer;
    std::chrono::milliseconds m_probeDue{0};
    bool m_probing = false;
    // The pending wait is for a rotating code's renewal.
    bool m_renewalPending = false;
    std::chrono::milliseconds m_renewalFloor{0};
    int m_refreshing = 0;
    QTimer m_timer;
    // Reads the token again while the store could not be read at start-up, for the
    // address stored then.
    QTimer m_storeTimer;
    QString m_storeAddress;
    QCoro::Task<> _readStoreAgain();
    // The device token as the store holds it; not readable when the store failed.
    struct StoredToken {
        bool readable = false;
        std::optional<QString> token;
    };
    QCoro::Task<StoredToken> _readToken();
    // When the pending refresh is due, on the monotonic clock: the timer waits at most
    // longestWait at a time and is armed again until then.
    std::chrono::milliseconds m_due{0};
    QPointer<QNetworkAccessManager> m_client;
    // Made last: it reaches the session through the members above.
    std::unique_ptr<PointAdmin> m_administration;
};
