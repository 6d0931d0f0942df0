/*
 * Defines the value types that make up a look, from one text style up to the whole theme, for use
 * in C++ and QML. They are plain data: corvatTheme fills them once, and code that draws reads
 * them. Their properties are CONSTANT and have no change signal of their own, so a new look
 * reaches bindings by replacing the whole CorvatThemeData in its holder. Member defaults matter,
 * because corvatTheme leaves some of them in place.
 */
#pragma once

#include "theme/CorvatColors.h"

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QString>

// One text style: Inter at a size and weight with its tracking, a colour and a line
// height (a multiple of the size). `font` carries family, pixel size, weight and
// letter spacing, ready for a QML `font:` binding.
class CorvatTextStyle {
    // Q_GADGET gives a value type properties and invokable methods without making it a QObject, so
    // styles can be copied and have no parent or signals.
    Q_GADGET
    Q_PROPERTY(QFont font READ font CONSTANT)
    Q_PROPERTY(double size MEMBER size CONSTANT)
    Q_PROPERTY(int weight MEMBER weight CONSTANT)
    Q_PROPERTY(double letterSpacing MEMBER letterSpacing CONSTANT)
    Q_PROPERTY(double lineHeight MEMBER lineHeight CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)

public:
    // In pixels. Writing this member directly leaves letterSpacing at the old size's value; at()
    // changes both together.
    double size = 14;
    // The type scale uses 400, 500 and 600.
    int weight = 400;
    // An absolute distance, passed to QFont as AbsoluteSpacing, so it fits only the size it was
    // worked out for.
    double letterSpacing = 0;
    // Multiply by size to get pixels: 1.5 at size 16 is 24. Being a ratio, it survives a resize
    // unchanged.
    double lineHeight = 1.0;
    // A default QColor is invalid, so a style that never went through the type scale has no usable
    // colour.
    QColor color;

    // Builds a new QFont from the current members on each call; nothing is cached.
    QFont font() const;
    // The same style at another size (tracking follows the size) and weight.
    Q_INVOKABLE CorvatTextStyle at(double newSize, int newWeight = -1) const;

    // Compares all five stored members, and the doubles exactly, so sizes of 15 and 15.0001 make
    // two different styles.
    friend bool operator==(const CorvatTextStyle &a, const CorvatTextStyle &b);
};

// The fifteen styles of the type scale.
class CorvatTextTheme {
    // Exposes each style as a nested gadget, so QML can go on to read its font, size or colour.
    Q_GADGET
    Q_PROPERTY(CorvatTextStyle displayLarge MEMBER displayLarge CONSTANT)
    Q_PROPERTY(CorvatTextStyle displayMedium MEMBER displayMedium CONSTANT)
    Q_PROPERTY(CorvatTextStyle displaySmall MEMBER displaySmall CONSTANT)
    Q_PROPERTY(CorvatTextStyle headlineLarge MEMBER headlineLarge CONSTANT)
    Q_PROPERTY(CorvatTextStyle headlineMedium MEMBER headlineMedium CONSTANT)
    Q_PROPERTY(CorvatTextStyle headlineSmall MEMBER headlineSmall CONSTANT)
    Q_PROPERTY(CorvatTextStyle titleLarge MEMBER titleLarge CONSTANT)
    Q_PROPERTY(CorvatTextStyle titleMedium MEMBER titleMedium CONSTANT)
    Q_PROPERTY(CorvatTextStyle titleSmall MEMBER titleSmall CONSTANT)
    Q_PROPERTY(CorvatTextStyle bodyLarge MEMBER bodyLarge CONSTANT)
    Q_PROPERTY(CorvatTextStyle bodyMedium MEMBER bodyMedium CONSTANT)
    Q_PROPERTY(CorvatTextStyle bodySmall MEMBER bodySmall CONSTANT)
    Q_PROPERTY(CorvatTextStyle labelLarge MEMBER labelLarge CONSTANT)
    Q_PROPERTY(CorvatTextStyle labelMedium MEMBER labelMedium CONSTANT)
    Q_PROPERTY(CorvatTextStyle labelSmall MEMBER labelSmall CONSTANT)

public:
    // Sizes 57, 45 and 36, all at weight 400.
    CorvatTextStyle displayLarge, displayMedium, displaySmall;
    // Sizes 32, 28 and 24, again at weight 400.
    CorvatTextStyle headlineLarge, headlineMedium, headlineSmall;
    // Sizes 22, 16 and 14. The medium one has weight 500, between the regular body and the
    // semibold large and small titles. Dialog titles use titleLarge.
    CorvatTextStyle titleLarge, titleMedium, titleSmall;
    // Sizes 16, 14 and 12. Field input and hint come from the large one, dialog and snack bar text
    // from the medium one, and helper, error and tooltip text from the small one.
    CorvatTextStyle bodyLarge, bodyMedium, bodySmall;
    // Sizes 14, 12 and 11. Button labels are labelLarge taken to 15.
    CorvatTextStyle labelLarge, labelMedium, labelSmall;
};

