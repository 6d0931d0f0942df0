#include "widgets/CorvatSharedTexts.h"

#include <QJSEngine>

CorvatSharedTexts::CorvatSharedTexts() : CorvatTexts(nullptr, nullptr) {}

CorvatSharedTexts *CorvatSharedTexts::instance()
{
    // Lives as long as the process, like the screens that read it.
    static CorvatSharedTexts *const texts = new CorvatSharedTexts;
    return texts;
}

CorvatSharedTexts *CorvatSharedTexts::create(QQmlEngine *, QJSEngine *)
{
    CorvatSharedTexts *texts = instance();
    QJSEngine::setObjectOwnership(texts, QJSEngine::CppOwnership);
    return texts;
}

QString CorvatSharedTexts::textIn(const QString &code, const QString &key) const
{
    return build(code).value(key).toString();
}
