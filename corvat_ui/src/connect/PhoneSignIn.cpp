/*
 * Signs an administrator in with a login and password, finding the server through the directory
 * when it is not known. signIn gathers one Answer for each server asked, by way of _attempt and
 * _classify, and _step folds them into one result: signed in, a second-factor code needed, a
 * choice of networks, or a failure. choose takes such a choice back and completes it, either with
 * a step already obtained or with a second sign-in that names the network. A request that throws
 * becomes a silent Answer, so one dead server does not hide what the others said.
 */
#include "PhoneSignIn.h"

#include "net/HttpExchange.h"
#include "connect/NetworkDirectory.h"
#include "connect/Phone.h"
#include "i18n/CorvatStrings.h"
#include "net/JsonRequest.h"
#include "platform/CorvatLog.h"
#include "platform/Detached.h"

#include <QJsonArray>
#include <QUrl>

#include <vector>

// --- Records ---------------------------------------------------------------------

std::optional<CorvatLoginNetwork> CorvatLoginNetwork::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    // A network with a blank name counts as none. An empty id passes, and _attempt then leaves
    // networkId out of its request.
    if (!id.isString() || !name.isString() || name.toString().trimmed().isEmpty())
        return std::nullopt;
    CorvatLoginNetwork network{id.toString(), name.toString().trimmed(), std::nullopt, std::nullopt};
    if (const QJsonValue logoUrl = object.value(QStringLiteral("logoUrl")); logoUrl.isString())
        network.logoUrl = logoUrl.toString();
    return network;
}

CorvatLoginNetwork CorvatLoginNetwork::withLogo(std::optional<QByteArray> bytes) const
{
    CorvatLoginNetwork copy = *this;
    copy.logo = std::move(bytes);
    return copy;
}

NetworkLink CorvatLoginNetwork::linkAt(const QString &serverUrl) const
{
    // The code stays none, so it is the id, stored as networkId, that lets
    // NetworkLink::fromJsonText accept the link later.
    return NetworkLink{std::nullopt, id, name, serverUrl, logoUrl, logo};
}

CorvatTotpSetup CorvatTotpSetup::fromJson(const QJsonObject &object)
{
    // An absent field reads as undefined, which is not a string, so it throws just like one of the
    // wrong type; an empty text passes.
    auto text = [&object](const char *name) {
        const QJsonValue value = object.value(QLatin1String(name));
        if (!value.isString())
            throw CorvatTypeError(std::string("the authenticator set-up has no text \"") + name + '"');
        return value.toString();
    };
    return CorvatTotpSetup{text("otpauthUri"), text("key"), text("account")};
}

QString CorvatPhoneFailed::messageIn(const CorvatStrings &strings) const
{
    // For limited and other the server's own message wins over the built-in text, even when that
    // message is empty.
    switch (problem) {
    case CorvatPhoneProblem::wrong: return strings.wrongPhoneOrPassword();
    case CorvatPhoneProblem::notPhone: return strings.phoneNeeded();
    case CorvatPhoneProblem::limited: return message.value_or(strings.tooManyTries());
    case CorvatPhoneProblem::offline: return strings.directoryUnavailable();
    case CorvatPhoneProblem::unreachable: return strings.directoryDown();
    case CorvatPhoneProblem::other: return message.value_or(strings.serverError());
    }
    return strings.serverError();
}

const QString &serverOf(const CorvatPhoneFit &step)
{
    // The lambda's explicit reference return type is needed: without it the lambda would return a
    // copy and the function a dangling reference. The result points into step and lives no longer
    // than it does.
    return std::visit([](const auto &s) -> const QString & { return s.serverUrl; }, step);
}

const std::optional<CorvatLoginNetwork> &networkOf(const CorvatPhoneFit &step)
{
    return std::visit([](const auto &s) -> const std::optional<CorvatLoginNetwork> & { return s.network; }, step);
}

// --- Requests --------------------------------------------------------------------

namespace {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One POST with a client of its own, gone with the request: nothing is shared with
// another request, a redirect is an answer, not followed, and an answer larger than
// any of the server's is not read on (that server counts as not answering).
QCoro::Task<HttpResponse> post(QString url, QJsonObject body, HeaderList extra, std::optional<QString> bearer,
                               std::chrono::milliseconds timeout)
{
    JsonRequest request("POST", url);
    request.body(body).headers(extra);
    if (bearer)
        request.authorization("Bearer", *bearer);
    co_return co_await request.sendAlone(timeout, timeout);
}

// Runs detached from _logout, so everything is taken by value: the coroutine keeps its own copies
// after the caller has returned.
QCoro::Task<> logoutAt(QString serverUrl, QString token, HeaderList extra, std::chrono::milliseconds timeout)
{
    const QString url = serverUrl + QStringLiteral("/auth/logout");
    const QJsonObject empty;
    const std::optional<QString> bearer = token;
    co_await post(url, empty, extra, bearer, timeout);
}

// The host of a server address, the name a network without one is offered under.
QString hostOf(const QString &serverUrl)
{
    // The port is not part of the host, so two servers on one host with different ports get the
    // same name.
    return QUrl(serverUrl).host();
}

} // namespace

