// The strict JSON reader every answer body goes through: any bytes, never a crash; a
// value it accepts survives being written and read again unchanged.
#include "FuzzSupport.h"

#include "net/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QJsonValue> value = decodeJson(fuzzBytes(data, size));
    if (!value || !(value->isObject() || value->isArray()))
        return 0;
    const QByteArray again = value->isObject() ? QJsonDocument(value->toObject()).toJson(QJsonDocument::Compact)
                                               : QJsonDocument(value->toArray()).toJson(QJsonDocument::Compact);
    const std::optional<QJsonValue> back = decodeJson(again);
    if (!back || *back != *value)
        std::abort();
    return 0;
}
