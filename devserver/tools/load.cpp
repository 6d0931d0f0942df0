// tarvo_devserver_load: a load run against a running development server, by hand (not a
// test). Binds one point with the first demo account, then has many clients ask for its
// shift code for a while, over kept-alive connections or with a new connection per
// request, from the cloud or the branch edge, and prints throughput, errors, latency
// percentiles and the server's memory before and after.
//
//   tarvo_devserver_load --data-dir D [--clients 300] [--seconds 30] [--target cloud|edge]
//                        [--mode keepalive|new]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Ends the program with status 2 when the file cannot be opened. Content that is not JSON gives an
// empty document, and the fields read from it come out empty.
QJsonDocument readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return QJsonDocument::fromJson(file.readAll());
}

// Sends one request and waits for its answer in a nested event loop, so the caller reads like
// plain sequential code. The HTTP status is not looked at: a failed connection or a body that is
// not a JSON object gives an empty object, and callers notice by the missing field.
QJsonObject call(QNetworkAccessManager &manager, const QByteArray &method, const QString &url,
                 const QByteArray &authorization, const QJsonObject &body = {})
{
    QNetworkRequest request{QUrl(url)};
    // Without a limit, a server that holds its answer would keep the loop below waiting; after ten
    // seconds without progress the request is aborted, which also emits finished.
    request.setTransferTimeout(10000);
    request.setRawHeader("Content-Type", "application/json");
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    QNetworkReply *reply = manager.sendCustomRequest(
        request, method, method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject out = QJsonDocument::fromJson(reply->readAll()).object();
    delete reply;
    return out;
}

// Reads the resident memory from Linux's /proc: "VmRSS:   51200 kB" loses its first six characters
// and the spaces, and the part before " kB" gives 51200. Returns -1 when there is no such process
// or line.
qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Shared by reference among all clients; everything runs on one thread's event loop, so no lock is
// needed. An answer other than 200 counts in both micros and errors, a socket error in errors
// only. Once running is false, no client sends a new request.
struct Totals {
    std::vector<qint64> micros;
    qint64 errors = 0;
    bool running = true;
};

// One client: ask, read the whole answer, ask again (on the same connection or a new one).
class Client {
public:
    Client(Totals &totals, quint16 port, bool tls, bool keepAlive, QByteArray request)
        : m_totals(totals)
        , m_port(port)
        , m_tls(tls)
        , m_keepAlive(keepAlive)
        , m_request(std::move(request))
    {
    }

    void start() { connectAndAsk(); }

private:
    // The clock starts before the connection does, so the first answer on a connection includes
    // the TCP and, on the edge, the TLS handshake. With a new connection per request that holds
    // for every sample.
    void connectAndAsk()
    {
        if (!m_totals.running)
            return;
        // Half an answer left from a broken connection must not run into the first answer of the
        // new one.
        m_received.clear();
        m_clock.start();
        if (m_tls) {
            auto *socket = new QSslSocket;
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            // The socket has to be in m_socket before hook(), which attaches its handlers to
            // whatever is there.
            m_socket.reset(socket);
            hook();
            QObject::connect(socket, &QSslSocket::encrypted, socket, [this] { m_socket->write(m_request); });
            socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_port);
        } else {
            m_socket = std::make_unique<QTcpSocket>();
            hook();
            QObject::connect(m_socket.get(), &QTcpSocket::connected, m_socket.get(),
                             [this] { m_socket->write(m_request); });
            m_socket->connectToHost(QStringLiteral("127.0.0.1"), m_port);
        }
        // Turns off the delay that TCP may put on small writes, which would otherwise show up in
        // the latencies.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    void hook()
    {
        QObject::connect(m_socket.get(), &QIODevice::readyRead, m_socket.get(), [this] { read(); });
        QObject::connect(m_socket.get(), &QAbstractSocket::errorOccurred, m_socket.get(),
                         [this](QAbstractSocket::SocketError) {
                             // A connection closed by the server arrives here too. The replacement
                             // waits for the next turn of the event loop, because the socket is
                             // still emitting this signal. There is no pause between attempts, so
                             // a server that refuses connections adds an error for each try.
                             ++m_totals.errors;
                             QTimer::singleShot(0, [this] { renew(); });
                         });
    }

    void renew()
    {
        // The handlers go first, so that abort() cannot call back into this client; then the
        // socket is given up to the event loop for deletion.
        if (m_socket) {
            m_socket->disconnect();
            m_socket->abort();
            m_socket.release()->deleteLater();
        }
        connectAndAsk();
    }

    // Called for each piece that arrives; returns until a whole answer is there. With the blank
    // line found at 120 and a Content-Length of 300, that takes 120 + 4 + 300 = 424 bytes. An
    // answer without that header counts as having no body.
    void read()
    {
        m_received += m_socket->readAll();
        const qsizetype end = m_received.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Header names may come in any case. This lowers the status line as well, hence the
        // lower-case "http/1.1 200" below.
        const QByteArray head = m_received.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        // 15 is the length of "content-length:". If it is the last header, no carriage return
        // follows, the computed length is negative and mid() takes the rest.
        const qsizetype length =
            at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (m_received.size() < end + 4 + length)
            return;
        if (!head.startsWith("http/1.1 200"))
            ++m_totals.errors;
        m_totals.micros.push_back(m_clock.nsecsElapsed() / 1000);
        m_received.remove(0, end + 4 + length);
        if (!m_totals.running)
            return;
        if (m_keepAlive) {
            // Restarted just before the write, so on a kept connection only the request and its
            // answer are timed.
            m_clock.start();
            m_socket->write(m_request);
            return;
        }
        // A polite end (close_notify over TLS), then a new connection.
        m_socket->disconnect();
        // With the handlers gone, the closing that follows is not counted as an error and does not
        // start a second renewal.
        m_socket->disconnectFromHost();
        QAbstractSocket *old = m_socket.release();
        QObject::connect(old, &QAbstractSocket::disconnected, old, &QObject::deleteLater);
        // Covers a server that does not finish the closing, and a socket that was already
        // disconnected before the line above could listen for it. The timer belongs to the socket
        // and goes with it if it is deleted earlier.
        QTimer::singleShot(2000, old, &QObject::deleteLater);
        connectAndAsk();
    }

    Totals &m_totals;
    quint16 m_port;
    bool m_tls;
    bool m_keepAlive;
    QByteArray m_request;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_received;
    QElapsedTimer m_clock;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("data-dir"), QStringLiteral("The running server's data folder."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("clients"), QStringLiteral("Clients at once (300)."), QStringLiteral("n"),
                      QStringLiteral("300")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Length of the run (30)."), QStringLiteral("s"),
                      QStringLiteral("30")});
    parser.addOption(
        {QStringLiteral("target"), QStringLiteral("cloud or edge."), QStringLiteral("where"), QStringLiteral("cloud")});
    parser.addOption({QStringLiteral("mode"), QStringLiteral("keepalive or new."), QStringLiteral("mode"),
                      QStringLiteral("keepalive")});
    parser.process(app);
    const QDir folder(parser.value(QStringLiteral("data-dir")));
    // Text that is not a number reads as 0 and becomes 1; 9000 becomes 5000.
    const int clients = qBound(1, parser.value(QStringLiteral("clients")).toInt(), 5000);
    const int seconds = qBound(1, parser.value(QStringLiteral("seconds")).toInt(), 3600);
    const bool edge = parser.value(QStringLiteral("target")) == QLatin1String("edge");
    // Only the exact word "new" changes the mode, as only "edge" changes the target; other values
    // fall back to the defaults.
    const bool keepAlive = parser.value(QStringLiteral("mode")) != QLatin1String("new");

    const QJsonObject addresses = readJson(folder.filePath(QStringLiteral("addresses.json"))).object();
    const QByteArray controlToken = "Bearer " + [&] {
        QFile f(folder.filePath(QStringLiteral("control.token")));
        f.open(QIODevice::ReadOnly);
        return f.readAll().trimmed();
    }();
    const QJsonObject first = readJson(folder.filePath(QStringLiteral("demo-accounts.json"))).array().at(0).toObject();
    const QString cloud = addresses.value("cloud").toObject().value("main").toString();

    QNetworkAccessManager manager;
    const QJsonObject signedIn = call(manager, "POST", cloud + QStringLiteral("/auth/login"), {},
                                      {{"login", first.value("phone")}, {"password", first.value("password")}});
    const QByteArray admin = "Bearer " + signedIn.value("accessToken").toString().toLatin1();
    const QJsonObject bound = call(manager, "POST", cloud + QStringLiteral("/devices/bind"), admin,
                                   {{"restaurantId", "br-abaya"}, {"kind", "CHECKIN_POINT"}, {"name", "Нагрузка"}});
    const QByteArray device = bound.value("deviceToken").toString().toLatin1();
    // A failed sign-in ends up here as well: it leaves an empty access token, the bind is then
    // refused, and no device token comes back.
    if (device.isEmpty()) {
        std::fprintf(stderr, "could not bind a point (has the first demo password changed?)\n");
        return 2;
    }
    const QString control = addresses.value("control").toString() + QStringLiteral("/control/status");
    const qint64 pid = call(manager, "GET", control, controlToken).value("pid").toInteger();
    const QUrl base(edge ? addresses.value("edge").toObject().value("br-abaya").toObject().value("url").toString()
                         : cloud);
    // Built once, so all clients send the same bytes with the same device token.
    const QByteArray request = "GET " + base.path().toLatin1()
        + "/shift-qr/current HTTP/1.1\r\nHost: 127.0.0.1\r\n"
          "Authorization: Device "
        + device + "\r\n\r\n";

    // Taken after signing in and binding, so what those cost the server is not counted as part of
    // the load.
    const qint64 before = residentKb(pid);
    // Declared before the clients, which hold a reference to it and must be destroyed first.
    Totals totals;
    std::vector<std::unique_ptr<Client>> running;
    for (int i = 0; i < clients; ++i) {
        running.push_back(
            std::make_unique<Client>(totals, static_cast<quint16>(base.port()), edge, keepAlive, request));
        running.back()->start();
    }
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    qint64 peak = before;
    QTimer sample;
    // Sampled twice a second, so a shorter spike can be missed. The timer goes on during the
    // settling time below, and the peak can still rise there.
    QObject::connect(&sample, &QTimer::timeout, [&] { peak = qMax(peak, residentKb(pid)); });
    sample.start(500);
    QTimer::singleShot(seconds * 1000, &loop, [&] {
        totals.running = false;
        loop.quit();
    });
    loop.exec();
    const double elapsed = double(wall.elapsed()) / 1000;
    // Destroys the clients with their current sockets; requests still under way count neither as
    // answers nor as errors.
    running.clear();
    // Let the server close what the clients left, then look at its memory again.
    QEventLoop settle;
    // Longer than the two seconds after which sockets given up by the clients are deleted at the
    // latest.
    QTimer::singleShot(3000, &settle, &QEventLoop::quit);
    settle.exec();
    const qint64 after = residentKb(pid);
    // Stays -1 when the status cannot be read or does not list the target.
    int open = -1;
    for (const QJsonValue &v : call(manager, "GET", control, controlToken).value("listeners").toArray()) {
        if (v.toObject().value("name").toString()
            == (edge ? QLatin1String("edge:br-abaya") : QLatin1String("cloud:main")))
            open = v.toObject().value("connections").toInt();
    }

    std::vector<qint64> &m = totals.micros;
    std::sort(m.begin(), m.end());
    // Takes the value at a fraction q of the sorted list, in milliseconds: of 1000 answers, 0.99 *
    // 999 = 989.01 picks index 989. An empty list gives 0.
    auto at = [&](double q) { return m.empty() ? 0.0 : double(m[size_t(q * double(m.size() - 1))]) / 1000; };
    std::printf("%s, %s, %d clients, %.1f s: %zu answers, %.0f/s, %lld errors, p50 %.2f ms, p99 %.2f ms; "
                "server memory %lld kB before, %lld kB peak, %lld kB after; %d connections open after\n",
                edge ? "edge" : "cloud", keepAlive ? "keep-alive" : "new connection per request", clients, elapsed,
                m.size(), double(m.size()) / elapsed, totals.errors, at(0.5), at(0.99), before, peak, after, open);
    return 0;
}
