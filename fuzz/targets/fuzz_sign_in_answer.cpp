// A server's answer to a login attempt: any status and body, never a crash. The
// classification is consistent (a choice has networks, a fit has its step, a wrong
// password is a 401 that is not a lock, a server error or a redirect is silent), the
// authenticator set-up reads or throws its own error, and a refused new password gives
// field errors or one message.
#include "FuzzSupport.h"

#include "net/JsonText.h"
#include "connect/PhoneSignIn.h"
#include "net/ServerErrors.h"
#include "connect/SignInFlow.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const HttpResponse response = fuzzResponse(data, size, "Retry-After");
    if (response.status == 0)
        return 0;
    const int status = response.status;
    using Kind = CorvatPhoneSignIn::Answer::Kind;
    const CorvatPhoneSignIn::Answer answer =
        CorvatPhoneSignIn::_classify(QStringLiteral("https://a.example"), response);
    switch (answer.kind) {
    case Kind::fit:
        if (!answer.fit)
            std::abort();
        break;
    case Kind::choose:
        if (answer.networks.isEmpty())
            std::abort();
        for (const CorvatLoginNetwork &network : answer.networks) {
            if (network.name.trimmed().isEmpty() || network.name != network.name.trimmed())
                std::abort();
        }
        break;
    case Kind::refused:
        if (answer.wrong && (status != 401 || answer.limited))
            std::abort();
        [[fallthrough]];
    case Kind::silent:
        if (answer.fit)
            std::abort();
        break;
    }
    if ((status >= 500 || status == 408 || (status >= 300 && status <= 399)) && answer.kind != Kind::silent)
        std::abort();

    const std::optional<QJsonValue> value = decodeJson(response.body);
    if (!value || !value->isObject())
        return 0;
    const QJsonObject body = value->toObject();
    try {
        (void)CorvatTotpSetup::fromJson(body);
    } catch (const CorvatTypeError &) {
    }
    const QJsonObject error = body.value(QStringLiteral("error")).toObject();
    const std::exception_ptr refused = std::make_exception_ptr(ApiException(
        status, error.value(QStringLiteral("code")).toString(), error.value(QStringLiteral("message")).toString(),
        error.value(QStringLiteral("details")).toObject()));
    (void)corvatMustChangePassword(refused);
    const CorvatDescribe describe = [](std::exception_ptr) {
        return CorvatSignInFailed(QStringLiteral("failed"), true, false, false);
    };
    const CorvatNewPasswordProblem problem = corvatNewPasswordProblem(refused, describe);
    if (problem.fields.isEmpty() == !problem.message)
        std::abort();
    return 0;
}
