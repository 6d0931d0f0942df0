#pragma once

#include "api/PointApi.h"
#include "state/BindingAdmin.h"
#include "state/PointModel.h"
#include "state/ServerClock.h"
#include "connect/SignInFlow.h"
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
};

// The point's one state holder: binding, device record, current shift code and
// how the server is reached. Screens read its properties and call its operations; it
// tells them with changed() after every change they show. Made at start-up, never
// from QML.
class PointController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The point controller is made at start-up")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool bound READ bound NOTIFY changed)
    Q_PROPERTY(PointLinkState::PointLink link READ link NOTIFY changed)
    Q_PROPERTY(bool revoked READ revoked NOTIFY changed)
    Q_PROPERTY(QString notice READ noticeText NOTIFY changed)
    Q_PROPERTY(QString serverUrl READ serverUrl NOTIFY changed)
    Q_PROPERTY(bool manualAddress READ manualAddress NOTIFY changed)
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY changed)
    Q_PROPERTY(QString qr READ qrText NOTIFY changed)
    Q_PROPERTY(bool staticCode READ isStaticCode NOTIFY changed)
    Q_PROPERTY(QString restaurantName READ restaurantNameText NOTIFY changed)
    Q_PROPERTY(QString pointName READ pointNameText NOTIFY changed)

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
    std::chrono::milliseconds monotonic() const { return m_monotonic(); }
    const ServerClock &serverClock() const { return m_serverClock; }
    // A refresh is under way (its answer not in yet).
    bool refreshing() const { return m_refreshing > 0; }
    // The renewal of a rotating code is being asked for, or will be within a second,
    // while the link holds: the next code is on its way.
    bool awaitingRenewal() const;

    // Collaborators, given at construction.
    PrefsStore *prefs() const { return m_prefs; }
    SecureStore *secure() const { return m_secure.get(); }
    NetworkJoin *join() const { return m_join; }
    CorvatLanguage *language() const { return m_language; }
    CorvatThemeChoice *themeChoice() const { return m_themeChoice; }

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
    // When the device record was last read, on the monotonic clock.
    const std::optional<std::chrono::milliseconds> &deviceCheckedAt() const { return m_deviceCheckedAt; }
    const std::optional<QString> &edgeFingerprint() const { return m_edgeFingerprint; }
    bool revoked() const { return m_revoked; }
    bool manualAddress() const { return m_manualAddress; }
    std::chrono::milliseconds retry() const { return m_retry; }
    QDateTime now() const { return m_clock(); }

    // The pending refresh: at most one, ever, and only one that will fire.
    bool timerPending() const { return m_timer.isActive() && m_timer.timerId() > 0; }
    std::chrono::milliseconds timerDelay() const { return m_timer.intervalAsDuration(); }

    // Timing of the refresh.
    static constexpr std::chrono::minutes deviceRecheck{5};
    static constexpr std::chrono::seconds offlineGrace{30};
    // The longest the timer waits at a time; a later refresh is reached in steps of
    // this, without a request until it is due.
    static constexpr std::chrono::seconds longestWait{60};

signals:
    void changed();

private:
    // Tests reach the private operations through this.
    friend struct PointControllerTest;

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

    std::shared_ptr<const PointApi> _api(const QString &base, const std::optional<QString> &token,
                                         const QString &route);
    std::vector<std::shared_ptr<const PointApi>> _routes();
    QCoro::Task<> _loadDevice();
    // Reads the device record again when it is five minutes old (a revocation forgets
    // the binding).
    QCoro::Task<> _recheckDevice();
    QCoro::Task<> _forget(std::optional<Strings::Text> notice, bool wasRevoked = false);
    void _languageChanged();
    void _schedule(std::chrono::milliseconds delay);
    QCoro::Task<> _tick();
    QNetworkAccessManager *_client();

    QString noticeText() const { return notice().value_or(QString()); }
    bool hasCode() const { return m_code.has_value(); }
    QString qrText() const { return m_code ? m_code->qr : QString(); }
    bool isStaticCode() const { return m_code && m_code->isStatic; }
    QString restaurantNameText() const { return m_device ? m_device->restaurantName : QString(); }
    QString pointNameText() const { return m_device ? m_device->name : QString(); }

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
    PointLink m_link = PointLink::online;
    std::optional<Strings::Text> m_notice; // which text of the catalogue
    std::optional<std::chrono::milliseconds> m_deviceCheckedAt;
    std::optional<QString> m_edgeFingerprint;
    bool m_revoked = false;
    bool m_manualAddress = false;

    ServerClock m_serverClock;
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
    // --- Administrator sign-in, binding and disconnect (PointAdmin.cpp) -------------
    Q_PROPERTY(bool adminSignedIn READ adminSignedIn NOTIFY changed)
    Q_PROPERTY(QString adminName READ adminName NOTIFY changed)
    Q_PROPERTY(QVariantList branches READ branchList NOTIFY changed)
    Q_PROPERTY(bool networkLinked READ networkLinked NOTIFY changed)
    Q_PROPERTY(QString networkName READ networkName NOTIFY changed)
    Q_PROPERTY(QByteArray networkLogo READ networkLogo NOTIFY changed)

