/*
 * Runs one download on a second thread and hands its outcome back through a shared
 * InstallerDownload. The handle's constructor moves the worker to that thread and queues begin();
 * from there the reply's signals drive drain() for the body and ended() for the close. A time-out,
 * a cancel, an oversized body or a failed write goes through stop(). finish() posts the handle's
 * signal back, and from then on the worker leaves the result alone, which lets both threads use it
 * without a lock.
 */
#include "InstallerFetch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// What the network layer may hold of the body before it is written: it stops reading
// from the connection while this much waits.
constexpr qint64 bufferBytes = 1024 * 1024;
constexpr qint64 chunkBytes = 256 * 1024;

} // namespace

// Lives on the fetch's own thread: the client, the reply, the file and the digest.
class InstallerFetchWorker : public QObject {
public:
    InstallerFetchWorker(InstallerRequest request, std::shared_ptr<InstallerDownload> result, InstallerFetch *handle)
        : m_request(std::move(request))
        , m_result(std::move(result))
        , m_handle(handle)
    {
    }

    void begin()
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { stop(InstallerDownload::Outcome::timedOut); });
        // 1. The partial file, empty.
        m_file.setFileName(m_request.partPath);
        if (!QDir().mkpath(QFileInfo(m_request.partPath).absolutePath())
            || !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // No request was made, so no finished signal will come: the end is announced from
            // here, with the outcome still failed from the constructor.
            finish();
            return;
        }
        // 2. The request; the time-out runs for the head.
        m_client = new QNetworkAccessManager(this);
        QNetworkRequest request(m_request.url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        m_reply = m_client->get(request);
        m_reply->setReadBufferSize(bufferBytes);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
            // The head came: the time-out runs again for the body.
            if (!m_headCame && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
                m_headCame = true;
                // Starting a running timer begins its interval anew, and the flag lets that happen
                // once: with a time-out of 600 s, a head after 500 s leaves the whole body 600 s.
                m_deadline.start(m_request.timeout);
            }
        });
        connect(m_reply, &QNetworkReply::readyRead, this, &InstallerFetchWorker::drain);
        connect(m_reply, &QNetworkReply::finished, this, &InstallerFetchWorker::ended);
        m_deadline.start(m_request.timeout);
    }

    void cancel() { stop(InstallerDownload::Outcome::cancelled); }

private:
    // 3. What came, written and hashed, until the limit.
    void drain()
    {
        while (!m_stopped && m_reply->bytesAvailable() > 0) {
            const QByteArray chunk = m_reply->read(chunkBytes);
            if (chunk.isEmpty())
                break;
            m_result->received += chunk.size();
            // Checked before the write, so the file never outgrows the limit: with a limit of
            // 1000, a body of exactly 1000 bytes passes and one of 1001 is stopped.
            if (m_result->received > m_request.limit) {
                stop(InstallerDownload::Outcome::tooLarge);
                // stop() may have run ended() already, which leaves m_reply null, so the loop must
                // not look at it again.
                return;
            }
            if (m_file.write(chunk) != chunk.size()) {
                stop(InstallerDownload::Outcome::failed);
                return;
            }
            m_hash.addData(chunk);
        }
    }

    // The first reason wins. m_stopped is set before abort() because that emits finished, and
    // ended() reads the flag to keep the outcome given here. When the last drain() inside ended()
    // stops the fetch, the reply no longer runs, so nothing is aborted and ended() itself goes on
    // to finish().
    void stop(InstallerDownload::Outcome why)
    {
        if (m_stopped || m_finished)
            return;
        m_stopped = true;
        m_result->outcome = why;
        if (m_reply && m_reply->isRunning())
            m_reply->abort();
        else if (!m_reply)
            finish();
    }

    // 4. Verified only when the whole body of a 200 answer has the digest.
    void ended()
    {
        m_deadline.stop();
        // Bytes can still wait in the reply when it finishes. They must be hashed before the
        // digest is taken, and reading them may still stop the fetch, so `whole` is worked out
        // afterwards.
        drain();
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        m_result->status = status.isValid() ? status.toInt() : 0;
        const bool whole = !m_stopped && m_reply->error() == QNetworkReply::NoError && m_result->status == 200;
        const bool written = m_file.flush();
        m_file.close();
        if (whole && written && QString::fromLatin1(m_hash.result().toHex()) == m_request.sha256) {
            QFile copy(m_request.partPath);
            // If the copy cannot be opened or its length differs, the outcome stays failed.
            if (copy.open(QIODevice::ReadOnly)) {
                m_result->bytes = copy.readAll();
                if (m_result->bytes.size() == m_result->received)
                    m_result->outcome = InstallerDownload::Outcome::verified;
                else
                    m_result->bytes.clear();
            }
        } else if (!m_stopped) {
            m_result->outcome = InstallerDownload::Outcome::failed;
        }
        m_reply->deleteLater();
        m_reply = nullptr;
        finish();
    }

    void finish()
    {
        m_finished = true;
        if (m_file.isOpen())
            m_file.close();
        QFile::remove(m_request.partPath);
        InstallerFetch *const handle = m_handle;
        QMetaObject::invokeMethod(
            handle, [handle] { emit handle->ended(); }, Qt::QueuedConnection);
    }

    const InstallerRequest m_request;
    const std::shared_ptr<InstallerDownload> m_result;
    InstallerFetch *const m_handle;
    QNetworkAccessManager *m_client = nullptr;
    QNetworkReply *m_reply = nullptr;
    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    // A child of the worker, so moveToThread() takes it along: a timer can only be started from
    // the thread it lives on.
    QTimer m_deadline{this};
    bool m_headCame = false;
    bool m_stopped = false;
    bool m_finished = false;
};

InstallerFetch::InstallerFetch(InstallerRequest request, QObject *parent)
    : QObject(parent)
    , m_result(std::make_shared<InstallerDownload>())
{
    m_result->outcome = InstallerDownload::Outcome::failed;
    // Connected before anyone else can be, so done() is already true when other listeners of
    // ended() run.
    connect(
        this, &InstallerFetch::ended, this, [this] { m_done = true; }, Qt::DirectConnection);
    m_worker = new InstallerFetchWorker(std::move(request), m_result, this);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("installer fetch"));
    m_thread.start();
    InstallerFetchWorker *const worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->begin(); }, Qt::QueuedConnection);
}

InstallerFetch::~InstallerFetch()
{
    // The worker is deleted on its own thread before wait() returns, so m_handle stays valid for
    // as long as the worker may use it.
    m_thread.quit();
    m_thread.wait();
}

void InstallerFetch::cancel()
{
    InstallerFetchWorker *const worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->cancel(); }, Qt::QueuedConnection);
}

const InstallerDownload &InstallerFetch::result() const
{
    return *m_result;
}
