#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "state/PointController.h"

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
