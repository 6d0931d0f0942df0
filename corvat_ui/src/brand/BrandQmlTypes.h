#pragma once

#include "brand/CorvatLink.h"
#include "brand/TarvoDrawing.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The logo's enumerations under their own lower-case names in QML, which reads an
// enumeration's keys only when they begin with a capital: CorvatLink.syncing,
// TarvoLayout.vertical, TarvoApp.checkin are constant properties of these singletons.
class CorvatLinkNames : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CorvatLink)
    QML_SINGLETON
    Q_PROPERTY(int online READ online CONSTANT)
    Q_PROPERTY(int syncing READ syncing CONSTANT)
    Q_PROPERTY(int offline READ offline CONSTANT)

public:
    using QObject::QObject;
    static int online() { return int(CorvatLink::online); }
    static int syncing() { return int(CorvatLink::syncing); }
    static int offline() { return int(CorvatLink::offline); }
};

class TarvoLayoutNames : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TarvoLayout)
    QML_SINGLETON
    Q_PROPERTY(int horizontal READ horizontal CONSTANT)
    Q_PROPERTY(int vertical READ vertical CONSTANT)

public:
    using QObject::QObject;
    static int horizontal() { return int(TarvoLayout::horizontal); }
    static int vertical() { return int(TarvoLayout::vertical); }
};

class TarvoAppNames : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TarvoApp)
    QML_SINGLETON
    Q_PROPERTY(int checkin READ checkin CONSTANT)

public:
    using QObject::QObject;
    static int checkin() { return int(TarvoApp::checkin); }
};
