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
// From QML, so that every binding re-evaluates when the language changes:
// `texts.t.signIn` is a fixed text; texts with parameters and lookups by name are
// methods called through `p`, a property that changes with the language:
// `texts.p.network(name)`, `texts.p.text("signIn")`. (A method called on `texts`
// itself would keep the text of the language it was first shown in.) Every key and
// method a QML file names this way is checked against the catalogues by a test
// (tst_qml_texts), and text() warns about a name it does not know.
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
    // One text without parameters by its member name; empty, with a warning, for an
    // unknown name.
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
    // This object, under a property that notifies with every change of the texts, typed
    // as itself so that QML tools know its methods.
    Q_PROPERTY(CorvatTexts *p READ parametrised NOTIFY textsChanged)

public:
    explicit CorvatTexts(CorvatLanguage *language = nullptr, QObject *parent = nullptr);

    CorvatTexts *parametrised() { return this; }

    const CorvatStrings &strings() const;

    Q_INVOKABLE QString network(const QString &name) const;
    Q_INVOKABLE QString totpAccount(const QString &account) const;
    Q_INVOKABLE QString bindSignedInAs(const QString &name) const;
    Q_INVOKABLE QString versionAndBuild(const QString &version, qint64 build) const;
    Q_INVOKABLE QString updateOpenFailed(const QString &store) const;
    Q_INVOKABLE QString updateVersions(const QString &current, const QString &needed) const;

protected:
    QVariantMap build(const QString &code) const override;
};
