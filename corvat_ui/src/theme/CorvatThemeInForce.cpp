/*
 * Keeps the one theme the process draws with and serves it, with fonts and sizes, to QML and C++
 * through a shared instance. It starts as the light built-in look until setTheme replaces it.
 */
#include "theme/CorvatThemeInForce.h"

#include "theme/CorvatFonts.h"

#include <QJSEngine>

CorvatThemeInForce::CorvatThemeInForce() : m_theme(corvatTheme(BrandPalette::corvat(), CorvatTheme::Brightness::light))
{
    corvatLoadFonts();
}

CorvatThemeInForce *CorvatThemeInForce::instance()
{
    // Lives as long as the process, like the screens that read it.
    static CorvatThemeInForce *const theme = new CorvatThemeInForce;
    return theme;
}

CorvatThemeInForce *CorvatThemeInForce::create(QQmlEngine *, QJSEngine *)
{
    CorvatThemeInForce *theme = instance();
    // Without this the QML engine could delete the shared object, leaving the static pointer
    // dangling.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

void CorvatThemeInForce::setTheme(const CorvatThemeData &theme)
{
    // Compared before m_theme is overwritten; afterwards the two would always match.
    const bool same = theme.corvat == m_theme.corvat;
    m_theme = theme;
    if (!same)
        emit themeChanged();
}

QFont CorvatThemeInForce::font(double size, int weight) const
{
    return corvatFont(size, weight);
}

CorvatTheme CorvatTheme::of(const QObject *)
{
    return CorvatThemeInForce::instance()->theme().corvat;
}

CorvatSizes::CorvatSizes(QObject *parent) : QObject(parent) {}

double CorvatSizes::touchTarget(double size)
{
    return corvatTouchTarget(CorvatThemeInForce::instance()->theme(), size);
}
