#pragma once

#include "net/HttpExchange.h"
#include "platform/BuildAddresses.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

// What went wrong when asking the directory of networks.
enum class NetworkConnectProblem {
    tooManyTries,         // the directory answered 429
    directoryUnavailable, // the directory is unreachable and so is the connectivity probe: no internet
    directoryDown,        // the directory is unreachable or answered oddly, while the probe answers
    badAnswer,            // a redirect, or a success without a "servers" array
};

class NetworkConnectError : public std::exception {
public:
    explicit NetworkConnectError(NetworkConnectProblem problem, std::optional<QString> message = std::nullopt,
                                 std::optional<std::chrono::seconds> retryAfter = std::nullopt);

    // The Russian text for the problem (the directory's own message for tooManyTries
    // when it gave one); also the error's text form.
    QString text() const;
    const char *what() const noexcept override;

    NetworkConnectProblem problem;
    std::optional<QString> message;                 // only with tooManyTries
    std::optional<std::chrono::seconds> retryAfter; // only with tooManyTries

private:
    QByteArray m_what;
};

// A bad argument of a constructor: a programming error, not a runtime condition.
class InvalidArgumentError : public std::invalid_argument {
public:
    InvalidArgumentError(const QString &name, const QString &message);
    QString name;
    QString message;
};

// The client of the directory of networks: which servers know a phone, network
// logos, and telling a directory that is down from a device without internet.
// Every request has its own QNetworkAccessManager, follows no redirect and waits
// `headTimeout` for the response head, then `bodyTimeout` more for the body.
class NetworkDirectory {
public:
    static constexpr qint64 maxLogoBytes = ::maxLogoBytes;

    // `url`: the directory's base address; none for the build's default. Trailing
    // slashes are removed. Empty, "https", or "http" to localhost / 127.0.0.1 only;
    // anything else throws InvalidArgumentError("url", ...). `probeUrl` is the public
    // connectivity probe (the build's setting unless given).
    explicit NetworkDirectory(std::optional<QString> url = std::nullopt, QString probeUrl = BuildAddresses::probeUrl());

    // Server base addresses registered for the (normalised) phone, in the
    // directory's order, without duplicates; possibly empty. Throws NetworkConnectError.
    QCoro::Task<QStringList> serversOf(QString phone) const;

    // The logo image at an https address: 1 to maxLogoBytes bytes of a 200 answer.
    // None for anything else; never throws.
    QCoro::Task<std::optional<QByteArray>> logo(std::optional<QString> url) const;

    // The server addresses in the directory's answer to a phone (steps 3-6 of
    // serversOf, for a directory at `directoryBase`); throws NetworkConnectError.
    static QStringList _servers(const HttpResponse &response, const QString &directoryBase);

    const QString baseUrl;
    const QString probeUrl;
    std::chrono::milliseconds headTimeout{std::chrono::seconds(10)};
    std::chrono::milliseconds bodyTimeout{std::chrono::seconds(10)};

private:
    QCoro::Task<HttpResponse> _send(QByteArray verb, QString url, std::optional<QJsonObject> body,
                                    qint64 bodyLimit = maxAnswerBytes) const;
    QCoro::Task<NetworkConnectProblem> _silent() const;
    QCoro::Task<std::optional<QByteArray>> _download(QString url) const;
};
