/*
 * Keeps preferences and a token in plain members that a test can preset and inspect. Each
 * operation checks its failure flag before touching the stored data, and the exception reaches the
 * caller when the task is awaited.
 */
#include "MemoryStores.h"

QCoro::Task<std::optional<QString>> MemoryPrefsStore::read(QString key)
{
    if (failReads)
        throw PrefsStoreError("read failed on demand");
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemoryPrefsStore::write(QString key, std::optional<QString> value)
{
    if (failWrites)
        throw PrefsStoreError("write failed on demand");
    writes << key + u'=' + value.value_or(QStringLiteral("<none>"));
    if (value)
        values.insert(key, *value);
    else
        values.remove(key);
    co_return;
}

QCoro::Task<std::optional<QString>> MemorySecureStore::readToken()
{
    if (failReads)
        throw SecureStoreUnavailable("read failed on demand");
    co_return std::optional<QString>(token); // a copy: QCoro moves from what co_return names
}

QCoro::Task<> MemorySecureStore::writeToken(QString value)
{
    if (failWrites)
        throw SecureStoreUnavailable("write failed on demand");
    token = std::move(value);
    co_return;
}

QCoro::Task<> MemorySecureStore::deleteToken()
{
    // Counted before the failure check, so failed attempts count too.
    ++deletes;
    if (failDeletes)
        throw SecureStoreUnavailable("delete failed on demand");
    token.reset();
    co_return;
}
