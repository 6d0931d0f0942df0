/*
 * Builds a page from QML in C++, lays it over the host's window and hands the outcome back to
 * script as a promise. The item that had focus is noted before the page takes it, so a small
 * script can return it on closing. That script listens for the page's done signal, hides and
 * destroys the page, then resolves.
 */
#include "CorvatEntryPages.h"

#include "update/CorvatUpdate.h"
#include "update/CorvatUpdateScope.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

QJSValue CorvatEntryPages::openCorvatConnectionSettings(QQuickItem *host, const QString &currentAddress,
                                                        QObject *language, const QJSValue &prepare,
                                                        const QString &caption)
{
    QQmlEngine *const engine = host ? qmlEngine(host) : nullptr;
    QQuickWindow *const window = host ? host->window() : nullptr;
    // Without an engine or a window the caller gets undefined, not a promise; the same holds when
    // the page cannot be created.
    if (!engine || !window)
        return {};
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Corvat/CorvatConnectionSettingsScreen.qml")));
    // Creation is split in two so that the properties below are set before completeCreate()
    // finishes the bindings and runs the completion handlers.
    auto *page = qobject_cast<QQuickItem *>(component.beginCreate(qmlContext(host)));
    if (!page) {
        qWarning().noquote() << component.errorString();
        return {};
    }
    page->setProperty("currentAddress", currentAddress);
    page->setProperty("language", QVariant::fromValue(language));
    page->setProperty("caption", caption);
    QQuickItem *const before = window->activeFocusItem();
    // Inside the update scope, where there is one, like every screen: under its bars
    // and its covers.
    const CorvatUpdateScopeBase *const scope = CorvatUpdateScopeBase::of(host);
    QQuickItem *const over = scope && scope->pages() ? scope->pages() : window->contentItem();
    page->setParentItem(over);
    page->setZ(1000);
    // The script's page.destroy() throws on an object that C++ owns.
    QQmlEngine::setObjectOwnership(page, QQmlEngine::JavaScriptOwnership);
    component.completeCreate();
    // A grouped property, out of reach of setProperty(); anchors accept only a parent or sibling,
    // and `over` is the parent.
    QQmlProperty(page, QStringLiteral("anchors.fill")).write(QVariant::fromValue(over));
    page->forceActiveFocus();

    QJSValue state = engine->newQObject(page->property("state").value<QObject *>());
    if (prepare.isCallable())
        prepare.call({state});
    // The promise's function runs at once, so done is connected before this method returns.
    // Anything but a strict true resolves to false.
    QJSValue make = engine->evaluate(QStringLiteral("(function (page, before) {"
                                                    "  return new Promise(function (resolve) {"
                                                    "    page.done.connect(function (saved) {"
                                                    "      page.visible = false;"
                                                    "      if (before) before.forceActiveFocus();"
                                                    "      page.destroy();"
                                                    "      resolve(saved === true)"
                                                    "    })"
                                                    "  })"
                                                    "})"));
    return make.call({engine->newQObject(page), before ? engine->newQObject(before) : QJSValue(QJSValue::NullValue)});
}
