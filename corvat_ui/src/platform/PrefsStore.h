#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// The preferences store: text values under dotted keys. A failed read or write
// throws PrefsStoreError; callers decide whether that matters.
class PrefsStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PrefsStore {
public:
    virtual ~PrefsStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // An absent value removes the key.
    virtual QCoro::Task<> write(QString key, std::optional<QString> value) = 0;
};

// Over QSettings: the registry on Windows, an INI file on Linux.
class SettingsPrefsStore : public PrefsStore {
public:
    // An empty path uses the application's own settings location.
    explicit SettingsPrefsStore(QString iniPath = {});
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, std::optional<QString> value) override;

private:
    QString m_iniPath;
};
