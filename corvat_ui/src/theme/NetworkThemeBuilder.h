#pragma once

#include "theme/NetworkTheme.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// What the network theme needs to know of a signed-in session: whether there is one,
// how to fetch the theme through it, and the company it belongs to.
struct NetworkThemeSession {
    std::function<bool()> signedIn;
    NetworkThemeController::Fetch fetch;
    std::function<std::optional<QString>()> companyId;
};

// Connects the network theme to a session: fetches a fresh theme once each time a
// session begins, goes back to the built-in theme when it ends, and tells the screens
// to rebuild whenever the theme changes. It listens to the session object's changed()
// signal while it is started (the root of the screens is on show).
class NetworkThemeBuilder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The network theme builder is made with the frame")
    Q_PROPERTY(NetworkThemeController *controller READ controller NOTIFY rebuild)

public:
    NetworkThemeBuilder(NetworkThemeController *controller, QObject *session, NetworkThemeSession functions,
                        QObject *parent = nullptr);

    NetworkThemeController *controller() const { return m_controller; }
    // Subscribes to the session and the controller, then checks the session once.
    void start();
    // Unsubscribes from both.
    void stop();
    // Moves the subscription; the session state seen last stays.
    void setController(NetworkThemeController *controller);
    void setSession(QObject *session);

    // On a change from signed out to signed in, starts a refresh; from signed in to
    // signed out, a reset; neither is waited for.
    void _sessionCheck();

signals:
    // The theme changed: build again with controller()->theme().
    void rebuild();

private slots:
    void sessionChanged() { _sessionCheck(); }

private:
    friend class NetworkThemeBuilderPrivate;

    void subscribe();
    void unsubscribe();

    QPointer<NetworkThemeController> m_controller;
    QPointer<QObject> m_session;
    NetworkThemeSession m_functions;
    bool m_signedIn = false;
    bool m_started = false;
    QMetaObject::Connection m_sessionWatch;
    QMetaObject::Connection m_controllerWatch;
};
