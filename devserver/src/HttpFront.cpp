#include "HttpFront.h"

#include "Clock.h"
#include "TlsSession.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <optional>

#include <QDir>

#if defined(__GLIBC__)
#  include <malloc.h>
#endif
#include <sys/resource.h>

namespace devserver {

namespace {

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 422: return "Unprocessable Content";
    case 423: return "Locked";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
    }
}

// Printable ASCII stays, everything else becomes an escape.
QString escaped(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\')
            out += QStringLiteral("\\\\");
        else if (byte == '\n')
            out += QStringLiteral("\\n");
        else if (byte == '\r')
            out += QStringLiteral("\\r");
        else if (byte == '\t')
            out += QStringLiteral("\\t");
        else if (byte < 0x20 || byte >= 0x7f)
            out += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        else
            out += QLatin1Char(c);
    }
    return out;
}

bool hasToken(const QByteArray &list, const char *token)
{
    for (const QByteArray &part : list.split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// One accepted connection: reads requests one after another, answers each in turn, and
// deletes itself when it closes, fails or runs out of time.
class HttpConnection : public QObject {
public:
    // `tls` when the connection is to be encrypted: the socket then carries its records.
    HttpConnection(HttpFront *front, QTcpSocket *socket, std::unique_ptr<TlsSession> tls)
        : QObject(front)
        , m_front(front)
        , m_socket(socket)
        , m_tls(std::move(tls))
    {
        ++m_front->m_open;
        m_front->m_connections.insert(this);
        socket->setParent(this);
        // The socket takes no more from the system than may wait; the rest stays with the
        // sender, held back by TCP.
        socket->setReadBufferSize(m_front->m_limits.waitingBytes);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { timedOut(); });
        connect(socket, &QAbstractSocket::readyRead, this, [this] { received(); });
        connect(socket, &QAbstractSocket::bytesWritten, this, [this] {
            if (m_outputFull && !outputFull()) {
                m_outputFull = false;
                serve();
            }
        });
        connect(socket, &QAbstractSocket::disconnected, this, [this] { finish(); });
        // A peer that closes ends the connection: it is closed in turn and released; one
        // that fails is dropped.
        connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError || m_closing)
                return close();
            m_closing = true;
            m_socket->disconnectFromHost();
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                return finish();
            m_closing = false;
            arm(1000);
        });
        if (m_tls) {
            m_handshaking = true;
            ++m_front->m_handshaking;
            arm(m_front->m_limits.handshakeMs);
        } else {
            arm(m_front->m_limits.idleMs);
        }
    }

    ~HttpConnection() override
    {
        endHandshake();
        if (m_front->m_budget)
            m_front->m_budget->give();
        if (--m_front->m_open == 0)
            m_front->idleSoon();
        m_front->m_connections.remove(this);
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }

    void close()
    {
        if (m_closing)
            return;
        m_closing = true;
        m_timer.stop();
        m_socket->abort();
        finish();
    }

