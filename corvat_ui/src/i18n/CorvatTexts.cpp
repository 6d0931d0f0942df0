/*
 * Gives readers the texts of one language, as a map of fixed texts and as methods that fill in
 * parameters. Both start from code(): the map is cached under the code it was built for, while the
 * methods ask the catalogue at each call. setLanguage() moves the signal connections to the new
 * language, and textsChanged tells bindings to read again.
 */
#include "CorvatTexts.h"

CorvatTextsBase::CorvatTextsBase(QObject *parent) : QObject(parent) {}

CorvatLanguage *CorvatTextsBase::language() const
{
    return m_language;
}

void CorvatTextsBase::setLanguage(CorvatLanguage *language)
{
    if (language == m_language)
        return;
    // Read before m_language changes, for the comparison below: going from no language to one
    // whose value is "ru" emits languageChanged but not textsChanged.
    const QString before = code();
    // Otherwise the previous language would go on triggering textsChanged here.
    disconnect(m_valueConnection);
    disconnect(m_goneConnection);
    m_language = language;
    if (language) {
        m_valueConnection = connect(language, &CorvatLanguage::valueChanged, this, &CorvatTextsBase::textsChanged);
        // Once the language is gone the texts fall back to Russian.
        m_goneConnection = connect(language, &QObject::destroyed, this, [this] {
            // The QPointer is already null when destroyed arrives, so listeners that read code()
            // now get "ru".
            emit languageChanged();
            emit textsChanged();
        });
    }
    emit languageChanged();
    if (code() != before)
        emit textsChanged();
}

QString CorvatTextsBase::code() const
{
    return m_language ? m_language->value() : QStringLiteral("ru");
}

QVariantMap CorvatTextsBase::texts() const
{
    const QString current = code();
    // Only one language is kept: switching to another and back builds the map again.
    if (m_textsCode != current) {
        m_texts = build(current);
        m_textsCode = current;
    }
    return m_texts;
}

QString CorvatTextsBase::text(const QString &key) const
{
    // texts() returns by value; the reference keeps that map alive while the iterator points into
    // it.
    const QVariantMap &all = texts();
    const auto found = all.constFind(key);
    if (found == all.constEnd()) {
        qWarning("%s: no text named \"%s\"", metaObject()->className(), qPrintable(key));
        return {};
    }
    return found->toString();
}

CorvatTexts::CorvatTexts(CorvatLanguage *language, QObject *parent) : CorvatTextsBase(parent)
{
    setLanguage(language);
}

const CorvatStrings &CorvatTexts::strings() const
{
    return corvatStringsFor(code());
}

QString CorvatTexts::network(const QString &name) const
{
    return strings().network(name);
}

QString CorvatTexts::totpAccount(const QString &account) const
{
    return strings().totpAccount(account);
}

QString CorvatTexts::bindSignedInAs(const QString &name) const
{
    return strings().bindSignedInAs(name);
}

QString CorvatTexts::versionAndBuild(const QString &version, qint64 build) const
{
    return strings().versionAndBuild(version, build);
}

QString CorvatTexts::updateOpenFailed(const QString &store) const
{
    return strings().updateOpenFailed(store);
}

QString CorvatTexts::updateVersions(const QString &current, const QString &needed) const
{
    return strings().updateVersions(current, needed);
}

QVariantMap CorvatTexts::build(const QString &code) const
{
    return textsOf<CorvatStrings>(corvatStringsFor(code));
}
