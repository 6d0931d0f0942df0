/*
 * Checks the theme built from a brand palette and a brightness: first the colours that
 * CorvatColors derives, then the component styles that corvatTheme() fills from them, and last the
 * one theme in force for the application. Most tests build their own theme values and leave the
 * shared instance alone. themeInForce() is the exception: it depends on nothing having been set
 * before it, and it puts the light built-in theme back at its end. Expected colours are written
 * out as hex where the value is fixed, and taken from the palette where a role has to follow the
 * brand.
 */
#include "theme/CorvatThemeData.h"
#include "theme/CorvatTheme.h"

#include <QTest>

namespace {

// Dereferences the parsed colour unchecked, so the literals passed here must be valid six-digit
// hex.
QColor hex(const char *text)
{
    return *parseHexColor(QString::fromLatin1(text));
}

const auto kLight = CorvatColors::Brightness::light;
const auto kDark = CorvatColors::Brightness::dark;

} // namespace

class TestCorvatTheme : public QObject {
    Q_OBJECT

private slots:
    // Letter spacing in pixels by font size: slightly open at small sizes and tighter as the text
    // grows, with the sign changing between 12 and 13. QCOMPARE's tolerance for doubles is tiny,
    // so the function has to return values already rounded to hundredths.
    void interTracking_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("tracking");
        QTest::newRow("11") << 11.0 << 0.05;
        QTest::newRow("12: last positive") << 12.0 << 0.01;
        QTest::newRow("13: first negative") << 13.0 << -0.04;
        QTest::newRow("14") << 14.0 << -0.09;
        QTest::newRow("15") << 15.0 << -0.13;
        QTest::newRow("16") << 16.0 << -0.18;
        QTest::newRow("20") << 20.0 << -0.33;
        QTest::newRow("24") << 24.0 << -0.47;
    }
    void interTracking()
    {
        QFETCH(double, size);
        QFETCH(double, tracking);
        // The slot has the same name as the function under test, so without the leading :: the
        // call would find the slot.
        QCOMPARE(::interTracking(size), tracking);
    }

    // A StatusColors pair holds the text colour first and the tint behind it second; swapping them
    // makes a different pair.
    void neutralsAndStatusPairs()
    {
        const CorvatColors light = CorvatColors::light(BrandPalette::corvat());
        const CorvatColors dark = CorvatColors::dark(BrandPalette::corvat());
        QVERIFY(!light.dark());
        QVERIFY(dark.dark());
        QCOMPARE(light.neutrals().canvas, hex("#F4F5F7"));
        QCOMPARE(light.neutrals().surface, QColor(Qt::white));
        QCOMPARE(light.neutrals().control, hex("#868C98"));
        QCOMPARE(dark.neutrals().canvas, hex("#121418"));
        QCOMPARE(dark.neutrals().surface, hex("#1C1F25"));
        QCOMPARE(dark.neutrals().onInverse, hex("#15171C"));
        QCOMPARE(light.attention(), StatusColors(hex("#8A4208"), hex("#FDF1E4")));
        QCOMPARE(dark.danger(), StatusColors(hex("#FF8A80"), hex("#3D1A18")));
        // The brand pair comes from the palette: onSoft on soft in the light theme and, in the
        // next check, darkAccent on darkSoft in the dark one.
        QCOMPARE(light.brand(), StatusColors(hex("#0E582A"), hex("#E5F3EA")));
        QCOMPARE(dark.brand(), StatusColors(hex("#66E696"), hex("#1A3725")));
        // Looking a pair up by its enum value must lead to the same colours as the named accessor.
        QCOMPARE(light.status(CorvatStatus::Attention), light.attention());
        QCOMPARE(dark.status(CorvatStatus::Attention), StatusColors(hex("#F5B567"), hex("#3A2A14")));
        QCOMPARE(dark.status(CorvatStatus::Info), StatusColors(hex("#8DB4FF"), hex("#17253F")));
        QCOMPARE(light.status(CorvatStatus::Neutral), StatusColors(hex("#3B404B"), hex("#F0F1F4")));
        QCOMPARE(light.status(CorvatStatus::Brand), light.brand());
    }

    // The dark theme hands out a remapped palette, so code that reads soft() and onSoft() need not
    // ask about brightness. For blue, soft changes from #E2E2F5 to #14143D and onSoft from #000066
    // to #7575FF, while the brand colour stays as it is.
    void darkThemeReadsThePaletteForDarkMode()
    {
        const BrandPalette p = BrandPalette::compute(hex("#0000FF"));
        const BrandPalette d = CorvatColors::dark(p).palette();
        QCOMPARE(d.color(), p.color());
        QCOMPARE(d.soft(), p.darkSoft());
        QCOMPARE(d.darkSoft(), p.darkSoft());
        QCOMPARE(d.onSoft(), p.darkAccent());
        QCOMPARE(d.darkAccent(), p.darkAccent());
        QCOMPARE(CorvatColors::light(p).palette(), p);
    }

    // The brand colour itself is used for actions when it reaches 3:1 on the surface. Otherwise
    // the light theme falls back to onSoft and the dark theme to darkAccent. Pale yellow has about
    // 1.3:1 on white, and navy is barely above 1:1 on #1C1F25, so each falls back in one of the
    // two themes.
    void action_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("from"); // the palette colour that acts
        QTest::addColumn<QString>("onAction");
        // The default green reaches 3:1 on white and on #1C1F25.
        QTest::newRow("green, light") << "#15803D" << false << "color"
                                      << "#FFFFFF";
        QTest::newRow("green, dark") << "#15803D" << true << "color"
                                     << "#FFFFFF";
        // Pale yellow: too pale on white, so onSoft; on the dark surface it passes.
        QTest::newRow("pale yellow, light: onSoft") << "#FFE24D" << false << "onSoft"
                                                    << "#FFFFFF";
        QTest::newRow("pale yellow, dark: the colour") << "#FFE24D" << true << "color"
                                                       << "#15171C";
        // Deep navy: fine on white, too dark on #1C1F25, so darkAccent.
        QTest::newRow("navy, light: the colour") << "#1B1F4A" << false << "color"
                                                 << "#FFFFFF";
        QTest::newRow("navy, dark: darkAccent") << "#1B1F4A" << true << "darkAccent"
                                                << "#15171C";
    }
    void action()
    {
        QFETCH(QString, brand);
        QFETCH(bool, dark);
        QFETCH(QString, from);
        QFETCH(QString, onAction);
        const BrandPalette p = BrandPalette::compute(*parseHexColor(brand));
        // Turns the name in the row into the colour of this palette. A name other than color or
        // onSoft means darkAccent, so a misspelt one would not be reported as such.
        const QColor expected = from == QLatin1String("color") ? p.color()
            : from == QLatin1String("onSoft")                  ? p.onSoft()
                                                               : p.darkAccent();
        const CorvatColors t = dark ? CorvatColors::dark(p) : CorvatColors::light(p);
        QCOMPARE(hexOf(t.action()), hexOf(expected));
        QCOMPARE(hexOf(t.onAction()), onAction);
        // The text colour follows from the colour finally chosen, not from the brand. Pale yellow
        // alone would take dark ink, but its light fallback onSoft takes white.
        QCOMPARE(t.onAction(), readableOn(t.action()));
        // The same choice has to arrive in the finished theme, both in the colour scheme and in
        // the filled button.
        const CorvatThemeData data = corvatTheme(p, dark ? kDark : kLight);
        QCOMPARE(data.scheme.primary, t.action());
        QCOMPARE(data.filledButton.background, t.action());
        QCOMPARE(data.filledButton.foreground, t.onAction());
    }

    void colourRoles()
    {
        const BrandPalette p = BrandPalette::corvat();
        const CorvatThemeData light = corvatTheme(p, kLight);
        const CorvatThemeData dark = corvatTheme(p, kDark);
        QCOMPARE(light.scheme.error, hex("#B42318"));
        QCOMPARE(light.scheme.onError, QColor(Qt::white));
        QCOMPARE(dark.scheme.error, hex("#FF8A80"));
        // The error colour is pale in the dark theme, so the text on it is the dark tint of the
        // danger pair and not white.
        QCOMPARE(dark.scheme.onError, hex("#3D1A18"));
        QCOMPARE(light.scheme.primaryContainer, p.soft());
        QCOMPARE(dark.scheme.onSecondaryContainer, p.darkAccent());
        // The inverse accent is meant for the opposite kind of surface, so the light theme uses
        // darkAccent and the dark theme the plain brand colour.
        QCOMPARE(light.scheme.inversePrimary, p.darkAccent());
        QCOMPARE(dark.scheme.inversePrimary, p.color());
        QCOMPARE(light.scheme.surfaceContainerHighest, hex("#E3E5EA"));
        // Fully transparent, so blending the tint over a surface leaves its colour unchanged.
        QCOMPARE(light.scheme.surfaceTint.alpha(), 0);
        QCOMPARE(light.pageBackground, hex("#F4F5F7"));
        QCOMPARE(dark.divider.color, hex("#262A31"));
        QCOMPARE(light.progress.color, p.color());
        // Progress in the dark theme uses darkAccent even where action() keeps the brand colour:
        // with the default green the bar is #66E696 and a button is #15803D.
        QCOMPARE(dark.progress.color, p.darkAccent());
        QCOMPARE(light.fontFamily, QStringLiteral("Inter"));
    }

    // Weights are plain numbers in the theme and become QFont values in font(). The two spacings
    // checked are what interTracking() gives for sizes 14 and 11.
    void typeScale()
    {
        const CorvatThemeData t = corvatTheme(BrandPalette::corvat(), kLight);
        QCOMPARE(t.type.titleLarge.weight, 600);
        QCOMPARE(t.type.titleSmall.weight, 600);
        QCOMPARE(t.type.labelLarge.weight, 600);
        QCOMPARE(t.type.bodyMedium.weight, 400);
        QCOMPARE(t.type.bodyMedium.letterSpacing, -0.09);
        QCOMPARE(t.type.labelSmall.letterSpacing, 0.05);
        QCOMPARE(t.type.bodyMedium.color, hex("#15171C"));
        QCOMPARE(t.type.bodySmall.color, hex("#5E6472"));
        const QFont font = t.type.titleLarge.font();
        QCOMPARE(font.family(), QStringLiteral("Inter"));
        // The size is set in pixels and not in points, so it does not change with the screen's
        // reported resolution.
        QCOMPARE(font.pixelSize(), 22);
        QCOMPARE(font.weight(), QFont::DemiBold);
        // QFont keeps letter spacing in 1/64 pixel.
        QVERIFY(qAbs(font.letterSpacing() - ::interTracking(22)) <= 1.0 / 64);
        // The spacing is a number of pixels. As a percentage, QFont's other mode, a value near
        // zero would squeeze the letters together.
        QCOMPARE(font.letterSpacingType(), QFont::AbsoluteSpacing);
    }

    // The disabled label colour is checked after rounding, as it is a mix of two colours. Its
    // channels are (94 + 21) / 2 = 57.5, (100 + 23) / 2 = 61.5 and (114 + 28) / 2 = 71, which give
    // 3A, 3E and 47.
    void buttons()
    {
        const CorvatThemeData light = corvatTheme(BrandPalette::corvat(), kLight);
        const CorvatThemeData dark = corvatTheme(BrandPalette::corvat(), kDark);
        const CorvatButtonStyle &filled = light.filledButton;
        QCOMPARE(filled.label.size, 15.0);
        QCOMPARE(filled.label.weight, 600);
        QCOMPARE(filled.label.letterSpacing, -0.13);
        QCOMPARE(filled.radius, 14.0);
        QCOMPARE(filled.minWidth, 64.0);
        QCOMPARE(filled.minHeight, 52.0);
        QCOMPARE(filled.paddingX, 20.0);
        QCOMPARE(filled.paddingY, 0.0);
        QCOMPARE(filled.pressedOverlayOpacity, 0.12);
        QCOMPARE(filled.overlayOpacity, 0.06);
        QCOMPARE(filled.disabledBackground, hex("#EEF0F3"));
        // A disabled filled button in dark mode sits on the border colour.
        QCOMPARE(dark.filledButton.disabledBackground, hex("#2C3038"));
        // Half-way between textMuted #5E6472 and text #15171C.
        QCOMPARE(hexOf(filled.disabledForeground), QStringLiteral("#3A3E47"));

        QCOMPARE(light.outlinedButton.background, QColor(Qt::white));
        QCOMPARE(light.outlinedButton.borderColor, hex("#DADDE3"));
        QCOMPARE(light.outlinedButton.borderWidth, 1.0);
        QCOMPARE(light.outlinedButton.foreground, hex("#15171C"));
        // A disabled outlined button uses the muted text colour as it is, without the half-way mix
        // of the filled button.
        QCOMPARE(light.outlinedButton.disabledForeground, hex("#5E6472"));
        // Lower than the 48 pixel touch target: the style holds the button's own size, and
        // corvatTouchTarget() raises 44 to 48 separately.
        QCOMPARE(light.textButton.minHeight, 44.0);
        QCOMPARE(light.textButton.minWidth, 48.0);
        QCOMPARE(light.iconButton.foreground, hex("#3B404B"));
    }

    // Light and dark are checked side by side where the rule itself differs, as with the snack bar
    // and the tooltip, and in one theme alone where the value is plain.
    void surfacesAndFields()
    {
        const CorvatThemeData light = corvatTheme(BrandPalette::corvat(), kLight);
        const CorvatThemeData dark = corvatTheme(BrandPalette::corvat(), kDark);
        QCOMPARE(light.textField.fill, QColor(Qt::white));
        QCOMPARE(light.textField.borderColor, hex("#868C98"));
        QCOMPARE(light.textField.focusedBorderColor, hex("#15171C"));
        QCOMPARE(light.textField.focusedBorderWidth, 1.5);
        QCOMPARE(dark.textField.errorBorderColor, hex("#FF8A80"));
        QCOMPARE(light.textField.disabledBorderColor, hex("#EEF0F3"));
        QCOMPARE(light.textField.label.size, 14.0);
        QCOMPARE(light.textField.label.color, hex("#5E6472"));
        QCOMPARE(light.textField.errorMaxLines, 4);

        QCOMPARE(light.dialog.radius, 28.0);
        QCOMPARE(light.bottomSheet.radius, 28.0);
        QVERIFY(light.bottomSheet.roundTopOnly);
        QCOMPARE(dark.bottomSheet.handleColor, hex("#3A3F48"));
        // Transient messages: dark on light, and surface with a border line on dark.
        QCOMPARE(light.snackBar.color, hex("#15171C"));
        QCOMPARE(light.snackBar.content.color, QColor(Qt::white));
        QCOMPARE(light.snackBar.borderWidth, 0.0);
        QCOMPARE(dark.snackBar.color, hex("#1C1F25"));
        QCOMPARE(dark.snackBar.content.color, hex("#F2F3F5"));
        QCOMPARE(dark.snackBar.borderColor, hex("#2C3038"));
        QCOMPARE(dark.snackBar.borderWidth, 1.0);
        QCOMPARE(light.tooltip.color, hex("#15171C"));
        QCOMPARE(dark.tooltip.color, hex("#2C3038"));
        QCOMPARE(dark.tooltip.content.color, hex("#F2F3F5"));
        // The selected track takes action() and not the raw brand colour, so a brand too pale for
        // the surface falls back here as it does for buttons.
        QCOMPARE(light.switches.selectedTrack, light.corvat.action());
        QCOMPARE(light.switches.track, hex("#EEF0F3"));
        QCOMPARE(light.switches.outline, hex("#868C98"));
    }

    // The first checks describe the state before any theme is set, so a test that calls setTheme()
    // must not be placed ahead of this one.
    void themeInForce()
    {
        // Until the application sets one: the light theme of the built-in palette.
        CorvatTheme *inForce = CorvatTheme::instance();
        QCOMPARE(CorvatColors::of(), CorvatColors::light(BrandPalette::corvat()));
        // The test object is a plain QObject with no theme of its own, and the lookup answers with
        // default colours for it.
        QCOMPARE(CorvatColors::of(this), CorvatColors());
        // A touch target is at least 48: a 32 pixel control is raised to it and a 56 pixel one
        // keeps its size.
        QCOMPARE(CorvatSizes::touchTarget(32), 48.0);
        QCOMPARE(CorvatSizes::touchTarget(56), 56.0);

        int changes = 0;
        connect(inForce, &CorvatTheme::themeChanged, this, [&] { ++changes; });
        const BrandPalette blue = BrandPalette::compute(hex("#0000FF"));
        inForce->setTheme(corvatTheme(blue, kDark));
        QCOMPARE(changes, 1);
        QCOMPARE(CorvatColors::of(), CorvatColors::dark(blue));
        QVERIFY(inForce->dark());
        // An equal theme, though built anew, must not send the signal again; otherwise all that is
        // bound to the theme would be evaluated for nothing.
        inForce->setTheme(corvatTheme(blue, kDark));
        QCOMPARE(changes, 1);
        // Counts as a second change and also leaves the shared instance as the test found it.
        inForce->setTheme(corvatTheme(BrandPalette::corvat(), kLight));
        QCOMPARE(changes, 2);
    }

    // Without padding the size passes through unchanged, even below the minimum. The second check
    // shows that padding is on in a theme as corvatTheme() returns it.
    void touchTargetWithoutPadding()
    {
        CorvatThemeData unpadded = corvatTheme(BrandPalette::corvat(), kLight);
        unpadded.padTouchTargets = false;
        QCOMPARE(corvatTouchTarget(unpadded, 32), 32.0);
        QCOMPARE(corvatTouchTarget(corvatTheme(BrandPalette::corvat(), kLight), 44), 48.0);
    }
};

// A GUI application is needed here, as the type scale builds QFont objects.
QTEST_MAIN(TestCorvatTheme)
#include "tst_corvat_theme.moc"
