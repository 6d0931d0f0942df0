/*
 * Makes the theme's value types known to the QML type system from outside, so their own headers
 * need no QML registration macros. Each struct is an empty carrier that is not meant to be
 * instantiated: its macros tell the build which type to register.
 */
#pragma once

#include "theme/BrandPalette.h"
#include "theme/CorvatColors.h"
#include "theme/CorvatThemeData.h"

#include <QObject>
#include <QtQml/qqml.h>

// The theme's value types as QML sees them: read from CorvatTheme's properties, never
// made in QML.
struct BrandPaletteForeign {
    // Q_GADGET makes moc read the struct, QML_FOREIGN points the registration at the named type
    // instead of the carrier, and QML_ANONYMOUS registers it without a name that QML could create
    // it by.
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

struct CorvatColorsForeign {
    Q_GADGET
    QML_FOREIGN(CorvatColors)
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
