#pragma once

#include "i18n/CorvatLanguage.h"
#include "i18n/CorvatStrings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

// What screens read for the texts of the language in force. It follows a
// CorvatLanguage; while it has none (or the language object is gone) it gives Russian.
//
// From QML: `texts.t.signIn` is a fixed text and re-evaluates when the language
// changes; `texts.text("signIn")` looks one up by name. Texts with parameters are
// methods; a binding that calls one should also read `code` (or `t`) so that it
// re-evaluates on a change: `texts.code, texts.network(name)`.
class CorvatTextsBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(CorvatLanguage *language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString code READ code NOTIFY textsChanged)
    Q_PROPERTY(QVariantMap t READ texts NOTIFY textsChanged)

public:
    CorvatLanguage *language() const;
    void setLanguage(CorvatLanguage *language);
    // The code whose texts are given: the language's value, "ru" without one.
    QString code() const;
    // Every text without parameters by its member name.
    QVariantMap texts() const;
    // One text without parameters by its member name; empty for an unknown name.
    Q_INVOKABLE QString text(const QString &key) const;

signals:
    void languageChanged();
    void textsChanged();

protected:
    explicit CorvatTextsBase(QObject *parent);
    // The texts without parameters of the catalogue for the code, by member name.
    virtual QVariantMap build(const QString &code) const = 0;

    // Every text that Catalogue::fixedTexts lists, read from one edition.
    template<typename Catalogue>
    static QVariantMap textsOf(const Catalogue &catalogue)
    {
        QVariantMap map;
        for (const auto &[key, text] : Catalogue::fixedTexts())
            map.insert(key, (catalogue.*text)());
        return map;
    }

private:
    QPointer<CorvatLanguage> m_language;
    QMetaObject::Connection m_valueConnection;
    QMetaObject::Connection m_goneConnection;
    mutable QVariantMap m_texts;
    mutable QString m_textsCode;
};

// The shared texts of the language in force.
class CorvatTexts : public CorvatTextsBase {
    Q_OBJECT

public:
    explicit CorvatTexts(CorvatLanguage *language = nullptr, QObject *parent = nullptr);

    const CorvatStrings &strings() const;

    Q_INVOKABLE QString network(const QString &name) const;
    Q_INVOKABLE QString totpAccount(const QString &account) const;
    Q_INVOKABLE QString bindSignedInAs(const QString &name) const;
    Q_INVOKABLE QString versionAndBuild(const QString &version, int build) const;
    Q_INVOKABLE QString updateOpenFailed(const QString &store) const;
    Q_INVOKABLE QString updateVersions(const QString &current, const QString &needed) const;

protected:
    QVariantMap build(const QString &code) const override;
};
