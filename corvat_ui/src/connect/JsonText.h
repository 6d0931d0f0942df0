#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Decodes bytes strictly as UTF-8 and parses them as one JSON value of any kind
// (object, array, text, number, true, false, null). Anything else gives none.
std::optional<QJsonValue> decodeJson(const QByteArray &bytes);

// A member that must be text when present: the text, none for absent or null, and
// false in `ok` for any other type (`ok` is never set to true here).
std::optional<QString> optionalText(const QJsonObject &object, const QString &key, bool &ok);
