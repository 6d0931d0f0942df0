/*
 * Collects a request through chained setters, sends it with sendWithTimeouts and checks that an
 * answer is a JSON object. The setters change the object in place, and sending works on a copy
 * taken at the call. The two readers at the end differ in how they report a wrong shape: one
 * returns none, the other throws.
 */
#include "net/JsonRequest.h"

#include "net/JsonText.h"

#include <QNetworkAccessManager>
#include <QUrl>

namespace {

// The request travels by value: a caller's JsonRequest may be gone before the answer.
// (Everything the await needs is a local first: GCC 12 mishandles temporaries inside a
// co_await expression.)
QCoro::Task<HttpResponse> through(QNetworkAccessManager *client, JsonRequest json, std::chrono::milliseconds head,
                                  std::chrono::milliseconds body)
{
    const std::optional<qint64> limit = json.bodyLimit();
    co_return co_await sendWithTimeouts(client, json.request(), json.verb(), json.bodyText(), head, body, limit);
}

QCoro::Task<HttpResponse> alone(JsonRequest json, std::chrono::milliseconds head, std::chrono::milliseconds body)
{
    // The client lives in this coroutine's frame, so the co_await below must stay: handing the
    // inner task straight back would destroy the client, and its reply, while the request is still
    // running.
    QNetworkAccessManager client;
    const std::optional<qint64> limit = json.bodyLimit();
    co_return co_await sendWithTimeouts(&client, json.request(), json.verb(), json.bodyText(), head, body, limit);
}

} // namespace

JsonRequest::JsonRequest(QByteArray verb, const QString &url) : m_verb(std::move(verb)), m_request(QUrl(url))
{
    // The attribute on the request takes precedence over the manager's own redirect policy, so a
    // shared client cannot turn redirects on.
    m_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_request.setRawHeader("Accept", "application/json");
}

JsonRequest &JsonRequest::header(const QByteArray &name, const QByteArray &value)
{
    m_request.setRawHeader(name, value);
    return *this;
}

JsonRequest &JsonRequest::headers(const Headers &more)
{
    // With a name listed twice the last value wins; several values for one header must be joined
    // by the caller beforehand.
    for (const auto &[name, value] : more)
        m_request.setRawHeader(name, value);
    return *this;
}

JsonRequest &JsonRequest::body(const QJsonValue &value, const QByteArray &contentType)
{
    m_request.setRawHeader("Content-Type", contentType);
    // A JSON null is still a body, the text `null`; only a request on which body() was not called
    // is sent without one.
    m_body = jsonValueText(value);
    return *this;
}

JsonRequest &JsonRequest::authorization(const QByteArray &scheme, const QString &credentials)
{
    // The credentials are not encoded beyond UTF-8, so a scheme that needs Base64 must get them
    // already encoded.
    m_request.setRawHeader("Authorization", scheme + ' ' + credentials.toUtf8());
    return *this;
}

JsonRequest &JsonRequest::limit(qint64 bytes)
{
    m_limit = bytes;
    return *this;
}

QCoro::Task<HttpResponse> JsonRequest::send(QNetworkAccessManager *client, std::chrono::milliseconds headTimeout,
                                            std::chrono::milliseconds bodyTimeout) const
{
    // The copy is made before this returns, so later setter calls do not reach a request under
    // way.
    return through(client, *this, headTimeout, bodyTimeout);
}

QCoro::Task<HttpResponse> JsonRequest::sendAlone(std::chrono::milliseconds headTimeout,
                                                 std::chrono::milliseconds bodyTimeout) const
{
    return alone(*this, headTimeout, bodyTimeout);
}

std::optional<QJsonObject> jsonObjectIn(const QByteArray &body)
{
    const std::optional<QJsonValue> value = decodeJson(body);
    if (!value || !value->isObject())
        return std::nullopt;
    return value->toObject();
}

QJsonObject requireJsonObject(const std::optional<QJsonValue> &body)
{
    // Takes a value that is already decoded; none, as from a failed decodeJson(), and a value of
    // another kind end in the same exception.
    if (!body || !body->isObject())
        throw MalformedAnswer("the answer is not a JSON object");
    return body->toObject();
}
