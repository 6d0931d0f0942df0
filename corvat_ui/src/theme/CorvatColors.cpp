/*
 * Builds the light and dark token sets from fixed neutrals and status pairs plus a brand palette.
 * light() keeps the palette and dark() remaps it, so both can be read through the same names.
 * action() and onAction() are worked out on each call from the stored palette and surface.
 */
#include "theme/CorvatColors.h"

#include <QString>

#include <cmath>

namespace {

// fromRgb ignores the alpha byte, so the six-digit literals come out opaque.
QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

} // namespace

const CorvatNeutrals &CorvatNeutrals::light()
{
    // Values follow the declaration order of the members, canvas to onInverse. All are QColor, so
    // a swapped pair would still compile.
    static const CorvatNeutrals n{rgb(0xF4F5F7), rgb(0xFFFFFF), rgb(0xE3E5EA), rgb(0x15171C),
                                  rgb(0x5E6472), rgb(0x3B404B), rgb(0xEEF0F3), rgb(0xDADDE3),
                                  rgb(0x868C98), rgb(0x2A2D34), rgb(0xFFFFFF)};
    return n;
}

const CorvatNeutrals &CorvatNeutrals::dark()
{
    // The second value, surface, equals kDarkSurface in BrandPalette.cpp; change both together or
    // darkAccent is tuned to the wrong background.
    static const CorvatNeutrals n{rgb(0x121418), rgb(0x1C1F25), rgb(0x2C3038), rgb(0xF2F3F5),
                                  rgb(0xA7ADB8), rgb(0xD5D9E0), rgb(0x262A31), rgb(0x3A3F48),
                                  rgb(0x6A707C), rgb(0xE4E6EB), rgb(0x15171C)};
    return n;
}

bool operator==(const CorvatNeutrals &a, const CorvatNeutrals &b)
{
    return a.canvas == b.canvas && a.surface == b.surface && a.border == b.border && a.text == b.text
        && a.textMuted == b.textMuted && a.textSecondary == b.textSecondary && a.fill == b.fill
        && a.outline == b.outline && a.control == b.control && a.inverse == b.inverse && a.onInverse == b.onInverse;
}

CorvatColors::CorvatColors() : CorvatColors(light(BrandPalette::corvat())) {}

CorvatColors::CorvatColors(Brightness brightness, const CorvatNeutrals &neutrals, const BrandPalette &palette,
                           StatusColors attention, StatusColors info, StatusColors danger, StatusColors neutral,
                           StatusColors brand)
    : m_brightness(brightness)
    , m_neutrals(neutrals)
    , m_palette(palette)
    , m_attention(attention)
    , m_info(info)
    , m_danger(danger)
    , m_neutral(neutral)
    , m_brand(brand)
{
}

CorvatColors CorvatColors::light(const BrandPalette &palette)
{
    return CorvatColors(Brightness::light, CorvatNeutrals::light(), palette, {rgb(0x8A4208), rgb(0xFDF1E4)},
                        {rgb(0x1D4FA8), rgb(0xE8F0FD)}, {rgb(0xB42318), rgb(0xFDECEA)}, {rgb(0x3B404B), rgb(0xF0F1F4)},
                        {palette.onSoft(), palette.soft()});
}

CorvatColors CorvatColors::dark(const BrandPalette &palette)
{
    // The light tints are gone from the result, so light() needs the original palette, not one
    // taken from a dark theme.
    const BrandPalette forDark(palette.color(), palette.darkSoft(), palette.darkAccent(), palette.darkAccent(),
                               palette.darkSoft());
    return CorvatColors(Brightness::dark, CorvatNeutrals::dark(), forDark, {rgb(0xF5B567), rgb(0x3A2A14)},
                        {rgb(0x8DB4FF), rgb(0x17253F)}, {rgb(0xFF8A80), rgb(0x3D1A18)}, {rgb(0xD5D9E0), rgb(0x2A2E36)},
                        {palette.darkAccent(), palette.darkSoft()});
}

StatusColors CorvatColors::status(CorvatStatus status) const
{
    switch (status) {
    case CorvatStatus::Attention: return m_attention;
    case CorvatStatus::Info: return m_info;
    case CorvatStatus::Danger: return m_danger;
    case CorvatStatus::Neutral: return m_neutral;
    // Leaves the switch for the final return, which also answers a value outside the enum.
    case CorvatStatus::Brand: break;
    }
    return m_brand;
}

QColor CorvatColors::action() const
{
    // #15803D reaches about 5.0:1 on the white surface and 3.3:1 on the dark one, so both themes
    // use it unchanged. White on white is 1:1 and falls back to onSoft.
    if (contrastRatio(m_palette.color(), m_neutrals.surface) >= 3.0)
        return m_palette.color();
    return dark() ? m_palette.darkAccent() : m_palette.onSoft();
}

QColor CorvatColors::onAction() const
{
    return readableOn(action());
}

bool operator==(const CorvatColors &a, const CorvatColors &b)
{
    return a.m_brightness == b.m_brightness && a.m_neutrals == b.m_neutrals && a.m_palette == b.m_palette
        && a.m_attention == b.m_attention && a.m_info == b.m_info && a.m_danger == b.m_danger
        && a.m_neutral == b.m_neutral && a.m_brand == b.m_brand;
}

// Positive for small sizes and negative from about 12 pixels up: 10 gives 0.1 and 14 gives -0.09.
double interTracking(double size)
{
    const double tracking = (std::exp(-0.1745 * size) * 0.185 - 0.0223) * size;
    // Written with two decimals and read back.
    return QString::number(tracking, 'f', 2).toDouble();
}
