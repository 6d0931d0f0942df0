#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// Whether the platform prefers a dark look, for the theme choice "system".
//
// Windows: the registry value "AppsUseLightTheme" under the user's Personalize key
// (0 means dark), followed while the program runs. Linux: the desktop's colour-scheme
// preference from the settings portal (org.freedesktop.appearance color-scheme over
// D-Bus), followed through the portal's SettingChanged signal; without a portal, GNOME's
// org.gnome.desktop.interface color-scheme, then GTK's gtk-application-prefer-dark-theme
// in $XDG_CONFIG_HOME/gtk-3.0/settings.ini, read once. A platform that does not say
// counts as light.
class PlatformDark : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The platform's dark setting is made at start-up")
    Q_PROPERTY(bool dark READ dark NOTIFY changed)

public:
    explicit PlatformDark(QObject *parent = nullptr);
    ~PlatformDark() override;

    bool dark() const { return m_dark; }

signals:
    // The platform's preference changed.
    void changed();

private:
    void set(bool dark);

    struct Watch;
    std::unique_ptr<Watch> m_watch;
    bool m_dark = false;
};

#ifndef Q_OS_WIN
// The portal's color-scheme value, however deeply wrapped in D-Bus variants: 1 (prefer
// dark) is dark, 0 (no preference) and 2 (prefer light) are not; none for anything else.
std::optional<bool> portalSchemeIsDark(const QVariant &value);
// What `gsettings get org.gnome.desktop.interface color-scheme` prints: 'prefer-dark' is
// dark, 'default' and 'prefer-light' are not; none for anything else.
std::optional<bool> gnomeSchemeIsDark(const QString &printed);
#endif
