/*
 * Holds the picked look in memory and mirrors it to the preferences store under a single key. At
 * start-up, restore reads the stored name and builds the object from it; later picks run through
 * choose, which updates m_value, signals, then awaits the write in keep. The mode, its name and
 * isDark are worked out from m_value on each call.
 */
#include "CorvatThemeChoice.h"

#include "platform/Detached.h"
#include "platform/SharedPreferencesThemeStore.h"

namespace {
const QString themeKey = QStringLiteral("corvat.theme");
} // namespace

QString corvatThemeModeName(CorvatThemeMode mode)
{
    switch (mode) {
    case CorvatThemeMode::light: return QStringLiteral("light");
    case CorvatThemeMode::dark: return QStringLiteral("dark");
    case CorvatThemeMode::system: return QStringLiteral("system");
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer.
    return QStringLiteral("dark");
}

std::optional<CorvatThemeMode> corvatThemeModeFromName(const QString &name)
{
    // Both directions share the spelling in corvatThemeModeName. A new mode has to join this list
    // too, or its stored name reads back as nothing chosen.
    for (const CorvatThemeMode mode : {CorvatThemeMode::light, CorvatThemeMode::dark, CorvatThemeMode::system}) {
        if (name == corvatThemeModeName(mode))
            return mode;
    }
    return std::nullopt;
}

CorvatThemeChoice::CorvatThemeChoice(SharedPreferencesThemeStore *store, std::optional<CorvatThemeMode> value,
                                     QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_value(value)
{
}

QCoro::Task<CorvatThemeChoice *> CorvatThemeChoice::restore(SharedPreferencesThemeStore *store, QObject *parent)
{
    // 1.
    const std::optional<QString> stored = co_await store->read(themeKey);
    // 2.
    const std::optional<CorvatThemeMode> value = stored ? corvatThemeModeFromName(*stored) : std::nullopt;
    // 3.
    co_return new CorvatThemeChoice(store, value, parent);
}

QCoro::Task<> CorvatThemeChoice::choose(CorvatThemeMode mode)
{
    // With nothing chosen, picking dark still counts as a change: mode() stays dark, but chosen()
    // turns true.
    if (m_value != mode) {
        m_value = mode;
        emit valueChanged();
    }
    co_await keep();
}

QCoro::Task<> CorvatThemeChoice::keep()
{
    co_await m_store->write(themeKey, m_value ? std::optional(corvatThemeModeName(*m_value)) : std::nullopt);
}

void CorvatThemeChoice::pick(const QString &mode)
{
    if (const auto chosenMode = corvatThemeModeFromName(mode))
        runDetached(choose(*chosenMode));
}

std::optional<CorvatThemeMode> CorvatThemeChoice::value() const
{
    return m_value;
}

CorvatThemeMode CorvatThemeChoice::mode() const
{
    return m_value.value_or(fallback);
}

QString CorvatThemeChoice::modeName() const
{
    return corvatThemeModeName(mode());
}

bool CorvatThemeChoice::chosen() const
{
    return m_value.has_value();
}

bool CorvatThemeChoice::isDark(bool platformDark) const
{
    switch (mode()) {
    case CorvatThemeMode::light: return false;
    case CorvatThemeMode::dark: return true;
    case CorvatThemeMode::system: return platformDark;
    }
    return true;
}
