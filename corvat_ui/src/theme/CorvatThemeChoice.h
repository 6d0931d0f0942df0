#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class SharedPreferencesThemeStore;

// The look the user picked. Stored in "corvat.theme" by member name.
enum class CorvatThemeMode { light, dark, system };

// "light", "dark", "system".
QString corvatThemeModeName(CorvatThemeMode mode);
// Exactly one of the member names; anything else (another letter case included) is none.
std::optional<CorvatThemeMode> corvatThemeModeFromName(const QString &name);

// The user's light/dark/system choice, or none while nobody has chosen (the point
// then runs dark). One object for the whole run; notifies when the value changes.
class CorvatThemeChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    // The mode in force by name: the value, or "dark" while nothing is chosen.
    Q_PROPERTY(QString mode READ modeName NOTIFY valueChanged)
    Q_PROPERTY(bool chosen READ chosen NOTIFY valueChanged)

public:
    static constexpr CorvatThemeMode fallback = CorvatThemeMode::dark;

    CorvatThemeChoice(SharedPreferencesThemeStore *store, std::optional<CorvatThemeMode> value,
                      QObject *parent = nullptr);

    // Reads "corvat.theme"; a failed read or an unknown text is nothing chosen.
    // Writes nothing back.
    static QCoro::Task<CorvatThemeChoice *> restore(SharedPreferencesThemeStore *store, QObject *parent = nullptr);
    // Sets the value (notifying at once if it changed), then keeps it.
    QCoro::Task<> choose(CorvatThemeMode mode);
    // Writes the current value to "corvat.theme", or removes the key while nothing is
    // chosen. A store failure is dropped.
    QCoro::Task<> keep();
    // Starts choose without waiting, for QML; names other than the three are ignored.
    Q_INVOKABLE void pick(const QString &mode);

    std::optional<CorvatThemeMode> value() const;
    // The value, or the fallback while nothing is chosen.
    CorvatThemeMode mode() const;
    QString modeName() const;
    bool chosen() const;
    // Whether the dark look applies; platformDark is the platform's own setting,
    // which the system mode follows.
    bool isDark(bool platformDark) const;

signals:
    void valueChanged();

private:
    SharedPreferencesThemeStore *m_store;
    std::optional<CorvatThemeMode> m_value;
};
