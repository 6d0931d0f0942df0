/*
 * Derives a brand's tints by holding its hue and moving lightness in HSL until the WCAG contrast
 * is high enough, and converts palettes to and from hex text. Colours pass through Rgb, so the
 * derivation, the contrast figures and the written text rest on the same rounded 8-bit channels.
 * compute() builds tints with hsl() and tests them with contrastRatio(), while fromJson() takes
 * five stored colours as they are and does not check their contrast.
 */
#include "theme/BrandPalette.h"

#include <QHashFunctions>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

struct Hsl;

// 8-bit channels of a colour.
struct Rgb {
    int r = 0, g = 0, b = 0;

    // Each channel of the colour times 255, rounded, halves away from zero.
    static Rgb of(const QColor &c)
    {
        const QColor rgb = c.toRgb();
        return {int(std::lround(rgb.redF() * 255.0)), int(std::lround(rgb.greenF() * 255.0)),
                int(std::lround(rgb.blueF() * 255.0))};
    }

    QColor color() const { return QColor(r & 255, g & 255, b & 255); }

    Hsl toHsl() const;
};

// Hue h as a fraction of the colour circle, saturation s and lightness l, all in 0..1.
struct Hsl {
    double h = 0, s = 0, l = 0;

    Rgb toRgb() const;
};

// #15803D is 21, 128, 61: l = 149/510 = 0.292, s = 107/149 = 0.718 and h = (40/107 + 2)/6 = 0.396.
Hsl Rgb::toHsl() const
{
    const double R = r / 255.0, G = g / 255.0, B = b / 255.0;
    const double max = std::max({R, G, B});
    const double min = std::min({R, G, B});
    const double l = (max + min) / 2;
    // A grey has no hue, and d would be zero in the divisions below.
    if (max == min)
        return {0, 0, l};
    const double d = max - min;
    const double s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    double h;
    // When blue exceeds green the sector is negative, and adding 6 brings it back into the circle:
    // 255, 0, 128 gives 5.5, so h is about 0.92.
    if (max == R)
        h = (G - B) / d + (G < B ? 6 : 0);
    else if (max == G)
        h = (B - R) / d + 2;
    else
        h = (R - G) / d + 4;
    return {h / 6, s, l};
}

int channel255(double value)
{
    return int(std::lround(value * 255.0));
}

// Clamps lightness and saturation but not hue, which has to arrive in 0..1 because f wraps it by
// one turn at most.
Rgb Hsl::toRgb() const
{
    const double cl = std::clamp(l, 0.0, 1.0);
    const double cs = std::clamp(s, 0.0, 1.0);
    if (cs == 0) {
        const int v = channel255(cl);
        return {v, v, v};
    }
    // q is the largest channel and p the smallest, with l halfway between. For l 0.292 and s 0.718
    // they are 0.502 and 0.082, the 128 and 21 of #15803D.
    const double q = cl < 0.5 ? cl * (1 + cs) : cl + cs - cl * cs;
    const double p = 2 * cl - q;
    // One channel at position t on the circle: it rises from p to q, stays at q, falls back, then
    // stays at p. Red, green and blue read the same curve a third of a turn apart.
    const auto f = [p, q](double t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 1.0 / 2)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    return {channel255(f(h + 1.0 / 3)), channel255(f(h)), channel255(f(h - 1.0 / 3))};
}

QColor hsl(double h, double s, double l)
{
    return Hsl{h, s, l}.toRgb().color();
}

// Undoes the sRGB transfer curve. Channels up to 10 take the straight part, and 128 gives about
// 0.216.
double linearised(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Has to match the surface of CorvatNeutrals::dark(), since darkAccent is measured against it.
const QColor kDarkSurface(0x1C, 0x1F, 0x25);
const QColor kInk(0x15, 0x17, 0x1C);

} // namespace

BrandPalette::BrandPalette() : BrandPalette(corvat()) {}

// Going through Rgb gives every member the same form, opaque 8-bit RGB, so == does not tell apart
// equal colours that were given in different colour models or with different alpha.
BrandPalette::BrandPalette(const QColor &color, const QColor &soft, const QColor &onSoft, const QColor &darkAccent,
                           const QColor &darkSoft)
    : m_color(Rgb::of(color).color())
    , m_soft(Rgb::of(soft).color())
    , m_onSoft(Rgb::of(onSoft).color())
    , m_darkAccent(Rgb::of(darkAccent).color())
    , m_darkSoft(Rgb::of(darkSoft).color())
{
}

