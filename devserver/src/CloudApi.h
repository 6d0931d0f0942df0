#pragma once

#include "Crypto.h"
#include "Http.h"
#include "Messages.h"
#include "World.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <type_traits>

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

    // The answer to one request. Password and backup-code hashing runs on a pool of its
    // own, off the event loop, so codes stay quick while people sign in.
    QCoro::Task<DevReply> respond(DevRequest request);
    // The same, waited for on a nested event loop (tests).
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

    // What is answered before the calls: outages, a branch cut off, the plain pages.
    std::optional<DevReply> before(const DevRequest &request, Lang lang);
    DevReply route(const Call &call);
    DevReply routeEdge(const Call &call);

    // Authorisation.
    std::optional<QString> deviceOf(const Call &call, DevReply &refusal);                               // device id
    std::optional<QString> sessionOf(const Call &call, DevReply &refusal, bool allowTemporary = false); // account id
    const Account *deviceManagerOf(const Call &call, DevReply &refusal); // signed in, with device.manage
    bool cutOff(const DevRequest &request);

    // Sign-in.
    QCoro::Task<DevReply> login(const Call &call);
    QCoro::Task<DevReply> loginUnknown(const Call &call, const QString &login, const QString &password);
    QCoro::Task<DevReply> secondFactor(const Call &call);
    DevReply secondFactorSetup(const Call &call);
    QCoro::Task<DevReply> secondFactorConfirm(const Call &call);
    QCoro::Task<DevReply> changePassword(const Call &call);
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
    // The JSON object a request carries, with the named text members present; otherwise
    // the 400 or 422 in `refusal`.
    std::optional<QJsonObject> bodyOf(const Call &call, DevReply &refusal, const QStringList &required = {});
    // Problems of the required text members of a body (missing, not text, blank).
    static QList<FieldProblem> missingTexts(const QJsonObject &body, const QStringList &names);
    DevReply locked(const Call &call, const QDateTime &until);
    DevReply challengeExpired(const Call &call);
    DevReply askSecondFactor(const Call &call, const Account &account);
    QJsonObject signIn(const Account &account); // the signed-in answer, with a new access token
    // The key of the live challenge a body names; otherwise the expired answer in `refusal`.
    std::optional<QString> challengeOf(const Call &call, const QJsonObject &body, DevReply &refusal);
    // The account a challenge is for; a challenge whose account is gone is dropped.
    Account *accountOfChallenge(const Call &call, const QString &key, DevReply &refusal);
    // A request about setting up an authenticator: its body, with the named text members,
    // and a live challenge of an account that is to enrol; otherwise the answer in `refusal`.
    struct Enrolment {
        QJsonObject body;
        QString key; // of the challenge
        Account *account;
    };
    std::optional<Enrolment> enrolmentOf(const Call &call, const QStringList &required, DevReply &refusal);
    // A wrong code for a challenge: counted, and the last one allowed ends the challenge.
    DevReply wrongChallengeCode(const Call &call, const QString &key);
    DevReply dropChallenge(const Call &call, const QString &key); // removed, and answered as expired
    // An authenticator or backup code of the account, spent when right; false when wrong
    // or when the account is gone meanwhile.
    QCoro::Task<bool> acceptCode(QString accountId, QString code);
    QJsonObject deviceJson(const Device &device) const;
    bool isLocked(const Account &account) const;
    // One more wrong password; the last one allowed locks the account (saving is the caller's).
    void countWrongPassword(int &failures, QDateTime &lockedUntil);

    // Runs `work` (which may touch nothing of the World) on the hashing pool and hands
    // back its result on the loop; throws when the server is gone meanwhile.
    struct Gone {};
    template<typename Work>
    QCoro::Task<std::invoke_result_t<Work>> offLoop(Work work)
    {
        const std::shared_ptr<bool> alive = m_world.alive;
        QFuture<std::invoke_result_t<Work>> future = QtConcurrent::run(&hashingPool(), [work = std::move(work)] {
            auto out = work();
            releaseThreadCryptoState();
            return out;
        });
        auto result = co_await future;
        if (!*alive)
            throw Gone{};
        co_return result;
    }

    World &m_world;
    QString m_serverId;
    QString m_edgeBranch;
};

// The permission that lets an account bind and disconnect devices.
inline const QString deviceManage = QStringLiteral("device.manage");
inline const QString checkinPoint = QStringLiteral("CHECKIN_POINT");

} // namespace devserver