// --- Sign-in ---------------------------------------------------------------------

CorvatPhoneSignIn::CorvatPhoneSignIn(const NetworkDirectory *networkDirectory, Headers extraHeaders)
    : directory(networkDirectory)
    , headers(std::move(extraHeaders))
{
}

QCoro::Task<CorvatPhoneSignIn::Answer> CorvatPhoneSignIn::_attempt(QString serverUrl, QString login, QString password,
                                                                   std::optional<QString> networkId) const
{
    Answer answer;
    answer.serverUrl = serverUrl;

    // 1.
    QJsonObject request{{QStringLiteral("login"), login}, {QStringLiteral("password"), password}};
    if (networkId && !networkId->isEmpty())
        request.insert(QStringLiteral("networkId"), *networkId);
    const QString url = serverUrl + QStringLiteral("/auth/login");
    // Asked for anew on each attempt, so a header whose value changes goes out as it is now; with
    // headers unset nothing is added.
    const HeaderList extra = headers ? headers() : HeaderList{};
    const std::optional<QString> noBearer;
    HttpResponse response;
    try {
        response = co_await post(url, request, extra, noBearer, timeout);
    } catch (...) {
        qCWarning(corvatConnect) << "the sign-in at" << serverUrl << "got no answer:" << caughtErrorText();
        co_return answer; // silent
    }

    // 2-5.
    co_return _classify(serverUrl, response);
}

CorvatPhoneSignIn::Answer CorvatPhoneSignIn::_classify(const QString &serverUrl, const HttpResponse &response)
{
    Answer answer;
    answer.serverUrl = serverUrl;

    // 2.
    const std::optional<QJsonObject> body = jsonObjectIn(response.body);
    // A success without a text accessToken is not a sign-in. A 200 with a web page as its body
    // passes steps 3 and 4, ends as refused with no message, and _step reports it as other.
    const int status = response.status;

    // 3.
    if (status >= 200 && status <= 299 && body && body->value(QStringLiteral("accessToken")).isString()) {
        answer.kind = Answer::Kind::fit;
        answer.fit =
            CorvatPhoneSigned{serverUrl, *body, CorvatLoginNetwork::fromJson(body->value(QStringLiteral("network")))};
        return answer;
    }

    // 4.
    if (status >= 500 || status == 408 || (status >= 300 && status <= 399))
        return answer; // silent

    // 5.
    const QJsonObject error = body ? body->value(QStringLiteral("error")).toObject() : QJsonObject();
    // A missing level reads as an empty object, so an error of another shape just gives an empty
    // rule and falls through to refused.
    const QJsonObject details = error.value(QStringLiteral("details")).toObject();
    const QJsonValue message = error.value(QStringLiteral("message"));
    const QString rule = details.value(QStringLiteral("rule")).toString();

    if (rule == u"SECOND_FACTOR_REQUIRED" && details.value(QStringLiteral("challenge")).isString()) {
        answer.kind = Answer::Kind::fit;
        // Only a JSON true counts for enrol; a missing value, 1 or "true" gives false. Without a
        // text challenge this branch is not taken and the answer counts as refused.
        answer.fit = CorvatPhoneCode{serverUrl, details.value(QStringLiteral("challenge")).toString(),
                                     details.value(QStringLiteral("enrol")) == QJsonValue(true),
                                     CorvatLoginNetwork::fromJson(details.value(QStringLiteral("network")))};
        return answer;
    }
    if (rule == u"NETWORK_CHOICE_REQUIRED") {
        // Unusable elements are skipped. If none is left there is nothing to choose from, and the
        // answer falls through to refused.
        for (const QJsonValue &element : details.value(QStringLiteral("networks")).toArray()) {
            if (auto network = CorvatLoginNetwork::fromJson(element))
                answer.networks.append(*network);
        }
        if (!answer.networks.isEmpty()) {
            answer.kind = Answer::Kind::choose;
            return answer;
        }
    }
    answer.kind = Answer::Kind::refused;
    if (message.isString())
        answer.message = message.toString();
    // limited is settled first and keeps wrong off. A 401 with ACCOUNT_LOCKED is limited, a plain
    // 401 is wrong, and a 403 with no such rule is neither, which _step turns into other.
    answer.limited = rule == u"ACCOUNT_LOCKED" || status == 429;
    answer.wrong = status == 401 && !answer.limited;
    return answer;
}

