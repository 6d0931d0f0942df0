/*
 * Holds the one theme that QML properties and CorvatColors::of() read; the first instance() call
 * also loads the fonts, so it needs a QGuiApplication.
 */
#include "theme/CorvatTheme.h"

#include "theme/CorvatFonts.h"

#include <QJSEngine>

CorvatTheme::CorvatTheme() : m_theme(corvatTheme(BrandPalette::corvat(), CorvatColors::Brightness::light))
{
    corvatLoadFonts();
}

CorvatTheme *CorvatTheme::instance()
{
    // Lives as long as the process, like the screens that read it.
    static CorvatTheme *const theme = new CorvatTheme;
    return theme;
}

CorvatTheme *CorvatTheme::create(QQmlEngine *, QJSEngine *)
{
    CorvatTheme *theme = instance();
    // An engine being destroyed must not delete the shared object.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

void CorvatTheme::setTheme(const CorvatThemeData &theme)
{
    // Compared before the assignment, which would make both sides equal; the signal follows it, so
    // handlers read the new theme.
    const bool same = theme.corvat == m_theme.corvat;
    m_theme = theme;
    if (!same)
        emit themeChanged();
}

QFont CorvatTheme::font(double size, int weight) const
{
    return corvatFont(size, weight);
}

CorvatColors CorvatColors::of(const QObject *)
{
    return CorvatTheme::instance()->theme().corvat;
}

CorvatSizes::CorvatSizes(QObject *parent) : QObject(parent) {}

double CorvatSizes::touchTarget(double size)
{
    return corvatTouchTarget(CorvatTheme::instance()->theme(), size);
}