BrandPalette BrandPalette::compute(const QColor &brand)
{
    // 1. The brand colour's 8-bit channels in HSL.
    const Rgb rgb = Rgb::of(brand);
    const auto [h, s, l] = rgb.toHsl();

    // 2. A pale tint for light-mode branded areas.
    const QColor soft = hsl(h, s * 0.5, 0.925);

    // 3. Darken from 0.2 (or the brand's own lightness) until it reads at 7:1 on soft.
    double f = std::min(l, 0.2);
    QColor onSoft = hsl(h, s, f);
    // Yellow #FFFF00 starts at 0.2 with about 5.5:1 and stops at 0.16 as #525200 with about 7.4:1.
    // The bound at 0, which is black, ends the loop in any case.
    while (contrastRatio(onSoft, soft) < 7.0 && f > 0) {
        f = std::max(f - 0.01, 0.0);
        onSoft = hsl(h, s, f);
    }

    // 4. A dark tint for dark-mode branded areas.
    const QColor darkSoft = hsl(h, s * 0.5, 0.16);

    // 5. Lighten from 0.65 (or the brand's own lightness) until it reads at 4.5:1 on the
    //    dark surface and on darkSoft.
    double e = std::max(l, 0.65);
    QColor darkAccent = hsl(h, s, e);
    // Both backgrounds must pass, as the accent is drawn on either. White, at 1.0, is the last
    // candidate.
    while (!(contrastRatio(darkAccent, kDarkSurface) >= 4.5 && contrastRatio(darkAccent, darkSoft) >= 4.5) && e < 1.0) {
        e = std::min(e + 0.01, 1.0);
        darkAccent = hsl(h, s, e);
    }

    // 6. The brand colour itself, alpha dropped.
    return BrandPalette(rgb.color(), soft, onSoft, darkAccent, darkSoft);
}

std::optional<BrandPalette> BrandPalette::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    // A missing key yields an undefined value, which parseHexColor rejects like any other value
    // that is not text.
    const auto color = parseHexColor(o.value(QLatin1String("color")));
    const auto soft = parseHexColor(o.value(QLatin1String("soft")));
    const auto onSoft = parseHexColor(o.value(QLatin1String("onSoft")));
    const auto darkAccent = parseHexColor(o.value(QLatin1String("darkAccent")));
    const auto darkSoft = parseHexColor(o.value(QLatin1String("darkSoft")));
    if (!color || !soft || !onSoft || !darkAccent || !darkSoft)
        return std::nullopt;
    return BrandPalette(*color, *soft, *onSoft, *darkAccent, *darkSoft);
}

const BrandPalette &BrandPalette::corvat()
{
    // compute() uses the five-colour constructor, not the default one, so this initialisation does
    // not re-enter itself.
    static const BrandPalette palette = compute(QColor(0x15, 0x80, 0x3D));
    return palette;
}

OrderedJson BrandPalette::toJson() const
{
    return OrderedJson()
        .add(QStringLiteral("color"), hexOf(m_color))
        .add(QStringLiteral("soft"), hexOf(m_soft))
        .add(QStringLiteral("onSoft"), hexOf(m_onSoft))
        .add(QStringLiteral("darkAccent"), hexOf(m_darkAccent))
        .add(QStringLiteral("darkSoft"), hexOf(m_darkSoft));
}

bool operator==(const BrandPalette &a, const BrandPalette &b)
{
    return a.m_color == b.m_color && a.m_soft == b.m_soft && a.m_onSoft == b.m_onSoft
        && a.m_darkAccent == b.m_darkAccent && a.m_darkSoft == b.m_darkSoft;
}

size_t qHash(const BrandPalette &palette, size_t seed) noexcept
{
    // Leaving alpha out loses nothing, because the constructor made every colour opaque.
    return qHashMulti(seed, palette.color().rgb(), palette.soft().rgb(), palette.onSoft().rgb(),
                      palette.darkAccent().rgb(), palette.darkSoft().rgb());
}

StatusColors::StatusColors(const QColor &foreground, const QColor &background)
    : m_foreground(foreground)
    , m_background(background)
{
}

bool operator==(const StatusColors &a, const StatusColors &b)
{
    return a.m_foreground == b.m_foreground && a.m_background == b.m_background;
}

// Includes alpha, unlike the palette's hash, because these colours are kept as given.
size_t qHash(const StatusColors &colors, size_t seed) noexcept
{
    return qHashMulti(seed, colors.foreground().rgba(), colors.background().rgba());
}

std::optional<QColor> parseHexColor(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^#?([0-9a-fA-F]{6})$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Six hex digits always fit, so the conversion cannot fail: 0x15803D splits into 21, 128 and
    // 61.
    const uint n = match.captured(1).toUInt(nullptr, 16);
    return QColor(int((n >> 16) & 255), int((n >> 8) & 255), int(n & 255));
}

std::optional<QColor> parseHexColor(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return parseHexColor(value.toString());
}

QString hexOf(const QColor &color)
{
    const Rgb rgb = Rgb::of(color);
    // Padding to two digits keeps the text parseable: a channel of 5 is written 05.
    return QStringLiteral("#%1%2%3")
        .arg(rgb.r & 255, 2, 16, QLatin1Char('0'))
        .arg(rgb.g & 255, 2, 16, QLatin1Char('0'))
        .arg(rgb.b & 255, 2, 16, QLatin1Char('0'))
        .toUpper();
}

double relativeLuminance(const QColor &color)
{
    const Rgb rgb = Rgb::of(color);
    return 0.2126 * linearised(rgb.r) + 0.7152 * linearised(rgb.g) + 0.0722 * linearised(rgb.b);
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &background)
{
    const QColor white(255, 255, 255);
    return contrastRatio(white, background) >= contrastRatio(kInk, background) ? white : kInk;
}
