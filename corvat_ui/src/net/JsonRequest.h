#pragma once

#include "net/HttpExchange.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

// An answer that does not have the shape its reader needs: not a JSON object, or a
// member missing or of the wrong type. The server broke its protocol.
class MalformedAnswer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One request to a server that answers in JSON, set up and then sent:
//
//   JsonRequest login("POST", serverUrl + "/auth/login");
//   login.body(QJsonObject{{"login", phone}, {"password", password}}).headers(extra);
//   const HttpResponse response = co_await login.sendAlone(15s, 15s);
//
// "Accept: application/json" goes first; every other header goes in the order it is
// set (the body's Content-Type where the body is set; a name set again replaces the one
// set before). No redirect is followed: a 3xx is an answer, so the client talks to
// exactly the server it was given. A body announced or received larger than the limit
// (maxAnswerBytes unless set) is not read to its end. Every status is a response; what
// the answer means is the caller's. Sending throws what sendWithTimeouts throws:
// HttpTimeout, HttpNetworkError, HttpBodyTooLarge or std::runtime_error.
class JsonRequest {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    JsonRequest(QByteArray verb, const QString &url);

    JsonRequest &header(const QByteArray &name, const QByteArray &value);
    JsonRequest &headers(const Headers &more);
    // The body as compact JSON text (an object, array, text, number, true, false or null).
    JsonRequest &body(const QJsonValue &value, const QByteArray &contentType = "application/json");
    // "Authorization: <scheme> <credentials>", e.g. ("Bearer", token).
    JsonRequest &authorization(const QByteArray &scheme, const QString &credentials);
    JsonRequest &limit(qint64 bytes);

    // Through `client` (not null), which may be shared with other requests: waits
    // `headTimeout` for the response head, then `bodyTimeout` more for the body.
    QCoro::Task<HttpResponse> send(QNetworkAccessManager *client, std::chrono::milliseconds headTimeout,
                                   std::chrono::milliseconds bodyTimeout) const;
    // The same with a client of its own, made for this request and gone with it: no
    // connection, cookie or cached credential is shared with another request.
    QCoro::Task<HttpResponse> sendAlone(std::chrono::milliseconds headTimeout,
                                        std::chrono::milliseconds bodyTimeout) const;

    const QByteArray &verb() const { return m_verb; }
    const QNetworkRequest &request() const { return m_request; }
    const std::optional<QByteArray> &bodyText() const { return m_body; }
    qint64 bodyLimit() const { return m_limit; }

private:
    QByteArray m_verb;
    QNetworkRequest m_request;
    std::optional<QByteArray> m_body;
    qint64 m_limit = maxAnswerBytes;
};

// The body as one JSON object; none when it is empty, not UTF-8 JSON, or JSON of
// another kind.
std::optional<QJsonObject> jsonObjectIn(const QByteArray &body);

// A decoded answer that must be an object; MalformedAnswer otherwise.
QJsonObject requireJsonObject(const std::optional<QJsonValue> &body);
