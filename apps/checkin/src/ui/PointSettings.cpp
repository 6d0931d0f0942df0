#include "PointSettings.h"

#include "i18n/PointTexts.h"
#include "state/PointController.h"
#include "widgets/CorvatModals.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

namespace {

// Runs `then` with the value a route closed with (routes are QML items: their closed
// signal is reached by its signature).
class RouteEnd : public QObject {
    Q_OBJECT

public:
    RouteEnd(QObject *route, std::function<void(const QVariant &)> then) : QObject(route), m_then(std::move(then))
    {
        QObject::connect(route, SIGNAL(closed(QVariant)), this, SLOT(run(QVariant)));
    }

private slots:
    void run(const QVariant &value) { m_then(value); }

private:
    std::function<void(const QVariant &)> m_then;
};

// The topmost item above `item` that QML made: the window's page, which lives as long
// as the window.
QQuickItem *lastingHost(QQuickItem *item)
{
    QQuickItem *host = item;
    for (QQuickItem *above = item ? item->parentItem() : nullptr; above; above = above->parentItem())
        if (qmlContext(above))
            host = above;
    return host;
}

// Opens the surface made by the module's file `file`; the component goes with the route.
QQuickItem *openSurface(bool sheet, const char *file, QQuickItem *context, PointController *controller,
                        PointTexts *texts)
{
    QQuickItem *const host = lastingHost(context);
    QQmlEngine *const engine = host ? qmlEngine(host) : nullptr;
    if (!engine || !controller || !texts)
        return nullptr;
    auto *component = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/qt/qml/Checkin/") + QLatin1String(file)));
    if (component->isError()) {
        qWarning().noquote() << component->errorString();
        delete component;
        return nullptr;
    }
    const QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue(controller)},
                                 {QStringLiteral("texts"), QVariant::fromValue(texts)}};
    QQuickItem *const route = sheet ? CorvatModals::openSheet(host, component, properties)
                                    : CorvatModals::openDialog(host, component, properties);
    if (!route) {
        delete component;
        return nullptr;
    }
    component->setParent(route);
    return route;
}

} // namespace

QQuickItem *PointSettings::openPointSettings(QQuickItem *context, PointController *controller, PointTexts *texts)
{
    QQuickItem *const route = openSurface(true, "PointSettingsSheet.qml", context, controller, texts);
    if (!route)
        return nullptr;
    // The dialog opens once the sheet has gone, over the same window.
    const QPointer<QQuickItem> host = lastingHost(context);
    const QPointer<PointController> point = controller;
    const QPointer<PointTexts> pointTexts = texts;
    new RouteEnd(route, [host, point, pointTexts](const QVariant &value) {
        if (value.toString() == QLatin1String("disconnect") && host && point && pointTexts)
            _disconnect(host, point, pointTexts);
    });
    return route;
}

QQuickItem *PointSettings::_disconnect(QQuickItem *context, PointController *controller, PointTexts *texts)
{
    return openSurface(false, "PointDisconnectDialog.qml", context, controller, texts);
}

void PointSettings::showPointSettings(QQuickItem *context, PointController *controller, PointTexts *texts)
{
    openPointSettings(context, controller, texts);
}

#include "PointSettings.moc"
