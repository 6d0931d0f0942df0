#pragma once

#include <QCoroTask>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class SharedPreferencesThemeStore;

// The interface language: "ru" (Russian, the fallback) or "kk" (Kazakh). One object
// for the whole run; it restores the choice at start-up, stores every change and
// notifies when the value changes (setting the value it already has notifies nobody).
//
// Preferences: "corvat.lang" holds the chosen code; "corvat.lang.pending" = "1" is
// written after every choice and never removed (nothing here reads it).
class CorvatLanguage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    Q_PROPERTY(QString value READ value NOTIFY valueChanged)
    Q_PROPERTY(QLocale locale READ locale NOTIFY valueChanged)
    Q_PROPERTY(QString acceptLanguage READ acceptLanguage NOTIFY valueChanged)
    Q_PROPERTY(QStringList supported READ supported CONSTANT)

public:
    // Gives the language code of the device; stands in for deviceLanguageCode in tests.
    using DeviceLanguage = std::function<QString()>;

    CorvatLanguage(SharedPreferencesThemeStore *store, QString value, QObject *parent = nullptr);

    // The stored choice when it is a supported code, otherwise the default for the
    // device language. Writes nothing back.
    static QCoro::Task<CorvatLanguage *> restore(SharedPreferencesThemeStore *store, QObject *parent = nullptr,
                                                 DeviceLanguage deviceLanguage = {});
    // Switches at once (before anything is stored), then writes "corvat.lang" and
    // "corvat.lang.pending", also when the code is the current one. Codes that are not
    // supported are ignored. Store failures are dropped.
    QCoro::Task<> choose(QString code);
    // Starts choose without waiting, for QML.
    Q_INVOKABLE void pick(const QString &code);

    QString value() const;
    // The current code as the language and nothing else.
    QLocale locale() const;
    // The Accept-Language header: "kk, ru;q=0.5" for Kazakh, "ru" otherwise.
    QString acceptLanguage() const;

    // "kk" for the device language "kk", "ru" for every other.
    static QString defaultFor(const QString &code);
    // The language code of the system's primary locale.
    static QString deviceLanguageCode();
    // "ru", "kk", in this order.
    static const QStringList &supported();

signals:
    void valueChanged();

private:
    SharedPreferencesThemeStore *m_store;
    QString m_value;
};
