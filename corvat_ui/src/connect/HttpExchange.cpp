#include "HttpExchange.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>

#include <memory>
#include <string>

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        if (!reply)
            return;
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};

// One awaitable for several signals. (QTimer::timeout itself is not awaited: its
// private-signal tag argument is bound through a null pointer when QCoro relays it.)
class Relay : public QObject {
    Q_OBJECT

public:
    void later()
    {
        if (!m_pending) {
            m_pending = true;
            QMetaObject::invokeMethod(this, &Relay::fired, Qt::QueuedConnection);
        }
    }

signals:
    void fired();

private:
    bool m_pending = false;
};

bool isBelowHttp(QNetworkReply::NetworkError error)
{
    // Connection (1-99), proxy (100-199) and protocol (300-399) failures, but not
    // the client's refusal of a request it cannot make.
    const int code = error;
    if (code >= 1 && code < 200)
        return true;
    return error == QNetworkReply::ProtocolFailure;
}

} // namespace

std::optional<QByteArray> HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

HttpNetworkError::HttpNetworkError(QNetworkReply::NetworkError code, const QString &errorText)
    : std::runtime_error(errorText.toStdString())
    , error(code)
    , text(errorText)
{
}

QCoro::Task<HttpResponse> sendWithTimeouts(QNetworkAccessManager *manager, QNetworkRequest request,
                                           QByteArray verb, std::optional<QByteArray> body,
                                           std::chrono::milliseconds headTimeout,
                                           std::chrono::milliseconds bodyTimeout,
                                           std::optional<qint64> bodyLimit)
{
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        body ? manager->sendCustomRequest(request, verb, *body) : manager->sendCustomRequest(request, verb));

    // Stop a body that is announced or grows past the limit instead of holding it all.
    bool tooLarge = false;
    if (bodyLimit) {
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                         [&tooLarge, limit = *bodyLimit, raw = reply.get()](qint64 received, qint64 total) {
                             if (!tooLarge && (received > limit || total > limit)) {
                                 tooLarge = true;
                                 raw->abort();
                             }
                         });
    }

    // The head has come once the status is known (metaDataChanged), or the reply
    // ended without one.
    auto headArrived = [&] {
        return reply->isFinished() || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    };
    const QDeadlineTimer headDeadline(headTimeout);
    while (!headArrived()) {
        const auto left = std::chrono::milliseconds(headDeadline.remainingTime());
        if (headDeadline.hasExpired())
            throw HttpTimeout("no response head in time");
        // Either signal ends the wait, relayed through the event loop so the reply
        // finishes its own signal before the caller goes on.
        Relay relay;
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &relay, &Relay::later);
        QObject::connect(reply.get(), &QNetworkReply::finished, &relay, &Relay::later);
        co_await qCoro(&relay, &Relay::fired, left);
    }
    if (!reply->isFinished()) {
        const auto finished = co_await qCoro(reply.get(), &QNetworkReply::finished, bodyTimeout);
        if (!finished && !reply->isFinished())
            throw HttpTimeout("the response body did not end in time");
    }
    if (tooLarge)
        throw HttpBodyTooLarge("the response body is larger than " + std::to_string(*bodyLimit) + " bytes");

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
        if (isBelowHttp(reply->error()))
            throw HttpNetworkError(reply->error(), reply->errorString());
        throw std::runtime_error(reply->errorString().toStdString());
    }
    // A connection that broke in the middle of the body is not a response either.
    if (reply->error() == QNetworkReply::RemoteHostClosedError || reply->error() == QNetworkReply::TimeoutError)
        throw HttpNetworkError(reply->error(), reply->errorString());

    HttpResponse response;
    response.status = status.toInt();
    response.headers = reply->rawHeaderPairs();
    response.body = reply->readAll();
    co_return response;
}

#include "HttpExchange.moc"
