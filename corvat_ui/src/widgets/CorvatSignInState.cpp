/*
 * Holds the state of a sign-in screen: the typed fields, the step shown and the latest reply of
 * each kind, with one shared signal for its changes. A user action becomes a coroutine that copies
 * what it needs, wraps the call in an Action and hands it to _attempt, which lets one run at a
 * time. The answer comes back as an Outcome, from which _apply chooses the step and stores the
 * reply that the next action will call. The start functions run these coroutines for the view
 * without waiting for them.
 */
#include "CorvatSignInState.h"
#include "CorvatSignInState_p.h"

#include "i18n/CorvatStrings.h"
#include "platform/CorvatLog.h"
#include "platform/Detached.h"

#include <QPointer>

namespace {

// These names are the keys of m_fieldErrors, and the errors that come back from a save are looked
// up by them too: a "code" entry there opens the code field.
const QString newPasswordField = QStringLiteral("newPassword");
const QString repeatField = QStringLiteral("repeat");
const QString codeField = QStringLiteral("code");

// The actions of the replies as outcomes. (Named coroutines rather than coroutine
// lambdas: GCC 12 destroys a coroutine lambda's by-value parameters twice.)
using Outcome = std::variant<CorvatSignInNext, std::optional<CorvatNewPasswordProblem>>;

// An action held by name: GCC 12 destroys a temporary argument of a coroutine called
// inside co_await twice.
using Action = std::function<QCoro::Task<Outcome>()>;

QCoro::Task<Outcome> nextOf(QCoro::Task<CorvatSignInNext> running)
{
    CorvatSignInNext next = co_await std::move(running);
    co_return Outcome(std::move(next));
}

// An empty problem stays an Outcome of the problem kind, so _apply can tell a password that was
// set from a null next step, which means signed in.
QCoro::Task<Outcome> problemOf(QCoro::Task<std::optional<CorvatNewPasswordProblem>> running)
{
    std::optional<CorvatNewPasswordProblem> problem = co_await std::move(running);
    co_return Outcome(std::move(problem));
}

} // namespace

CorvatSignInState::CorvatSignInState(QObject *parent) : QObject(parent) {}

CorvatSignInState::~CorvatSignInState() = default;

void CorvatSignInState::setPasswordShown(bool shown)
{
    if (m_passwordShown == shown)
        return;
    m_passwordShown = shown;
    emit changed();
}

void CorvatSignInState::setPhone(const QString &text)
{
    if (m_phone == text)
        return;
    m_phone = text;
    emit changed();
}

void CorvatSignInState::setPassword(const QString &text)
{
    if (m_password == text)
        return;
    m_password = text;
    emit changed();
}

// Typing in a field removes that field's error.
void CorvatSignInState::setNewPassword(const QString &text)
{
    if (m_newPasswordText == text)
        return;
    m_newPasswordText = text;
    // The error goes before the signal, so that a view reading the state on changed no longer
    // finds it. The message of the whole form stays until the next save.
    m_fieldErrors.remove(newPasswordField);
    emit changed();
}

void CorvatSignInState::setRepeat(const QString &text)
{
    if (m_repeat == text)
        return;
    m_repeat = text;
    m_fieldErrors.remove(repeatField);
    emit changed();
}

void CorvatSignInState::setCode(const QString &text)
{
    if (m_code == text)
        return;
    m_code = text;
    m_fieldErrors.remove(codeField);
    emit changed();
}

void CorvatSignInState::setLanguage(const QString &code)
{
    if (m_language == code)
        return;
    m_language = code;
    emit changed();
}

