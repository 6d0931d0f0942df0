#pragma once

#include "api/PointApi.h"
#include "connect/SignInFlow.h"
#include "state/BindingAdmin.h"
#include "state/PointController.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

// The administrator's part of the point: signing an administrator in, binding the
// point to a branch, and disconnecting it with an administrator's login. Owned by its
// point controller, whose session it binds and unbinds; it tells of the administrator
// it holds with adminChanged().
class PointAdmin : public QObject {
    Q_OBJECT

public:
    explicit PointAdmin(PointController *point);
    ~PointAdmin() override;

    // The sign-in of an administrator: the first reply of the sign-in flow, none once
    // signed in (admin() then holds the administrator and the branches).
    QCoro::Task<CorvatSignInNext> signInAdmin(QString login, QString password, CorvatDescribe describe);
    // Where an administrator signs in: the joined network's server, else a typed address.
    std::optional<QString> signInServer() const;
    // Binds the point to a branch under a point name. Throws ApiException,
    // OfflineException (the administrator stays), SecureStoreUnavailable,
    // PreferencesUnavailable (the binding undone; the administrator stays).
    QCoro::Task<> bind(QString restaurantId, QString name);
    // Leaves a revocation's notice for the bind screen's sign-in.
    void bindAgain();
    // Forgets the binding, the server address and the network joined.
    QCoro::Task<> leaveNetwork();
    // Binds at a typed server address from now on. Throws ServerAddressError for an
    // address that is refused.
    QCoro::Task<> connectByAddress(QString text);
    // Signs the administrator out, for another one to sign in.
    QCoro::Task<> otherAdmin();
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
    // The signed-in administrator's branches as QML reads them: {id, name} each.
    QVariantList branchList() const;

signals:
    // The administrator signed in, or is gone.
    void adminChanged();

private:
    friend class PointControllerPrivate;

    QCoro::Task<> _adminSignedIn(CorvatPhoneSigned signedIn);
    QCoro::Task<> _setNewPassword(QString current, QString newPassword, std::optional<QString> code);
    QCoro::Task<QJsonObject> _public(QString path, QJsonObject body);
    QCoro::Task<QJsonObject> _publicAt(QString server, QString path, QJsonObject body);
    // The second-factor call of a sign-in: its answer is the signed-in one.
    QCoro::Task<QJsonObject> _secondFactor(QString server, QString challenge, QString code);
    // The end of a disconnect with the administrator's access token: deactivate the
    // device, log out, forget the binding.
    QCoro::Task<> _deactivate(PointController::Binding binding, QString token);
    CorvatPhoneSigned _signed(QJsonObject body) const;
    QCoro::Task<> _logout(QString server, QString token);
    // Undoes a binding the preferences would not keep: deletes the token and
    // deactivates the new device on the server, every failure recorded and passed over.
    QCoro::Task<> _undoBind(QString base, QString adminToken, QString deviceToken, QJsonObject answer);
    CorvatPhoneSignIn *_phone();
    QCoro::Task<> _verifyCode(QString challenge, QString code);
    QCoro::Task<QStringList> _confirmEnrol(QString challenge, QString code);
    QCoro::Task<> _finishEnrol();

    PointController *const m_point;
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
};
