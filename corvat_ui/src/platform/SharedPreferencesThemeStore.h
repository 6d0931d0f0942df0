#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class PrefsStore;

// A second text store over the preferences, for the language, the theme choice and
// the network theme. It keeps no state of its own. Its callers never see a store
// failure: a failed read counts as nothing stored, a failed write is dropped (the
// value in memory stays in force for the run).
class SharedPreferencesThemeStore {
public:
    explicit SharedPreferencesThemeStore(PrefsStore *prefs);

    // The stored text, or none when nothing is stored or the read fails.
    QCoro::Task<std::optional<QString>> read(QString key);
    // Stores the text, or removes the key when the value is none. False when the store
    // failed, for a caller that writes several keys and stops at the first failure.
    QCoro::Task<bool> write(QString key, std::optional<QString> value);

private:
    PrefsStore *m_prefs;
};
