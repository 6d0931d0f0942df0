/*
 * Runs the attempts of the disconnect dialog, first with login and password and then, when the
 * administration says a code is due, with that code. Both entry points lead to one coroutine,
 * which allows a single attempt at a time and announces its state before and after the request.
 * The dialog state and the controller may each be destroyed during the wait, so both are watched
 * through guarded pointers.
 */
#include "DisconnectDialogState.h"

#include "net/ServerErrors.h"
#include "i18n/CorvatStrings.h"
#include "i18n/Strings.h"
#include "platform/Detached.h"
#include "state/PointAdmin.h"
#include "ui/BindScreen.h"

#include <QVariant>

DisconnectDialogState::DisconnectDialogState(QObject *parent) : QObject(parent) {}

void DisconnectDialogState::setController(PointController *controller)
{
    if (m_controller == controller)
        return;
    m_controller = controller;
    emit changed();
}

void DisconnectDialogState::setDialog(QObject *dialog)
{
    if (m_dialog == dialog)
        return;
    m_dialog = dialog;
    emit changed();
}

void DisconnectDialogState::setLogin(const QString &text)
{
    if (m_login == text)
        return;
    m_login = text;
    emit changed();
}

void DisconnectDialogState::setPassword(const QString &text)
{
    if (m_password == text)
        return;
    m_password = text;
    emit changed();
}

QCoro::Task<> DisconnectDialogState::attempt(QString code)
{
    // 1. One attempt at a time (the Enter key of the password field as well).
    PointController *const owner = m_controller.data();
    if (m_busy || !owner)
        co_return;
    PointAdmin *const admin = owner->administration();
    // 2.
    m_busy = true;
    m_error.reset();
    emit changed();
    // After the wait no member may be touched until `self` is checked, so the controller is also
    // copied into a local: the handlers below need it for their texts and run before that check.
    const QPointer<DisconnectDialogState> self(this);
    const QPointer<PointController> controller = m_controller;
    bool done = false;
    std::optional<QString> message;
    // Copies, because the setters can change the fields while the request is under way.
    const QString login = m_login;
    const QString password = m_password;
    const bool withCode = m_codeStep;
    // 3. The phone and password, and on the code step the code for them.
    try {
        if (withCode) {
            QCoro::Task<> sending = admin->disconnectWithCode(code);
            co_await std::move(sending);
            // Reached only when the call did not throw, so a refused code leaves `done` false.
            done = true;
        } else {
            QCoro::Task<bool> asking = admin->disconnect(login, password);
            done = co_await std::move(asking);
        }
    } catch (const ApiException &api) {
        // 5.
        message = api.message;
    } catch (const OfflineException &) {
        // 6.
        message = pointTexts(controller.data()).common().noConnection();
    } catch (...) {
        // 7. A failure of another kind (a broken answer, say) is shown too, as the
        // server's fault, so that the dialog never just stops answering.
        message = pointTexts(controller.data()).common().serverError();
    }
    // 8.
    if (!self)
        co_return;
    m_busy = false;
    m_error = message;
    const PointController *const held = controller.data();
    // Worked out afresh after each attempt: a password attempt that returns false with a code due
    // opens the code step, and a failed code keeps it only while the administration still expects
    // one.
    m_codeStep = !done && held && held->administration()->disconnectCodeDue();
    emit changed();
    // 4.
    if (done) {
        // The argument is wrapped as a QVariant because functions written in QML take their
        // untyped parameters that way. Without a dialog, `finished` is still emitted.
        if (QObject *const dialog = m_dialog.data())
            QMetaObject::invokeMethod(dialog, "close", Q_ARG(QVariant, QVariant(true)));
        emit finished();
    }
}

void DisconnectDialogState::startAttempt()
{
    // On the code step a repeated Enter in the password field does nothing, rather than sending an
    // empty code.
    if (!m_codeStep)
        runDetached(attempt());
}

void DisconnectDialogState::startSendCode(const QString &code)
{
    if (m_codeStep)
        runDetached(attempt(code));
}
