#pragma once

#include "theme/BrandPalette.h"
#include "theme/CorvatColors.h"
#include "theme/CorvatThemeData.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>

class CorvatLanguage;
class CorvatThemeChoice;
class NetworkThemeBuilder;
class NetworkThemeController;
class CorvatUpdate;
class PointController;
class PointTexts;
class QQmlEngine;
class QQuickWindow;

namespace CheckinThemes {
// The toolkit theme for a palette and brightness, through a process-wide cache of at
// most two themes (light and dark) for the latest palette: a new palette clears it.
CorvatThemeData themeOf(const BrandPalette &palette, CorvatColors::Brightness brightness);
} // namespace CheckinThemes

// The application frame's state: the network's branding through a network-theme
// scope that follows the point's session; the look (light or dark from the theme
// choice and, for "system", the platform's own setting) with the network's palette put
// into the theme in force; and the window title of the language in force. The QML root
// `CheckinApp` shows it; every page sits inside.
class CheckinFrame : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the start-up")
    Q_PROPERTY(bool dark READ dark NOTIFY lookChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // The platform's dark setting, which the "system" choice follows.
    Q_PROPERTY(bool platformDark READ platformDark WRITE setPlatformDark NOTIFY lookChanged)

public:
    // The network theme may be none (no branding: the built-in palette throughout).
    CheckinFrame(PointController *controller, NetworkThemeController *theme, QObject *parent = nullptr);
    ~CheckinFrame() override;

    // Once the root is on show: the scope starts following the session.
    void start();

    bool dark() const;
    QString title() const;
    bool platformDark() const { return m_platformDark; }
    void setPlatformDark(bool dark);
    // The palette of the theme in force.
    BrandPalette palette() const { return m_palette; }

    // Puts the theme of the current palette and look in force now. A change of the look
    // is animated by the QML root: it calls this once it has kept a picture of the old
    // look (lookChanged tells it). A new palette comes into force at once.
    Q_INVOKABLE void applyTheme();

signals:
    void lookChanged();
    void titleChanged();

private:
    // The network theme changed: its palette into the theme in force.
    void rebuild();

    QPointer<PointController> m_controller;
    QPointer<CorvatLanguage> m_language;
    QPointer<CorvatThemeChoice> m_themeChoice;
    QPointer<NetworkThemeController> m_theme;
    NetworkThemeBuilder *m_scope = nullptr;
    BrandPalette m_palette;
    bool m_platformDark = false;
};

// The root of the screens, the window of `CheckinApp` over the controller, the frame and
// the texts (and the update controller, for the update scope), not yet shown. Null,
// with the reason in `error`, when it cannot be made.
QQuickWindow *createCheckinApp(QQmlEngine &engine, PointController *controller, CheckinFrame *frame, PointTexts *texts,
                               QString *error, CorvatUpdate *update = nullptr);