QCoro::Task<CorvatPhoneStep> CorvatPhoneSignIn::signIn(QString login, QString password,
                                                       std::optional<QString> networkId,
                                                       std::optional<QString> serverUrl) const
{
    // 1.
    const QString loginText = corvatLoginOf(login);
    // A login that is no phone number can still be tried at a known server as loginText, but the
    // directory is asked by phone only.
    const std::optional<QString> phone = normalizePhone(login);

    // 2.
    if (serverUrl) {
        const QString known = *serverUrl;
        Answer answer = co_await _attempt(known, loginText, password, networkId);
        // Any reply from the known server is final, a refusal too. Only silence leads on to the
        // directory, and only with a phone to look up; without one the silent Answer goes to _step
        // and ends as unreachable.
        if (answer.kind != Answer::Kind::silent || !phone) {
            QList<Answer> single;
            single.append(std::move(answer));
            co_return co_await _step(std::move(single));
        }
    } else if (!phone) {
        // 3.
        co_return CorvatPhoneFailed{CorvatPhoneProblem::notPhone, std::nullopt};
    }

    // 4.
    QStringList servers;
    std::optional<CorvatPhoneFailed> directoryFailed;
    const QString phoneNumber = *phone;
    try {
        servers = co_await directory->serversOf(phoneNumber);
    } catch (const NetworkConnectError &error) {
        switch (error.problem) {
        case NetworkConnectProblem::tooManyTries:
            directoryFailed = CorvatPhoneFailed{CorvatPhoneProblem::limited, error.message};
            break;
        case NetworkConnectProblem::directoryUnavailable:
            directoryFailed = CorvatPhoneFailed{CorvatPhoneProblem::offline, std::nullopt};
            break;
        // Both directoryDown and badAnswer end here: the directory gave no usable list, though the
        // device is not known to be offline.
        default: directoryFailed = CorvatPhoneFailed{CorvatPhoneProblem::unreachable, std::nullopt}; break;
        }
    }
    if (directoryFailed)
        co_return *directoryFailed;

    // 5.
    if (servers.isEmpty())
        co_return CorvatPhoneFailed{CorvatPhoneProblem::wrong, std::nullopt};

    // 6. All at once (a task runs from its call on), then each awaited in order.
    std::vector<QCoro::Task<Answer>> attempts;
    // Since the requests overlap, the wait is about that of the slowest server, not the sum of
    // them all. The caller's networkId is not passed on to these servers.
    attempts.reserve(servers.size());
    for (const QString &server : servers)
        attempts.push_back(_attempt(server, phoneNumber, password, std::nullopt));
    QList<Answer> answers;
    for (auto &attempt : attempts) {
        // Awaited in the directory's order whichever server replies first, so the options built in
        // _step keep that order.
        Answer answer = co_await std::move(attempt);
        answers.append(std::move(answer));
    }
    co_return co_await _step(std::move(answers));
}

