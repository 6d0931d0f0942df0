#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlComponent;
class QQuickItem;

// Opens the application's modal surfaces over the window of `host`: a centred dialog
// card or a sheet (a side panel on windows at least 1024 wide, a bottom sheet below).
// `content` is the Component that builds what the surface shows (normally a
// CorvatDialogFrame or a CorvatSheet), created with `properties`; when it has a `route`
// property it is given the route, whose close(value) ends the surface with that value.
//
// From QML, the singleton `CorvatModals` gives a promise of that value (undefined when
// the surface was closed without one, e.g. a bottom sheet tapped away):
//   CorvatModals.showCorvatDialog(page, confirmDialog, {}).then(v => { if (v === true) ... })
// From C++, openDialog/openSheet give the route, whose closed(value) signal ends it once:
//   QObject *route = CorvatModals::openDialog(host, component);
//   const QVariant value = co_await qCoro(route, &...closed)  // or connect to "closed(QVariant)"
class CorvatModals : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CorvatModals(QObject *parent = nullptr);

    // The routes (CorvatDialogRoute / CorvatSheetRoute items over the window's content),
    // or null when there is no window or the content cannot be made.
    static QQuickItem *openDialog(QQuickItem *host, QQmlComponent *content, const QVariantMap &properties = {});
    static QQuickItem *openSheet(QQuickItem *host, QQmlComponent *content, const QVariantMap &properties = {});

    // Promises of the value the surface is closed with (rejected when it cannot open).
    Q_INVOKABLE QJSValue showCorvatDialog(QQuickItem *host, QQmlComponent *content, const QVariantMap &properties = {});
    Q_INVOKABLE QJSValue showCorvatSheet(QQuickItem *host, QQmlComponent *content, const QVariantMap &properties = {});

private:
    static QQuickItem *open(const char *route, QQuickItem *host, QQmlComponent *content, const QVariantMap &properties);
    QJSValue promiseOf(QQuickItem *host, QQuickItem *route);
};
