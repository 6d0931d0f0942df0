#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

std::optional<QJsonValue> decodeJson(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    // QJsonDocument reads only objects and arrays at the top; a one-element array
    // around the text reads any value, and anything that splits it is refused.
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}
