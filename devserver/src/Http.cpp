/*
 * Builds and reads requests and replies as plain values, with no network access. The JSON and HTML
 * replies go through textReply(), and both header lookups share one search.
 */
#include "Http.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace devserver {

namespace {
// The first match wins. A missing header and one with an empty value look the same to the caller.
QByteArray headerIn(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}
} // namespace

QByteArray DevRequest::header(const QByteArray &name) const
{
    return headerIn(headers, name);
}

// Appends and never replaces, so a second value under the same name is not what header() returns.
DevRequest &DevRequest::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

QByteArray DevReply::header(const QByteArray &name) const
{
    return headerIn(headers, name);
}

// Invalid JSON and an array both give an empty object; jsonBody() is the one that tells these
// apart from {}.
QJsonObject DevReply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

DevReply jsonReply(int status, const QJsonObject &body)
{
    return textReply(status, "application/json; charset=utf-8", QJsonDocument(body).toJson(QJsonDocument::Compact));
}

DevReply textReply(int status, const QByteArray &contentType, const QByteArray &body)
{
    DevReply reply;
    reply.status = status;
    reply.addHeader("Content-Type", contentType);
    reply.body = body;
    return reply;
}

// Without details the reply still carries "details": {}, so readers can rely on the key.
DevReply errorReply(int status, const QString &code, const QString &message, const QJsonObject &details)
{
    return jsonReply(status,
                     QJsonObject{{QStringLiteral("error"),
                                  QJsonObject{{QStringLiteral("code"), code},
                                              {QStringLiteral("message"), message},
                                              {QStringLiteral("details"), details}}}});
}

DevReply emptyReply(int status)
{
    DevReply reply;
    reply.status = status;
    return reply;
}

// HTML on purpose: json() on it gives an empty object, with no error code to read.
DevReply gatewayPage()
{
    return textReply(502, "text/html; charset=utf-8",
                     "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>"
                     "<body><center><h1>502 Bad Gateway</h1></center><hr><center>gateway</center></body></html>\n");
}

// An empty body, "[]" and "3" give none, while "{}" gives an empty object.
std::optional<QJsonObject> jsonBody(const DevRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace devserver
