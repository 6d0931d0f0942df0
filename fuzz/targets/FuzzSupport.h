#pragma once

#include "net/HttpExchange.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The fuzzer's bytes as a byte array (no copy) and as text (UTF-8, invalid sequences
// replaced, as Qt reads any text that comes over the network).
inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

inline QString fuzzText(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// A response of a server from the fuzzer's bytes: the first two bytes give the status
// (100 to 599), the text up to the first line end is the value of the header `name`
// (none when there is no line end), and the rest is the body.
inline HttpResponse fuzzResponse(const uint8_t *data, size_t size, const QByteArray &name)
{
    HttpResponse response;
    if (size < 2)
        return response;
    response.status = 100 + ((data[0] << 8) | data[1]) % 500;
    const QByteArray rest = fuzzBytes(data + 2, size - 2);
    const qsizetype end = rest.indexOf('\n');
    if (end < 0) {
        response.body = rest;
        return response;
    }
    response.headers.append({name, rest.left(end)});
    response.body = rest.mid(end + 1);
    return response;
}
