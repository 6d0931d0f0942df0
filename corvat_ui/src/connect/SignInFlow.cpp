#include "SignInFlow.h"

#include "net/ServerErrors.h"
#include "platform/CorvatLog.h"

#include <QJsonArray>

// Every follow-up action is a plain function that hands its inputs, by value, to a
// coroutine: the coroutine's frame then owns them, whatever becomes of the reply
// (and of the function in it) while the action runs.

namespace {

// How the phone flow hands a second-factor demand to the generic flow.
class CodeAsked : public std::exception {
public:
    explicit CodeAsked(CorvatPhoneCode asked) : step(std::move(asked)) {}
    const char *what() const noexcept override { return "a second factor is due"; }
    CorvatPhoneCode step;
};

CorvatSignInNext failure(CorvatSignInFailed failed)
{
    return std::make_shared<const CorvatSignInFailed>(std::move(failed));
}

// The new-password reply when the error demands one, else the mapped failure.
CorvatSignInNext newPasswordOr(std::exception_ptr error, bool withCode, const CorvatSignInCalls &calls,
                               const std::optional<QString> &networkName)
{
    if (auto step = corvatNewPasswordStep(error, withCode, calls.describe, networkName, calls.setNewPassword))
        return step;
    return failure(calls.describe(error));
}

// Runs an action and gives its reply; a failure gives the new-password reply (with the
// code field) or the mapped failure.
QCoro::Task<CorvatSignInNext> guarded(std::function<QCoro::Task<CorvatSignInNext>()> action, CorvatSignInCalls calls,
                                      std::optional<QString> networkName)
{
    std::exception_ptr error;
    try {
        co_return co_await action();
    } catch (...) {
        error = recordCaught(corvatConnect, "a sign-in step");
    }
    co_return newPasswordOr(error, true, calls, networkName);
}

QCoro::Task<CorvatSignInNext> verified(CorvatSignInCalls calls, QString challenge, QString code)
{
    co_await calls.verifyCode(challenge, code);
    co_return CorvatSignInNext();
}

QCoro::Task<CorvatSignInNext> finished(CorvatSignInCalls calls)
{
    co_await calls.finish();
    co_return CorvatSignInNext();
}

// After the backup codes: a failure here cannot be mended on the same challenge.
QCoro::Task<CorvatSignInNext> backupCodesDone(CorvatSignInCalls calls, std::optional<QString> networkName)
{
    const std::function<QCoro::Task<CorvatSignInNext>()> finishing = [calls] { return finished(calls); };
    CorvatSignInNext next = co_await guarded(finishing, calls, networkName);
    // An empty reply and a new-password reply pass unchanged. A failure keeps only its message;
    // the flags describe gave it are replaced by false, false, true. The kind() test is what makes
    // the static_cast valid.
    if (next && next->kind() == CorvatSignInReply::Kind::failed) {
        const auto &failed = static_cast<const CorvatSignInFailed &>(*next);
        next = failure(CorvatSignInFailed(failed.message, false, false, true));
    }
    co_return next;
}

QCoro::Task<CorvatSignInNext> confirmed(CorvatSignInCalls calls, QString challenge, QString code,
                                        std::optional<QString> networkName)
{
    // calls.finish is not run here: the codes are shown first, and finishing waits until the
    // reply's `done` is called.
    const QStringList codes = co_await calls.confirmEnrol(challenge, code);
    auto reply = std::make_shared<CorvatSignInBackupCodes>();
    reply->codes = codes;
    reply->done = [calls, networkName] { return backupCodesDone(calls, networkName); };
    co_return reply;
}

QCoro::Task<CorvatSignInNext> enrolment(CorvatSignInCalls calls, QString challenge, std::optional<QString> networkName)
{
    const CorvatTotpSetup setup = co_await calls.setupAuthenticator(challenge);
    auto reply = std::make_shared<CorvatSignInEnrol>();
    reply->setup = setup;
    reply->networkName = networkName;
    // The function keeps its own copies, so after a failed confirmation it can be called again
    // with another code on the same challenge, without a new set-up.
    reply->confirm = [calls, challenge, networkName](QString code) {
        return guarded([=] { return confirmed(calls, challenge, code, networkName); }, calls, networkName);
    };
    co_return reply;
}

QCoro::Task<std::optional<CorvatNewPasswordProblem>>
newPasswordSubmitted(std::function<QCoro::Task<>(QString, std::optional<QString>)> setNewPassword,
                     CorvatDescribe describe, QString newPassword, std::optional<QString> code)
{
    std::exception_ptr error;
    try {
        co_await setNewPassword(newPassword, code);
        co_return std::nullopt;
    } catch (...) {
        error = recordCaught(corvatConnect, "setting the new password");
    }
    co_return corvatNewPasswordProblem(error, describe);
}

// Declared ahead because picked and nextOf call each other: a pick can lead to a further choice.
QCoro::Task<CorvatSignInNext> nextOf(CorvatPhoneFlow flow, CorvatPhoneStep step);

QCoro::Task<CorvatSignInNext> picked(CorvatPhoneFlow flow, CorvatPhoneChoice choice, qsizetype index)
{
    std::exception_ptr error;
    try {
        const CorvatPhoneStep step = co_await flow.phone->choose(choice, index, flow.login, flow.password);
        co_return co_await nextOf(flow, step);
    } catch (...) {
        error = recordCaught(corvatConnect, "the sign-in at the chosen network");
    }
    co_return failure(flow.calls.describe(error));
}

std::optional<QString> nameOf(const std::optional<CorvatLoginNetwork> &network)
{
    if (!network)
        return std::nullopt;
    return network->name;
}

// Turns one step of the phone protocol into the reply to show.
QCoro::Task<CorvatSignInNext> nextOf(CorvatPhoneFlow flow, CorvatPhoneStep step)
{
    if (const auto *failed = std::get_if<CorvatPhoneFailed>(&step)) {
        const CorvatPhoneProblem problem = failed->problem;
        co_return failure(CorvatSignInFailed(
            failed->messageIn(*flow.strings),
            problem == CorvatPhoneProblem::wrong || problem == CorvatPhoneProblem::notPhone
                || problem == CorvatPhoneProblem::limited,
            problem == CorvatPhoneProblem::offline || problem == CorvatPhoneProblem::unreachable, false));
    }

    if (const auto *signedIn = std::get_if<CorvatPhoneSigned>(&step)) {
        const std::optional<QString> networkName = nameOf(signedIn->network);
        std::exception_ptr error;
        try {
            const CorvatPhoneSigned taken = *signedIn;
            co_await flow.signedIn(taken);
            co_return CorvatSignInNext();
        } catch (...) {
            error = recordCaught(corvatConnect, "taking the signed-in administrator");
        }
        co_return newPasswordOr(error, false, flow.calls, networkName);
    }

    if (const auto *code = std::get_if<CorvatPhoneCode>(&step)) {
        std::exception_ptr error;
        try {
            const CorvatPhoneCode kept = *code;
            co_await flow.codeAsked(kept);
        } catch (...) {
            error = recordCaught(corvatConnect, "asking for the second factor");
        }
        if (error)
            co_return failure(flow.calls.describe(error));
        const CorvatPhoneCode asked = *code;
        CorvatSignInSteps steps;
        steps.attempt = [asked]() -> QCoro::Task<> { throw CodeAsked(asked); };
        steps.secondFactorOf = [](std::exception_ptr raised) -> std::optional<std::pair<QString, bool>> {
            try {
                std::rethrow_exception(raised);
            } catch (const CodeAsked &asking) {
                return std::pair(asking.step.challenge, asking.step.enrol);
            } catch (...) {
                // Another failure: no second factor is due.
                return std::nullopt;
            }
        };
        steps.calls = flow.calls;
        steps.networkName = nameOf(asked.network);
        co_return co_await corvatSignIn(std::move(steps));
    }

    const auto choice = std::get<CorvatPhoneChoice>(step);
    auto reply = std::make_shared<CorvatSignInChoose>();
    for (const CorvatNetworkOption &option : choice.options)
        reply->networks.append(option.network);
    reply->pick = [flow, choice](qsizetype index) { return picked(flow, choice, index); };
    co_return reply;
}

} // namespace

