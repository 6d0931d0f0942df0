#pragma once

#include "theme/CorvatThemeData.h"

#include <QColor>

// How the platform's system bars (status and navigation bars of a phone) are drawn
// under a theme. Platforms without such bars, the Windows desktop among them, ignore it.
struct CorvatSystemBarsStyle {
    bool darkStatusIcons = true;     // light theme: dark icons
    QColor navigationBar;            // the theme's canvas
    bool darkNavigationIcons = true; // light theme: dark icons

    friend bool operator==(const CorvatSystemBarsStyle &, const CorvatSystemBarsStyle &) = default;
};

// What wraps the application's screens: the theme they run under and the style of the
// system bars.
struct CorvatSystemBars {
    CorvatThemeData theme;
    CorvatSystemBarsStyle bars;
};

// The user's text scale as text is drawn: the scaled size of a 14-pixel text over 14.
double corvatMeasuredTextScale(double textScale);

// A text-field label designed at `size` (14 when it has none) under that text scale:
// above a scale of 1.3 it is drawn at size × 1.3 / scale before scaling, so that on
// screen it never grows beyond 1.3 times its designed size; otherwise unchanged.
double corvatCappedLabelSize(double size, double textScale);

// The theme the screens get (the text-field labels capped as above when the scale is
// above 1.3; the theme unchanged otherwise) and the system bars for it. The application
// frame puts result.theme in force in place of the theme it built.
CorvatSystemBars corvatSystemBars(const CorvatThemeData &theme, double textScale);
