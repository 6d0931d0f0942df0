/*
 * Answers HTTP requests from a script and records them. Qt HTTP Server parses a request, the small
 * adapter class copies it into a plain record, and handle() chooses the reply, stores the record
 * and writes the answer as raw bytes, at once or after a delay. Replies are plain values made by
 * the factory functions and looked up by method and path. TLS is settled in the constructor,
 * before listening starts. The signing authority is shared by the whole process, while scripts,
 * records and date settings belong to one server.
 */
#include "TestServer.h"

#include "TlsCert.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>

namespace {

const QStringList localHosts{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")};

// Made on first use and kept until the process ends, so the leaves signed here share one issuer
// and trusting it once covers later servers too.
const TlsCert::Identity &authority()
{
    static const TlsCert::Identity identity = TlsCert::makeAuthority(QStringLiteral("Corvat test authority"));
    return identity;
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // A status missing from the list is still sent with its own number, for example "418 Status".
    default: return "Status";
    }
}

// Scripts and lookups both build their key here, for example "GET /a?x=1". The method is compared
// with its case, so scripts must use the upper-case names from methodName().
QByteArray scriptKey(const QByteArray &method, const QString &path)
{
    return method + ' ' + path.toUtf8();
}

QString withoutQuery(const QString &path)
{
    const qsizetype mark = path.indexOf(QLatin1Char('?'));
    return mark < 0 ? path : path.left(mark);
}

} // namespace

// Qt HTTP Server parses the requests (and runs TLS); every one goes to the TestServer.
class TestServerHttp : public QAbstractHttpServer {
public:
    explicit TestServerHttp(TestServer *owner) : m_owner(owner) {}

protected:
    // Copies what is needed out of the request, so the record can outlive it. Returning true tells
    // Qt that the request is taken care of, even when the answer comes later or not at all.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        TestServer::Request recorded;
        recorded.method = methodName(request.method());
        const QUrl url = request.url();
        // QUrl gives the path and query in decoded form, so "%C3%A9" is recorded and matched as
        // "é". Scripted paths must be written that way.
        recorded.path = url.path();
        if (url.hasQuery())
            recorded.path += QLatin1Char('?') + url.query();
        recorded.headers = request.headers();
        recorded.body = request.body();
        m_owner->handle(std::move(recorded), socket);
        return true;
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    TestServer *m_owner;
};

// --- Reply -------------------------------------------------------------------

TestServer::Reply TestServer::Reply::json(int status, const QJsonValue &body)
{
    Reply reply;
    reply.status = status;
    // QJsonDocument writes only objects and arrays; other values go inside an array
    // that is then cut away.
    const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
    // Compact output puts nothing but the two brackets around the value: "[5]" has 3 bytes, and 1
    // byte from position 1 is "5".
    reply.body = wrapped.mid(1, wrapped.size() - 2);
    return reply;
}

TestServer::Reply TestServer::Reply::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

TestServer::Reply TestServer::Reply::empty(int status)
{
    Reply reply;
    reply.status = status;
    // The default type is JSON. An empty one makes head() leave the header out.
    reply.contentType.clear();
    return reply;
}

TestServer::Reply TestServer::Reply::error(int status, const QString &code, const QString &message,
                                           const QJsonObject &details)
{
    return json(status,
                QJsonObject{{QStringLiteral("error"),
                             QJsonObject{{QStringLiteral("code"), code},
                                         {QStringLiteral("message"), message},
                                         {QStringLiteral("details"), details}}}});
}

TestServer::Reply TestServer::Reply::hang()
{
    Reply reply;
    reply.mode = Mode::hang;
    return reply;
}

TestServer::Reply TestServer::Reply::drop()
{
    Reply reply;
    reply.mode = Mode::drop;
    return reply;
}

// The body serves for its length alone; handle() does not write it.
TestServer::Reply TestServer::Reply::headThenStall(int status, const QByteArray &body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.mode = Mode::headThenStall;
    return reply;
}

// Works on a copy, so calls can be chained and a shared reply stays as it was. The header is
// appended, so adding the same name twice sends both.
TestServer::Reply TestServer::Reply::withHeader(const QByteArray &name, const QByteArray &value) const
{
    Reply reply = *this;
    reply.headers.append({name, value});
    return reply;
}

TestServer::Reply TestServer::Reply::withDelay(std::chrono::milliseconds wait) const
{
    Reply reply = *this;
    reply.delay = wait;
    return reply;
}

// --- Request -----------------------------------------------------------------

QByteArray TestServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a header sent with an empty value from one that was not sent, which the value from
// header() hardly shows.
bool TestServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QJsonValue TestServer::Request::json() const
{
    QJsonParseError error{};
    // The brackets let a bare value such as 5 parse as a document. They would also let "1,2"
    // through as two elements and an empty body as none, so the size must be exactly 1.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + body + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return document.array().at(0);
}

// --- TestServer ----------------------------------------------------------------

TestServer::TestServer(Tls tls, QObject *parent)
    : QObject(parent)
    , m_http(std::make_unique<TestServerHttp>(this))
    , m_tls(tls)
{
    if (tls != Tls::none) {
        const TlsCert::Identity leaf =
            tls == Tls::selfSigned ? TlsCert::makeSelfSigned(localHosts) : TlsCert::makeSigned(authority(), localHosts);
        m_certificate = leaf.certificate;
        // Has to come before listen(), so that the port speaks TLS from its first connection.
        m_http->sslSetup(leaf.certificate, leaf.key);
    }
    m_port = m_http->listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        throw std::runtime_error("TestServer: cannot listen on 127.0.0.1");
}