private:
    enum class Stage { head, body, handling, held };

    void endHandshake()
    {
        if (m_handshaking) {
            m_handshaking = false;
            --m_front->m_handshaking;
        }
    }

    void arm(int ms) { m_timer.start(ms); }

    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_timer.stop();
        deleteLater();
    }

    bool reading() const
    {
        return !m_finished && !m_ending && !m_handshaking && (m_stage == Stage::head || m_stage == Stage::body);
    }

    bool outputFull() const { return m_socket->bytesToWrite() >= m_front->m_limits.unsentBytes; }

    // What the client sent that is not read yet: in the socket, and decrypted in the TLS
    // session.
    qint64 waiting() const { return m_socket->bytesAvailable() + (m_tls ? m_tls->pending() : 0); }

    // Bytes from the socket. While requests are read, they are read as far as they go;
    // otherwise they wait, within their bound: a client that sends past it while a request
    // is handled or held is closed. After the last answer, nothing more is read and what
    // comes is let go. A TLS session takes records during its handshake, and also while a
    // request is handled, so that the peer's close_notify is seen.
    void received()
    {
        if (m_finished)
            return;
        if (m_ending) {
            if (!m_tls)
                m_socket->readAll();
            else if (pullRecords(m_front->m_limits.waitingBytes))
                m_tls->read(m_tls->pending());
            return;
        }
        if (m_tls && !reading() && !pullRecords(m_front->m_limits.waitingBytes))
            return;
        if (reading())
            return serve();
        if (!m_handshaking && waiting() >= m_front->m_limits.waitingBytes)
            close();
    }

    // Records from the socket into the TLS session, until `plain` bytes of plaintext wait
    // or the socket has no more: the handshake goes on with them, and a close_notify from
    // the peer is answered with the server's own before the connection closes. False when
    // the connection ends.
    bool pullRecords(qint64 plain)
    {
        while (m_socket->bytesAvailable() > 0 && (m_handshaking || m_tls->pending() < plain)) {
            m_tls->receive(m_socket->read(m_handshaking ? m_socket->bytesAvailable() : plain - m_tls->pending()));
            sendRecords();
            const TlsSession::State state = m_tls->state();
            if (state == TlsSession::State::failed) {
                m_socket->flush(); // the alert, as far as it goes
                close();
                return false;
            }
            if (state == TlsSession::State::handshaking)
                continue;
            if (m_handshaking) {
                endHandshake();
                arm(m_front->m_limits.idleMs);
            }
            if (state == TlsSession::State::peerClosed) {
                if (m_ending)
                    return false;
                arm(1000); // a peer that never takes the answer cannot keep it
                endGracefully();
                return false;
            }
        }
        return true;
    }

    // Reads and answers the requests that are there, one after another, for as long as each
    // is answered at once: a loop, so that any number of pipelined requests takes the stack
    // of one. A request answered later comes back here through answer(); an answer given
    // while the loop runs only writes, and the loop goes on. Once the client leaves enough
    // answers untaken, the loop stops until it takes them.
    void serve()
    {
        if (m_serving)
            return;
        m_serving = true;
        while (reading()) {
            if (outputFull()) {
                m_outputFull = true;
                break;
            }
            if (!takeRequest())
                break;
            dispatch();
        }
        m_serving = false;
    }

    // The next whole request from the bytes read so far and those waiting; false when it
    // is not all there yet or was refused.
    bool takeRequest()
    {
        const FrontLimits &limits = m_front->m_limits;
        for (;;) {
            const qsizetype unread = m_buffer.size() - m_parsed;
            if (m_stage == Stage::head) {
                if (unread > 0 && !m_requestStarted) {
                    m_requestStarted = true;
                    arm(limits.requestMs);
                }
                const qsizetype end = m_buffer.indexOf("\r\n\r\n", m_parsed);
                if (end < 0) {
                    if (unread > limits.headerBytes) {
                        refuse(431, "the request's headers are too large");
                        return false;
                    }
                    if (!fill())
                        return false;
                    continue;
                }
                if (end + 4 - m_parsed > limits.headerBytes) {
                    refuse(431, "the request's headers are too large");
                    return false;
                }
                const QByteArray head = m_buffer.mid(m_parsed, end - m_parsed);
                m_parsed = end + 4;
                if (!readHead(head))
                    return false;
                m_stage = Stage::body;
                continue;
            }
            if (unread < m_bodyLength) {
                if (!fill())
                    return false;
                continue;
            }
            m_request.body = m_buffer.mid(m_parsed, m_bodyLength);
            m_parsed += m_bodyLength;
            return true;
        }
    }

    // More bytes into the buffer, up to one request of the largest size; false when none
    // came. What was parsed already goes first (all of it with its memory, so that an idle
    // connection keeps no large buffer), and only what is there is read.
    bool fill()
    {
        if (m_parsed == m_buffer.size())
            m_buffer.clear();
        else
            m_buffer.remove(0, m_parsed);
        m_parsed = 0;
        const qsizetype room = m_front->m_limits.headerBytes + m_front->m_limits.bodyBytes + 1 - m_buffer.size();
        if (room <= 0)
            return false;
        if (m_tls && !pullRecords(room))
            return false;
        const QByteArray more =
            m_tls ? m_tls->read(room) : m_socket->read(std::min<qint64>(room, m_socket->bytesAvailable()));
        m_buffer += more;
        return !more.isEmpty();
    }

    // The request line and headers; false when the request was refused.
    bool readHead(const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        m_request = DevRequest();
        m_keepAlive = false;
        if (first.size() != 3 || first[0].isEmpty() || !first[2].startsWith("HTTP/1.")) {
            refuse(400, "malformed request line");
            return false;
        }
        m_request.method = first[0];
        const bool http10 = first[2] == "HTTP/1.0";
        if (!http10 && first[2] != "HTTP/1.1") {
            refuse(505, "HTTP/1.0 and HTTP/1.1 only");
            return false;
        }
        const QUrl url = QUrl::fromEncoded(first[1], QUrl::TolerantMode);
        if (!first[1].startsWith('/') || !url.isValid()) {
            refuse(400, "malformed request target");
            return false;
        }
        m_request.path = url.path(QUrl::FullyDecoded);
        m_request.query = QUrlQuery(url);
        if (lines.size() - 1 > m_front->m_limits.headerCount) {
            refuse(431, "too many request headers");
            return false;
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0 || line.startsWith(' ') || line.startsWith('\t')) {
                refuse(400, "malformed header");
                return false;
            }
            m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        const QByteArray connection = m_request.header("Connection");
        m_keepAlive = http10 ? hasToken(connection, "keep-alive") : !hasToken(connection, "close");
        m_http10 = http10;
        if (!m_request.header("Transfer-Encoding").isEmpty()) {
            refuse(501, "chunked request bodies are not taken; send a Content-Length");
            return false;
        }
        m_bodyLength = 0;
        // Digits only, and every Content-Length the same: a length that two readers could
        // take differently would let one request hide another.
        std::optional<QByteArray> length;
        for (const auto &[name, value] : m_request.headers) {
            if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
                continue;
            const bool digits = !value.isEmpty()
                && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!digits || (length && *length != value)) {
                refuse(400, "malformed Content-Length");
                return false;
            }
            length = value;
        }
        if (length) {
            bool ok = false;
            const qlonglong value = length->toLongLong(&ok);
            if (!ok || value > m_front->m_limits.bodyBytes) {
                refuse(413, "the request's body is too large");
                return false;
            }
            m_bodyLength = static_cast<qsizetype>(value);
        }
        return true;
    }

    // An answer of the front itself, after which the connection closes: what follows in
    // the stream cannot be trusted to start a request.
    void refuse(int status, const char *why)
    {
        DevReply reply = errorReply(status,
                                    status == 413       ? QStringLiteral("PAYLOAD_TOO_LARGE")
                                        : status == 431 ? QStringLiteral("HEADERS_TOO_LARGE")
                                                        : QStringLiteral("BAD_REQUEST"),
                                    QString::fromLatin1(why));
        m_keepAlive = false;
        log(reply);
        write(reply);
    }

    void dispatch()
    {
        m_stage = Stage::handling;
        m_timer.stop();
        QPointer<HttpConnection> self(this);
        [](QPointer<HttpConnection> connection, HttpFront::Handler handler, DevRequest request,
           QString server) -> QCoro::Task<> {
            DevReply reply;
            const QString asked = QString::fromLatin1(request.method) + u' ' + request.path;
            std::optional<QString> failure;
            try {
                QCoro::Task<DevReply> handling = handler(std::move(request));
                reply = co_await std::move(handling);
            } catch (const std::exception &error) {
                failure = QString::fromUtf8(error.what());
            } catch (...) {
                failure = QStringLiteral("an error that is not a std::exception");
            }
            if (failure) {
                qWarning("%s: the handler of %s failed: %s", qPrintable(server), qPrintable(asked),
                         qPrintable(*failure));
                reply = errorReply(500, QStringLiteral("INTERNAL_ERROR"), QStringLiteral("the server failed"));
            }
            if (HttpConnection *open = connection.data(); open != nullptr)
                open->answer(reply);
        }(self, m_front->m_handler, m_request, m_front->m_name);
    }

    void answer(const DevReply &reply)
    {
        if (m_finished || m_ending)
            return;
        log(reply);
        if (reply.disposition == Disposition::drop)
            return close();
        if (reply.disposition == Disposition::hold) {
            m_stage = Stage::held; // the caller waits until its own time-out, or ours
            arm(m_front->m_limits.holdMs);
            return;
        }
        write(reply);
        if (!m_finished && m_keepAlive) {
            m_stage = Stage::head;
            m_requestStarted = false;
            arm(m_front->m_limits.idleMs);
            serve(); // what came meanwhile waits in the buffer, the socket or the TLS session
        }
    }

    void write(const DevReply &reply)
    {
        QByteArray out = (m_http10 ? "HTTP/1.0 " : "HTTP/1.1 ") + QByteArray::number(reply.status) + ' '
            + reasonOf(reply.status) + "\r\n";
        for (const auto &[name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        out += "Date: " + httpDate(m_front->m_now()) + "\r\n";
        const bool bodyless = reply.status == 204 || reply.status == 304;
        if (!bodyless)
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += m_keepAlive ? (m_http10 ? "Connection: keep-alive\r\n" : "") : "Connection: close\r\n";
        out += "\r\n";
        if (!bodyless && m_request.method != "HEAD")
            out += reply.body;
        send(out);
        if (!m_keepAlive) {
            m_stage = Stage::held;
            arm(m_front->m_limits.idleMs); // a client that never reads cannot keep it
            endGracefully();
        }
    }

    void send(const QByteArray &plain)
    {
        if (!m_tls) {
            m_socket->write(plain);
            return;
        }
        m_tls->write(plain);
        sendRecords();
    }

    void sendRecords()
    {
        const QByteArray records = m_tls->takeRecords();
        if (!records.isEmpty())
            m_socket->write(records);
    }

    // The end after the last answer, or after the peer's close_notify: a TLS connection
    // sends the server's close_notify after everything else, and the socket closes once
    // all of it is written.
    void endGracefully()
    {
        if (m_ending || m_finished)
            return;
        m_ending = true;
        if (m_tls) {
            m_tls->shutdown();
            sendRecords();
        }
        m_socket->disconnectFromHost();
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            finish();
    }

    // Out of time: a TLS connection past its handshake gets the server's close_notify as
    // it is dropped.
    void timedOut()
    {
        if (m_tls && !m_handshaking && !m_closing) {
            m_tls->shutdown();
            sendRecords();
            m_socket->flush();
        }
        close();
    }

    void log(const DevReply &reply) const
    {
        if (!m_front->m_logging)
            return;
        const QString outcome = reply.disposition == Disposition::drop ? QStringLiteral("dropped")
            : reply.disposition == Disposition::hold                   ? QStringLiteral("held")
                                                                       : QString::number(reply.status);
        const QString line = HttpFront::logLine(m_front->m_name, m_request.method, m_request.path, outcome);
        if (m_front->m_logSink)
            m_front->m_logSink(line);
        else
            QTextStream(stdout) << line << Qt::endl;
    }

    HttpFront *m_front;
    QTcpSocket *m_socket;
    std::unique_ptr<TlsSession> m_tls;
    QTimer m_timer;
    Stage m_stage = Stage::head;
    QByteArray m_buffer;
    qsizetype m_parsed = 0; // of m_buffer: the requests taken from it so far
    DevRequest m_request;
    qsizetype m_bodyLength = 0;
    bool m_keepAlive = true;
    bool m_http10 = false;
    bool m_requestStarted = false;
    bool m_handshaking = false;
    bool m_serving = false;    // serve() runs: an answer given meanwhile leaves the rest to it
    bool m_outputFull = false; // serving waits until the client takes its answers
    bool m_ending = false;     // closing after its last answer: nothing more is read or answered
    bool m_closing = false;
    bool m_finished = false;
};

int raiseOpenFilesLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    const qint64 soft = limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<int>::max() : qint64(limit.rlim_cur);
    const qint64 open =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    return int(std::clamp<qint64>(soft - open, 0, std::numeric_limits<int>::max()));
}

