#pragma once

// A small HTTP proxy on loopback, as a branch's network has one in front of the
// internet: it serves CONNECT (the point's servers are https) to the address the test
// routes the named host and port to, on 127.0.0.1. A route either tunnels the bytes as
// they are, or stands for an https server itself: it answers the TLS handshake with a
// leaf of the test authority (TestServer::trustTestAuthority) and passes the plain
// HTTP on to a plain server, such as the development server's cloud. A target without a
// route is refused with 403, anything but CONNECT with 405, and the proxy never
// connects anywhere else. It can also refuse in the ways a real one does: closing at
// once, never answering, or asking for credentials the point does not have.
//
// ClosedRoute is the other half of "the direct route is blocked": a port on 127.0.0.1
// that drops every connection and counts them, to stand for a server the branch can
// reach only through its proxy.

#include "TlsCert.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <memory>

class TestProxy : public QObject {
    Q_OBJECT

public:
    enum class Mode {
        forward, // tunnels to the routed addresses
        close,   // closes every connection as soon as it comes
        silent,  // reads the request and never answers
        auth,    // answers 407: credentials required
    };

    explicit TestProxy(QObject *parent = nullptr);
    ~TestProxy() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>", as http_proxy names it.
    QString url() const;

    // CONNECT `hostPort` ("0.0.0.0:8443") reaches 127.0.0.1:`port`: as a tunnel, or as an
    // https server for the name or address in `hostPort` in front of a plain one.
    void route(const QString &hostPort, quint16 port);
    void routeTls(const QString &hostPort, quint16 port);

    // From now on, as a proxy started again: the tunnels open so far are cut.
    void setMode(Mode next);
    Mode mode() const { return m_mode; }
    // Every target asked for, in order: "CONNECT host:port".
    QStringList asked;

    struct Route {
        quint16 port = 0;
        std::shared_ptr<const TlsCert::Identity> tls; // none: a tunnel
    };

private:
    void cutTunnels();

    Mode m_mode = Mode::forward;
    std::unique_ptr<QTcpServer> m_server;
    QHash<QString, Route> m_routes;
};

class ClosedRoute : public QObject {
    Q_OBJECT

public:
    explicit ClosedRoute(QObject *parent = nullptr);
    quint16 port() const { return m_server.serverPort(); }
    int attempts = 0;

private:
    QTcpServer m_server;
};
