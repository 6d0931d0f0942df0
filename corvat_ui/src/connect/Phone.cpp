#include "connect/Phone.h"

#include <QRegularExpression>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The characters a typed phone number may hold: digits, white space, "(", ")", "+", "-", ".".
bool isPhoneCharacter(QChar c)
{
    return isAsciiDigit(c) || c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('+')
        || c == QLatin1Char('-') || c == QLatin1Char('.');
}

} // namespace

std::optional<QString> normalizePhone(const QString &text)
{
    // 1. Trim; empty gives none.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    // 2. Any other character than a digit, white space, "(", ")", "+", "-" or "." gives none.
    for (const QChar c : trimmed) {
        if (!isPhoneCharacter(c))
            return std::nullopt;
    }

    // 3. A "+" anywhere but at the first position gives none.
    if (trimmed.lastIndexOf(QLatin1Char('+')) > 0)
        return std::nullopt;

    // 4. The digits alone.
    QString digits;
    for (const QChar c : trimmed) {
        if (isAsciiDigit(c))
            digits.append(c);
    }

    // 5. Without a leading "+": eleven digits after 8 or 7, or ten digits.
    if (!trimmed.startsWith(QLatin1Char('+'))) {
        if (digits.size() == 11 && (digits.startsWith(QLatin1Char('8')) || digits.startsWith(QLatin1Char('7'))))
            return QStringLiteral("+7") + digits.right(10);
        if (digits.size() == 10)
            return QStringLiteral("+7") + digits;
        return std::nullopt;
    }

    // 6. With a leading "+": 8 to 15 digits not beginning with 0.
    if (digits.size() >= 8 && digits.size() <= 15 && !digits.startsWith(QLatin1Char('0')))
        return QStringLiteral("+") + digits;
    return std::nullopt;
}

QString corvatLoginOf(const QString &text)
{
    if (const auto phone = normalizePhone(text))
        return *phone;
    return text.trimmed();
}

QString shownPhone(const QString &text)
{
    static const QRegularExpression kazakh(QStringLiteral("^\\+7(\\d{3})(\\d{3})(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch match = kazakh.match(text);
    if (!match.hasMatch())
        return text;
    return QStringLiteral("+7 %1 %2 %3 %4")
        .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4));
}

CorvatPhoneEdit formatPhoneEdit(const QString &oldText, const QString &newText, int newCaret)
{
    Q_UNUSED(oldText)
    const CorvatPhoneEdit asTyped{newText, newCaret};
    // 1.
    const std::optional<QString> phone = normalizePhone(newText);
    if (!phone)
        return asTyped;
    // 2.
    if (!phone->startsWith(QStringLiteral("+7")) || phone->size() != 12)
        return asTyped;
    // 3. Ten digits without "+" may still grow into an 8 or 7 number: wait for the next one.
    const QString trimmed = newText.trimmed();
    if (!trimmed.startsWith(QLatin1Char('+'))) {
        qsizetype digits = 0;
        for (const QChar c : trimmed)
            digits += isAsciiDigit(c);
        if (digits == 10)
            return asTyped;
    }
    // 4.
    const QString shown = shownPhone(*phone);
    if (shown == newText)
        return asTyped;
    return {shown, int(shown.size())};
}