public:
    // The sign-in of an administrator: the first reply of the sign-in flow, none once
    // signed in (admin() then holds the administrator and the branches).
    QCoro::Task<CorvatSignInNext> signInAdmin(QString login, QString password, CorvatDescribe describe);
    // Where an administrator signs in: the joined network's server, else a typed address.
    std::optional<QString> signInServer() const;
    // Binds the point to a branch under a point name. Throws ApiException,
    // OfflineException (the administrator stays), SecureStoreUnavailable,
    // PreferencesUnavailable (the binding undone; the administrator stays).
    QCoro::Task<> bind(QString restaurantId, QString name);
    void bindAgain();
    QCoro::Task<> otherAdmin();
    QCoro::Task<> leaveNetwork();
    // Throws ServerAddressError for an address that is refused.
    QCoro::Task<> connectByAddress(QString text);
    // Unbinds the point with an administrator's login and password: true once unbound;
    // false when the server asks for a second-factor code first (disconnectCodeDue() then
    // holds and disconnectWithCode goes on). Throws ApiException (422 "VALIDATION_FAILED"
    // for blank fields, without a request) or OfflineException.
    QCoro::Task<bool> disconnect(QString login, QString password);
    // Goes on with the disconnect that waits for a code: an authenticator or a backup
    // code, sent as at sign-in. A wrong code leaves it waiting for another; a challenge
    // the server has dropped ends the wait (the password is asked again). Throws as
    // disconnect does.
    QCoro::Task<> disconnectWithCode(QString code);
    bool disconnectCodeDue() const { return m_disconnectCode.has_value(); }

    const std::optional<BindingAdmin> &admin() const { return m_admin; }

    // The same operations for QML: each starts at once and ends with operationFinished
    // (the operation's name, and a failure of kind None when it succeeded).
    Q_INVOKABLE void startBind(const QString &restaurantId, const QString &name);
    Q_INVOKABLE void startOtherAdmin();
    Q_INVOKABLE void startLeaveNetwork();
    Q_INVOKABLE void startConnectByAddress(const QString &text);
    Q_INVOKABLE void startDisconnect(const QString &login, const QString &password);
    Q_INVOKABLE void requestBindAgain() { bindAgain(); }

signals:
    void operationFinished(const QString &operation, const PointFailure &failure);

private:
    QCoro::Task<> _adminSignedIn(CorvatPhoneSigned signedIn);
    QCoro::Task<> _setNewPassword(QString current, QString newPassword, std::optional<QString> code);
    QCoro::Task<QJsonObject> _public(QString path, QJsonObject body);
    QCoro::Task<QJsonObject> _publicAt(QString server, QString path, QJsonObject body);
    // The second-factor call of a sign-in: its answer is the signed-in one.
    QCoro::Task<QJsonObject> _secondFactor(QString server, QString challenge, QString code);
    // The end of a disconnect with the administrator's access token: deactivate the
    // device, log out, forget the binding.
    QCoro::Task<> _deactivate(Binding binding, QString token);
    CorvatPhoneSigned _signed(QJsonObject body) const;
    QCoro::Task<> _logout(QString server, QString token);
    // Undoes a binding the preferences would not keep: deletes the token and
    // deactivates the new device on the server, every failure ignored.
    QCoro::Task<> _undoBind(QString base, QString adminToken, QString deviceToken, QJsonObject answer);
    CorvatPhoneSignIn *_phone();
    QCoro::Task<> _verifyCode(QString challenge, QString code);
    QCoro::Task<QStringList> _confirmEnrol(QString challenge, QString code);
    QCoro::Task<> _finishEnrol();
    void _report(QString operation, QCoro::Task<> running);

    bool adminSignedIn() const { return m_admin.has_value(); }
    QString adminName() const { return m_admin ? m_admin->displayName : QString(); }
    QVariantList branchList() const;
    bool networkLinked() const;
    QString networkName() const;
    QByteArray networkLogo() const;

    std::optional<BindingAdmin> m_admin;
    std::optional<CorvatPhoneCode> m_pendingCode;
    std::optional<QJsonObject> m_enrolAnswer;
    std::optional<CorvatPhoneSigned> m_pendingSigned;
    std::unique_ptr<CorvatPhoneSignIn> m_phone;
    // The disconnect that waits for a second-factor code: where and which challenge.
    struct DisconnectCode {
        QString serverUrl;
        QString challenge;
    };
    std::optional<DisconnectCode> m_disconnectCode;
    // --- end of the administrator part ------------------------------------------------
};
