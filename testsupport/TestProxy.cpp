/*
 * Listens on a loopback port picked by the system and gives each accepted socket to a link object,
 * unless the mode is to close at once. The link gathers the request head, notes the target, looks
 * it up in the routes and then copies bytes between client and upstream. On a TLS route it ends
 * the client's encryption itself, so the upstream gets plain bytes. Links refer to the proxy's
 * route table and target list, so they are deleted before those members go, and also when the mode
 * changes. A second, smaller listener drops and counts its connections.
 */
#include "TestProxy.h"

#include "TestServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslSocket>
#include <QUrl>

namespace {

constexpr qsizetype headLimit = 64 * 1024;

QByteArray answer(const QByteArray &status, const QByteArray &extra = {})
{
    return "HTTP/1.1 " + status + "\r\n" + extra + "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

// Accepts every connection as a QSslSocket, so that a tunnel can turn into TLS.
class SslCapableServer : public QTcpServer {
protected:
    // The default would create plain QTcpSocket objects. The cast to QSslSocket where links are
    // made relies on this override, and addPendingConnection is what lets nextPendingConnection
    // return the socket.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket);
        else
            delete socket;
    }
};

// One client connection: its CONNECT head, then the tunnel.
class ProxyLink : public QObject {
public:
    ProxyLink(QSslSocket *client, TestProxy::Mode mode, const QHash<QString, TestProxy::Route> &routes,
              QStringList &asked, QObject *parent)
        : QObject(parent)
        , m_client(client)
        , m_mode(mode)
        , m_routes(routes)
        , m_asked(asked)
    {
        // Moves the socket from the server to the link, so deleting the link closes the connection
        // too.
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, &ProxyLink::fromClient);
        connect(client, &QTcpSocket::disconnected, this, &ProxyLink::end);
    }

private:
    void fromClient()
    {
        const QByteArray bytes = m_client->readAll();
        if (m_upstream) {
            m_upstream->write(bytes);
            return;
        }
        if (m_headDone)
            return; // silent, refused, or the handshake before the upstream opens
        // The head may arrive in pieces, so they are joined until the blank line shows up. A
        // client that sends more than 65536 bytes without one is cut off.
        m_buffer += bytes;
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > headLimit)
                m_client->abort();
            return;
        }
        m_headDone = true;
        const QByteArray line = m_buffer.left(m_buffer.indexOf("\r\n"));
        const QList<QByteArray> request = line.split(' ');
        m_buffer.clear();
        if (request.size() != 3 || request.at(0) != "CONNECT")
            return refuse("405 Method Not Allowed");
        const QString hostPort = QString::fromLatin1(request.at(1));
        // Noted before the mode and the routes are looked at, so unanswered and refused targets
        // are listed as well.
        m_asked.append(QStringLiteral("CONNECT ") + hostPort);

        switch (m_mode) {
        case TestProxy::Mode::silent: return;
        case TestProxy::Mode::auth:
            return refuse("407 Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"branch\"\r\n");
        case TestProxy::Mode::close: // closed on arrival already
        case TestProxy::Mode::forward: break;
        }
        const auto routed = m_routes.constFind(hostPort);
        if (routed == m_routes.constEnd())
            return refuse("403 Forbidden");
        // A copy, because the connected handler runs later, when the table may have changed. Its
        // shared pointer keeps the certificate and key alive until then.
        const TestProxy::Route route = *routed;

        m_upstream = new QTcpSocket(this);
        connect(m_upstream, &QTcpSocket::readyRead, this, [this] { m_client->write(m_upstream->readAll()); });
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] { m_client->disconnectFromHost(); });
        connect(m_upstream, &QTcpSocket::errorOccurred, this, [this] {
            if (!m_answered)
                refuse("502 Bad Gateway");
            else
                m_client->disconnectFromHost();
        });
        connect(m_upstream, &QTcpSocket::connected, this, [this, route] {
            m_answered = true;
            // The 200 must go out in clear before encryption starts: the client begins its
            // handshake after reading it.
            m_client->write("HTTP/1.1 200 Connection established\r\n\r\n");
            if (route.tls) {
                m_client->setLocalCertificate(route.tls->certificate);
                m_client->setPrivateKey(route.tls->key);
                m_client->startServerEncryption();
            }
        });
        m_upstream->connectToHost(QHostAddress::LocalHost, route.port);
    }

    void refuse(const QByteArray &status, const QByteArray &extra = {})
    {
        m_answered = true;
        m_client->write(answer(status, extra));
        // Closes after the pending bytes are written; abort() here would discard the answer.
        m_client->disconnectFromHost();
    }

    void end()
    {
        if (m_upstream)
            m_upstream->abort();
        // Deferred, since this runs inside a signal of the client socket, which is a child of the
        // link.
        deleteLater();
    }

    QSslSocket *m_client;
    QPointer<QTcpSocket> m_upstream;
    const TestProxy::Mode m_mode;
    const QHash<QString, TestProxy::Route> &m_routes;
    QStringList &m_asked;
    QByteArray m_buffer;
    bool m_headDone = false;
    bool m_answered = false;
};

} // namespace

TestProxy::TestProxy(QObject *parent) : QObject(parent), m_server(std::make_unique<SslCapableServer>())
{
    connect(m_server.get(), &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *client = m_server->nextPendingConnection()) {
            if (m_mode == Mode::close) {
                client->abort();
                client->deleteLater();
                continue;
            }
            new ProxyLink(static_cast<QSslSocket *>(client), m_mode, m_routes, asked, this);
        }
    });
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("TestProxy: cannot listen on 127.0.0.1");
}

// The connections go first: they refer to the routes and the list of targets.
TestProxy::~TestProxy()
{
    cutTunnels();
}

void TestProxy::cutTunnels()
{
    // A copy of the list, as each deletion takes an entry out of children(). The server has no
    // parent and so is not among them.
    const QObjectList links = children();
    qDeleteAll(links);
}

void TestProxy::setMode(Mode next)
{
    // Links copy the mode when created. Setting it first and then cutting them leaves no link with
    // the old one.
    m_mode = next;
    cutTunnels();
}

quint16 TestProxy::port() const
{
    return m_server->serverPort();
}

QString TestProxy::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TestProxy::route(const QString &hostPort, quint16 port)
{
    m_routes.insert(hostPort, Route{port, nullptr});
}

void TestProxy::routeTls(const QString &hostPort, quint16 port)
{
    const QString host = hostPort.left(hostPort.lastIndexOf(QLatin1Char(':')));
    m_routes.insert(hostPort,
                    Route{port, std::make_shared<const TlsCert::Identity>(TestServer::testAuthorityLeaf({host}))});
}

ClosedRoute::ClosedRoute(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++attempts;
            socket->abort();
            socket->deleteLater();
        }
    });
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("ClosedRoute: cannot listen on 127.0.0.1");
}
