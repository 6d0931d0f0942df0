/*
 * Converts between JSON bytes and Qt's JSON values, including single values at the top level.
 * OrderedJson turns each member into text as it is added and joins the texts in that order,
 * because QJsonObject keeps its keys sorted instead.
 */
#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

std::optional<QJsonValue> decodeJson(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString, so hasError() means something only after this
    // line. A leading byte order mark is dropped here too.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    // QJsonDocument reads only objects and arrays at the top; a one-element array
    // around the text reads any value, and anything that splits it is refused.
    QJsonParseError error{};
    // `5` is read as `[5]` and gives 5; `1,2` gives two elements and an empty body gives zero, so
    // both are refused.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

std::optional<QString> optionalText(const QJsonObject &object, const QString &key, bool &ok)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        // ok is only ever cleared, so the caller sets it to true first and can check it once after
        // several reads.
        ok = false;
        return std::nullopt;
    }
    return value.toString();
}

QByteArray jsonValueText(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument writes only arrays and objects; the brackets are cut away.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The string a is written as `["a"]`, five bytes; the three from index 1 are `"a"`.
    return wrapped.mid(1, wrapped.size() - 2);
}

OrderedJson &OrderedJson::add(const QString &key, const QJsonValue &value)
{
    // A key added twice is written twice, not replaced.
    m_members.append({key, jsonValueText(value)});
    return *this;
}

OrderedJson &OrderedJson::add(const QString &key, const std::optional<QString> &text)
{
    return add(key, text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null));
}

OrderedJson &OrderedJson::add(const QString &key, const OrderedJson &object)
{
    // The nested object is written out now; members added to it later do not appear here.
    m_members.append({key, object.bytes()});
    return *this;
}

QByteArray OrderedJson::bytes() const
{
    QByteArray out("{");
    for (const auto &[key, value] : m_members) {
        // A size above 1 means a member already follows the brace; with no members the result is
        // `{}`.
        if (out.size() > 1)
            out += ',';
        out += jsonValueText(QJsonValue(key));
        out += ':';
        out += value;
    }
    out += '}';
    return out;
}

QJsonObject OrderedJson::toObject() const
{
    return QJsonDocument::fromJson(bytes()).object();
}
