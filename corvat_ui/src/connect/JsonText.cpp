#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

std::optional<QJsonValue> decodeJson(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on the conversion to QString, so hasError has an answer only after this
    // line.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    // QJsonDocument reads only objects and arrays at the top; a one-element array
    // around the text reads any value, and anything that splits it is refused.
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    // The size test refuses empty input, which becomes "[]", and "1,2", which becomes two
    // elements.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

// A missing or null member gives no text and leaves ok alone. ok is only ever lowered, so a caller
// can set it to true once and check it after reading several members.
std::optional<QString> optionalText(const QJsonObject &object, const QString &key, bool &ok)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        ok = false;
        return std::nullopt;
    }
    return value.toString();
}
