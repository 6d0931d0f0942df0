/*
 * Creates a modal surface from its QML route file over the host's window, and gives it to C++ as
 * an item or to QML as a promise. The dialog and sheet functions differ only in the route file
 * they pass to open(), and the show functions wrap the result with promiseOf(). The safe-area
 * margins are one value shared by all surfaces and read as a route is created, so a change reaches
 * only those opened later.
 */
#include "widgets/CorvatModals.h"
#include "widgets/CorvatModals_p.h"

#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
QMarginsF &safeAreaInForce()
{
    static QMarginsF margins;
    return margins;
}
} // namespace

CorvatModals::CorvatModals(QObject *parent) : QObject(parent) {}

void CorvatModalsPrivate::setSafeArea(QMarginsF safeArea)
{
    safeAreaInForce() = safeArea;
}

QMarginsF CorvatModalsPrivate::safeArea()
{
    return safeAreaInForce();
}

QQuickItem *CorvatModals::open(const char *routeFile, QQuickItem *host, QQmlComponent *content,
                               const QVariantMap &properties)
{
    if (!host || !content || !host->window())
        return nullptr;
    QQmlEngine *engine = qmlEngine(host);
    if (!engine)
        return nullptr;
    QQmlComponent routeComponent(engine, QUrl(QStringLiteral("qrc:/qt/qml/Corvat/") + QLatin1String(routeFile)));
    // The values are set as initial properties, so the route's bindings have them from the start.
    QObject *object =
        routeComponent.createWithInitialProperties({{QStringLiteral("content"), QVariant::fromValue(content)},
                                                    {QStringLiteral("contentProperties"), properties},
                                                    {QStringLiteral("safeLeft"), safeAreaInForce().left()},
                                                    {QStringLiteral("safeTop"), safeAreaInForce().top()},
                                                    {QStringLiteral("safeRight"), safeAreaInForce().right()},
                                                    {QStringLiteral("safeBottom"), safeAreaInForce().bottom()}},
                                                   qmlContext(host));
    auto *route = qobject_cast<QQuickItem *>(object);
    // Creation may have given nothing or an object that is not an item; deleting null does
    // nothing, so both cases end here.
    if (!route) {
        qWarning().noquote() << routeComponent.errorString();
        delete object;
        return nullptr;
    }
    // The route removes itself once it has closed; the window's content holds it till then.
    route->setParent(host->window()->contentItem());
    // The parent above settles the lifetime; the parent item is what puts the route on the screen.
    route->setParentItem(host->window()->contentItem());
    // Connected by name because the signal is declared in QML. The delayed deletion lets other
    // handlers of closed still use the route.
    QObject::connect(route, SIGNAL(closed(QVariant)), route, SLOT(deleteLater()));
    QMetaObject::invokeMethod(route, "start");
    // A route that is not open once start has run is discarded, and the caller gets null.
    if (!route->property("opened").toBool()) {
        route->deleteLater();
        return nullptr;
    }
    return route;
}

QQuickItem *CorvatModals::openDialog(QQuickItem *host, QQmlComponent *content, const QVariantMap &properties)
{
    return open("CorvatDialogRoute.qml", host, content, properties);
}

QQuickItem *CorvatModals::openSheet(QQuickItem *host, QQmlComponent *content, const QVariantMap &properties)
{
    return open("CorvatSheetRoute.qml", host, content, properties);
}

QJSValue CorvatModals::showCorvatDialog(QQuickItem *host, QQmlComponent *content, const QVariantMap &properties)
{
    return promiseOf(host, openDialog(host, content, properties));
}

QJSValue CorvatModals::showCorvatSheet(QQuickItem *host, QQmlComponent *content, const QVariantMap &properties)
{
    return promiseOf(host, openSheet(host, content, properties));
}

QJSValue CorvatModals::promiseOf(QQuickItem *host, QQuickItem *route)
{
    // Without a host there is no engine to make a promise with, so the caller gets undefined.
    QJSEngine *engine = host ? qjsEngine(host) : nullptr;
    if (!engine)
        return {};
    QJSValue make =
        engine->evaluate(QStringLiteral("(function (route) {"
                                        "  return new Promise(function (resolve, reject) {"
                                        "    if (!route) { reject(new Error('the surface could not open')); return }"
                                        "    route.closed.connect(function (value) { resolve(value) })"
                                        "  })"
                                        "})"));
    // The promise's function runs during this call, so closed is connected before the caller gets
    // the promise. A null route rejects it.
    return make.call({route ? engine->newQObject(route) : QJSValue(QJSValue::NullValue)});
}
