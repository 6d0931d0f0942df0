#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
Q_MOC_INCLUDE(<QQuickItem>)

// Full pages that the entry screens push over themselves. From QML, the singleton
// `CorvatEntryPages`:
//   CorvatEntryPages.openCorvatConnectionSettings(page, address, language, state => wire(state), caption)
//       .then(saved => ...)
// pushes the connection settings page over the whole window (under the bars and covers of
// the update scope, where there is one) and gives a promise of true
// when an address was saved, false when the page was closed otherwise (its close button,
// Escape, the system's back action). prepare(state) gets the page's state before anything
// can be typed, so that the owner can give it its save action.
class CorvatEntryPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QJSValue openCorvatConnectionSettings(QQuickItem *host, const QString &currentAddress,
                                                      QObject *language, const QJSValue &prepare,
                                                      const QString &caption);
};
