#pragma once

#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// In memory, for tests: can fail on demand and records every write in order.
class MemoryPrefsStore : public PrefsStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, std::optional<QString> value) override;

    QHash<QString, QString> values;
    QStringList writes; // "key=value" or "key=<none>", in order
    bool failReads = false;
    bool failWrites = false;
};

// In memory, for tests: can fail on demand.
class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> readToken() override;
    QCoro::Task<> writeToken(QString token) override;
    QCoro::Task<> deleteToken() override;

    std::optional<QString> token;
    bool failReads = false;
    bool failWrites = false;
    bool failDeletes = false;
    int deletes = 0;
};
