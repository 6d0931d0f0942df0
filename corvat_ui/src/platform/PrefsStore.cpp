/*
 * Keeps the preferences in QSettings, opened anew for each call, so that only the path is held in
 * between. Neither coroutine waits on anything, so the storage is accessed on the calling thread.
 */
#include "PrefsStore.h"

#include <QSettings>

#include <memory>

namespace {
std::unique_ptr<QSettings> openSettings(const QString &iniPath)
{
    if (iniPath.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}
} // namespace

SettingsPrefsStore::SettingsPrefsStore(QString iniPath) : m_iniPath(std::move(iniPath)) {}

QCoro::Task<std::optional<QString>> SettingsPrefsStore::read(QString key)
{
    auto settings = openSettings(m_iniPath);
    if (settings->status() != QSettings::NoError)
        throw PrefsStoreError("preferences cannot be read");
    // An absent key gives an invalid value, which keeps it apart from a stored empty text.
    const QVariant value = settings->value(key);
    if (!value.isValid())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<> SettingsPrefsStore::write(QString key, std::optional<QString> value)
{
    auto settings = openSettings(m_iniPath);
    if (value)
        settings->setValue(key, *value);
    else
        settings->remove(key);
    // setValue() and remove() may only change memory; sync() writes now, so that status() can
    // report a failure.
    settings->sync();
    if (settings->status() != QSettings::NoError || !settings->isWritable())
        throw PrefsStoreError("preferences cannot be written");
    co_return;
}
