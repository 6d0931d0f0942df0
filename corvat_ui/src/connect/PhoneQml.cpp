/*
 * Hands QML calls on to the free functions of Phone.h; the leading :: matters, since a bare
 * shownPhone would find the member and call itself without end.
 */
#include "PhoneQml.h"

#include "connect/Phone.h"

QVariantMap CorvatPhoneFormatter::formatEditUpdate(const QString &oldText, const QString &newText, int newCaret) const
{
    const CorvatPhoneEdit edit = formatPhoneEdit(oldText, newText, newCaret);
    return {{QStringLiteral("text"), edit.text}, {QStringLiteral("caret"), edit.caret}};
}

QString CorvatPhoneFormatter::shownPhone(const QString &text) const
{
    return ::shownPhone(text);
}

QString CorvatPhoneFormatter::normalizePhone(const QString &text) const
{
    return ::normalizePhone(text).value_or(QString());
}