// The colour roles every control is drawn from.
class CorvatColorScheme {
    // Several roles share one token, so two roles that look alike on screen may still be separate
    // members; change the one a control really reads.
    Q_GADGET
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer CONSTANT)
    Q_PROPERTY(QColor surfaceDim MEMBER surfaceDim CONSTANT)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceBright MEMBER surfaceBright CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface CONSTANT)
    Q_PROPERTY(QColor onInverseSurface MEMBER onInverseSurface CONSTANT)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary CONSTANT)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint CONSTANT)

public:
    // Names pair up: the `on` colour is meant for content drawn over the colour it is named after.
    // The primary pair comes from the action tokens, not straight from the brand colour.
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface;
    // Primary and secondary containers get the same soft tint and the same content colour, so they
    // cannot be told apart by colour.
    QColor primaryContainer, onPrimaryContainer, secondaryContainer, onSecondaryContainer;
    // All four come from the attention tokens and the surface colour; tertiary and
    // onTertiaryContainer are the same colour.
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    // Taken from the danger tokens in both brightnesses, unlike `error`, which is a fixed red in
    // light.
    QColor errorContainer, onErrorContainer;
    // Only two colours stand behind these five: dim and container are the page canvas, the other
    // three the plain surface.
    QColor surfaceDim, surfaceContainer, surfaceBright, surfaceContainerLowest, surfaceContainerLow;
    // The highest container and outlineVariant share the border colour, so an outlineVariant line
    // vanishes on that container.
    QColor surfaceContainerHigh, surfaceContainerHighest, outlineVariant, onSurfaceVariant;
    // Shadow and scrim are opaque black, so any softness has to be added where they are drawn. The
    // inverse pair swaps the text and surface colours, and surfaceTint is fully transparent.
    QColor outline, shadow, scrim, inverseSurface, onInverseSurface, inversePrimary, surfaceTint;
};