HttpFront::HttpFront(QString name, Handler handler, std::function<QDateTime()> now, QObject *parent)
    : QTcpServer(parent)
    , m_name(std::move(name))
    , m_handler(std::move(handler))
    , m_now(std::move(now))
{
    // Many clients connecting at once wait in the system's queue, not in a SYN retry.
    setListenBacklogSize(1024);
}

void HttpFront::idleSoon()
{
    // Once no connection is left for a moment, the heap's free pages go back to the
    // system: a burst of TLS connections leaves nothing behind.
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(this);
        m_idleTimer->setSingleShot(true);
        m_idleTimer->setInterval(1000);
        connect(m_idleTimer, &QTimer::timeout, this, [this] {
#if defined(__GLIBC__)
            if (m_open == 0)
                malloc_trim(0);
#endif
        });
    }
    m_idleTimer->start();
}

HttpFront::~HttpFront()
{
    close();
    // The connections count themselves off on the front; they go while it is whole.
    const QSet<HttpConnection *> connections = m_connections;
    qDeleteAll(connections);
}

HttpFront::Handler HttpFront::direct(std::function<DevReply(const DevRequest &)> handler)
{
    return [handler = std::move(handler)](DevRequest request) -> QCoro::Task<DevReply> {
        // Only the request's own copy is used: nothing captured is touched after a suspension.
        co_return handler(request);
    };
}