QCoro::Task<CorvatSignInNext> corvatPhoneSignIn(CorvatPhoneFlow flow)
{
    // 1. A failure of the protocol call itself reaches the caller.
    const CorvatPhoneSignIn *phone = flow.phone;
    const CorvatPhoneStep step = co_await phone->signIn(flow.login, flow.password, flow.networkId, flow.server);
    // 2.
    co_return co_await nextOf(flow, step);
}

QCoro::Task<CorvatSignInNext> corvatSignIn(CorvatSignInSteps steps)
{
    const CorvatSignInCalls calls = steps.calls;
    const std::optional<QString> networkName = steps.networkName;

    // 2.
    std::exception_ptr error;
    try {
        co_await steps.attempt();
        co_return CorvatSignInNext();
    } catch (...) {
        error = recordCaught(corvatConnect, "the sign-in attempt");
    }

    // 3.
    const std::optional<std::pair<QString, bool>> secondFactor = steps.secondFactorOf(error);
    if (!secondFactor)
        co_return newPasswordOr(error, false, calls, networkName);
    const QString challenge = secondFactor->first;
    if (secondFactor->second) {
        const std::function<QCoro::Task<CorvatSignInNext>()> settingUp = [calls, challenge, networkName] {
            return enrolment(calls, challenge, networkName);
        };
        co_return co_await guarded(settingUp, calls, networkName);
    }

    auto reply = std::make_shared<CorvatSignInCode>();
    reply->networkName = networkName;
    reply->submit = [calls, challenge, networkName](QString code) {
        return guarded([=] { return verified(calls, challenge, code); }, calls, networkName);
    };
    co_return reply;
}

