#pragma once

#include "theme/CorvatThemeData.h"

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The theme in force, as screens read it: one per process, shown to QML as the
// singleton `CorvatTheme`. Until the application frame sets one it is the light theme of
// the built-in palette. Every property changes together (themeChanged).
//
//   color: CorvatTheme.neutrals.canvas
//   font: CorvatTheme.type.titleLarge.font
//   color: CorvatTheme.filledButton.background
class CorvatTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(CorvatThemeData theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY themeChanged)
    Q_PROPERTY(CorvatNeutrals neutrals READ neutrals NOTIFY themeChanged)
    Q_PROPERTY(BrandPalette palette READ palette NOTIFY themeChanged)
    Q_PROPERTY(StatusColors attention READ attention NOTIFY themeChanged)
    Q_PROPERTY(StatusColors info READ info NOTIFY themeChanged)
    Q_PROPERTY(StatusColors danger READ danger NOTIFY themeChanged)
    Q_PROPERTY(StatusColors neutral READ neutral NOTIFY themeChanged)
    Q_PROPERTY(StatusColors brand READ brand NOTIFY themeChanged)
    Q_PROPERTY(QColor action READ action NOTIFY themeChanged)
    Q_PROPERTY(QColor onAction READ onAction NOTIFY themeChanged)
    Q_PROPERTY(CorvatColorScheme scheme READ scheme NOTIFY themeChanged)
    Q_PROPERTY(CorvatTextTheme type READ type NOTIFY themeChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY themeChanged)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY themeChanged)
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY themeChanged)
    Q_PROPERTY(CorvatButtonStyle filledButton READ filledButton NOTIFY themeChanged)
    Q_PROPERTY(CorvatButtonStyle outlinedButton READ outlinedButton NOTIFY themeChanged)
    Q_PROPERTY(CorvatButtonStyle textButton READ textButton NOTIFY themeChanged)
    Q_PROPERTY(CorvatButtonStyle iconButton READ iconButton NOTIFY themeChanged)
    Q_PROPERTY(CorvatFieldStyle textField READ textField NOTIFY themeChanged)
    Q_PROPERTY(CorvatSurfaceStyle dialog READ dialog NOTIFY themeChanged)
    Q_PROPERTY(CorvatSurfaceStyle bottomSheet READ bottomSheet NOTIFY themeChanged)
    Q_PROPERTY(CorvatSurfaceStyle card READ card NOTIFY themeChanged)
    Q_PROPERTY(CorvatSurfaceStyle snackBar READ snackBar NOTIFY themeChanged)
    Q_PROPERTY(CorvatSurfaceStyle tooltip READ tooltip NOTIFY themeChanged)
    Q_PROPERTY(CorvatSwitchStyle switches READ switches NOTIFY themeChanged)
    Q_PROPERTY(CorvatProgressStyle progress READ progress NOTIFY themeChanged)
    Q_PROPERTY(CorvatDividerStyle divider READ divider NOTIFY themeChanged)

public:
    static CorvatTheme *instance();
    static CorvatTheme *create(QQmlEngine *, QJSEngine *);

    const CorvatThemeData &theme() const { return m_theme; }
    // Puts a theme in force; notifies when it differs from the one in force.
    void setTheme(const CorvatThemeData &theme);

    // Inter at a pixel size and weight with Inter's tracking for that size, for texts
    // that the screens size themselves.
    Q_INVOKABLE QFont font(double size, int weight = 400) const;

    bool dark() const { return m_theme.corvat.dark(); }
    CorvatNeutrals neutrals() const { return m_theme.corvat.neutrals(); }
    BrandPalette palette() const { return m_theme.corvat.palette(); }
    StatusColors attention() const { return m_theme.corvat.attention(); }
    StatusColors info() const { return m_theme.corvat.info(); }
    StatusColors danger() const { return m_theme.corvat.danger(); }
    StatusColors neutral() const { return m_theme.corvat.neutral(); }
    StatusColors brand() const { return m_theme.corvat.brand(); }
    QColor action() const { return m_theme.corvat.action(); }
    QColor onAction() const { return m_theme.corvat.onAction(); }
    CorvatColorScheme scheme() const { return m_theme.scheme; }
    CorvatTextTheme type() const { return m_theme.type; }
    QString fontFamily() const { return m_theme.fontFamily; }
    QColor pageBackground() const { return m_theme.pageBackground; }
    QColor iconColor() const { return m_theme.iconColor; }
    CorvatButtonStyle filledButton() const { return m_theme.filledButton; }
    CorvatButtonStyle outlinedButton() const { return m_theme.outlinedButton; }
    CorvatButtonStyle textButton() const { return m_theme.textButton; }
    CorvatButtonStyle iconButton() const { return m_theme.iconButton; }
    CorvatFieldStyle textField() const { return m_theme.textField; }
    CorvatSurfaceStyle dialog() const { return m_theme.dialog; }
    CorvatSurfaceStyle bottomSheet() const { return m_theme.bottomSheet; }
    CorvatSurfaceStyle card() const { return m_theme.card; }
    CorvatSurfaceStyle snackBar() const { return m_theme.snackBar; }
    CorvatSurfaceStyle tooltip() const { return m_theme.tooltip; }
    CorvatSwitchStyle switches() const { return m_theme.switches; }
    CorvatProgressStyle progress() const { return m_theme.progress; }
    CorvatDividerStyle divider() const { return m_theme.divider; }

signals:
    void themeChanged();

private:
    CorvatTheme();

    CorvatThemeData m_theme;
};

// Touch target sizes under the theme in force; QML singleton `CorvatSizes`.
class CorvatSizes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CorvatSizes(QObject *parent = nullptr);

    // At least 48 when the theme in force pads touch targets (the application's does).
    Q_INVOKABLE static double touchTarget(double size);
};
