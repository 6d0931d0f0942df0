/*
 * Turns a brand palette and a brightness into a finished look. The palette first yields the colour
 * tokens, and these feed the colour roles, the type scale and then the style of each control.
 * Later steps copy from earlier ones, as control text comes from the type scale and one button
 * style starts as another, so the order of assignment matters. The text style methods turn a
 * stored style into a QFont or resize it.
 */
#include "theme/CorvatThemeData.h"

#include "theme/CorvatFonts.h"

#include <algorithm>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    // The colour came in by value, so the caller's own colour keeps its alpha.
    color.setAlphaF(float(alpha));
    return color;
}

// The half-way mix of two colours, channel by channel.
QColor mix(const QColor &a, const QColor &b)
{
    // Alpha is not mixed: fromRgbF gets three channels and the result is opaque. Channels of 0.2
    // and 0.6 give 0.4.
    return QColor::fromRgbF((a.redF() + b.redF()) / 2, (a.greenF() + b.greenF()) / 2, (a.blueF() + b.blueF()) / 2);
}

CorvatTextStyle style(double size, int weight, double lineHeightPx, const QColor &color)
{
    CorvatTextStyle s;
    s.size = size;
    s.weight = weight;
    s.letterSpacing = interTracking(size);
    // Callers give pixels, but the style stores a multiple of the size: 64 px at size 57 becomes
    // about 1.12. The size must not be zero.
    s.lineHeight = lineHeightPx / size;
    s.color = color;
    return s;
}

// The standard type scale in Inter with Inter's tracking; title large, title small and
// label large are semibold; every style in `text`, body small in textMuted.
CorvatTextTheme typeScale(const CorvatNeutrals &n)
{
    const QColor c = n.text;
    CorvatTextTheme t;
    t.displayLarge = style(57, 400, 64, c);
    t.displayMedium = style(45, 400, 52, c);
    t.displaySmall = style(36, 400, 44, c);
    t.headlineLarge = style(32, 400, 40, c);
    t.headlineMedium = style(28, 400, 36, c);
    t.headlineSmall = style(24, 400, 32, c);
    t.titleLarge = style(22, 600, 28, c);
    t.titleMedium = style(16, 500, 24, c);
    t.titleSmall = style(14, 600, 20, c);
    t.bodyLarge = style(16, 400, 24, c);
    t.bodyMedium = style(14, 400, 20, c);
    // The one style that does not start in the main text colour; whoever borrows it for another
    // background has to set the colour again, as the tooltip does.
    t.bodySmall = style(12, 400, 16, n.textMuted);
    t.labelLarge = style(14, 600, 20, c);
    t.labelMedium = style(12, 500, 16, c);
    t.labelSmall = style(11, 500, 16, c);
    return t;
}

} // namespace

