#pragma once

#include "i18n/CorvatTexts.h"

#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The shared texts of the language in force, for the shared controls (the close
// button's tooltip, the switches' names, the retry button): one object for the process,
// the QML singleton `CorvatSharedTexts` (CorvatSharedTexts.t.close). Russian until the
// start-up sequence hands it the language: CorvatSharedTexts::instance()->setLanguage(l).
class CorvatSharedTexts : public CorvatTexts {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static CorvatSharedTexts *instance();
    static CorvatSharedTexts *create(QQmlEngine *, QJSEngine *);

    // One text without parameters, by its member name, in the language of `code` ("kk"
    // Kazakh, anything else Russian), whatever the language in force.
    Q_INVOKABLE QString textIn(const QString &code, const QString &key) const;

private:
    CorvatSharedTexts();
};
