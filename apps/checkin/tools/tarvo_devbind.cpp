// tarvo_devbind: binds the point on this machine to a branch, as an administrator does
// on the point's own sign-in screen, for development runs against a development server.
//
//   printf '%s\n' "$password" | tarvo_devbind --server http://127.0.0.1:8480/api/v1
//       --login +77001000001 --branch br-abaya [--name "Касса 1"] [--network Dastarkhan]
//
// The password is the first line of standard input; a second line, when there is one,
// is the second-factor code (authenticator or backup code). Neither is ever printed.
// It goes through the point's own start-up objects and controller, so the device token
// lands in the point's secure store and the server address and network link in its
// preferences, exactly as a binding on the point puts them there.

#include "app/Startup.h"
#include "connect/ServerErrors.h"
#include "connect/SignInFlow.h"
#include "api/ServerAddress.h"
#include "i18n/CorvatStrings.h"
#include "i18n/Strings.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"
#include "state/PointController.h"
#include "ui/BindScreen.h"
#include "widgets/CorvatBindPlaceState.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

struct Request {
    std::optional<QString> server;    // a typed server address; none: the joined network or the directory
    std::optional<QString> directory; // the directory's base address; none: the build's
    std::optional<QString> network;   // the network to choose (name or id), when asked
    QString login;
    QString branch;
    QString name;
};

void say(const QString &text)
{
    std::cout << text.toStdString() << std::endl;
}

int fail(const QString &text)
{
    std::cerr << "tarvo_devbind: " << text.toStdString() << std::endl;
    return 1;
}

QString problemText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &api) {
        return api.message;
    } catch (const SecureStoreUnavailable &) {
        return QStringLiteral("the secure store cannot keep the device token");
    } catch (const PreferencesUnavailable &) {
        return QStringLiteral("the preferences cannot keep the server address");
    } catch (const ServerAddressError &) {
        return QStringLiteral("the server address is refused");
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    }
}

QCoro::Task<int> bindPoint(Request request, QString password, std::optional<QString> code)
{
    StartupPlatform platform;
    platform.directoryUrl = request.directory;
    std::unique_ptr<CheckinObjects> objects = co_await CheckinObjects::build(std::move(platform));
    PointController &controller = *objects->controller();

    co_await controller.start();
    if (controller.bound()) {
        say(QStringLiteral("already bound (server %1%2)")
                .arg(controller.serverUrl(),
                     controller.device() ? QStringLiteral(", point ") + controller.device()->name : QString()));
        co_return 0;
    }

    std::exception_ptr error;
    try {
        if (request.server) {
            const QString typed = *request.server;
            co_await controller.connectByAddress(typed);
        }
        const Strings &s = controller.s();
        const CorvatDescribe describe = [&s](std::exception_ptr raised) { return _failure(raised, s); };
        CorvatSignInNext reply = co_await controller.signInAdmin(request.login, password, describe);
        // Each answer is followed the way an administrator follows the screens.
        for (int round = 0; reply && round < 8; ++round) {
            switch (reply->kind()) {
            case CorvatSignInReply::Kind::choose: {
                const auto &choose = static_cast<const CorvatSignInChoose &>(*reply);
                QStringList names;
                qsizetype picked = -1;
                for (qsizetype i = 0; i < choose.networks.size(); ++i) {
                    const CorvatLoginNetwork &network = choose.networks[i];
                    names.append(network.name + QStringLiteral(" (") + network.id + u')');
                    if (request.network && (network.name == *request.network || network.id == *request.network))
                        picked = i;
                }
                if (picked < 0 && choose.networks.size() == 1)
                    picked = 0;
                if (picked < 0)
                    co_return fail(QStringLiteral("the login fits several networks; choose one with --network: ")
                                   + names.join(QStringLiteral(", ")));
                reply = co_await choose.pick(picked);
                break;
            }
            case CorvatSignInReply::Kind::code: {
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
        if (reply || !controller.admin())
            co_return fail(QStringLiteral("the sign-in did not end"));

        bool known = false;
        QStringList branches;
        for (const CorvatBindBranch &branch : controller.admin()->branches) {
            known = known || branch.id == request.branch;
            branches.append(branch.id);
        }
        if (!known) {
            co_await controller.otherAdmin();
            co_return fail(QStringLiteral("no branch %1 for this administrator; there are: %2")
                               .arg(request.branch, branches.join(QStringLiteral(", "))));
        }
        // Without --name, the name the branch screen offers in the point's language.
        const QString name =
            request.name.isEmpty() ? CorvatBindPlaceState::_example(controller.s().common().pointNameHint()) : request.name;
        co_await controller.bind(request.branch, name);
        say(QStringLiteral("bound to %1 as \"%2\" (server %3)").arg(request.branch, name, controller.serverUrl()));
        co_return 0;
    } catch (...) {
        error = std::current_exception();
    }
    co_return fail(problemText(error));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The point's own preferences (the name the point's entry gives them).
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QCoreApplication::setApplicationName(QStringLiteral("checkin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Binds this machine's point to a branch as an administrator. The password is read from the first line "
        "of standard input, a second-factor code from the second line."));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("The server's address, as typed on the point."),
                                    QStringLiteral("url"));
    const QCommandLineOption directory(QStringLiteral("directory"),
                                       QStringLiteral("The directory's base address (default: the build's)."),
                                       QStringLiteral("url"));
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("The administrator's phone number."),
                                   QStringLiteral("phone"));
    const QCommandLineOption branch(QStringLiteral("branch"), QStringLiteral("The branch id."), QStringLiteral("id"));
    const QCommandLineOption name(
        QStringLiteral("name"),
        QStringLiteral("The point's name (default: the one the branch screen offers, \"Вход для сотрудников\")."),
        QStringLiteral("text"));
    const QCommandLineOption network(QStringLiteral("network"),
                                     QStringLiteral("The network to choose when asked (name or id)."),
                                     QStringLiteral("network"));
    parser.addOptions({server, directory, login, branch, name, network});
    parser.process(app);
    if (!parser.isSet(login) || !parser.isSet(branch)) {
        std::cerr << "tarvo_devbind: --login and --branch are needed (see --help)" << std::endl;
        return 2;
    }

    std::string passwordLine;
    if (std::getline(std::cin, passwordLine) && !passwordLine.empty() && passwordLine.back() == '\r')
        passwordLine.pop_back();
    if (passwordLine.empty()) {
        std::cerr << "tarvo_devbind: no password on standard input" << std::endl;
        return 2;
    }
    std::optional<QString> code;
    if (std::string codeLine; std::getline(std::cin, codeLine) && !QString::fromStdString(codeLine).trimmed().isEmpty())
        code = QString::fromStdString(codeLine).trimmed();

    Request request;
    if (parser.isSet(server))
        request.server = parser.value(server);
    if (parser.isSet(directory))
        request.directory = parser.value(directory);
    if (parser.isSet(network))
        request.network = parser.value(network);
    request.login = parser.value(login);
    request.branch = parser.value(branch);
    request.name = parser.value(name);

    int status = 1;
    try {
        status = QCoro::waitFor(bindPoint(request, QString::fromStdString(passwordLine), code));
    } catch (const std::exception &error) {
        status = fail(QString::fromUtf8(error.what()));
    }
    return status;
}
