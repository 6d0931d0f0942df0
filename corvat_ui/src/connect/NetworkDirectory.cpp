/*
 * Asks a directory over HTTP which servers belong to a phone number, and downloads logos.
 * serversOf() posts the phone and _servers() turns the response into a list or a
 * NetworkConnectError. When the request itself fails, _silent() tries a second address to tell a
 * directory that is down from a device without internet. Sign-in problems reach the caller as
 * exceptions with a text for the user, while a logo that cannot be had is simply none.
 */
#include "NetworkDirectory.h"

#include "connect/NetworkLink.h"
#include "net/UrlText.h"
#include "net/JsonRequest.h"
#include "platform/CorvatLog.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

// --- NetworkConnectError -------------------------------------------------------

NetworkConnectError::NetworkConnectError(NetworkConnectProblem which, std::optional<QString> directoryMessage,
                                         std::optional<std::chrono::seconds> wait)
    : problem(which)
    , message(std::move(directoryMessage))
    , retryAfter(wait)
    , m_what(text().toUtf8())
{
}

// The constructor fills m_what from this, so it may read only members initialised before that one,
// as problem and message must be. The directory's own message is used for tooManyTries alone; the
// other problems have fixed texts.
QString NetworkConnectError::text() const
{
    switch (problem) {
    case NetworkConnectProblem::tooManyTries:
        return message ? *message : QStringLiteral("Слишком много попыток. Подождите 10 минут и попробуйте снова");
    case NetworkConnectProblem::directoryUnavailable:
        return QStringLiteral("Для первого подключения нужен интернет. Подключите устройство к интернету или "
                              "Wi-Fi и нажмите «Повторить»");
    case NetworkConnectProblem::directoryDown:
        return QStringLiteral("Не получилось связаться с Tarvo. Проверьте интернет и попробуйте ещё раз, или "
                              "обратитесь в поддержку");
    case NetworkConnectProblem::badAnswer: return QStringLiteral("Не получилось проверить сеть. Попробуйте ещё раз");
    }
    return {};
}

const char *NetworkConnectError::what() const noexcept
{
    // The bytes were made in the constructor, so nothing is built here, and the pointer holds as
    // long as the error object does.
    return m_what.constData();
}

InvalidArgumentError::InvalidArgumentError(const QString &argumentName, const QString &text)
    : std::invalid_argument(QStringLiteral("Invalid argument (%1): %2").arg(argumentName, text).toStdString())
    , name(argumentName)
    , message(text)
{
}

// --- Reading the directory's answers ----------------------------------------------

namespace {

std::optional<QJsonObject> _error(const HttpResponse &response)
{
    const std::optional<QJsonObject> body = jsonObjectIn(response.body);
    // A body that is not an object, or an "error" of any other type, counts as no error details.
    if (!body || !body->value(QStringLiteral("error")).isObject())
        return std::nullopt;
    return body->value(QStringLiteral("error")).toObject();
}

std::optional<QString> _message(const HttpResponse &response)
{
    const std::optional<QJsonObject> error = _error(response);
    if (!error)
        return std::nullopt;
    const QJsonValue message = error->value(QStringLiteral("message"));
    // A blank message counts as absent, so that text() falls back to its own wording.
    if (!message.isString() || message.toString().trimmed().isEmpty())
        return std::nullopt;
    return message.toString().trimmed();
}

std::optional<std::chrono::seconds> _retryAfter(const HttpResponse &response)
{
    // A wait longer than this is not a usable number (and would not fit a duration).
    constexpr double longestWait = 1e9;
    // The body's own figure wins; the header is read only when the body has no usable one.
    if (const std::optional<QJsonObject> error = _error(response)) {
        const QJsonValue details = error->value(QStringLiteral("details"));
        const QJsonValue seconds = details.toObject().value(QStringLiteral("retryAfterSeconds"));
        // The range is checked before the cast, because converting a double that does not fit the
        // integer is undefined. Fractions round up, 2.1 giving 3 seconds, so that the wait is
        // never shorter than asked.
        if (details.isObject() && seconds.isDouble() && seconds.toDouble() >= 0 && seconds.toDouble() <= longestWait)
            return std::chrono::seconds(static_cast<qint64>(std::ceil(seconds.toDouble())));
    }
    const std::optional<QByteArray> header = response.header("retry-after");
    // Only the form in whole seconds is read; a Retry-After that holds a date gives none. Nine
    // digits at most keep the number within the same bound as above.
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,9}$"));
    if (header && whole.match(QString::fromLatin1(header->trimmed())).hasMatch())
        return std::chrono::seconds(header->trimmed().toLongLong());
    return std::nullopt;
}

// An address of the directory's "servers" list: https with a host, or (only when the
// directory itself is a local plain-http one) an address the point accepts.
bool acceptableServer(const QString &address, const QString &directoryBase)
{
    // Strict mode refuses a malformed address where the default mode would try to repair it.
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        return true;
    // With an https directory, a plain-http entry is dropped whatever its host.
    return directoryBase.startsWith(QLatin1String("http://")) && isCorvatServerUrl(address);
}

} // namespace

// --- NetworkDirectory ------------------------------------------------------------

NetworkDirectory::NetworkDirectory(std::optional<QString> url, QString probe)
    : baseUrl(withoutTrailingSlashes(url.value_or(BuildAddresses::directoryUrl())))
    , probeUrl(std::move(probe))
{
    // An empty address is allowed and means no directory: serversOf() then only probes and throws.
    if (baseUrl.isEmpty())
        return;
    const QUrl parsed(baseUrl);
    // The host is compared whole and without its port, so localhost passes on any port, but a
    // longer name that merely begins with it does not.
    const bool https = parsed.scheme() == QLatin1String("https");
    const bool localHttp = parsed.scheme() == QLatin1String("http")
        && (parsed.host() == QLatin1String("localhost") || parsed.host() == QLatin1String("127.0.0.1"));
    if (!https && !localHttp)
        throw InvalidArgumentError(QStringLiteral("url"), QStringLiteral("the directory of networks is https only"));
}

