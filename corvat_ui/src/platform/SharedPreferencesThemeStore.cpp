#include "SharedPreferencesThemeStore.h"

#include "platform/PrefsStore.h"

SharedPreferencesThemeStore::SharedPreferencesThemeStore(PrefsStore *prefs) : m_prefs(prefs) {}

QCoro::Task<std::optional<QString>> SharedPreferencesThemeStore::read(QString key)
{
    try {
        co_return co_await m_prefs->read(std::move(key));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> SharedPreferencesThemeStore::write(QString key, std::optional<QString> value)
{
    try {
        co_await m_prefs->write(std::move(key), std::move(value));
    } catch (...) {
        co_return false;
    }
    co_return true;
}
