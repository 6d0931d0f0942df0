#pragma once

#include "theme/BrandPalette.h"

#include <QColor>
#include <QObject>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

// The eleven neutral colours of one brightness.
class CorvatNeutrals {
    Q_GADGET
    Q_PROPERTY(QColor canvas MEMBER canvas CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor textMuted MEMBER textMuted CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor control MEMBER control CONSTANT)
    Q_PROPERTY(QColor inverse MEMBER inverse CONSTANT)
    Q_PROPERTY(QColor onInverse MEMBER onInverse CONSTANT)

public:
    QColor canvas;        // page and app bar background
    QColor surface;       // cards, sheets, dialogs, text field fill, menus
    QColor border;        // hairline borders of cards, menus and boxes
    QColor text;          // headings and primary text
    QColor textMuted;     // hints, captions, helper text, unselected items
    QColor textSecondary; // paragraph text, labels, icons
    QColor fill;          // subtle fills, dividers, switch track when off
    QColor outline;       // outlined buttons and segments, sheet drag handle
    QColor control;       // borders of text fields, switch outlines
    QColor inverse;       // inverse surface
    QColor onInverse;     // text on the inverse surface

    static const CorvatNeutrals &light();
    static const CorvatNeutrals &dark();

    friend bool operator==(const CorvatNeutrals &a, const CorvatNeutrals &b);
};

// The kinds of status that notices and callouts show, each drawn in the theme's pair of
// that name. In QML: CorvatStatus.Attention, .Info, .Danger, .Neutral, .Brand.
namespace CorvatStatusKind {
Q_NAMESPACE
QML_NAMED_ELEMENT(CorvatStatus)

enum class Value {
    Attention,
    Info,
    Danger,
    Neutral,
    Brand,
};
Q_ENUM_NS(Value)
} // namespace CorvatStatusKind

using CorvatStatus = CorvatStatusKind::Value;

// The application's own colour tokens for one brightness: the neutrals, the brand
// palette as this brightness reads it, and the status pairs.
class CorvatColors {
    Q_GADGET
    Q_PROPERTY(bool dark READ dark CONSTANT)
    Q_PROPERTY(CorvatNeutrals neutrals READ neutrals CONSTANT)
    Q_PROPERTY(BrandPalette palette READ palette CONSTANT)
    Q_PROPERTY(StatusColors attention READ attention CONSTANT)
    Q_PROPERTY(StatusColors info READ info CONSTANT)
    Q_PROPERTY(StatusColors danger READ danger CONSTANT)
    Q_PROPERTY(StatusColors neutral READ neutral CONSTANT)
    Q_PROPERTY(StatusColors brand READ brand CONSTANT)
    Q_PROPERTY(QColor action READ action CONSTANT)
    Q_PROPERTY(QColor onAction READ onAction CONSTANT)

public:
    enum class Brightness { light, dark };
    Q_ENUM(Brightness)

    // The light theme of the built-in palette.
    CorvatColors();

    // Light neutrals and status pairs; the palette unchanged; brand = onSoft on soft.
    static CorvatColors light(const BrandPalette &palette);
    // Dark neutrals and status pairs; brand = darkAccent on darkSoft; the palette read
    // for dark mode: soft and darkSoft are darkSoft, onSoft and darkAccent are
    // darkAccent, so palette().soft / onSoft give the right tint in either brightness.
    static CorvatColors dark(const BrandPalette &palette);
    // The tokens of the theme in force (one per process; the context is not needed to
    // find it): the light theme of the built-in palette until the application sets one.
    static CorvatColors of(const QObject *context = nullptr);

    Brightness brightness() const { return m_brightness; }
    bool dark() const { return m_brightness == Brightness::dark; }
    const CorvatNeutrals &neutrals() const { return m_neutrals; }
    const BrandPalette &palette() const { return m_palette; }
    StatusColors attention() const { return m_attention; }
    StatusColors info() const { return m_info; }
    StatusColors danger() const { return m_danger; }
    StatusColors neutral() const { return m_neutral; }
    StatusColors brand() const { return m_brand; }
    // The pair of a kind of status.
    StatusColors status(CorvatStatus status) const;

    // Primary actions: the brand colour when it reaches 3:1 against surface, otherwise
    // darkAccent (dark) or onSoft (light).
    QColor action() const;
    // White or #15171C, whichever reads better on action.
    QColor onAction() const;

    friend bool operator==(const CorvatColors &a, const CorvatColors &b);

private:
    CorvatColors(Brightness brightness, const CorvatNeutrals &neutrals, const BrandPalette &palette,
                 StatusColors attention, StatusColors info, StatusColors danger, StatusColors neutral,
                 StatusColors brand);

    Brightness m_brightness = Brightness::light;
    CorvatNeutrals m_neutrals;
    BrandPalette m_palette;
    StatusColors m_attention, m_info, m_danger, m_neutral, m_brand;
};

// Inter's dynamic tracking: letter spacing in logical pixels for a font size, to 0.01.
double interTracking(double size);

Q_DECLARE_METATYPE(CorvatNeutrals)
Q_DECLARE_METATYPE(CorvatColors)
