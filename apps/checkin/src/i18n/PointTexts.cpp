/*
 * Serves the point's texts from the Strings edition that fits the current language code, and keeps
 * a child CorvatTexts on the same language.
 */
#include "PointTexts.h"

PointTexts::PointTexts(CorvatLanguage *language, QObject *parent)
    : CorvatTextsBase(parent)
    , m_common(new CorvatTexts(language, this))
{
    // Connected before setLanguage, so a change signalled by that call already reaches m_common.
    connect(this, &CorvatTextsBase::languageChanged, m_common, [this] { m_common->setLanguage(this->language()); });
    setLanguage(language);
}

const Strings &PointTexts::strings() const
{
    return stringsFor(code());
}

CorvatTexts *PointTexts::common() const
{
    return m_common;
}

QString PointTexts::refreshIn(int n) const
{
    return strings().refreshIn(n);
}

QStringList PointTexts::refreshInParts(int n) const
{
    return strings().refreshInParts(n);
}

QVariantMap PointTexts::build(const QString &code) const
{
    return textsOf<Strings>(stringsFor(code));
}
