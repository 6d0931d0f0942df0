/*
 * Turns failures of signing in, binding and entering an address into texts, and gives the entry
 * screens' states callbacks that run the matching administration calls. Each callback starts a
 * coroutine holding a guarded pointer to the controller, because the controller may be destroyed
 * while a request is awaited. The texts are therefore looked up after the failure, in the language
 * in force by then. Changes of the controller's device and of its server both reach QML as one
 * signal, deviceChanged.
 */
#include "BindScreen.h"

#include "api/ServerAddress.h"
#include "net/ServerErrors.h"
#include "i18n/CorvatStrings.h"
#include "i18n/Strings.h"
#include "platform/Detached.h"
#include "platform/SecureStore.h"
#include "state/PointAdmin.h"
#include "state/PointController.h"
#include "widgets/CorvatBindPlaceState.h"
#include "widgets/CorvatConnectionSettingsState.h"
#include "widgets/CorvatSignInState.h"

#include "connect/NetworkJoin.h"

// Rethrows the stored exception to sort it by type, so `error` must not be null. A refused right,
// a lost connection and some server answers get their own text or flag; the rest, such as an
// unavailable secure store, go through problemText with all three flags false.
CorvatSignInFailed signInFailure(std::exception_ptr error, const Strings &s)
{
    // Any failure not told apart below is told in the plain text of its kind.
    const auto plain = [&] { return CorvatSignInFailed(problemText(error, s), false, false, false); };
    try {
        std::rethrow_exception(error);
    } catch (const BindNotAllowed &) {
        return CorvatSignInFailed(s.common().bindNoRight(), false, false, false);
    } catch (const OfflineException &) {
        return CorvatSignInFailed(s.common().cannotReachTarvo(), false, true, false);
    } catch (const ApiException &api) {
        const std::optional<QString> rule = api.rule();
        // This rule is tested before the status: an expired challenge answered with 401 would
        // otherwise match the next test and set the first flag instead of the last.
        if (rule == QLatin1String("SECOND_FACTOR_CHALLENGE_EXPIRED"))
            return CorvatSignInFailed(api.message, false, false, true);
        if (api.status == 401 || rule == QLatin1String("ACCOUNT_LOCKED")
            || api.code == QLatin1String("VALIDATION_FAILED"))
            return CorvatSignInFailed(api.message, true, false, false);
        return plain();
    } catch (...) {
        return plain();
    }
}

// As in signInFailure, `error` must hold an exception. A server's answer is shown in the server's
// own words; a kind not named here, including one that is not a std::exception, becomes the
// general server error.
QString problemText(std::exception_ptr error, const Strings &s)
{
    try {
        std::rethrow_exception(error);
    } catch (const SecureStoreUnavailable &) {
        return s.secureStore();
    } catch (const PreferencesUnavailable &) {
        return s.preferencesStore();
    } catch (const OfflineException &) {
        return s.common().cannotReachTarvo();
    } catch (const ApiException &api) {
        return api.message;
    } catch (...) {
        return s.common().serverError();
    }
}

QString addressProblem(const ServerAddressError &error, const Strings &s)
{
    switch (error.problem) {
    case ServerAddressProblem::empty: return s.addressEmpty();
    case ServerAddressProblem::malformed: return s.addressMalformed();
    case ServerAddressProblem::cleartext: return s.addressCleartext();
    }
    // A value that matches no case is told as malformed, so the caller gets a text in every case.
    return s.addressMalformed();
}

// --- The wiring -------------------------------------------------------------------------

const Strings &pointTexts(const PointController *controller)
{
    return controller ? controller->s() : stringsFor(QStringLiteral("ru"));
}

