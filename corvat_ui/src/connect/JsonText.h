#pragma once

#include <QByteArray>
#include <QJsonValue>

#include <optional>

// Decodes bytes strictly as UTF-8 and parses them as one JSON value of any kind
// (object, array, text, number, true, false, null). Anything else gives none.
std::optional<QJsonValue> decodeJson(const QByteArray &bytes);
