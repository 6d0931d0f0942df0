#pragma once

#include "Http.h"
#include "Messages.h"
#include "World.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace devserver {

// The API of a network's server under "/api/v1", and the same API as a branch's edge
// server answers it (there only the shift code). Plain logic over the World: a request
// in, a reply out; the HTTP layer only carries them.
class CloudApi {
public:
    // The cloud API of one server.
    CloudApi(World &world, QString serverId);
    // The edge server of one branch.
    static CloudApi edgeOf(World &world, const QString &branchId);

    DevReply handle(const DevRequest &request);

    const QString &serverId() const { return m_serverId; }
    bool isEdge() const { return !m_edgeBranch.isEmpty(); }

    // The "networks" entry of one network: {"id", "name", "logoUrl"}.
    QJsonObject networkJson(const Network &network) const;

private:
    struct Call {
        const DevRequest &request;
        Lang lang;
        QString path; // below "/api/v1"
    };

    DevReply route(const Call &call);
    DevReply routeEdge(const Call &call);

    // Authorisation.
    std::optional<QString> deviceOf(const Call &call, DevReply &refusal); // device id
    std::optional<QString> sessionOf(const Call &call, DevReply &refusal, bool allowTemporary = false); // account id
    bool cutOff(const DevRequest &request);

    // Sign-in.
    DevReply login(const Call &call);
    DevReply secondFactor(const Call &call);
    DevReply secondFactorSetup(const Call &call);
    DevReply secondFactorConfirm(const Call &call);
    DevReply changePassword(const Call &call);
    DevReply logout(const Call &call);
    DevReply me(const Call &call);
    DevReply restaurants(const Call &call);

    // Devices.
    DevReply bind(const Call &call);
    DevReply deactivate(const Call &call, const QString &deviceId);
    DevReply deviceMe(const Call &call);
    DevReply shiftCode(const Call &call);
    DevReply networkTheme(const Call &call);
    DevReply version(const Call &call);

    // Served outside "/api/v1".
    DevReply environment();
    DevReply logo(const QString &networkId);

    DevReply fail(const Call &call, int status, const QString &code, Msg message, const QJsonObject &details = {});
    struct Reason {
        QString code;
        Msg message;
    };
    struct FieldProblem {
        QString field;
        QList<Reason> reasons;
    };
    DevReply validation(const Call &call, const QList<FieldProblem> &fields);
    // Problems of the required text members of a body (missing, not text, blank).
    static QList<FieldProblem> missingTexts(const QJsonObject &body, const QStringList &names);
    DevReply locked(const Call &call, const Account &account);
    DevReply challengeExpired(const Call &call);
    DevReply askSecondFactor(const Call &call, const Account &account);
    QJsonObject signIn(const Account &account); // the signed-in answer, with a new access token
    std::optional<QString> challengeOf(const QString &text); // challenge hash of a live challenge
    bool acceptCode(Account &account, const QString &code);
    QJsonObject deviceJson(const Device &device) const;
    bool isLocked(const Account &account) const;

    World &m_world;
    QString m_serverId;
    QString m_edgeBranch;
};

// The permission that lets an account bind and disconnect devices.
inline const QString deviceManage = QStringLiteral("device.manage");
inline const QString checkinPoint = QStringLiteral("CHECKIN_POINT");

} // namespace devserver
