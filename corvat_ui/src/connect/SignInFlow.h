#pragma once

#include "connect/PhoneSignIn.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CorvatStrings;

// What the sign-in screen shows next. A screen holds one reply (a null CorvatSignInNext
// means: signed in, nothing more to show), looks at kind() to pick its view, reads the
// fields of that kind and calls its follow-up actions, each of which again gives the
// next reply. Replies are immutable and keep what their actions need for as long as
// the screen holds them; calling an action again repeats its server call.
class CorvatSignInReply {
public:
    enum class Kind { choose, code, enrol, backupCodes, newPassword, failed };
    virtual ~CorvatSignInReply() = default;
    virtual Kind kind() const = 0;
};

using CorvatSignInNext = std::shared_ptr<const CorvatSignInReply>;

// The typed phone and password fit several networks: show the list, pick one.
class CorvatSignInChoose final : public CorvatSignInReply {
public:
    Kind kind() const override { return Kind::choose; }
    QList<CorvatLoginNetwork> networks; // with logos, in the order of the choice
    std::function<QCoro::Task<CorvatSignInNext>(qsizetype index)> pick;
};

// Ask for the authenticator code (or a backup code).
class CorvatSignInCode final : public CorvatSignInReply {
public:
    Kind kind() const override { return Kind::code; }
    std::function<QCoro::Task<CorvatSignInNext>(QString code)> submit;
    std::optional<QString> networkName;
};

// Show the authenticator's QR code and key, ask for its first code.
class CorvatSignInEnrol final : public CorvatSignInReply {
public:
    Kind kind() const override { return Kind::enrol; }
    CorvatTotpSetup setup;
    std::function<QCoro::Task<CorvatSignInNext>(QString code)> confirm;
    std::optional<QString> networkName;
};

// Show the backup codes; done() ends the sign-in.
class CorvatSignInBackupCodes final : public CorvatSignInReply {
public:
    Kind kind() const override { return Kind::backupCodes; }
    QStringList codes;
    std::function<QCoro::Task<CorvatSignInNext>()> done;
};

// Errors under the fields of the new-password view ("newPassword", "code"), or one message.
struct CorvatNewPasswordProblem {
    QMap<QString, QString> fields;
    std::optional<QString> message;
};

// The server demands a new password (and, withCode, a second-factor code with it).
// submit gives none when the password was set and the sign-in went on, else the problem.
class CorvatSignInNewPassword final : public CorvatSignInReply {
public:
    Kind kind() const override { return Kind::newPassword; }
    std::function<QCoro::Task<std::optional<CorvatNewPasswordProblem>>(QString newPassword,
                                                                       std::optional<QString> code)>
        submit;
    bool withCode = false;
    std::optional<QString> networkName;
};

// The sign-in failed. atFields: the message belongs under the field of the current
// step. connection: nothing could be reached, offer to try again. restart: this
// sign-in cannot go on, go back to the password step.
class CorvatSignInFailed final : public CorvatSignInReply {
public:
    CorvatSignInFailed() = default;
    CorvatSignInFailed(QString text, bool fields, bool noConnection, bool again)
        : message(std::move(text))
        , atFields(fields)
        , connection(noConnection)
        , restart(again)
    {
    }
    Kind kind() const override { return Kind::failed; }
    QString message;
    bool atFields = false;
    bool connection = false;
    bool restart = false;
};

// Turns any error of a step into a failure reply (the screen's own mapping).
using CorvatDescribe = std::function<CorvatSignInFailed(std::exception_ptr)>;

// The server calls behind the second factor and the password change, given by the
// owner of the sign-in (the point controller), and its failure mapping.
struct CorvatSignInCalls {
    std::function<QCoro::Task<>(QString challenge, QString code)> verifyCode;
    std::function<QCoro::Task<CorvatTotpSetup>(QString challenge)> setupAuthenticator;
    std::function<QCoro::Task<QStringList>(QString challenge, QString code)> confirmEnrol; // the backup codes
    std::function<QCoro::Task<>()> finish;
    std::function<QCoro::Task<>(QString newPassword, std::optional<QString> code)> setNewPassword;
    CorvatDescribe describe;
};

// The inputs of the whole phone sign-in.
struct CorvatPhoneFlow {
    const CorvatPhoneSignIn *phone = nullptr;
    QString login;                                            // as typed
    QString password;                                         // as typed
    std::optional<QString> networkId;                         // the network remembered from an earlier join
    std::optional<QString> server;                            // the server to try first
    const CorvatStrings *strings = nullptr;                   // texts of the protocol's failures
    std::function<QCoro::Task<>(CorvatPhoneSigned)> signedIn; // takes over a signed-in answer
    std::function<QCoro::Task<>(CorvatPhoneCode)> codeAsked;  // keeps the second-factor step
    CorvatSignInCalls calls;
};

// The second-factor and new-password part on its own.
struct CorvatSignInSteps {
    std::function<QCoro::Task<>()> attempt; // throws to ask for a second factor
    // (challenge, enrol) for an error that asks for a second factor, none for any other.
    std::function<std::optional<std::pair<QString, bool>>(std::exception_ptr)> secondFactorOf;
    CorvatSignInCalls calls;
    std::optional<QString> networkName;
};

// The phone sign-in from the typed phone and password to the first reply (none when
// signed in). Only a failure of the first login call itself reaches the caller; every
// later failure becomes a reply.
QCoro::Task<CorvatSignInNext> corvatPhoneSignIn(CorvatPhoneFlow flow);
QCoro::Task<CorvatSignInNext> corvatSignIn(CorvatSignInSteps steps);

// Whether the server demands a new password before anything else (an ApiException with
// the rule "PASSWORD_CHANGE_REQUIRED").
bool corvatMustChangePassword(std::exception_ptr error);

// The new-password reply for an error that demands a password change, otherwise null.
std::shared_ptr<const CorvatSignInNewPassword>
corvatNewPasswordStep(std::exception_ptr error, bool withCode, CorvatDescribe describe,
                      std::optional<QString> networkName,
                      std::function<QCoro::Task<>(QString, std::optional<QString>)> setNewPassword);
// The field errors of a refused new password, or the mapped message.
CorvatNewPasswordProblem corvatNewPasswordProblem(std::exception_ptr error, const CorvatDescribe &describe);