// A button look: label, colours per state, press and hover overlay, padding, minimum
// size and corner radius. The overlay is `overlay` at pressedOverlayOpacity while pressed
// and at overlayOpacity while hovered or focused.
class CorvatButtonStyle {
    Q_GADGET
    Q_PROPERTY(CorvatTextStyle label MEMBER label CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor disabledBackground MEMBER disabledBackground CONSTANT)
    Q_PROPERTY(QColor foreground MEMBER foreground CONSTANT)
    Q_PROPERTY(QColor disabledForeground MEMBER disabledForeground CONSTANT)
    Q_PROPERTY(QColor overlay MEMBER overlay CONSTANT)
    Q_PROPERTY(double pressedOverlayOpacity MEMBER pressedOverlayOpacity CONSTANT)
    Q_PROPERTY(double overlayOpacity MEMBER overlayOpacity CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(double borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(double paddingX MEMBER paddingX CONSTANT)
    Q_PROPERTY(double paddingY MEMBER paddingY CONSTANT)
    Q_PROPERTY(double minWidth MEMBER minWidth CONSTANT)
    Q_PROPERTY(double minHeight MEMBER minHeight CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)

public:
    // Its colour is the type scale's text colour even on the filled button, whose content is meant
    // to be onAction. Take size, weight and tracking from here and the colour from the foreground
    // members.
    CorvatTextStyle label;
    // The icon button relies on these transparent defaults, as corvatTheme gives it no background.
    QColor background = Qt::transparent, disabledBackground = Qt::transparent;
    // No usable default: both are invalid colours until the theme sets them.
    QColor foreground, disabledForeground;
    QColor overlay;
    // Fractions from 0 to 1, with 0 meaning no overlay. The filled button uses 0.12 pressed and
    // 0.06 hovered; outlined and text use 0.06 for both.
    double pressedOverlayOpacity = 0, overlayOpacity = 0;
    QColor borderColor = Qt::transparent;
    // Zero means no border; the outlined button sets 1, and the text button, copied from it, goes
    // back to 0.
    double borderWidth = 0;
    // The minimums can decide the size by themselves: the filled button has no vertical padding
    // and gets its height from minHeight, 52.
    double paddingX = 0, paddingY = 0, minWidth = 0, minHeight = 0, radius = 0;
};

// A text field: the filled box with its border per state, the typed text, the label,
// hint, helper and error lines, the cursor and the selection.
class CorvatFieldStyle {
    Q_GADGET
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(double borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(QColor focusedBorderColor MEMBER focusedBorderColor CONSTANT)
    Q_PROPERTY(double focusedBorderWidth MEMBER focusedBorderWidth CONSTANT)
    Q_PROPERTY(QColor errorBorderColor MEMBER errorBorderColor CONSTANT)
    Q_PROPERTY(double errorBorderWidth MEMBER errorBorderWidth CONSTANT)
    Q_PROPERTY(double focusedErrorBorderWidth MEMBER focusedErrorBorderWidth CONSTANT)
    Q_PROPERTY(QColor disabledBorderColor MEMBER disabledBorderColor CONSTANT)
    Q_PROPERTY(double disabledBorderWidth MEMBER disabledBorderWidth CONSTANT)
    Q_PROPERTY(CorvatTextStyle input MEMBER input CONSTANT)
    Q_PROPERTY(QColor disabledInputColor MEMBER disabledInputColor CONSTANT)
    Q_PROPERTY(CorvatTextStyle label MEMBER label CONSTANT)
    Q_PROPERTY(QColor floatingLabelColor MEMBER floatingLabelColor CONSTANT)
    Q_PROPERTY(CorvatTextStyle hint MEMBER hint CONSTANT)
    Q_PROPERTY(CorvatTextStyle helper MEMBER helper CONSTANT)
    Q_PROPERTY(CorvatTextStyle error MEMBER error CONSTANT)
    Q_PROPERTY(int helperMaxLines MEMBER helperMaxLines CONSTANT)
    Q_PROPERTY(int errorMaxLines MEMBER errorMaxLines CONSTANT)
    Q_PROPERTY(QColor cursorColor MEMBER cursorColor CONSTANT)
    Q_PROPERTY(QColor selectionColor MEMBER selectionColor CONSTANT)
    Q_PROPERTY(QColor selectedTextColor MEMBER selectedTextColor CONSTANT)
    Q_PROPERTY(double paddingX MEMBER paddingX CONSTANT)
    Q_PROPERTY(double paddingY MEMBER paddingY CONSTANT)

public:
    QColor fill;
    double radius = 12;
    QColor borderColor;
    double borderWidth = 1;
    QColor focusedBorderColor;
    // Focus is shown by width as well as colour, going from 1 to 1.5.
    double focusedBorderWidth = 1.5;
    QColor errorBorderColor;
    // There is no separate colour for a focused error: errorBorderColor serves both states and
    // only the width changes.
    double errorBorderWidth = 1, focusedErrorBorderWidth = 1.5;
    QColor disabledBorderColor;
    double disabledBorderWidth = 1;
    CorvatTextStyle input;
    // Replaces just the colour of `input` when disabled; size and weight stay the same.
    QColor disabledInputColor;
    CorvatTextStyle label;
    // A colour without a style of its own, since `label` describes the resting label at 14.
    QColor floatingLabelColor;
    // Each carries its own colour: hint and helper are muted, while error takes the theme's error
    // colour, the same as the error border.
    CorvatTextStyle hint, helper, error;
    int helperMaxLines = 4, errorMaxLines = 4;
    // The selection is the action colour at 0.4 alpha, so the fill shows through, and selected
    // text keeps the normal text colour.
    QColor cursorColor, selectionColor, selectedTextColor;
    // corvatTheme does not assign these, so this 16 is the padding a built theme carries.
    double paddingX = 16, paddingY = 16;
};

// A raised surface: dialog, bottom sheet, card, transient message, tooltip. Shapes are
// rounded rectangles; a bottom sheet rounds only its top corners.
class CorvatSurfaceStyle {
    // One type serves five kinds of surface, and each sets only the members it needs; the rest
    // stay at the defaults below.
    Q_GADGET
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    Q_PROPERTY(bool roundTopOnly MEMBER roundTopOnly CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(double borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(CorvatTextStyle title MEMBER title CONSTANT)
    Q_PROPERTY(CorvatTextStyle content MEMBER content CONSTANT)
    Q_PROPERTY(QColor actionColor MEMBER actionColor CONSTANT)
    Q_PROPERTY(QColor handleColor MEMBER handleColor CONSTANT)
    Q_PROPERTY(double marginX MEMBER marginX CONSTANT)
    Q_PROPERTY(double marginY MEMBER marginY CONSTANT)

public:
    QColor color;
    double radius = 0;
    // The bottom sheet alone turns this on.
    bool roundTopOnly = false;
    QColor borderColor = Qt::transparent;
    double borderWidth = 0;
    // Only the dialog sets a title, and the sheet and card set neither style. An unset one is 14
    // px at weight 400 with an invalid colour.
    CorvatTextStyle title, content;
    // Set for the snack bar only.
    QColor actionColor = Qt::transparent;
    // Set for the bottom sheet only.
    QColor handleColor = Qt::transparent;
    // Space kept around the surface: a dialog's inset from the window edges, a card's
    // margin above and below.
    double marginX = 0, marginY = 0;
};

// Switch colours, selected and unselected.
class CorvatSwitchStyle {
    Q_GADGET
    Q_PROPERTY(QColor selectedThumb MEMBER selectedThumb CONSTANT)
    Q_PROPERTY(QColor selectedTrack MEMBER selectedTrack CONSTANT)
    Q_PROPERTY(QColor selectedOutline MEMBER selectedOutline CONSTANT)
    Q_PROPERTY(QColor thumb MEMBER thumb CONSTANT)
    Q_PROPERTY(QColor track MEMBER track CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)

public:
    // When selected, track and outline are the same action colour, so the outline does not show;
    // unselected, the outline uses the stronger control colour around a fill-coloured track.
    QColor selectedThumb, selectedTrack, selectedOutline, thumb, track, outline;
};

// Progress lines and rings: the indicator colour and the tracks behind them.
class CorvatProgressStyle {
    Q_GADGET
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(QColor linearTrack MEMBER linearTrack CONSTANT)
    Q_PROPERTY(QColor circularTrack MEMBER circularTrack CONSTANT)

public:
    // Rings have no visible track, while lines run on the fill colour.
    QColor color, linearTrack, circularTrack = Qt::transparent;
};

// Divider lines: colour, line thickness and the space they take.
class CorvatDividerStyle {
    Q_GADGET
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double thickness MEMBER thickness CONSTANT)
    Q_PROPERTY(double space MEMBER space CONSTANT)

public:
    QColor color;
    // With both at 1 the divider takes up no room beyond the line itself.
    double thickness = 1, space = 1;
};

// The whole look for one palette and brightness: the application's tokens (`corvat`),
// the colour roles, the type scale and the look of each kind of control.
class CorvatThemeData {
    Q_GADGET
    Q_PROPERTY(CorvatColors corvat MEMBER corvat CONSTANT)
    Q_PROPERTY(CorvatColorScheme scheme MEMBER scheme CONSTANT)
    Q_PROPERTY(CorvatTextTheme type MEMBER type CONSTANT)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor iconColor MEMBER iconColor CONSTANT)
    Q_PROPERTY(bool padTouchTargets MEMBER padTouchTargets CONSTANT)

public:
    // Stands for the whole theme when CorvatThemeInForce::setTheme looks for a change; no other
    // member is compared.
    CorvatColors corvat;
    CorvatColorScheme scheme;
    CorvatTextTheme type;
    QString fontFamily;
    QColor pageBackground;
    QColor iconColor;
    // Read by corvatTouchTarget; when false, sizes pass through unpadded.
    bool padTouchTargets = true;

    // Built in this order, because outlined starts as a copy of filled and text as a copy of
    // outlined.
    CorvatButtonStyle filledButton, outlinedButton, textButton, iconButton;
    CorvatFieldStyle textField;
    // In light, the snack bar and tooltip use inverted colours; the other three sit on the surface
    // colour in both brightnesses.
    CorvatSurfaceStyle dialog, bottomSheet, card, snackBar, tooltip;
    CorvatSwitchStyle switches;
    CorvatProgressStyle progress;
    CorvatDividerStyle divider;
};

// The full look for a palette and brightness; depends on nothing else.
CorvatThemeData corvatTheme(const BrandPalette &palette, CorvatColors::Brightness brightness);

// The minimum size of a touch target: at least 48 when the theme pads touch targets.
double corvatTouchTarget(const CorvatThemeData &theme, double size);

// Lets QVariant carry these types. The macro needs the complete type and must stand outside any
// namespace, so these lines follow the definitions.
Q_DECLARE_METATYPE(CorvatTextStyle)
Q_DECLARE_METATYPE(CorvatTextTheme)
Q_DECLARE_METATYPE(CorvatColorScheme)
Q_DECLARE_METATYPE(CorvatButtonStyle)
Q_DECLARE_METATYPE(CorvatFieldStyle)
Q_DECLARE_METATYPE(CorvatSurfaceStyle)
Q_DECLARE_METATYPE(CorvatSwitchStyle)
Q_DECLARE_METATYPE(CorvatProgressStyle)
Q_DECLARE_METATYPE(CorvatDividerStyle)
Q_DECLARE_METATYPE(CorvatThemeData)
