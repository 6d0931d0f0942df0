// tarvo_devserver: the development server of the check-in point, and its command-line
// client.
//
//   tarvo_devserver [--data-dir D] [--cloud-port P] [--edge-port P] [--services-port P]
//                   [--control-port P] [--quiet] [--fresh] [serve]
//   tarvo_devserver totp <phone> [--data-dir D]
//   tarvo_devserver accounts [--data-dir D]
//   tarvo_devserver ctl <command> [arguments] [--data-dir D]

#include "Control.h"
#include "DemoSeed.h"
#include "DevServer.h"
#include "State.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextStream>
#include <QTimer>

#include <stdexcept>

using namespace devserver;

namespace {

// One stream, built on first use, serves the whole program. It buffers, so text shows up only when
// a caller flushes it, with Qt::endl, Qt::flush or flush().
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Runs the server until the event loop ends and returns the loop's exit code. Bad port options
// throw before the server is built, and main turns that into exit code 2.
int serve(const QCommandLineParser &parser, const QString &folder)
{
    DevServerOptions options;
    options.dataFolder = folder;
    // An option that was not given keeps the default already held in DevServerOptions, so each
    // call below passes the field's own value as the fallback.
    auto portOf = [&](const QString &name, quint16 fallback) -> quint16 {
        if (!parser.isSet(name))
            return fallback;
        bool ok = false;
        const uint value = parser.value(name).toUInt(&ok);
        // The range is checked before the cast, which would otherwise wrap: 65536 would become 0.
        // Words such as "abc" or "-1" already fail in toUInt.
        if (!ok || value > 65535)
            throw std::runtime_error("--" + name.toStdString() + " takes a port number");
        return static_cast<quint16>(value);
    };
    options.cloudPort = portOf(QStringLiteral("cloud-port"), options.cloudPort);
    options.edgePort = portOf(QStringLiteral("edge-port"), options.edgePort);
    options.servicesPort = portOf(QStringLiteral("services-port"), options.servicesPort);
    options.controlPort = portOf(QStringLiteral("control-port"), options.controlPort);
    options.logging = !parser.isSet(QStringLiteral("quiet"));

    // Lives on this stack frame, so it stays alive for as long as exec() below is running.
    DevServer server(options);
    server.start();
    // Quiet, as under the run command whose output goes to a log: no secrets in it.
    out() << server.banner(options.logging) << Qt::endl;
    // Every change is on disk as it happens, so Ctrl+C (or any end) loses nothing.
    out() << "Serving; Ctrl+C stops." << Qt::endl;
    return QCoreApplication::exec();
}

// The demo accounts as they are now, read from the data folder (the server may run).
int accounts(const QString &folder)
{
    // Works from the files in the data folder alone and sends no request, so it gives the same
    // table whether or not a server is up.
    const auto state = StateFile(DevServer::statePath(folder)).load();
    if (!state)
        throw std::runtime_error("no state in " + folder.toStdString() + "; start the server once first");
    QFile sheet(DevServer::sheetPath(folder));
    if (!sheet.open(QIODevice::ReadOnly))
        throw std::runtime_error("no demo sheet in " + folder.toStdString());
    ServerClock clock;
    // The kept offset has to be applied here too, since this process has a clock of its own and
    // the table is made for the server's time.
    clock.setOffsetMs(state->settings.clockOffsetMs);
    // The sheet file holds a JSON array; text that does not parse becomes an empty array rather
    // than an error.
    out() << sheetTable(sheetOf(QJsonDocument::fromJson(sheet.readAll()).array()), *state, clock.now()) << Qt::flush;
    return 0;
}

// Prints the current code for each entry totpCodes finds for the phone. Exit code 1 means that
// there was none, which a script can tell from the 2 that main returns for an exception.
int totp(const QString &folder, const QString &phone)
{
    const auto state = StateFile(DevServer::statePath(folder)).load();
    if (!state)
        throw std::runtime_error("no state in " + folder.toStdString() + "; start the server once first");
    ServerClock clock;
    // Codes depend on the time step, so the offset must match the server's: 300000 ms is ten steps
    // of 30 seconds, and without it the codes printed would belong to other steps.
    clock.setOffsetMs(state->settings.clockOffsetMs);
    const QJsonArray codes = totpCodes(*state, phone, clock.now());
    if (codes.isEmpty()) {
        err() << "no account of " << phone << " has an authenticator" << Qt::endl;
        return 1;
    }
    for (const QJsonValue &v : codes) {
        const QJsonObject o = v.toObject();
        out() << o.value("code").toString() << "  " << o.value("network").toString() << "  (good for "
              << o.value("secondsLeft").toInt() << " s more)" << Qt::endl;
    }
    return 0;
}

// The control command's arguments from the words after its name.
QJsonObject controlArguments(const QString &command, const QStringList &words, bool wrongDigest, bool broken,
                             QString &name)
{
    // Checks an argument only when a command asks for it, so each branch below states its own
    // minimum by the indexes it uses. Extra words are mostly ignored.
    auto word = [&](int i) {
        if (i >= words.size())
            throw std::runtime_error("'" + command.toStdString() + "' needs more arguments (see devserver/README.md)");
        return words[i];
    };
    // The name sent is the command itself except for the outage shorthands, which replace it
    // below. The caller needs it for the URL and to choose between GET and POST.
    name = command;
    if (command == QLatin1String("status"))
        return {};
    if (command == QLatin1String("revoke"))
        return {{"device", word(0)}};
    if (command == QLatin1String("cut") || command == QLatin1String("restore"))
        return {{"branch", word(0)}};
    if (command == QLatin1String("cloud") || command == QLatin1String("directory") || command == QLatin1String("probe")
        || command == QLatin1String("downloads")) {
        // These are short forms of "outage": "probe down silent" sends service "probe" with mode
        // "silent", "probe down" sends "refuse", and "probe up" sends "up".
        name = QStringLiteral("outage");
        const QString state = word(0);
        QString mode;
        if (state == QLatin1String("up"))
            mode = QStringLiteral("up");
        else if (state == QLatin1String("down"))
            mode = words.value(1, QStringLiteral("refuse"));
        else
            throw std::runtime_error("say up or down");
        return {{"service", command}, {"mode", mode}};
    }
    if (command == QLatin1String("outage"))
        return {{"service", word(0)}, {"mode", word(1)}};
    if (command == QLatin1String("clock")) {
        bool ok = false;
        // Parsed as a double, so negative and fractional offsets are accepted; the value is sent
        // in seconds, while the state keeps milliseconds.
        const double seconds = word(0).toDouble(&ok);
        if (!ok)
            throw std::runtime_error("clock takes seconds, e.g. 300 or -120");
        return {{"offsetSeconds", seconds}};
    }
    if (command == QLatin1String("min-version")) {
        // "none" is sent as an empty version, which in Settings stands for no minimum.
        const QString v = word(0);
        return {{"version", v == QLatin1String("none") ? QString() : v}};
    }
    if (command == QLatin1String("environment"))
        return {{"word", word(0)}, {"broken", broken}};
    if (command == QLatin1String("device-kind"))
        return {{"device", word(0)}, {"kind", word(1)}};
    if (command == QLatin1String("edge-cert"))
        return {{"branch", word(0)}, {"mode", word(1)}};
    if (command == QLatin1String("limits")) {
        // limits loginFailures=3 lookupsPerMinute=2 ...; no words: show them
        QJsonObject args;
        // A name given twice keeps its last value, because insert replaces the earlier one. The
        // names themselves are passed on unchecked.
        for (const QString &pair : words) {
            // For "loginFailures=3" the sign is at 13, so the name is the first 13 characters and
            // the number starts at 14. A missing sign gives -1 and an empty name gives 0, both
            // refused below.
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            bool ok = false;
            const double value = pair.mid(equals + 1).toDouble(&ok);
            if (equals <= 0 || !ok)
                throw std::runtime_error("limits takes name=number pairs, e.g. loginFailures=3");
            args.insert(pair.left(equals), value);
        }
        return args;
    }
    if (command == QLatin1String("publish")) {
        bool ok = false;
        const double build = word(1).toDouble(&ok);
        if (!ok)
            throw std::runtime_error("publish takes a version and a whole build number, e.g. publish 0.2.0 18");
        QJsonObject args{{"version", word(0)}, {"build", build}, {"wrongDigest", wrongDigest}};
        if (words.size() > 2) // a setup program of our own instead of the generated installer
            args.insert("installer", QFileInfo(words.at(2)).absoluteFilePath());
        return args;
    }
    if (command == QLatin1String("totp") || command == QLatin1String("unlock"))
        return {{"phone", word(0)}};
    if (command == QLatin1String("theme"))
        return {{"network", word(0)}, {"color", word(1)}};
    if (command == QLatin1String("check-qr"))
        return {{"qr", word(0)}};
    // Thrown before anything is sent, so a mistyped command never reaches the server.
    throw std::runtime_error("unknown control command '" + command.toStdString() + "'");
}

// Sends one command to the running server and prints its answer. The server is found through two
// files in the data folder, one with the token and one with the addresses, so the folder must be
// the one the server was started with.
int control(const QString &folder, const QStringList &words, bool wrongDigest, bool broken)
{
    if (words.isEmpty())
        throw std::runtime_error("ctl needs a command (see devserver/README.md)");
    QString name;
    // Arguments are checked first, so a usage mistake is reported even when no server is running.
    // This call also fills in `name`.
    const QJsonObject args = controlArguments(words.first(), words.mid(1), wrongDigest, broken, name);

    QFile tokenFile(DevServer::tokenPath(folder));
    QFile addressFile(DevServer::addressesPath(folder));
    if (!tokenFile.open(QIODevice::ReadOnly) || !addressFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("no running server found in " + folder.toStdString());
    // A trailing newline in the file must not end up in the Authorization header.
    const QByteArray token = tokenFile.readAll().trimmed();
    // The address is read from the file, so a server on another control port is found without an
    // option here.
    const QString root = QJsonDocument::fromJson(addressFile.readAll()).object().value("control").toString();

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(root + QStringLiteral("/control/") + name));
    request.setRawHeader("Authorization", "Bearer " + token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Without a limit, a server that accepts the connection and never answers would keep the loop
    // below waiting. A timeout aborts the transfer, which also emits finished.
    request.setTransferTimeout(10000);
    // Only "status" is a GET; the other commands post their arguments as compact JSON.
    QNetworkReply *reply = name == QLatin1String("status")
        ? manager.get(request)
        : manager.post(request, QJsonDocument(args).toJson(QJsonDocument::Compact));
    // The application's own loop is not running in this mode, so a local one drives the request.
    // The reply finishes through event processing, so connecting after the request was made does
    // not miss the signal.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The attribute is missing when no HTTP response came, and toInt() then gives 0. An error
    // answer such as 404 has a status, so its body is still printed below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (status == 0)
        throw std::runtime_error("the server does not answer at " + root.toStdString() + ": "
                                 + reply->errorString().toStdString());
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A body that is not JSON is shown as it came.
    out() << (document.isNull() ? QString::fromUtf8(body)
                                : QString::fromUtf8(document.toJson(QJsonDocument::Indented)));
    out().flush();
    reply->deleteLater();
    // A refusal by the server gives 1, apart from the 2 that main returns when the command could
    // not be carried out.
    return status >= 200 && status < 300 ? 0 : 1;
}

} // namespace

// Reads the options, picks the mode and maps the outcome to an exit code. The modes report trouble
// by throwing, and the handler at the end prints the message and returns 2.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvo_devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The development server of the Tarvo check-in point."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("mode"),
                                 QStringLiteral("serve (default), totp <phone>, accounts, or ctl <command>"));
    parser.addOption({QStringLiteral("data-dir"), QStringLiteral("The data folder."), QStringLiteral("folder"),
                      DevServer::defaultDataFolder()});
    parser.addOption({QStringLiteral("cloud-port"), QStringLiteral("Port of the first cloud server (8480)."),
                      QStringLiteral("port")});
    parser.addOption({QStringLiteral("edge-port"), QStringLiteral("Port of the first branch edge server (8443)."),
                      QStringLiteral("port")});
    parser.addOption({QStringLiteral("services-port"),
                      QStringLiteral("Port of the directory, probe and downloads (8490)."), QStringLiteral("port")});
    parser.addOption({QStringLiteral("control-port"), QStringLiteral("Port of the control interface (8499)."),
                      QStringLiteral("port")});
    parser.addOption({QStringLiteral("quiet"),
                      QStringLiteral("Do not log requests, and leave the control token and the demo passwords out "
                                     "of the start banner.")});
    parser.addOption(
        {QStringLiteral("fresh"), QStringLiteral("Forget the kept state and start again with new demo data.")});
    parser.addOption(
        {QStringLiteral("wrong-digest"), QStringLiteral("ctl publish: name a digest that does not match.")});
    parser.addOption(
        {QStringLiteral("broken"), QStringLiteral("ctl environment: serve a word the point rejects, on purpose.")});
    // After the mode word everything is the mode's own (so "ctl clock -120" works);
    // the options that may follow it are picked out by hand.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // Handles --help and unknown options before the mode word by itself, ending the process there.
    parser.process(app);

    // Values given before the mode word are the starting point; the loop below can override the
    // folder and switch the two flags on, but not off.
    QString folder = parser.value(QStringLiteral("data-dir"));
    bool wrongDigest = parser.isSet(QStringLiteral("wrong-digest"));
    bool broken = parser.isSet(QStringLiteral("broken"));
    QStringList words;
    const QStringList given = parser.positionalArguments();
    // Takes the known options out of the words and keeps the order of the rest: "ctl publish 0.2.0
    // 18 --wrong-digest" leaves "ctl publish 0.2.0 18" and sets the flag.
    for (qsizetype i = 0; i < given.size(); ++i) {
        // Consumes the next word as the folder. As the very last word it has no value and stays
        // among the ordinary words.
        if (given[i] == QLatin1String("--data-dir") && i + 1 < given.size())
            folder = given[++i];
        else if (given[i].startsWith(QLatin1String("--data-dir=")))
            folder = given[i].mid(11);
        else if (given[i] == QLatin1String("--wrong-digest"))
            wrongDigest = true;
        else if (given[i] == QLatin1String("--broken"))
            broken = true;
        else
            words.append(given[i]);
    }
    const QString mode = words.value(0, QStringLiteral("serve"));
    try {
        if (mode == QLatin1String("serve")) {
            // After "serve", an option such as --quiet is just another word and would have no
            // effect, so it is refused instead of being ignored.
            if (words.size() > 1)
                throw std::runtime_error("options go before the mode word, e.g. tarvo_devserver --quiet");
            // Has to happen before serve() builds and starts the server, which is to begin with
            // new demo data.
            if (parser.isSet(QStringLiteral("fresh")))
                DevServer::forget(folder);
            return serve(parser, folder);
        }
        if (mode == QLatin1String("totp")) {
            if (words.size() < 2)
                throw std::runtime_error("totp needs a phone number");
            // A phone typed with spaces arrives as several words: "totp 555 01 02" is joined back
            // into "555 01 02".
            return totp(folder, words.mid(1).join(QLatin1Char(' ')));
        }
        if (mode == QLatin1String("accounts"))
            return accounts(folder);
        // The first word is "ctl" itself; what remains starts with the control command.
        if (mode == QLatin1String("ctl"))
            return control(folder, words.mid(1), wrongDigest, broken);
        throw std::runtime_error("unknown mode '" + mode.toStdString() + "'; try --help");
    } catch (const std::exception &error) {
        err() << "tarvo_devserver: " << error.what() << Qt::endl;
        return 2;
    }
}
