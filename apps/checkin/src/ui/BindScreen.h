#pragma once

#include "connect/SignInFlow.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <optional>

#include "i18n/CorvatLanguage.h"
#include "state/PointController.h"
#include "theme/CorvatThemeChoice.h"
#include "widgets/CorvatBindPlaceState.h"
#include "widgets/CorvatConnectionSettingsState.h"
#include "widgets/CorvatSignInState.h"

class ServerAddressError;
class Strings;

// How the bind screen shows a failure of the sign-in flow.
CorvatSignInFailed _failure(std::exception_ptr error, const Strings &s);
// The text for a failed binding.
QString problemText(std::exception_ptr error, const Strings &s);
// The text for a refused server address.
QString addressProblem(const ServerAddressError &error, const Strings &s);

// Wires the shared entry screens of the bind screen to the point controller: the
// sign-in goes to signInAdmin with the failure mapping above, the branch choice to bind,
// the connection settings to connectByAddress. The QML view hands each screen's state
// to it as the screen opens.
class BindScreenActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PointController *controller READ controller WRITE setController NOTIFY controllerChanged)
    // The controller's language and theme choice, for the switches.
    Q_PROPERTY(CorvatLanguage *language READ language NOTIFY controllerChanged)
    Q_PROPERTY(CorvatThemeChoice *themeChoice READ themeChoice NOTIFY controllerChanged)
    // The device record's point and branch names, "" while it is not loaded.
    Q_PROPERTY(QVariant deviceName READ deviceName NOTIFY deviceChanged)
    Q_PROPERTY(QVariant restaurantName READ restaurantName NOTIFY deviceChanged)
    // The joined network's logo bytes, absent without one (QML cannot read an empty
    // byte array's length).
    Q_PROPERTY(QVariant networkLogo READ networkLogo NOTIFY deviceChanged)

public:
    explicit BindScreenActions(QObject *parent = nullptr);

    PointController *controller() const { return m_controller; }
    void setController(PointController *controller);
    CorvatLanguage *language() const;
    CorvatThemeChoice *themeChoice() const;
    QVariant deviceName() const;
    QVariant restaurantName() const;
    QVariant networkLogo() const;

    Q_INVOKABLE void attachSignIn(CorvatSignInState *state);
    Q_INVOKABLE void attachPlace(CorvatBindPlaceState *state);
    Q_INVOKABLE void attachSettings(CorvatConnectionSettingsState *state);
    // The server address offered for editing: the controller's own while no network is
    // joined, none for an address taken from a network link.
    Q_INVOKABLE QString settingsAddress() const;

signals:
    void controllerChanged();
    void deviceChanged();

private:
    QPointer<PointController> m_controller;
    QMetaObject::Connection m_changes;
};

// The disconnect dialog without a window: the administrator's phone and password, then,
// when the server asks for one, a second-factor code (codeStep); the attempt in progress
// and the message of the last failed one. finished() asks the view to close after a
// disconnect the server accepted.
class DisconnectDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PointController *controller READ controller WRITE setController NOTIFY changed)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    // The password was accepted and an authenticator or backup code is due.
    Q_PROPERTY(bool codeStep READ codeStep NOTIFY changed)
    // The dialog's frame, closed with true after a disconnect the server accepted. (The
    // point screen that opened the dialog is gone by then: the point is unbound.)
    Q_PROPERTY(QObject *dialog READ dialog WRITE setDialog NOTIFY changed)

public:
    explicit DisconnectDialogState(QObject *parent = nullptr);

    PointController *controller() const { return m_controller; }
    void setController(PointController *controller);
    QString login() const { return m_login; }
    void setLogin(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    QObject *dialog() const { return m_dialog; }
    void setDialog(QObject *dialog);

    bool codeStep() const { return m_codeStep; }

    // With the phone and password, or on the code step with `code`.
    QCoro::Task<> attempt(QString code = QString());
    Q_INVOKABLE void startAttempt();
    Q_INVOKABLE void startSendCode(const QString &code);

signals:
    void changed();
    void finished();

private:
    QString errorText() const { return m_error.value_or(QString()); }

    QPointer<PointController> m_controller;
    QPointer<QObject> m_dialog;
    QString m_login;
    QString m_password;
    bool m_busy = false;
    bool m_codeStep = false;
    std::optional<QString> m_error;
};
