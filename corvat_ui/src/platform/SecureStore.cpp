#include "SecureStore.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#ifdef Q_OS_LINUX
#  include <QDBusConnection>
#  include <QDBusMessage>
#  include <QDBusPendingCallWatcher>
#  include <QDBusVariant>
#endif

#include <memory>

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

// Whether the store is locked. A locked Secret Service finds no entry at all, as if
// nothing were stored (and so deletes none and reports success), instead of saying
// that it is locked; its default collection tells. False without a Secret Service, and
// on a platform whose store does not lock.
QCoro::Task<bool> storeLocked(std::chrono::milliseconds timeout)
{
#ifdef Q_OS_LINUX
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const auto watcher =
        std::make_unique<QDBusPendingCallWatcher>(QDBusConnection::sessionBus().asyncCall(get, int(timeout.count())));
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished, timeout);
    if (!watcher->isFinished() || watcher->isError())
        co_return false;
    co_return watcher->reply().arguments().value(0).value<QDBusVariant>().variant().toBool();
#else
    Q_UNUSED(timeout);
    co_return false;
#endif
}

} // namespace

QString KeychainSecureStore::entryKey() const
{
#ifdef Q_OS_WIN
    // The Credential Manager has one name per credential, and QtKeychain uses the key
    // alone for it: the service in front keeps the point's token apart from any other
    // program's "deviceToken".
    return m_service + QLatin1Char('/') + QString::fromLatin1(key);
#else
    return QString::fromLatin1(key);
#endif
}

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service))
    , m_timeout(timeout)
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::readToken()
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(entryKey());
    const auto result = co_await runJob(job, m_timeout);
    if (result.error == QKeychain::EntryNotFound) {
        // Nothing found in a locked store is a store that cannot be read.
        const bool locked = co_await storeLocked(m_timeout);
        if (locked)
            throw SecureStoreUnavailable("the secure store is locked");
        co_return std::nullopt;
    }
    if (result.error != QKeychain::NoError)
        throw SecureStoreUnavailable(result.errorText.toStdString());
    co_return result.text;
}

QCoro::Task<> KeychainSecureStore::writeToken(QString token)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(entryKey());
    job->setTextData(token);
    const auto result = co_await runJob(job, m_timeout);
    if (result.error != QKeychain::NoError)
        throw SecureStoreUnavailable(result.errorText.toStdString());
}

QCoro::Task<> KeychainSecureStore::deleteToken()
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(entryKey());
    const auto result = co_await runJob(job, m_timeout);
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        throw SecureStoreUnavailable(result.errorText.toStdString());
    // A locked store deletes nothing and says it did.
    const bool locked = co_await storeLocked(m_timeout);
    if (locked)
        throw SecureStoreUnavailable("the secure store is locked");
}