// Folds the answers by precedence: a fit or a choice outweighs every failure, then come limited,
// silent, other refusals and last wrong. For example, with a 401 from one server and a timeout at
// another the result is unreachable, not wrong, since the silent server may still know this phone.
QCoro::Task<CorvatPhoneStep> CorvatPhoneSignIn::_step(QList<Answer> answers) const
{
    // 1.
    QList<CorvatNetworkOption> options;
    for (const Answer &answer : answers) {
        if (answer.kind == Answer::Kind::fit) {
            // _classify sets fit whenever it sets this kind, which is what makes the dereference
            // valid.
            const std::optional<CorvatLoginNetwork> &network = networkOf(*answer.fit);
            // A server that names no network is offered under its host with an empty id, while the
            // step inside the option keeps its network as none.
            options.append(CorvatNetworkOption{
                answer.serverUrl,
                network.value_or(CorvatLoginNetwork{QString(), hostOf(answer.serverUrl), std::nullopt, std::nullopt}),
                answer.fit});
        } else if (answer.kind == Answer::Kind::choose) {
            // These options carry no step: the server wants the network named first, so choose has
            // to sign in again.
            for (const CorvatLoginNetwork &network : answer.networks)
                options.append(CorvatNetworkOption{answer.serverUrl, network, std::nullopt});
        }
    }

    // 2.
    if (options.size() == 1 && options.front().step) {
        // A single success is taken at once even if other servers refused or kept silent. A lone
        // option without a step does not get here and is offered as a choice of one.
        const CorvatPhoneFit only = *options.front().step;
        const CorvatPhoneFit withLogo = co_await _withLogo(only);
        co_return std::visit([](auto step) -> CorvatPhoneStep { return step; }, withLogo);
    }

    // 3.
    if (!options.isEmpty()) {
        std::vector<QCoro::Task<std::optional<QByteArray>>> logos;
        logos.reserve(options.size());
        // All logos are requested before the first is awaited, and logos[i] belongs to options[i].
        // A network without a logoUrl still gets a task, which gives none, so the indexes stay
        // matched. directory must therefore be set even for a sign-in at a known server.
        for (const CorvatNetworkOption &option : options)
            logos.push_back(directory->logo(option.network.logoUrl));
        for (qsizetype i = 0; i < options.size(); ++i) {
            const std::optional<QByteArray> logo = co_await std::move(logos[size_t(i)]);
            options[i].network = options[i].network.withLogo(logo);
        }
        co_return CorvatPhoneChoice{options};
    }

    // 4.
    for (const Answer &answer : answers) {
        // With several limited answers the first in the list supplies the message.
        if (answer.kind == Answer::Kind::refused && answer.limited)
            co_return CorvatPhoneFailed{CorvatPhoneProblem::limited, answer.message};
    }
    // 5.
    for (const Answer &answer : answers) {
        if (answer.kind == Answer::Kind::silent)
            co_return CorvatPhoneFailed{CorvatPhoneProblem::unreachable, std::nullopt};
    }
    // 6.
    for (const Answer &answer : answers) {
        // Only refusals marked wrong get past this loop, so step 7 is reached when each server
        // asked turned down the phone or password.
        if (answer.kind == Answer::Kind::refused && !answer.wrong)
            co_return CorvatPhoneFailed{CorvatPhoneProblem::other, answer.message};
    }
    // 7.
    co_return CorvatPhoneFailed{CorvatPhoneProblem::wrong, std::nullopt};
}

QCoro::Task<CorvatPhoneFit> CorvatPhoneSignIn::_withLogo(CorvatPhoneFit step) const
{
    const std::optional<CorvatLoginNetwork> network = networkOf(step);
    if (!network)
        co_return step;
    const std::optional<QString> logoUrl = network->logoUrl;
    const std::optional<QByteArray> logo = co_await directory->logo(logoUrl);
    // Replaces the network inside whichever record the variant holds. A failed download gives
    // none, so it costs the picture but not the sign-in.
    std::visit([&](auto &s) { s.network = network->withLogo(logo); }, step);
    co_return step;
}

void CorvatPhoneSignIn::_logout(const CorvatPhoneSigned &step) const
{
    const QJsonValue token = step.body.value(QStringLiteral("accessToken"));
    if (!token.isString())
        return;
    // Not awaited: choose goes on at once and does not learn whether the logout succeeded.
    runDetached(logoutAt(step.serverUrl, token.toString(), headers ? headers() : HeaderList{}, timeout));
}

QCoro::Task<CorvatPhoneStep> CorvatPhoneSignIn::choose(CorvatPhoneChoice choice, qsizetype index, QString login,
                                                       QString password) const
{
    // A bad index returns before any logout, so the sessions held in the choice stay open and it
    // can be used again.
    if (index < 0 || index >= choice.options.size())
        co_return CorvatPhoneFailed{CorvatPhoneProblem::other, std::nullopt};
    const CorvatNetworkOption option = choice.options.at(index);
    // 1.
    for (qsizetype i = 0; i < choice.options.size(); ++i) {
        // signIn tries the servers in parallel, so several may already have opened a session;
        // those not picked are closed here. A CorvatPhoneCode step holds only a challenge and no
        // token, so there is nothing to log out.
        const auto &other = choice.options.at(i).step;
        if (i != index && other && std::holds_alternative<CorvatPhoneSigned>(*other))
            _logout(std::get<CorvatPhoneSigned>(*other));
    }
    // 2.
    if (option.step)
        co_return std::visit([](auto step) -> CorvatPhoneStep { return step; }, *option.step);
    // 3.
    const QString loginText = corvatLoginOf(login);
    const std::optional<QString> networkId = option.network.id;
    // The answer goes through _step again, so this may still end in a second-factor code or a new
    // choice. Unlike in signIn, silence does not lead to the directory but ends as unreachable.
    Answer answer = co_await _attempt(option.serverUrl, loginText, password, networkId);
    QList<Answer> single;
    single.append(std::move(answer));
    co_return co_await _step(std::move(single));
}
