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
CorvatSignInFailed signInFailure(std::exception_ptr error, const Strings &s);
// The text for a failed binding.
QString problemText(std::exception_ptr error, const Strings &s);
// The text for a refused server address.
QString addressProblem(const ServerAddressError &error, const Strings &s);
// The texts of the language in force of the controller, Russian without one.
const Strings &pointTexts(const PointController *controller);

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
    QMetaObject::Connection m_deviceChanges;
    QMetaObject::Connection m_serverChanges;
};
