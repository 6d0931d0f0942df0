#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

// The secure store cannot be read or written (locked, missing, stuck or refused).
class SecureStoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The secure store, encrypted per user: one entry, "deviceToken".
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> readToken() = 0;
    virtual QCoro::Task<> writeToken(QString token) = 0;
    virtual QCoro::Task<> deleteToken() = 0;
};

// Over QtKeychain: Windows Credential Manager, the Secret Service on Linux.
// A locked Secret Service is unavailable, not empty.
// The insecure plain-file fallback stays off: the token never lands in a file.
class KeychainSecureStore : public SecureStore {
public:
    // A stuck keychain daemon answers only after 50 s, a locked store next to a
    // display never; every job gets this long before it counts as unavailable.
    explicit KeychainSecureStore(QString service = QStringLiteral("tarvo-checkin"),
                                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    QCoro::Task<std::optional<QString>> readToken() override;
    QCoro::Task<> writeToken(QString token) override;
    QCoro::Task<> deleteToken() override;

    static constexpr auto key = "deviceToken";

private:
    // The entry's key: on Windows "<service>/deviceToken", the credential's name.
    QString entryKey() const;

    QString m_service;
    std::chrono::milliseconds m_timeout;
};
