#pragma once

#include <QString>

#include <optional>

// Compact JSON text written member by member, so that the members keep the order they
// are added in (QJsonObject sorts them by name).
//
//   JsonWriter w;
//   w.text("companyId", id).object("palette", palette).text("version", version);
//   w.done() == R"({"companyId":"c-1","palette":{...},"version":"7"})"
class JsonWriter {
public:
    // A text member; JSON null for none.
    JsonWriter &text(const QString &key, const std::optional<QString> &value);
    // A member whose value is JSON text already (an object written by another writer).
    JsonWriter &raw(const QString &key, const QString &json);
    // The object.
    QString done() const;

    // A text as a JSON string: quotes, backslashes, control characters and surrogates
    // escaped, so that any text reads back the same.
    static QString quoted(const QString &text);

private:
    QString m_members;
};
