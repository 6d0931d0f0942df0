/*
 * Builds the object as one growing string: each member is appended to m_members and done() puts
 * the braces round it. Both ways of adding end in raw(), which places the commas.
 */
#include "net/JsonWriter.h"

JsonWriter &JsonWriter::text(const QString &key, const std::optional<QString> &value)
{
    return raw(key, value ? quoted(*value) : QStringLiteral("null"));
}

JsonWriter &JsonWriter::raw(const QString &key, const QString &json)
{
    // A comma goes before each member but the first. The json text goes in unchecked, so it must
    // be one complete value.
    if (!m_members.isEmpty())
        m_members += QLatin1Char(',');
    m_members += quoted(key) + QLatin1Char(':') + json;
    return *this;
}

QString JsonWriter::done() const
{
    return QLatin1Char('{') + m_members + QLatin1Char('}');
}

QString JsonWriter::quoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            // Control characters, and surrogates (a lone one has no UTF-8 form), as escapes.
            if (c.unicode() < 0x20 || c.isSurrogate())
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}