QFont CorvatTextStyle::font() const
{
    QFont f = corvatFont(size, weight);
    // The tracking is an absolute distance, not a percentage. Line height and colour have no place
    // in a QFont, so users of the style must apply those two separately.
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

CorvatTextStyle CorvatTextStyle::at(double newSize, int newWeight) const
{
    CorvatTextStyle s = *this;
    s.size = newSize;
    // Tracking is worked out afresh, while lineHeight is kept as a multiple. A 14 px style with 20
    // px lines, taken to 15, therefore gets lines of about 21.4 px.
    s.letterSpacing = interTracking(newSize);
    // Zero or a negative weight, the default -1 included, keeps the current weight.
    if (newWeight > 0)
        s.weight = newWeight;
    return s;
}

bool operator==(const CorvatTextStyle &a, const CorvatTextStyle &b)
{
    return a.size == b.size && a.weight == b.weight && a.letterSpacing == b.letterSpacing
        && a.lineHeight == b.lineHeight && a.color == b.color;
}

CorvatThemeData corvatTheme(const BrandPalette &palette, CorvatColors::Brightness brightness)
{
    const bool dark = brightness == CorvatColors::Brightness::dark;

    // 1. The tokens, the tint pair and the error colour of this brightness.
    const CorvatColors t = dark ? CorvatColors::dark(palette) : CorvatColors::light(palette);
    const CorvatNeutrals &n = t.neutrals();
    const QColor soft = dark ? palette.darkSoft() : palette.soft();
    const QColor onSoft = dark ? palette.darkAccent() : palette.onSoft();
    // Dark reuses the danger pair for error and the colour on it; light uses a fixed red with
    // white instead, so `error` and `onErrorContainer` are set separately below.
    const QColor error = dark ? t.danger().foreground() : QColor(0xB4, 0x23, 0x18);
    const QColor onError = dark ? t.danger().background() : QColor(Qt::white);
    const QColor action = t.action();
    const QColor onAction = t.onAction();

    CorvatThemeData d;
    // The tokens travel with the look; CorvatThemeInForce::setTheme compares them to decide
    // whether to signal.
    d.corvat = t;

    // 2. Colour roles.
    CorvatColorScheme &s = d.scheme;
    s.primary = action;
    s.onPrimary = onAction;
    s.secondary = n.textSecondary;
    s.onSecondary = n.surface;
    s.error = error;
    s.onError = onError;
    s.surface = n.surface;
    s.onSurface = n.text;
    s.primaryContainer = s.secondaryContainer = soft;
    s.onPrimaryContainer = s.onSecondaryContainer = onSoft;
    s.tertiary = t.attention().foreground();
    s.onTertiary = n.surface;
    s.tertiaryContainer = t.attention().background();
    s.onTertiaryContainer = t.attention().foreground();
    s.errorContainer = t.danger().background();
    s.onErrorContainer = t.danger().foreground();
    s.surfaceDim = s.surfaceContainer = n.canvas;
    s.surfaceBright = s.surfaceContainerLowest = s.surfaceContainerLow = n.surface;
    s.surfaceContainerHigh = n.fill;
    s.surfaceContainerHighest = s.outlineVariant = n.border;
    s.onSurfaceVariant = n.textMuted;
    s.outline = n.outline;
    s.shadow = s.scrim = QColor(Qt::black);
    s.inverseSurface = n.text;
    s.onInverseSurface = n.surface;
    // The choice is the reverse of progress.color further down: each brightness takes the accent
    // that the other one uses there.
    s.inversePrimary = dark ? palette.color() : palette.darkAccent();
    s.surfaceTint = QColor(Qt::transparent);

    // 3. General.
    d.fontFamily = corvatFontFamily();
    d.pageBackground = n.canvas;
    d.iconColor = n.textSecondary;
    d.padTouchTargets = true;

    // 4. Typography.
    d.type = typeScale(n);
    // An alias into d, usable only once the scale above is filled; the controls below copy their
    // text styles from it.
    const CorvatTextTheme &type = d.type;

    // 5. Controls.
    const CorvatTextStyle buttonLabel = type.labelLarge.at(15, 600);

    CorvatButtonStyle &filled = d.filledButton;
    filled.label = buttonLabel;
    filled.background = action;
    filled.disabledBackground = dark ? n.border : n.fill;
    filled.foreground = onAction;
    // Half-way between muted and full text, so a disabled filled label stands out more than the
    // plain textMuted of the other buttons.
    filled.disabledForeground = mix(n.textMuted, n.text);
    filled.overlay = onAction;
    filled.pressedOverlayOpacity = 0.12;
    filled.overlayOpacity = 0.06;
    filled.paddingX = 20;
    filled.paddingY = 0;
    filled.minWidth = 64;
    filled.minHeight = 52;
    filled.radius = 14;

    CorvatButtonStyle &outlined = d.outlinedButton;
    // Copies the finished filled style, so label, padding, minimum size and radius carry over
    // unless replaced below. A change to filled made after this line would not reach outlined.
    outlined = filled;
    outlined.background = outlined.disabledBackground = n.surface;
    outlined.foreground = n.text;
    outlined.disabledForeground = n.textMuted;
    outlined.overlay = n.text;
    outlined.pressedOverlayOpacity = outlined.overlayOpacity = 0.06;
    outlined.borderColor = n.outline;
    outlined.borderWidth = 1;

    CorvatButtonStyle &text = d.textButton;
    // Starts from outlined, and through it from filled: the label, the 14 radius, the text colours
    // and the 0.06 overlays are inherited.
    text = outlined;
    text.background = text.disabledBackground = QColor(Qt::transparent);
    text.borderColor = QColor(Qt::transparent);
    text.borderWidth = 0;
    text.paddingX = 12;
    text.paddingY = 8;
    text.minWidth = 48;
    text.minHeight = 44;

    CorvatButtonStyle &icon = d.iconButton;
    // Nothing is copied here, so the background and border keep their transparent defaults. The
    // radius of 20 is half the 40 minimum, which makes a circle at that size.
    icon.label = buttonLabel;
    icon.foreground = n.textSecondary;
    icon.disabledForeground = n.textMuted;
    icon.overlay = n.textSecondary;
    icon.pressedOverlayOpacity = 0.12;
    icon.overlayOpacity = 0.08;
    icon.paddingX = icon.paddingY = 8;
    icon.minWidth = icon.minHeight = 40;
    icon.radius = 20;

    CorvatFieldStyle &field = d.textField;
    field.fill = n.surface;
    field.radius = 12;
    field.borderColor = n.control;
    field.borderWidth = 1;
    field.focusedBorderColor = n.text;
    field.focusedBorderWidth = 1.5;
    field.errorBorderColor = error;
    field.errorBorderWidth = 1;
    field.focusedErrorBorderWidth = 1.5;
    field.disabledBorderColor = n.fill;
    field.disabledBorderWidth = 1;
    field.input = type.bodyLarge;
    field.disabledInputColor = n.textMuted;
    // Derived from the 16 px body style, whose 1.5 line multiple stays: 14 px text gets 21 px
    // lines.
    field.label = type.bodyLarge.at(14);
    field.label.color = n.textMuted;
    field.floatingLabelColor = n.textSecondary;
    field.hint = type.bodyLarge;
    field.hint.color = n.textMuted;
    field.helper = type.bodySmall;
    field.helper.color = n.textMuted;
    field.error = type.bodySmall;
    field.error.color = error;
    field.helperMaxLines = field.errorMaxLines = 4;
    field.cursorColor = action;
    // Only the selection fill is see-through; the cursor uses the same colour in full.
    field.selectionColor = withAlpha(action, 0.4);
    field.selectedTextColor = n.text;

    CorvatSurfaceStyle &dialog = d.dialog;
    dialog.color = n.surface;
    dialog.radius = 28;
    dialog.title = type.titleLarge;
    dialog.content = type.bodyMedium;
    dialog.marginX = 16;
    dialog.marginY = 24;

    CorvatSurfaceStyle &sheet = d.bottomSheet;
    sheet.color = n.surface;
    sheet.radius = 28;
    sheet.roundTopOnly = true;
    sheet.handleColor = n.outline;

    CorvatSurfaceStyle &card = d.card;
    card.color = n.surface;
    card.radius = 20;
    card.borderColor = n.border;
    card.borderWidth = 1;
    card.marginY = 6;

    CorvatSurfaceStyle &snack = d.snackBar;
    snack.radius = 14;
    snack.content = type.bodyMedium;
    // In light the message is inverted, text colour behind and surface colour on top. In dark it
    // keeps the surface colour and gains a border; the light branch leaves the border at its
    // default of none.
    if (dark) {
        snack.color = n.surface;
        snack.content.color = n.text;
        snack.actionColor = n.text;
        snack.borderColor = n.border;
        snack.borderWidth = 1;
    } else {
        snack.color = n.text;
        snack.content.color = n.surface;
        snack.actionColor = n.surface;
    }

    CorvatSurfaceStyle &tip = d.tooltip;
    tip.radius = 10;
    // Light inverts the tooltip as well, but dark fills it with the border colour and draws no
    // outline.
    tip.color = dark ? n.border : n.text;
    tip.content = type.bodySmall;
    tip.content.color = dark ? n.text : n.surface;

    CorvatSwitchStyle &sw = d.switches;
    sw.selectedThumb = onAction;
    sw.selectedTrack = action;
    sw.selectedOutline = action;
    sw.thumb = n.textMuted;
    sw.track = n.fill;
    sw.outline = n.control;

    d.progress.color = dark ? palette.darkAccent() : palette.color();
    d.progress.linearTrack = n.fill;
    d.progress.circularTrack = QColor(Qt::transparent);

    d.divider.color = n.fill;
    d.divider.thickness = 1;
    d.divider.space = 1;
    return d;
}

double corvatTouchTarget(const CorvatThemeData &theme, double size)
{
    // With padding on, 40 becomes 48 and 56 stays 56; with it off, the size comes back unchanged.
    return theme.padTouchTargets ? std::max(size, 48.0) : size;
}