// Defined here because the header only declares TestServerHttp, and the unique_ptr needs the
// complete type to delete it.
TestServer::~TestServer() = default;

QString TestServer::origin() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls == Tls::none ? "http" : "https").arg(m_port);
}

QString TestServer::url(const QString &path) const
{
    return origin() + path;
}

quint16 TestServer::port() const
{
    return m_port;
}

// A second call with the same method and path replaces the reply; queue() adds to a list instead.
void TestServer::on(const QByteArray &method, const QString &path, Reply reply)
{
    m_repeating.insert(scriptKey(method, path), std::move(reply));
}

void TestServer::queue(const QByteArray &method, const QString &path, Reply reply)
{
    m_queued[scriptKey(method, path)].append(std::move(reply));
}

// A reference to the live list: later requests extend it and clearRequests() empties it, so copy
// what must last.
const QList<TestServer::Request> &TestServer::requests() const
{
    return m_requests;
}

// The query is cut from the recorded path but not from the argument, so asking for "/p?x=1" finds
// nothing; ask for "/p".
QList<TestServer::Request> TestServer::requestsTo(const QByteArray &method, const QString &path) const
{
    QList<Request> found;
    for (const Request &request : m_requests) {
        if (request.method == method && withoutQuery(request.path) == path)
            found.append(request);
    }
    return found;
}

void TestServer::clearRequests()
{
    m_requests.clear();
}

QSslCertificate TestServer::certificate() const
{
    return m_certificate;
}

QString TestServer::fingerprint() const
{
    return m_certificate.isNull() ? QString() : TlsCert::fingerprint(m_certificate);
}

QSslCertificate TestServer::testAuthority()
{
    return authority().certificate;
}

TlsCert::Identity TestServer::testAuthorityLeaf(const QStringList &hosts)
{
    return TlsCert::makeSigned(authority(), hosts);
}

void TestServer::trustTestAuthority()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Without this check each call would add the certificate again. The change lasts for the rest
    // of the process, as nothing here takes it back.
    if (configuration.caCertificates().contains(authority().certificate))
        return;
    configuration.addCaCertificate(authority().certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void TestServer::setDateShift(std::chrono::milliseconds shift)
{
    m_dateShift = shift;
}

void TestServer::setSendDate(bool send)
{
    m_sendDate = send;
}

QByteArray TestServer::httpDate(const QDateTime &instant)
{
    // The C locale keeps day and month names English on any system. GMT is literal text, so the
    // instant is turned to UTC first: 10:49:37 at +02:00 becomes 08:49:37 GMT.
    return QLocale::c().toString(instant.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

TestServer::Reply TestServer::replyFor(const Request &request)
{
    // The full path is tried before the one without its query, and at each step the queue before
    // the repeating reply. So for "/q?x=1" a repeating reply for exactly that beats a queued one
    // for "/q".
    for (const QString &path : {request.path, withoutQuery(request.path)}) {
        const QByteArray key = scriptKey(request.method, path);
        auto queued = m_queued.find(key);
        // A used-up list stays in the hash, hence the test for empty. Taking the first entry uses
        // it up, so one request must call this just once.
        if (queued != m_queued.end() && !queued->isEmpty())
            return queued->takeFirst();
        auto repeating = m_repeating.constFind(key);
        if (repeating != m_repeating.constEnd())
            return *repeating;
    }
    return Reply::error(
        404, QStringLiteral("NOT_FOUND"),
        QStringLiteral("No reply scripted for %1 %2").arg(QString::fromLatin1(request.method), request.path));
}

// The length is passed in rather than taken from the reply, because a stalled answer announces a
// body that is not sent.
QByteArray TestServer::head(const Reply &reply, qsizetype contentLength) const
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        text += "Content-Type: " + reply.contentType + "\r\n";
    text += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    bool ownDate = false;
    for (const auto &header : reply.headers)
        ownDate = ownDate || header.first.compare("date", Qt::CaseInsensitive) == 0;
    // The time is read when the head is built, so a delayed reply carries the moment of sending
    // plus the shift. A scripted Date goes out even when the server's own is switched off.
    if (m_sendDate && !ownDate)
        text += "Date: " + httpDate(QDateTime::currentDateTimeUtc().addMSecs(m_dateShift.count())) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        text += name + ": " + value + "\r\n";
    return text + "\r\n";
}

void TestServer::handle(Request request, QTcpSocket *socket)
{
    // Must come before the append, which moves the request away.
    const Reply reply = replyFor(request);
    m_requests.append(std::move(request));

    // The connection may close (and its socket go) before a late answer is due.
    const QPointer<QTcpSocket> connection(socket);
    // Holds its own copy of the reply, since it may run after handle() has returned and the script
    // has changed.
    auto answer = [this, reply, connection] {
        if (!connection)
            return;
        switch (reply.mode) {
        case Reply::Mode::answer: connection->write(head(reply, reply.body.size()) + reply.body); break;
        case Reply::Mode::headThenStall:
            // Announces at least 1 byte: with a length of 0 the client would take the response as
            // complete instead of waiting.
            connection->write(head(reply, std::max<qsizetype>(reply.body.size(), 1)));
            break;
        case Reply::Mode::drop: connection->abort(); break;
        case Reply::Mode::hang: break;
        }
    };
    if (reply.mode != Reply::Mode::hang) {
        // With the server as context, a pending answer is dropped if the server is destroyed
        // first.
        if (reply.delay.count() > 0)
            QTimer::singleShot(reply.delay, this, answer);
        else
            answer();
    }
    // Sent for each request, hanging ones included. The request is already in requests() by then,
    // but a delayed answer has not been written yet.
    emit requestArrived();
}
