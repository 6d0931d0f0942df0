#pragma once

#include "i18n/CorvatTexts.h"
#include "i18n/Strings.h"

#include <QtQml/qqmlregistration.h>

// What the point's screens read for their own texts in the language in force; the
// shared texts of the same language are under `common`. Russian while no language is
// set. See CorvatTextsBase for the use from QML.
class PointTexts : public CorvatTextsBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the start-up")
    Q_PROPERTY(CorvatTexts *common READ common CONSTANT)
    // This object, under a property that notifies with every change of the texts.
    Q_PROPERTY(PointTexts *p READ parametrised NOTIFY textsChanged)

public:
    explicit PointTexts(CorvatLanguage *language = nullptr, QObject *parent = nullptr);

    PointTexts *parametrised() { return this; }

    const Strings &strings() const;
    CorvatTexts *common() const;

    Q_INVOKABLE QString refreshIn(int n) const;
    // The words before the number, the number, the words after it (see Strings).
    Q_INVOKABLE QStringList refreshInParts(int n) const;

protected:
    QVariantMap build(const QString &code) const override;

private:
    CorvatTexts *m_common;
};
