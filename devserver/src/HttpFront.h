#pragma once

#include "Http.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace devserver {

// Bounds of one listening front. Every connection ends: a TLS handshake, a request and
// the quiet time between requests each have a time-out, and a held request is closed
// after a while. What one connection keeps in memory is bounded too: the request being
// read, what the client sends meanwhile, and the answers the client has not taken yet.
struct FrontLimits {
    int handshakeMs = 5000;            // TLS handshake from accept to done
    int requestMs = 10000;             // from the first byte of a request to its last
    int idleMs = 75000;                // between requests on a kept-alive connection: past a point's 30 s and 60 s
    int holdMs = 60000;                // a request the server holds without answering
    qsizetype headerBytes = 16 * 1024; // request line and headers; more gets 431
    qsizetype bodyBytes = 1024 * 1024; // more gets 413
    int headerCount = 100;             // more gets 431
    int connections = 2000;            // open at once; a further one is closed at once
    // What may wait unread in the connection (its socket and TLS session) while a request
    // is handled or held; a client that sends this much meanwhile is closed.
    qsizetype waitingBytes = 64 * 1024;
    // Answers not yet taken by the client: past this, the connection reads no further
    // request until the client takes them.
    qsizetype unsentBytes = 256 * 1024;
};

class HttpConnection;
class TlsContext;

// The connections of every front of one process together, kept below what the open-files
// limit leaves: past it a connection is closed at once, rather than left unaccepted in
// the system's queue while the accepting fails for want of a descriptor.
class ConnectionBudget {
public:
    explicit ConnectionBudget(int total) : m_total(total) {}
    int total() const { return m_total; }
    bool take()
    {
        if (m_used >= m_total)
            return false;
        ++m_used;
        return true;
    }
    void give() { --m_used; }

private:
    int m_total;
    int m_used = 0;
};

// Raises the soft open-files limit of the process to the hard one, and returns how many
// descriptors are left under it now.
int raiseOpenFilesLimit();

// A small HTTP/1.1 server on one port (over TLS when given an identity): reads each
// request within the limits, hands it as a DevRequest to one handler and writes back its
// DevReply with a "date" header of the server's clock (or drops the connection, or never
// answers, as the reply says). Keep-alive unless the client asks to close; HTTP/1.0 closes
// unless it asks to keep alive.
class HttpFront : public QTcpServer {
    Q_OBJECT

public:
    using Handler = std::function<QCoro::Task<DevReply>(DevRequest)>;

    HttpFront(QString name, Handler handler, std::function<QDateTime()> now, QObject *parent = nullptr);
    ~HttpFront() override;

    // A plain handler that answers at once.
    static Handler direct(std::function<DevReply(const DevRequest &)> handler);

    const QString &name() const { return m_name; }
    void setLogging(bool on) { m_logging = on; }
    // Where the request log goes (standard output unless set).
    void setLogSink(std::function<void(const QString &)> sink) { m_logSink = std::move(sink); }
    void setLimits(const FrontLimits &limits) { m_limits = limits; }
    // Shared with the process's other fronts; none: the front's own cap only.
    void setBudget(ConnectionBudget *budget) { m_budget = budget; }
    const FrontLimits &limits() const { return m_limits; }
    // TLS with this identity from now on (connections already open keep theirs).
    void setTlsIdentity(const QSslCertificate &certificate, const QSslKey &key);
    bool isTls() const { return !m_certificate.isNull(); }
    const QSslCertificate &certificate() const { return m_certificate; }

    // What is open right now: connections, of them still in the TLS handshake, and
    // requests being handled.
    int connectionCount() const { return m_open; }
    int handshakeCount() const { return m_handshaking; }
    QJsonObject statusJson() const;

    // The line the request log writes: control characters and bytes outside printable
    // ASCII of the method and path are escaped (\n, \x1b, ...), so a path cannot forge a
    // line or move the terminal.
    static QString logLine(const QString &front, const QByteArray &method, const QString &path, const QString &outcome);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    friend class HttpConnection;
    void idleSoon();

    QString m_name;
    Handler m_handler;
    std::function<QDateTime()> m_now;
    bool m_logging = true;
    std::function<void(const QString &)> m_logSink;
    FrontLimits m_limits;
    ConnectionBudget *m_budget = nullptr;
    QSslCertificate m_certificate;
    QSslKey m_key;
    std::unique_ptr<TlsContext> m_tlsContext; // made once per identity, shared by its connections
    int m_open = 0;
    int m_handshaking = 0;
    QSet<HttpConnection *> m_connections;
    QTimer *m_idleTimer = nullptr;
};

} // namespace devserver
