#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace devserver {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the services see it, free of sockets so tests can build it by hand.
struct DevRequest {
    QByteArray method = "GET";
    QString path; // the URL path, decoded
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;

    // The first header of that name (names compare case-insensitively), or empty.
    QByteArray header(const QByteArray &name) const;
    DevRequest &withHeader(const QByteArray &name, const QByteArray &value);
};

// What to do with a request: answer it, drop the connection without a word, or keep the
// connection open and never answer (the caller's time-out runs out).
enum class Disposition { answer, drop, hold };

struct DevReply {
    int status = 200;
    HeaderList headers;
    QByteArray body;
    Disposition disposition = Disposition::answer;

    QByteArray header(const QByteArray &name) const;
    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append({name, value}); }
    QJsonObject json() const; // the body as a JSON object (empty when it is not one)
};

DevReply jsonReply(int status, const QJsonObject &body);
DevReply textReply(int status, const QByteArray &contentType, const QByteArray &body);
// {"error": {"code", "message", "details"}}
DevReply errorReply(int status, const QString &code, const QString &message, const QJsonObject &details = {});
DevReply emptyReply(int status);

// A gateway in front of a server that is down: 502 with an HTML page.
DevReply gatewayPage();

// The body as a JSON object; none when it is not valid JSON or not an object.
std::optional<QJsonObject> jsonBody(const DevRequest &request);

} // namespace devserver
