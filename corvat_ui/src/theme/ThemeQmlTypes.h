#pragma once

#include "theme/BrandPalette.h"
#include "theme/CorvatTheme.h"
#include "theme/CorvatThemeData.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The theme's value types as QML sees them: read from CorvatTheme's properties, never
// made in QML.
struct BrandPaletteForeign {
    Q_GADGET
    QML_FOREIGN(BrandPalette)
    QML_ANONYMOUS
};

struct StatusColorsForeign {
    Q_GADGET
    QML_FOREIGN(StatusColors)
    QML_ANONYMOUS
};

struct CorvatNeutralsForeign {
    Q_GADGET
    QML_FOREIGN(CorvatNeutrals)
    QML_ANONYMOUS
};

struct CorvatThemeForeign {
    Q_GADGET
    QML_FOREIGN(CorvatTheme)
    QML_ANONYMOUS
};

struct CorvatTextStyleForeign {
    Q_GADGET
    QML_FOREIGN(CorvatTextStyle)
    QML_ANONYMOUS
};

struct CorvatTextThemeForeign {
    Q_GADGET
    QML_FOREIGN(CorvatTextTheme)
    QML_ANONYMOUS
};

struct CorvatColorSchemeForeign {
    Q_GADGET
    QML_FOREIGN(CorvatColorScheme)
    QML_ANONYMOUS
};

struct CorvatButtonStyleForeign {
    Q_GADGET
    QML_FOREIGN(CorvatButtonStyle)
    QML_ANONYMOUS
};

struct CorvatFieldStyleForeign {
    Q_GADGET
    QML_FOREIGN(CorvatFieldStyle)
    QML_ANONYMOUS
};

struct CorvatSurfaceStyleForeign {
    Q_GADGET
    QML_FOREIGN(CorvatSurfaceStyle)
    QML_ANONYMOUS
};

struct CorvatSwitchStyleForeign {
    Q_GADGET
    QML_FOREIGN(CorvatSwitchStyle)
    QML_ANONYMOUS
};

struct CorvatProgressStyleForeign {
    Q_GADGET
    QML_FOREIGN(CorvatProgressStyle)
    QML_ANONYMOUS
};

struct CorvatDividerStyleForeign {
    Q_GADGET
    QML_FOREIGN(CorvatDividerStyle)
    QML_ANONYMOUS
};

struct CorvatThemeDataForeign {
    Q_GADGET
    QML_FOREIGN(CorvatThemeData)
    QML_ANONYMOUS
};

// CorvatStatus under its own lower-case names (QML reads an enumeration's keys only when
// they begin with a capital): CorvatStatus.attention, .info, .danger, .neutral, .brand.
class CorvatStatusNames : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CorvatStatus)
    QML_SINGLETON
    Q_PROPERTY(int attention READ attention CONSTANT)
    Q_PROPERTY(int info READ info CONSTANT)
    Q_PROPERTY(int danger READ danger CONSTANT)
    Q_PROPERTY(int neutral READ neutral CONSTANT)
    Q_PROPERTY(int brand READ brand CONSTANT)

public:
    using QObject::QObject;
    static int attention() { return int(CorvatStatus::attention); }
    static int info() { return int(CorvatStatus::info); }
    static int danger() { return int(CorvatStatus::danger); }
    static int neutral() { return int(CorvatStatus::neutral); }
    static int brand() { return int(CorvatStatus::brand); }
};