QVariantMap CorvatSignInState::fieldErrors() const
{
    QVariantMap map;
    for (auto it = m_fieldErrors.cbegin(); it != m_fieldErrors.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QVariantList CorvatSignInState::networks() const
{
    QVariantList list;
    if (!m_chooseReply)
        return list;
    // The order is that of the reply, since pick() takes an index into the same list.
    for (const CorvatLoginNetwork &network : m_chooseReply->networks) {
        QVariantMap item{{QStringLiteral("id"), network.id}, {QStringLiteral("name"), network.name}};
        // A network without a logo has no "logo" key at all, rather than an empty value.
        if (network.logo)
            item.insert(QStringLiteral("logo"), *network.logo);
        list.append(item);
    }
    return list;
}

// The network named by the reply of the step shown.
QString CorvatSignInState::replyNetworkName() const
{
    std::optional<QString> name;
    // Replies of earlier steps stay in their members, so the step decides which one may give the
    // name.
    if (m_step == Code && m_codeReply)
        name = m_codeReply->networkName;
    else if (m_step == Enrol && m_enrolReply)
        name = m_enrolReply->networkName;
    else if (m_step == NewPassword && m_newPasswordReply)
        name = m_newPasswordReply->networkName;
    return name.value_or(QString());
}

// --- The algorithms -------------------------------------------------------------------

QCoro::Task<> CorvatSignInState::submit()
{
    const QString phone = m_phone;
    const QString password = m_password;
    // A phone of blanks counts as empty, but a password of blanks does not; both are passed on as
    // typed, untrimmed.
    if (phone.trimmed().isEmpty() || password.isEmpty() || !m_onSignIn)
        co_return;
    const SignIn signIn = m_onSignIn;
    const Action action = [signIn, phone, password] { return nextOf(signIn(phone, password)); };
    co_await _attempt(action);
}

QCoro::Task<> CorvatSignInState::pick(int index)
{
    const std::shared_ptr<const CorvatSignInChoose> reply = m_chooseReply;
    if (!reply || index < 0 || index >= reply->networks.size())
        co_return;
    const Action action = [reply, index] { return nextOf(reply->pick(index)); };
    co_await _attempt(action);
}

// The code is taken by value: the coroutine may still be running after the caller's string has
// gone.
QCoro::Task<> CorvatSignInState::sendCode(QString code)
{
    if (m_step == Code && m_codeReply) {
        // This copy keeps the reply alive while its call runs, even if the screen goes or a newer
        // reply replaces the member.
        const std::shared_ptr<const CorvatSignInCode> reply = m_codeReply;
        const Action action = [reply, code] { return nextOf(reply->submit(code)); };
        co_await _attempt(action);
    } else if (m_step == Enrol && m_enrolReply) {
        const std::shared_ptr<const CorvatSignInEnrol> reply = m_enrolReply;
        const Action action = [reply, code] { return nextOf(reply->confirm(code)); };
        co_await _attempt(action);
    }
}

QCoro::Task<> CorvatSignInState::codesSaved()
{
    const std::shared_ptr<const CorvatSignInBackupCodes> reply = m_codesReply;
    if (!reply)
        co_return;
    const Action action = [reply] { return nextOf(reply->done()); };
    co_await _attempt(action);
}

QMap<QString, QString> CorvatSignInState::_checkNew(const QString &newPassword, const QString &repeat,
                                                    const QString &temporary, const CorvatStrings &strings)
{
    QMap<QString, QString> errors;
    // Lengths from 10 to 128 pass, counted in UTF-16 units. A field holds one error, so the
    // comparison with the temporary password is made once the length is right.
    if (newPassword.size() < 10 || newPassword.size() > 128)
        errors.insert(newPasswordField, strings.newPasswordLength());
    else if (newPassword == temporary)
        errors.insert(newPasswordField, strings.newPasswordSame());
    // Checked apart from the length: "abc" repeated as "abd" gives an error on both fields.
    if (repeat != newPassword)
        errors.insert(repeatField, strings.passwordsDiffer());
    return errors;
}

QCoro::Task<> CorvatSignInState::save()
{
    const std::shared_ptr<const CorvatSignInNewPassword> reply = m_newPasswordReply;
    // _attempt tests m_busy as well, but by then the errors and the message of the form would
    // already have been changed.
    if (!reply || m_busy)
        co_return;
    const QMap<QString, QString> errors =
        _checkNew(m_newPasswordText, m_repeat, m_password, corvatStringsFor(m_language));
    if (!errors.isEmpty()) {
        m_fieldErrors = errors;
        m_newPasswordMessage.reset();
        emit changed();
        co_return;
    }
    m_fieldErrors.clear();
    m_newPasswordMessage.reset();
    const QString newPassword = m_newPasswordText;
    std::optional<QString> code;
    // A blank code, or one left in a hidden field, is sent as no code.
    if (m_showCodeField && !m_code.trimmed().isEmpty())
        code = m_code.trimmed();
    emit changed();
    const Action action = [reply, newPassword, code] { return problemOf(reply->submit(newPassword, code)); };
    co_await _attempt(action);
}

QCoro::Task<> CorvatSignInState::_attempt(std::function<QCoro::Task<Outcome>()> action)
{
    if (m_busy)
        co_return;
    // Nothing suspends between the test and this line, so a second press finds the flag set.
    m_busy = true;
    m_failure.reset();
    emit changed();

    // The object may be destroyed while the action is awaited; the pointer then turns null, and no
    // member may be touched before it is tested.
    const QPointer<CorvatSignInState> self(this);
    std::optional<Outcome> outcome;
    std::exception_ptr error;
    try {
        outcome.emplace(co_await action());
    } catch (...) {
        error = recordCaught(corvatWidgets, "the sign-in screen's step");
    }
    // The screen has gone: the answer is dropped.
    if (!self)
        co_return;
    // The exception was kept rather than let through, so that the busy flag is cleared and shown
    // before the caller receives it.
    m_busy = false;
    if (error) {
        emit changed();
        std::rethrow_exception(error);
    }
    _apply(*outcome);
    emit changed();
}

void CorvatSignInState::_apply(const Outcome &outcome)
{
    if (const auto *problem = std::get_if<std::optional<CorvatNewPasswordProblem>>(&outcome)) {
        if (!problem->has_value())
            return; // the password was set and the sign-in went on
        // The reply's errors replace the old ones whole, while the typed passwords and code stay
        // for correction.
        m_fieldErrors = (*problem)->fields;
        m_newPasswordMessage = (*problem)->message;
        const bool codeError = m_fieldErrors.contains(codeField);
        if (codeError)
            m_showCodeField = true;
        m_step = NewPassword;
        // Sent once the step and the code field are set, and ahead of the changed signal from
        // _attempt.
        if (codeError)
            emit codeErrorShown();
        return;
    }
    const CorvatSignInNext &next = std::get<CorvatSignInNext>(outcome);
    if (!next)
        return; // signed in: the owner replaces the screen
    switch (next->kind()) {
    // Each cast below is unchecked: it relies on kind() matching the reply's real type.
    case CorvatSignInReply::Kind::newPassword:
        m_newPasswordReply = std::static_pointer_cast<const CorvatSignInNewPassword>(next);
        m_showCodeField = m_newPasswordReply->withCode;
        m_fieldErrors.clear();
        m_newPasswordMessage.reset();
        // m_password is left alone, because save() compares the new password with it.
        _emptyNewPasswordFields();
        m_step = NewPassword;
        break;
    case CorvatSignInReply::Kind::backupCodes:
        m_codesReply = std::static_pointer_cast<const CorvatSignInBackupCodes>(next);
        m_step = Codes;
        break;
    case CorvatSignInReply::Kind::choose:
        m_chooseReply = std::static_pointer_cast<const CorvatSignInChoose>(next);
        m_step = Choose;
        break;
    case CorvatSignInReply::Kind::enrol:
        m_enrolReply = std::static_pointer_cast<const CorvatSignInEnrol>(next);
        m_step = Enrol;
        break;
    case CorvatSignInReply::Kind::code:
        m_codeReply = std::static_pointer_cast<const CorvatSignInCode>(next);
        m_step = Code;
        break;
    case CorvatSignInReply::Kind::failed:
        m_failure = *std::static_pointer_cast<const CorvatSignInFailed>(next);
        // Without restart the step stays, so the same reply can be tried again. With it the user
        // starts over: the password is emptied, the phone kept, and the failure remains to be
        // shown until the next attempt or a move by back() or forgot().
        if (m_failure->restart) {
            m_codesReply.reset();
            m_step = Password;
            m_password.clear();
        }
        break;
    }
}

void CorvatSignInState::_emptyNewPasswordFields()
{
    m_newPasswordText.clear();
    m_repeat.clear();
    m_code.clear();
}

void CorvatSignInState::back()
{
    m_step = Password;
    m_failure.reset();
    m_password.clear();
    _emptyNewPasswordFields();
    emit changed();
}

void CorvatSignInState::forgot()
{
    m_failure.reset();
    m_step = Forgot;
    emit changed();
}

void CorvatSignInState::forgotBack()
{
    // Unlike back(), this leaves the typed password in place.
    m_step = Password;
    emit changed();
}

// --- From the view ----------------------------------------------------------------------

void CorvatSignInState::startSubmit()
{
    runDetached(submit());
}

void CorvatSignInState::startPick(int index)
{
    runDetached(pick(index));
}

void CorvatSignInState::startSendCode(const QString &code)
{
    runDetached(sendCode(code));
}

void CorvatSignInState::startCodesSaved()
{
    runDetached(codesSaved());
}

void CorvatSignInState::startSave()
{
    runDetached(save());
}
