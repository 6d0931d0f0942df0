#include "SecureStore.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

struct JobResult {
    QKeychain::Error error;
    QString errorText;
    QString text; // what a read job found
};

// Starts the job and waits for it within the time-out. The job deletes itself when
// it finishes, also after a time-out, so everything needed is copied out here.
QCoro::Task<JobResult> runJob(QKeychain::Job *job, std::chrono::milliseconds timeout)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    if (!finished)
        throw SecureStoreUnavailable("the secure store did not answer in time");
    JobResult result{job->error(), job->errorString(), {}};
    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job))
        result.text = read->textData();
    co_return result;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service))
    , m_timeout(timeout)
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::readToken()
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(QString::fromLatin1(key));
    const auto result = co_await runJob(job, m_timeout);
    if (result.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (result.error != QKeychain::NoError)
        throw SecureStoreUnavailable(result.errorText.toStdString());
    co_return result.text;
}

QCoro::Task<> KeychainSecureStore::writeToken(QString token)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(QString::fromLatin1(key));
    job->setTextData(token);
    const auto result = co_await runJob(job, m_timeout);
    if (result.error != QKeychain::NoError)
        throw SecureStoreUnavailable(result.errorText.toStdString());
}

QCoro::Task<> KeychainSecureStore::deleteToken()
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(QString::fromLatin1(key));
    const auto result = co_await runJob(job, m_timeout);
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        throw SecureStoreUnavailable(result.errorText.toStdString());
}
