#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Decodes bytes strictly as UTF-8 and parses them as one JSON value of any kind
// (object, array, text, number, true, false, null). Anything else gives none.
std::optional<QJsonValue> decodeJson(const QByteArray &bytes);

// A JSON object written with its members in the order they are added, for the records
// whose text form fixes an order (QJsonObject writes its keys sorted). Compact UTF-8,
// the values written as QJsonDocument writes them.
//   OrderedJson().add("color", "#15803D").add("soft", "#E5F3EA").text()
//   == R"({"color":"#15803D","soft":"#E5F3EA"})"
class OrderedJson {
public:
    OrderedJson &add(const QString &key, const QJsonValue &value);
    // Text, or null when there is none.
    OrderedJson &add(const QString &key, const std::optional<QString> &text);
    OrderedJson &add(const QString &key, const QString &text) { return add(key, QJsonValue(text)); }
    OrderedJson &add(const QString &key, const char *text) { return add(key, QString::fromUtf8(text)); }
    OrderedJson &add(const QString &key, const OrderedJson &object);

    QByteArray bytes() const;
    QString text() const { return QString::fromUtf8(bytes()); }
    // The same members in a QJsonObject (whose order is its own).
    QJsonObject toObject() const;

private:
    QList<QPair<QString, QByteArray>> m_members; // key, value as JSON text
};

// Any JSON value as compact JSON text ("null", "1", "\"a\"", "[1]", "{}").
QByteArray jsonValueText(const QJsonValue &value);

// A member that must be text when present: the text, none for absent or null, and
// false in `ok` for any other type (`ok` is never set to true here).
std::optional<QString> optionalText(const QJsonObject &object, const QString &key, bool &ok);
