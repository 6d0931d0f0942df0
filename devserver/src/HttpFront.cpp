#include "HttpFront.h"

#include "Clock.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

namespace devserver {

namespace {

QByteArray methodText(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

} // namespace

HttpFront::HttpFront(QString name, Handler handler, std::function<QDateTime()> now, QObject *parent)
    : QAbstractHttpServer(parent), m_name(std::move(name)), m_handler(std::move(handler)), m_now(std::move(now))
{
}

bool HttpFront::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    DevRequest in;
    in.method = methodText(request.method());
    in.path = request.url().path();
    in.query = request.query();
    in.headers = request.headers();
    in.body = request.body();

    const DevReply out = m_handler(in);

    // Only the method, the path and the outcome are logged: never a query, a header or
    // a body, which carry tokens and passwords.
    if (m_logging) {
        const QString outcome = out.disposition == Disposition::drop   ? QStringLiteral("dropped")
            : out.disposition == Disposition::hold                    ? QStringLiteral("held")
                                                                       : QString::number(out.status);
        QTextStream(stdout) << m_name << "  " << in.method << ' ' << in.path << "  " << outcome << Qt::endl;
    }

    if (out.disposition == Disposition::drop) {
        QTimer::singleShot(0, socket, [socket] { socket->abort(); });
        return true;
    }
    if (out.disposition == Disposition::hold)
        return true; // the caller waits until its own time-out

    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(out.status));
    for (const auto &[name, value] : out.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Date", httpDate(m_now()));
    if (out.status != 204 && out.status != 304)
        responder.writeHeader("Content-Length", QByteArray::number(out.body.size()));
    responder.writeBody(out.body);
    return true;
}

void HttpFront::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // Every request is handled above.
}

} // namespace devserver
