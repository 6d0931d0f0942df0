#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class PointController;
class PointTexts;
Q_MOC_INCLUDE("i18n/PointTexts.h")

// The point's settings sheet and its disconnect dialog, opened over the window of an
// item of the point screen. Both are made in the context of the window's topmost QML
// item, not in the page's, so a dialog outlives the point screen that the disconnect
// replaces with the bind screen.
//   PointSettings.showPointSettings(screen, controller, texts)
class PointSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Opens the settings sheet; gives its route, whose closed(value) ends it (null when
    // it cannot open). The sheet closes with "disconnect" from its disconnect button,
    // and only then the disconnect dialog opens.
    static QQuickItem *openPointSettings(QQuickItem *context, PointController *controller, PointTexts *texts);
    // Opens the disconnect dialog; gives its route (null when it cannot open).
    static QQuickItem *_disconnect(QQuickItem *context, PointController *controller, PointTexts *texts);

    Q_INVOKABLE void showPointSettings(QQuickItem *context, PointController *controller, PointTexts *texts);
};
