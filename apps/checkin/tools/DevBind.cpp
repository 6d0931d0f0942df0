/*
 * Carries one binding run from start-up to a single outcome. devBind builds the point's objects,
 * starts the controller and stops early if a binding is already in force. Otherwise it signs the
 * administrator in, answering the server's questions from the request, checks the branch, binds,
 * and then writes the server address to the preferences. That order matters: the branch list comes
 * from the signed-in administrator, and the address is written after the binding is seen to hold.
 * Exceptions raised from the connection step onward become the text of a failed outcome.
 */
#include "DevBind.h"

#include "app/Startup.h"
#include "net/ServerErrors.h"
#include "connect/SignInFlow.h"
#include "api/ServerAddress.h"
#include "i18n/CorvatStrings.h"
#include "i18n/Strings.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"
#include "state/PointAdmin.h"
#include "state/PointController.h"
#include "ui/BindScreen.h"
#include "widgets/CorvatBindPlaceState.h"

namespace {

// The status doubles as the exit code of tarvo_devbind, which prints the text to standard output
// for 0 and to standard error otherwise.
DevBindOutcome done(const QString &text)
{
    return DevBindOutcome{0, text};
}

DevBindOutcome fail(const QString &text)
{
    return DevBindOutcome{1, text};
}

// Rethrows the stored exception so that the handlers can sort it by type. The general
// std::exception handler must stay last, or it would take the types derived from it. The pointer
// must not be null.
QString problemText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &api) {
        return api.message;
    } catch (const SecureStoreUnavailable &) {
        return QStringLiteral("the secure store cannot keep the device token");
    } catch (const ServerAddressError &) {
        return QStringLiteral("the server address is refused");
    } catch (const PreferencesUnavailable &) {
        return QStringLiteral("the point's preferences could not be written");
    } catch (const PrefsStoreError &) {
        return QStringLiteral("the point's preferences could not be written");
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    }
}

} // namespace

QCoro::Task<DevBindOutcome> devBind(DevBindRequest request, QString password, std::optional<QString> code,
                                    StartupPlatform platform)
{
    // Has to come before build, which takes platform by move. Without a directory in the request,
    // the one already in platform stands.
    if (request.directory)
        platform.directoryUrl = request.directory;
    std::unique_ptr<CheckinObjects> objects = co_await CheckinObjects::build(std::move(platform));
    PointController &controller = *objects->controller();

    co_await controller.start();
    // An existing binding counts as success and is left as it is; the requested branch and name
    // are not compared with it.
    if (controller.bound()) {
        co_return done(
            QStringLiteral("already bound (server %1%2)")
                .arg(controller.serverUrl(),
                     controller.device() ? QStringLiteral(", point ") + controller.device()->name : QString()));
    }

    // build and start run before this try, so their exceptions leave through the task to the
    // caller instead of becoming an outcome.
    std::exception_ptr error;
    try {
        if (request.server) {
            const QString typed = *request.server;
            co_await controller.administration()->connectByAddress(typed);
        }
        const Strings &s = controller.s();
        const CorvatDescribe describe = [&s](std::exception_ptr raised) { return signInFailure(raised, s); };
        CorvatSignInNext reply = co_await controller.administration()->signInAdmin(request.login, password, describe);
        // Each answer is followed the way an administrator follows the screens.
        for (int round = 0; reply && round < 8; ++round) {
            // Each answer yields the next reply, and an empty one ends the loop. A network choice,
            // then a code, then backup codes use three of the eight rounds.
            switch (reply->kind()) {
            case CorvatSignInReply::Kind::choose: {
                const auto &choose = static_cast<const CorvatSignInChoose &>(*reply);
                QStringList names;
                qsizetype picked = -1;
                for (qsizetype i = 0; i < choose.networks.size(); ++i) {
                    const CorvatLoginNetwork &network = choose.networks[i];
                    names.append(network.name + QStringLiteral(" (") + network.id + u')');
                    // Name or id must match exactly. With ids 1 and 2, asking for 2 sets picked to
                    // 1; if several entries match, the last one wins.
                    if (request.network && (network.name == *request.network || network.id == *request.network))
                        picked = i;
                }
                // A list of one leaves nothing to choose, so picked goes from -1 to 0.
                if (picked < 0 && choose.networks.size() == 1)
                    picked = 0;
                if (picked < 0)
                    co_return fail(QStringLiteral("the login fits several networks; choose one with --network: ")
                                   + names.join(QStringLiteral(", ")));
                reply = co_await choose.pick(picked);
                break;
            }
            case CorvatSignInReply::Kind::code: {
                // Also reached when a code is asked for a second time, since the first use emptied
                // it.
                if (!code)
                    co_return fail(QStringLiteral("the account asks for a second-factor code: give it on the "
                                                  "second line of standard input"));
                const QString given = *code;
                code.reset(); // a code serves once
                reply = co_await static_cast<const CorvatSignInCode &>(*reply).submit(given);
                break;
            }
            case CorvatSignInReply::Kind::backupCodes:
                reply = co_await static_cast<const CorvatSignInBackupCodes &>(*reply).done();
                break;
            case CorvatSignInReply::Kind::enrol:
                co_return fail(QStringLiteral("the account must set up an authenticator first (sign in on the point)"));
            case CorvatSignInReply::Kind::newPassword:
                co_return fail(QStringLiteral("the server demands a new password first (sign in on the point)"));
            case CorvatSignInReply::Kind::failed:
                co_return fail(static_cast<const CorvatSignInFailed &>(*reply).message);
            }
        }
        // Catches a reply still pending after eight rounds as well as an end without an
        // administrator, so admin() can be dereferenced below.
        if (reply || !controller.administration()->admin())
            co_return fail(QStringLiteral("the sign-in did not end"));

        bool known = false;
        QStringList branches;
        // Runs through the whole list even after a match, because the ids also serve the failure
        // message. They are copied before otherAdmin is called.
        for (const CorvatBindBranch &branch : controller.administration()->admin()->branches) {
            known = known || branch.id == request.branch;
            branches.append(branch.id);
        }
        if (!known) {
            co_await controller.administration()->otherAdmin();
            co_return fail(QStringLiteral("no branch %1 for this administrator; there are: %2")
                               .arg(request.branch, branches.join(QStringLiteral(", "))));
        }
        // Without --name, the name the branch screen offers in the point's language.
        const QString name = request.name.isEmpty()
            ? CorvatBindPlaceState::_example(controller.s().common().pointNameHint())
            : request.name;
        // Success is read from controller.bound() afterwards, and the controller's notice, if
        // there is one, explains a failure.
        co_await controller.administration()->bind(request.branch, name);
        // Bound is what the next start of the point finds: the binding in force, and the
        // server address it keeps in the preferences.
        if (!controller.bound())
            co_return fail(controller.notice().value_or(QStringLiteral("the binding did not hold")));
        bool kept = true;
        // Has its own try because the binding already holds here: a PrefsStoreError must report
        // that half-done state, which the general text of problemText would hide.
        try {
            const QString key = QStringLiteral("coreUrl");
            const std::optional<QString> server = controller.serverUrl();
            co_await objects->prefs()->write(key, server);
        } catch (const PrefsStoreError &) {
            kept = false;
        }
        if (!kept)
            co_return fail(QStringLiteral("bound on the server, but the point's preferences could not be written: "
                                          "the next start would not find the binding"));
        co_return done(
            QStringLiteral("bound to %1 as \"%2\" (server %3)").arg(request.branch, name, controller.serverUrl()));
    } catch (...) {
        error = std::current_exception();
    }
    co_return fail(problemText(error));
}
