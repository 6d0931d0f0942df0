#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include "TlsCert.h"

#include <chrono>
#include <memory>

class QTcpSocket;
class TestServerHttp;

// A scripted HTTP(S) server on 127.0.0.1 with a random port, for tests that use the
// real QNetworkAccessManager. Requests are parsed by Qt HTTP Server; answers are
// written as raw bytes on the connection, so any status, header order, a missing
// date or a head without its body can be sent.
//
//   TestServer server(TestServer::Tls::selfSigned);
//   server.on("GET", "/api/v1/me", TestServer::Reply::json(200, QJsonObject{{"ok", true}}));
//   server.queue("POST", "/x", TestServer::Reply::error(429, "TOO_MANY", "Подождите"));
//   ... request server.url("/api/v1/me") ...
//   server.requests().at(0).header("Accept") == "application/json"
//
// Matching: a scripted path without "?" matches the request's path whatever its
// query; a scripted path with "?" must equal path and query exactly. A queued reply
// (used once each, in order) wins over the repeating one set with on(); a request
// that matches neither gets 404 {"error":{"code":"NOT_FOUND",...}}.
//
// Note on Mode::drop: QNetworkAccessManager sends a request once more when the
// connection closes before any byte of an answer, so a dropped request usually
// arrives twice, and each arrival takes its own reply (use on() for a drop that
// must hold, or queue two drops).
class TestServer : public QObject {
    Q_OBJECT

public:
    // none: plain HTTP. selfSigned: a fresh self-signed leaf for 127.0.0.1 and
    // localhost (the branch edge server: not trusted, reached by its fingerprint).
    // authoritySigned: a leaf signed by the process-wide test authority (a "publicly
    // valid" server once trustTestAuthority() was called).
    enum class Tls { none, selfSigned, authoritySigned };

    struct Reply {
        enum class Mode {
            answer,        // status, headers and body (after `delay`)
            hang,          // accept the request and never answer
            drop,          // close the connection without answering (after `delay`)
            headThenStall, // status and headers announcing the body, then never the body
        };

        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json"; // empty: no Content-Type header
        // Extra headers, sent in this order after Content-Type, Content-Length and
        // Date. A "Date" here replaces the server's own date.
        QList<QPair<QByteArray, QByteArray>> headers;
        std::chrono::milliseconds delay{0};
        Mode mode = Mode::answer;

        static Reply json(int status, const QJsonValue &body);
        static Reply text(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
        static Reply empty(int status);
        // The servers' error body {"error":{"code","message","details"}}.
        static Reply error(int status, const QString &code, const QString &message, const QJsonObject &details = {});
        static Reply hang();
        static Reply drop();
        // The head announces Content-Length of `body` (at least 1), and no byte of it follows.
        static Reply headThenStall(int status = 200, const QByteArray &body = "{}");

        Reply withHeader(const QByteArray &name, const QByteArray &value) const;
        Reply withDelay(std::chrono::milliseconds wait) const;
    };

    struct Request {
        QByteArray method;                            // "GET", "POST", ...
        QString path;                                 // with the query: "/a/b?x=1"
        QList<QPair<QByteArray, QByteArray>> headers; // in the order received
        QByteArray body;

        // The first header of that name (case-insensitive); null when there is none.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        QJsonValue json() const; // the body parsed as JSON; undefined when it is not JSON
    };

    explicit TestServer(Tls tls = Tls::none, QObject *parent = nullptr);
    ~TestServer() override;

    QString origin() const;                 // "http://127.0.0.1:PORT" / "https://127.0.0.1:PORT"
    QString url(const QString &path) const; // origin() + path
    quint16 port() const;

    void on(const QByteArray &method, const QString &path, Reply reply);
    void queue(const QByteArray &method, const QString &path, Reply reply);

    const QList<Request> &requests() const;
    // The recorded requests with this method and path (query ignored).
    QList<Request> requestsTo(const QByteArray &method, const QString &path) const;
    void clearRequests();

    QSslCertificate certificate() const; // the TLS leaf; null without TLS
    QString fingerprint() const;         // TlsCert::fingerprint(certificate()); empty without TLS

    // The process-wide test authority, and making every QNetworkAccessManager of the
    // process trust it (adds it to QSslConfiguration::defaultConfiguration()).
    static QSslCertificate testAuthority();
    static void trustTestAuthority();
    // A server leaf for these hosts signed by the test authority.
    static TlsCert::Identity testAuthorityLeaf(const QStringList &hosts);

    // The "Date" header: the current time plus `shift` (negative: the server's clock
    // is behind), in the HTTP date form; or none at all.
    void setDateShift(std::chrono::milliseconds shift);
    void setSendDate(bool send);
    static QByteArray httpDate(const QDateTime &instant);

signals:
    void requestArrived();

private:
    friend class TestServerHttp;
    void handle(Request request, QTcpSocket *socket);
    Reply replyFor(const Request &request);
    QByteArray head(const Reply &reply, qsizetype contentLength) const;

    std::unique_ptr<TestServerHttp> m_http;
    Tls m_tls;
    quint16 m_port = 0;
    QSslCertificate m_certificate;
    QList<Request> m_requests;
    QHash<QByteArray, Reply> m_repeating; // key: method + ' ' + path
    QHash<QByteArray, QList<Reply>> m_queued;
    std::chrono::milliseconds m_dateShift{0};
    bool m_sendDate = true;
};

Q_DECLARE_METATYPE(TestServer::Reply)