bool corvatMustChangePassword(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &api) {
        return api.rule() == QStringLiteral("PASSWORD_CHANGE_REQUIRED");
    } catch (...) {
        // Another failure demands no new password.
        return false;
    }
}

std::shared_ptr<const CorvatSignInNewPassword>
corvatNewPasswordStep(std::exception_ptr error, bool withCode, CorvatDescribe describe,
                      std::optional<QString> networkName,
                      std::function<QCoro::Task<>(QString, std::optional<QString>)> setNewPassword)
{
    if (!corvatMustChangePassword(error))
        return nullptr;
    auto reply = std::make_shared<CorvatSignInNewPassword>();
    reply->withCode = withCode;
    reply->networkName = std::move(networkName);
    reply->submit = [setNewPassword, describe](QString newPassword, std::optional<QString> code) {
        return newPasswordSubmitted(setNewPassword, describe, newPassword, code);
    };
    return reply;
}

CorvatNewPasswordProblem corvatNewPasswordProblem(std::exception_ptr error, const CorvatDescribe &describe)
{
    CorvatNewPasswordProblem problem;
    // 1. The server's reasons per field; a reason without a text message adds nothing.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &api) {
        if (api.code == u"VALIDATION_FAILED") {
            for (const QJsonValue &element : api.details.value(QStringLiteral("fields")).toArray()) {
                if (!element.isObject())
                    continue;
                const QJsonObject field = element.toObject();
                QStringList messages;
                for (const QJsonValue &reason : field.value(QStringLiteral("reasons")).toArray()) {
                    const QJsonValue message = reason.toObject().value(QStringLiteral("message"));
                    if (reason.isObject() && message.isString())
                        messages.append(message.toString());
                }
                if (!messages.isEmpty())
                    problem.fields.insert(field.value(QStringLiteral("field")).toString(), messages.join(u". "));
            }
        }
    } catch (...) {
        // Another failure has no reasons per field: its message is shown.
        problem.message = describe(error).message;
        return problem;
    }
    // 2.
    if (!problem.fields.isEmpty())
        return problem;
    // 3.
    problem.message = describe(error).message;
    return problem;
}