// The arguments are taken by value because the coroutine may be suspended after the caller's own
// objects are gone; references could dangle.
QCoro::Task<HttpResponse> NetworkDirectory::_send(QByteArray verb, QString url, std::optional<QJsonObject> body,
                                                  qint64 bodyLimit) const
{
    // A client of its own, gone with this request whatever its end.
    JsonRequest request(verb, url);
    if (body)
        request.body(*body);
    request.limit(bodyLimit);
    co_return co_await request.sendAlone(headTimeout, bodyTimeout);
}

QCoro::Task<NetworkConnectProblem> NetworkDirectory::_silent() const
{
    try {
        // The response is dropped without a look at its status: that something answered is enough
        // to show that the internet works, which leaves the directory as the one at fault.
        co_await _send("GET", probeUrl, std::nullopt);
        co_return NetworkConnectProblem::directoryDown;
    } catch (const std::exception &error) {
        qCWarning(corvatConnect) << "the connectivity probe" << probeUrl << "did not answer:" << error.what();
        co_return NetworkConnectProblem::directoryUnavailable;
    }
}

QCoro::Task<QStringList> NetworkDirectory::serversOf(QString phone) const
{
    // 1.
    // (The probe's result goes into a variable first: GCC 12 destroys an exception
    // whose throw expression holds a co_await.)
    if (baseUrl.isEmpty()) {
        // With no directory to ask, the probe only decides which of the two texts the user gets.
        const NetworkConnectProblem silent = co_await _silent();
        throw NetworkConnectError(silent);
    }

    // 2.
    HttpResponse response;
    // C++ allows no co_await inside a catch handler, so the failure is noted here and the probe
    // runs after the handler has ended.
    bool failed = false;
    const QString address = baseUrl + QStringLiteral("/directory/sign-in");
    const QJsonObject request{{QStringLiteral("phone"), phone}};
    try {
        response = co_await _send("POST", address, request);
    } catch (const std::exception &error) {
        qCWarning(corvatConnect) << "the directory" << address << "did not answer:" << error.what();
        failed = true;
    }
    if (failed) {
        const NetworkConnectProblem silent = co_await _silent();
        throw NetworkConnectError(silent);
    }

    // 3-6.
    co_return _servers(response, baseUrl);
}

QStringList NetworkDirectory::_servers(const HttpResponse &response, const QString &directoryBase)
{
    // 3.
    if (response.status == 429)
        throw NetworkConnectError(NetworkConnectProblem::tooManyTries, _message(response), _retryAfter(response));
    // The order of these checks sorts the statuses: 429 becomes tooManyTries with the message and
    // wait found, 302 becomes badAnswer, and 404 or 500 falls through to directoryDown.
    if (response.status >= 300 && response.status <= 399)
        throw NetworkConnectError(NetworkConnectProblem::badAnswer);
    if (response.status != 200 && response.status != 201)
        throw NetworkConnectError(NetworkConnectProblem::directoryDown);

    // 4.
    const std::optional<QJsonObject> body = jsonObjectIn(response.body);
    // A missing list is an error, but an empty one is not: the caller then gets an empty result
    // without an exception.
    if (!body || !body->value(QStringLiteral("servers")).isArray())
        throw NetworkConnectError(NetworkConnectProblem::badAnswer);

    // 5.
    QStringList result;
    for (const QJsonValue &element : body->value(QStringLiteral("servers")).toArray()) {
        const QJsonValue serverUrl = element.toObject().value(QStringLiteral("serverUrl"));
        // One bad entry is skipped and does not spoil the rest, so a list of nothing but bad
        // entries also ends up empty.
        if (!element.isObject() || !serverUrl.isString())
            continue;
        if (!acceptableServer(serverUrl.toString(), directoryBase))
            continue;
        // The slashes go before the comparison, so two entries that differ only there become one.
        // The first keeps its place, and the directory's order is kept.
        const QString server = withoutTrailingSlashes(serverUrl.toString());
        if (!result.contains(server))
            result.append(server);
    }
    // 6.
    return result;
}

QCoro::Task<std::optional<QByteArray>> NetworkDirectory::logo(std::optional<QString> url) const
{
    if (!url)
        co_return std::nullopt;
    const QUrl parsed(*url, QUrl::StrictMode);
    // Only https will do here; the exception made for server addresses under a local directory
    // does not apply to logos.
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https") || parsed.host().isEmpty())
        co_return std::nullopt;
    co_return co_await _download(*url);
}

QCoro::Task<std::optional<QByteArray>> NetworkDirectory::_download(QString url) const
{
    HttpResponse response;
    try {
        // The limit goes along with the request, and the size is compared once more below.
        response = co_await _send("GET", url, std::nullopt, maxLogoBytes);
    } catch (...) {
        qCWarning(corvatConnect) << "the logo" << url << "is not read:" << caughtErrorText();
        co_return std::nullopt;
    }
    // A body of exactly maxLogoBytes is accepted. An empty one counts as no logo, so a caller that
    // gets bytes gets at least one.
    if (response.status != 200 || response.body.isEmpty() || response.body.size() > maxLogoBytes)
        co_return std::nullopt;
    co_return response.body;
}
