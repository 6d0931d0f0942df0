#include "HttpExchange.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScopeGuard>

#include <functional>
#include <string>

namespace {

// Watches one reply for the coroutine that waits on it: every signal that may end a
// wait (the head, the end, the reply's destruction) is relayed through the event loop
// as fired(), so the reply finishes its own signal before the caller goes on, and a
// reply destroyed under the wait (its manager went away) wakes it up at once.
// (QTimer::timeout itself is not awaited: its private-signal tag argument is bound
// through a null pointer when QCoro relays it.)
class ReplyWatch : public QObject {
    Q_OBJECT

public:
    explicit ReplyWatch(QNetworkReply *reply)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::later);
        connect(reply, &QNetworkReply::finished, this, &ReplyWatch::later);
        connect(reply, &QObject::destroyed, this, &ReplyWatch::later);
    }

    void later()
    {
        if (!m_pending) {
            m_pending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_pending = false;
                    emit fired();
                },
                Qt::QueuedConnection);
        }
    }

    bool tooLarge = false;

signals:
    void fired();

private:
    bool m_pending = false;
};

// Waits until done() holds or the deadline passes; false on the deadline.
QCoro::Task<bool> waitFor(ReplyWatch &watch, const std::function<bool()> &done, QDeadlineTimer deadline)
{
    while (!done()) {
        if (deadline.hasExpired())
            co_return false;
        co_await qCoro(&watch, &ReplyWatch::fired, std::chrono::milliseconds(deadline.remainingTime()));
    }
    co_return true;
}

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

QCoro::Task<HttpResponse> sendWithTimeouts(QNetworkAccessManager *manager, QNetworkRequest request, QByteArray verb,
                                           std::optional<QByteArray> body, std::chrono::milliseconds headTimeout,
                                           std::chrono::milliseconds bodyTimeout, std::optional<qint64> bodyLimit)
{
    // The manager owns the reply and deletes it when it goes itself; every resume
    // below looks whether the reply is still there.
    const QPointer<QNetworkReply> reply(body ? manager->sendCustomRequest(request, verb, *body)
                                             : manager->sendCustomRequest(request, verb));
    // However this ends, a reply still running is stopped and let go.
    const auto release = qScopeGuard([&reply] {
        if (QNetworkReply *const running = reply.data()) {
            if (running->isRunning())
                running->abort();
            running->deleteLater();
        }
    });
    // Declared after the guard: its connections end before the guard aborts the reply.
    ReplyWatch watch(reply);

    // Stop a body that is announced or grows past the limit instead of holding it all.
    // The client holds a little more than the limit before it stops reading from the
    // connection (it stops a little short of its buffer's size, so the buffer leaves
    // room to pass the limit), and every arrival is looked at (the progress signal
    // comes only now and then, and a fast server sends a lot meanwhile).
    if (bodyLimit) {
        constexpr qint64 slack = 256 * 1024;
        QNetworkReply *const raw = reply.data();
        raw->setReadBufferSize(*bodyLimit + slack);
        const auto past = [&watch, limit = *bodyLimit, raw](qint64 received, qint64 total) {
            if (!watch.tooLarge && (received > limit || total > limit)) {
                watch.tooLarge = true;
                raw->abort();
            }
        };
        QObject::connect(raw, &QNetworkReply::downloadProgress, &watch, past);
        QObject::connect(raw, &QNetworkReply::readyRead, &watch, [raw, past] { past(raw->bytesAvailable(), -1); });
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &watch, [raw, past] {
            const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                past(0, length.toLongLong());
        });
    }
    const auto dropped = [] {
        return HttpNetworkError(QNetworkReply::OperationCanceledError,
                                QStringLiteral("the request was dropped before it ended"));
    };

    // A request that failed below HTTP leaves the manager's open connections in doubt:
    // through a proxy, one that failed in its tunnel is otherwise handed to the next
    // request again, which then never reaches the proxy. The next request opens a new one.
    const auto inDoubt = [manager] {
        if (manager)
            manager->clearConnectionCache();
    };

    // The head has come once the status is known (metaDataChanged), or the reply
    // ended without one.
    const bool headCame = co_await waitFor(
        watch,
        [&reply] {
            return !reply || reply->isFinished()
                || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        },
        QDeadlineTimer(headTimeout));
    if (!reply)
        throw dropped();
    if (!headCame) {
        inDoubt();
        throw HttpTimeout("no response head in time");
    }
    const bool ended = co_await waitFor(
        watch, [&reply] { return !reply || reply->isFinished(); }, QDeadlineTimer(bodyTimeout));
    if (!reply)
        throw dropped();
    if (!ended) {
        inDoubt();
        throw HttpTimeout("the response body did not end in time");
    }
    if (watch.tooLarge)
        throw HttpBodyTooLarge("the response body is larger than " + std::to_string(*bodyLimit) + " bytes");

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
        if (isBelowHttp(reply->error())) {
            inDoubt();
            throw HttpNetworkError(reply->error(), reply->errorString());
        }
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
