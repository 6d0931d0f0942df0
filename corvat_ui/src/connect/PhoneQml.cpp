/*
 * Wraps the phone rules in methods that use plain strings and a variant map.
 */
#include "PhoneQml.h"

#include "connect/Phone.h"

QVariantMap CorvatPhoneRules::formatEditUpdate(const QString &oldText, const QString &newText, int newCaret) const
{
    const CorvatPhoneEdit edit = CorvatPhoneFormatter::formatEditUpdate(oldText, newText, newCaret);
    return {{QStringLiteral("text"), edit.text}, {QStringLiteral("caret"), edit.caret}};
}

QString CorvatPhoneRules::shownPhone(const QString &text) const
{
    // Without the leading "::" the method would call itself.
    return ::shownPhone(text);
}

QString CorvatPhoneRules::normalizePhone(const QString &text) const
{
    // Text that is not a phone number gives an empty string.
    return ::normalizePhone(text).value_or(QString());
}
