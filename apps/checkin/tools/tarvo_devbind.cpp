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

#include "DevBind.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QNetworkProxyFactory>
#include <QCoroTask>

#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The point's own preferences (the name the point's entry gives them).
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QCoreApplication::setApplicationName(QStringLiteral("checkin"));
    // Through the system's proxy, as the point signs in.
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Binds this machine's point to a branch as an administrator. The password is read from the first line "
        "of standard input, a second-factor code from the second line."));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("The server's address, as typed on the point."),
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

    DevBindRequest request;
    if (parser.isSet(server))
        request.server = parser.value(server);
    if (parser.isSet(directory))
        request.directory = parser.value(directory);
    if (parser.isSet(network))
        request.network = parser.value(network);
    request.login = parser.value(login);
    request.branch = parser.value(branch);
    request.name = parser.value(name);

    DevBindOutcome outcome;
    try {
        outcome = QCoro::waitFor(devBind(request, QString::fromStdString(passwordLine), code));
    } catch (const std::exception &error) {
        outcome = DevBindOutcome{1, QString::fromUtf8(error.what())};
    }
    if (outcome.status == 0)
        std::cout << outcome.text.toStdString() << std::endl;
    else
        std::cerr << "tarvo_devbind: " << outcome.text.toStdString() << std::endl;
    return outcome.status;
}