void HttpFront::setTlsIdentity(const QSslCertificate &certificate, const QSslKey &key)
{
    m_certificate = certificate;
    m_key = key;
    m_tlsContext = std::make_unique<TlsContext>(certificate, key);
    if (!m_tlsContext->isValid())
        qWarning("%s: the TLS certificate or key cannot be used; its connections are closed at once",
                 qPrintable(m_name));
}

QJsonObject HttpFront::statusJson() const
{
    return {{"name", m_name},
            {"listening", isListening()},
            {"port", serverPort()},
            {"tls", isTls()},
            {"connections", m_open},
            {"maxConnections", m_budget ? std::min(m_limits.connections, m_budget->total()) : m_limits.connections},
            {"handshaking", m_handshaking}};
}

QString HttpFront::logLine(const QString &front, const QByteArray &method, const QString &path, const QString &outcome)
{
    return front + QStringLiteral("  ") + escaped(method) + QLatin1Char(' ') + escaped(path.toUtf8())
        + QStringLiteral("  ") + outcome;
}

void HttpFront::incomingConnection(qintptr descriptor)
{
    // Sockets are taken here and never queued, so connections that stall (in a
    // handshake or a request) cannot stop the accepting of new ones.
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const bool room = m_open < m_limits.connections && (!m_budget || m_budget->take());
    std::unique_ptr<TlsSession> tls;
    if (room && isTls())
        tls = std::make_unique<TlsSession>(*m_tlsContext);
    if (!room || (tls && tls->state() == TlsSession::State::failed)) {
        if (room && m_budget)
            m_budget->give();
        socket->abort();
        delete socket;
        return;
    }
    // Answers go out as written, not held back waiting for the peer's acknowledgement.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    new HttpConnection(this, socket, std::move(tls));
}

} // namespace devserver
