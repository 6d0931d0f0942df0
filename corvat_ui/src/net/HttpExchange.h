#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

// The most a JSON answer of the point's server or the directory may hold; a larger
// body counts as not reaching that server.
inline constexpr qint64 maxAnswerBytes = 1024 * 1024;

// The most a network's logo may be, from the directory or the network's theme, and as
// it is kept; a larger one counts as no logo.
inline constexpr qint64 maxLogoBytes = 1024 * 1024;

// What came back from a server: the status line, the headers and the whole body.
struct HttpResponse {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (names compare case-insensitively).
    std::optional<QByteArray> header(const QByteArray &name) const;
};

// No answer in time: the response head did not come, or the body did not end.
class HttpTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The body grew past the limit the caller set; the transfer was stopped there.
class HttpBodyTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The request failed below HTTP: no connection, name lookup, broken socket,
// TLS handshake (also a certificate refused by a pin), or an HTTP protocol error.
class HttpNetworkError : public std::runtime_error {
public:
    HttpNetworkError(QNetworkReply::NetworkError error, const QString &text);
    bool isTlsFailure() const { return error == QNetworkReply::SslHandshakeFailedError; }

    QNetworkReply::NetworkError error;
    QString text;
};

// Sends one request and reads the whole response with two time-outs: one for the
// response head, then one more for the body. Every status is a response (no
// exception for 4xx/5xx); failures below HTTP throw HttpNetworkError, time-outs
// HttpTimeout. Any other failure of the client (an unsupported scheme, say) throws
// std::runtime_error. With a `bodyLimit`, a body announced or received larger than
// that many bytes is not read to its end: HttpBodyTooLarge. A reply that is destroyed
// while it is awaited (its manager went away) ends the wait at once with
// HttpNetworkError(OperationCanceledError).
// The request is sent as given: redirects follow the request's (or the manager's)
// redirect policy, so set QNetworkRequest::ManualRedirectPolicy to see a 3xx.
QCoro::Task<HttpResponse> sendWithTimeouts(QNetworkAccessManager *manager, QNetworkRequest request, QByteArray verb,
                                           std::optional<QByteArray> body, std::chrono::milliseconds headTimeout,
                                           std::chrono::milliseconds bodyTimeout,
                                           std::optional<qint64> bodyLimit = std::nullopt);
