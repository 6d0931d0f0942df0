/*
 * Forwards reads and writes to the preferences store and turns any exception into a logged warning
 * plus none or false, so a caller needs no try of its own.
 */
#include "SharedPreferencesThemeStore.h"

#include "platform/PrefsStore.h"
#include "platform/CorvatLog.h"

SharedPreferencesThemeStore::SharedPreferencesThemeStore(PrefsStore *prefs) : m_prefs(prefs) {}

QCoro::Task<std::optional<QString>> SharedPreferencesThemeStore::read(QString key)
{
    try {
        // Awaited inside the try, so a failure that surfaces after suspension is caught here too.
        co_return co_await m_prefs->read(std::move(key));
    } catch (...) {
        qCWarning(corvatTheme) << "the preference is not read, none is taken:" << caughtErrorText();
        co_return std::nullopt;
    }
}

QCoro::Task<bool> SharedPreferencesThemeStore::write(QString key, std::optional<QString> value)
{
    try {
        co_await m_prefs->write(std::move(key), std::move(value));
    } catch (...) {
        qCWarning(corvatTheme) << "the preference is not written:" << caughtErrorText();
        co_return false;
    }
    co_return true;
}
