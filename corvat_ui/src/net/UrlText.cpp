/*
 * Cuts the slashes ending an address; "/" alone becomes empty.
 */
#include "UrlText.h"

#include <QRegularExpression>

QString withoutTrailingSlashes(QString text)
{
    static const QRegularExpression trailing(QStringLiteral("/+$"));
    return text.remove(trailing);
}
