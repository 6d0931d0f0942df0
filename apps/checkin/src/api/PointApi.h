#pragma once

#include "net/HttpExchange.h"
#include "net/ServerErrors.h"
#include "net/JsonRequest.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include "i18n/CorvatLanguage.h"

#include <QNetworkAccessManager>

// A successful call: the decoded body (none when empty or not JSON) and the
// server's time from its "date" header (none when missing or unparsable).
struct Answer {
    std::optional<QJsonValue> body;
    std::optional<QDateTime> date;
};

// The body of a success, which must be a JSON object; MalformedAnswer otherwise.
QJsonObject objectOf(const Answer &answer);

// An error body whose members have the wrong types: the server broke the protocol.
class ApiProtocolError : public MalformedAnswer {
public:
    using MalformedAnswer::MalformedAnswer;
};

// Whether a 502/503/504 came from a gateway rather than from the server itself:
// the server's own errors carry a JSON object with an "error" object.
bool gatewayDown(int status, const QByteArray &body);

// What a response of the server means (steps 7-10 of a call): the answer of a
// success; else throws OfflineException for a gateway's page, ApiException for the
// server's error (its message, or the server-error text in `languageValue`), or
// ApiProtocolError for an error body with members of the wrong types.
Answer pointAnswerOf(const HttpResponse &response, const QString &languageValue);

// The point's one client of its server (cloud or branch edge). Immutable: a new one
// is made whenever the base address, token or route changes.
class PointApi {
public:
    PointApi(QString baseUrl, std::optional<QString> deviceToken, QString route, CorvatLanguage *language,
             QNetworkAccessManager *client);

    struct Options {
        bool auth = true;
        std::optional<QString> bearer;
        std::optional<QJsonValue> body;
    };

    // Throws ApiException, OfflineException, or an unexpected error.
    QCoro::Task<Answer> send(QString method, QString path, Options options) const;
    QCoro::Task<Answer> send(QString method, QString path) const { return send(method, path, Options{}); }
    QCoro::Task<Answer> get(QString path) const { return send(QStringLiteral("GET"), path); }

    // A fresh idempotency key: 8 strong random bytes as 16 lower-case hex digits.
    static QString _key();
    // An HTTP date in any of its three standard forms, in UTC; none when it does not parse.
    // A two-digit year is read relative to `now`: one that would lie more than 50 years
    // ahead is the latest past year with those digits.
    static std::optional<QDateTime> _date(const std::optional<QString> &text);
    static std::optional<QDateTime> _date(const std::optional<QString> &text, const QDateTime &now);

    QString baseUrl;
    std::optional<QString> deviceToken;
    QString route;
    // Both outlive the requests in a running point; a request that finds one gone
    // counts as not reaching the server (the client) or falls back to Russian texts.
    QPointer<CorvatLanguage> language;
    QPointer<QNetworkAccessManager> client;
    // The wait for the response head, and then again for the whole body.
    std::chrono::milliseconds timeout{std::chrono::seconds(8)};
};

// The device record ("/devices/me") of the device whose token `api` holds, as the
// server gives it: a JSON object, else MalformedAnswer. Throws what PointApi::send throws.
QCoro::Task<QJsonObject> deviceRecordOf(std::shared_ptr<const PointApi> api);
