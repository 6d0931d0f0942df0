#pragma once

#include "net/JsonText.h"

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>

#include <optional>

// The five colours of a network's brand: the brand colour itself and the tints derived
// from it so that text stays readable in light and dark mode. An immutable value; two
// palettes are equal when all five colours are. Every colour is opaque, 8 bits a channel.
class BrandPalette {
    Q_GADGET
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(QColor soft READ soft CONSTANT)
    Q_PROPERTY(QColor onSoft READ onSoft CONSTANT)
    Q_PROPERTY(QColor darkAccent READ darkAccent CONSTANT)
    Q_PROPERTY(QColor darkSoft READ darkSoft CONSTANT)

public:
    // The built-in palette (see corvat()), so that a palette never holds no colours.
    BrandPalette();
    BrandPalette(const QColor &color, const QColor &soft, const QColor &onSoft, const QColor &darkAccent,
                 const QColor &darkSoft);

    // The palette derived from a brand colour (alpha is dropped).
    static BrandPalette compute(const QColor &brand);
    // The palette of a JSON object with the five hex colours; none when the value is not
    // an object or any of the five is missing or not a colour.
    static std::optional<BrandPalette> fromJson(const QJsonValue &value);
    // The built-in palette: compute of #15803D, made once and shared.
    static const BrandPalette &corvat();

    // {"color", "soft", "onSoft", "darkAccent", "darkSoft"} as #RRGGBB texts, in that order.
    // {"color","soft","onSoft","darkAccent","darkSoft"} in this order, each #RRGGBB.
    OrderedJson toJson() const;

    QColor color() const { return m_color; }
    QColor soft() const { return m_soft; }
    QColor onSoft() const { return m_onSoft; }
    QColor darkAccent() const { return m_darkAccent; }
    QColor darkSoft() const { return m_darkSoft; }

    friend bool operator==(const BrandPalette &a, const BrandPalette &b);
    friend bool operator!=(const BrandPalette &a, const BrandPalette &b) { return !(a == b); }

private:
    QColor m_color, m_soft, m_onSoft, m_darkAccent, m_darkSoft;
};

size_t qHash(const BrandPalette &palette, size_t seed = 0) noexcept;

// One kind of status as the themes draw it: a foreground (text and icons) on a background.
class StatusColors {
    Q_GADGET
    Q_PROPERTY(QColor foreground READ foreground CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)

public:
    StatusColors() = default;
    StatusColors(const QColor &foreground, const QColor &background);

    QColor foreground() const { return m_foreground; }
    QColor background() const { return m_background; }

    friend bool operator==(const StatusColors &a, const StatusColors &b);
    friend bool operator!=(const StatusColors &a, const StatusColors &b) { return !(a == b); }

private:
    QColor m_foreground, m_background;
};

size_t qHash(const StatusColors &colors, size_t seed = 0) noexcept;

// "#15803D", "15803d" with blanks around: the opaque colour. Anything else (three or eight
// digits, other characters, a value that is not text): none.
std::optional<QColor> parseHexColor(const QString &text);
std::optional<QColor> parseHexColor(const QJsonValue &value);

// "#RRGGBB" in upper case from the colour's 8-bit channels; alpha is not written.
QString hexOf(const QColor &color);

// The WCAG relative luminance of the colour's 8-bit channels, 0..1.
double relativeLuminance(const QColor &color);

// (lighter + 0.05) / (darker + 0.05), 1..21; symmetric.
double contrastRatio(const QColor &a, const QColor &b);

// White, or #15171C when that contrasts more with the background (a tie goes to white).
QColor readableOn(const QColor &background);

Q_DECLARE_METATYPE(BrandPalette)
Q_DECLARE_METATYPE(StatusColors)
