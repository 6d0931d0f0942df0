/*
 * Writes times as UTC text: an HTTP date with C-locale names, or ISO with milliseconds.
 */
#include "Clock.h"

#include <QLocale>
#include <QTimeZone>

namespace devserver {

QByteArray httpDate(const QDateTime &time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

QString isoTime(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace devserver