namespace {

// The texts of the language in force, Russian once the controller is gone.
const Strings &textsOf(const QPointer<PointController> &controller)
{
    return pointTexts(controller.data());
}

// The actions the screens are given. (Named coroutines rather than coroutine lambdas:
// GCC 12 destroys a coroutine lambda's by-value parameters twice.)
QCoro::Task<CorvatSignInNext> signInWith(QPointer<PointController> controller, QString login, QString password)
{
    // The controller can be gone before the coroutine starts; the screen then gets a default
    // result and nothing is sent.
    if (!controller)
        co_return CorvatSignInNext();
    // The failure mapping reads the texts of the language in force when it runs.
    const CorvatDescribe describe = [controller](std::exception_ptr error) {
        return signInFailure(error, textsOf(controller));
    };
    // `describe` is a local of this coroutine, so it stays alive until the awaited sign-in has
    // ended, and its own guarded pointer still works if the controller goes meanwhile.
    CorvatSignInNext next = co_await controller->administration()->signInAdmin(login, password, describe);
    co_return next;
}

QCoro::Task<std::optional<QString>> bindWith(QPointer<PointController> controller, QString branchId, QString name)
{
    if (!controller)
        co_return std::nullopt;
    // The exception is kept and put into words only after the handler. An empty result means no
    // failure to show: either the binding succeeded or there was no controller to ask.
    std::exception_ptr error;
    try {
        co_await controller->administration()->bind(branchId, name);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return std::nullopt;
    co_return problemText(error, textsOf(controller));
}

QCoro::Task<std::optional<QString>> connectWith(QPointer<PointController> controller, QString text)
{
    if (!controller)
        co_return std::nullopt;
    // Only the kind of refusal is carried out of the handler; the error is built again from it
    // below to choose the text. No value here means the address was accepted, since other
    // exceptions leave the coroutine before this is tested.
    std::optional<ServerAddressProblem> problem;
    try {
        co_await controller->administration()->connectByAddress(text);
    } catch (const ServerAddressError &refused) {
        problem = refused.problem;
    }
    // Any other failure passes on to the screen unchanged.
    if (!problem)
        co_return std::nullopt;
    co_return addressProblem(ServerAddressError(*problem), textsOf(controller));
}

} // namespace

BindScreenActions::BindScreenActions(QObject *parent) : QObject(parent) {}

void BindScreenActions::setController(PointController *controller)
{
    if (m_controller == controller)
        return;
    // The old controller's signals are cut first, or it would go on announcing changes for a
    // device no longer shown. On the first call both handles are still empty, and disconnecting
    // them does nothing.
    disconnect(m_deviceChanges);
    disconnect(m_serverChanges);
    m_controller = controller;
    if (controller) {
        m_deviceChanges = connect(controller, &PointController::deviceChanged, this, &BindScreenActions::deviceChanged);
        // The logo is the joined network's.
        m_serverChanges = connect(controller, &PointController::serverChanged, this, &BindScreenActions::deviceChanged);
    }
    // Both signals are needed: language and theme choice are announced by the first, while the
    // names and the logo depend on the new controller but are announced by the second.
    emit controllerChanged();
    emit deviceChanged();
}

CorvatLanguage *BindScreenActions::language() const
{
    const PointController *const controller = m_controller.data();
    return controller ? controller->language() : nullptr;
}

CorvatThemeChoice *BindScreenActions::themeChoice() const
{
    const PointController *const controller = m_controller.data();
    return controller ? controller->themeChoice() : nullptr;
}

// Absent (undefined in QML) while the device record is not loaded.
QVariant BindScreenActions::deviceName() const
{
    const PointController *const controller = m_controller.data();
    if (!controller || !controller->device())
        return {};
    return controller->device()->name;
}

QVariant BindScreenActions::networkLogo() const
{
    const PointController *const controller = m_controller.data();
    // The logo is read by property name, so a controller without such a property gives an invalid
    // variant, which converts to an empty array and is reported as absent.
    const QByteArray logo = controller ? controller->property("networkLogo").toByteArray() : QByteArray();
    if (logo.isEmpty())
        return {};
    return logo;
}

QVariant BindScreenActions::restaurantName() const
{
    const PointController *const controller = m_controller.data();
    if (!controller || !controller->device())
        return {};
    return controller->device()->restaurantName;
}

void BindScreenActions::attachSignIn(CorvatSignInState *state)
{
    // The callback copies the guarded pointer as it is now, so the controller must be set before a
    // state is attached; a later setController does not reach states already attached. The same
    // holds for the other two attach methods.
    if (state)
        state->setOnSignIn([controller = m_controller](QString login, QString password) {
            return signInWith(controller, std::move(login), std::move(password));
        });
}

void BindScreenActions::attachPlace(CorvatBindPlaceState *state)
{
    if (state)
        state->setOnBind([controller = m_controller](QString branchId, QString name) {
            return bindWith(controller, std::move(branchId), std::move(name));
        });
}

void BindScreenActions::attachSettings(CorvatConnectionSettingsState *state)
{
    if (state)
        state->setOnSave(
            [controller = m_controller](QString text) { return connectWith(controller, std::move(text)); });
}

QString BindScreenActions::settingsAddress() const
{
    const PointController *const controller = m_controller.data();
    if (!controller)
        return QString();
    const NetworkJoin *const join = controller->join();
    // The join object may itself be null, which counts as no network joined, so the controller's
    // own address is offered.
    return join && join->link() ? QString() : controller->serverUrl();
}
