#include "KkCase.h"

#include <QStringView>

#include <cstdint>
#include <optional>

namespace {

struct Endings {
    QStringView word;
    QStringView ending[3]; // dative, ablative, locative
};

// For every possible last spoken word; no harmony is computed at run time.
constexpr Endings endingTable[] = {
    {u"нөл", {u"ге", u"ден", u"де"}},     {u"бір", {u"ге", u"ден", u"де"}},      {u"екі", {u"ге", u"ден", u"де"}},
    {u"үш", {u"ке", u"тен", u"те"}},      {u"төрт", {u"ке", u"тен", u"те"}},     {u"бес", {u"ке", u"тен", u"те"}},
    {u"алты", {u"ға", u"дан", u"да"}},    {u"жеті", {u"ге", u"ден", u"де"}},     {u"сегіз", {u"ге", u"ден", u"де"}},
    {u"тоғыз", {u"ға", u"дан", u"да"}},   {u"он", {u"ға", u"нан", u"да"}},       {u"жиырма", {u"ға", u"дан", u"да"}},
    {u"отыз", {u"ға", u"дан", u"да"}},    {u"қырық", {u"қа", u"тан", u"та"}},    {u"елу", {u"ге", u"ден", u"де"}},
    {u"алпыс", {u"қа", u"тан", u"та"}},   {u"жетпіс", {u"ке", u"тен", u"те"}},   {u"сексен", {u"ге", u"нен", u"де"}},
    {u"тоқсан", {u"ға", u"нан", u"да"}},  {u"жүз", {u"ге", u"ден", u"де"}},      {u"мың", {u"ға", u"нан", u"да"}},
    {u"миллион", {u"ға", u"нан", u"да"}}, {u"миллиард", {u"қа", u"тан", u"та"}}, {u"теңге", {u"ге", u"ден", u"де"}},
};

// The units digit 0-9 and the tens digit 1-9, as read aloud.
constexpr QStringView unitWords[] = {u"нөл", u"бір",  u"екі",  u"үш",    u"төрт",
                                     u"бес", u"алты", u"жеті", u"сегіз", u"тоғыз"};
constexpr QStringView tenWords[] = {u"он",    u"жиырма", u"отыз",   u"қырық", u"елу",
                                    u"алпыс", u"жетпіс", u"сексен", u"тоқсан"};

bool allAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The whole text as "h:mm" or "hh:mm" (ASCII digits): the minutes, or the hours when
// the minutes are zero. None when it is not a clock time.
std::optional<std::uint64_t> clockNumber(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 1 || colon > 2 || text.size() != colon + 3)
        return std::nullopt;
    const QStringView hours = text.left(colon);
    const QStringView minutes = text.mid(colon + 1);
    if (!allAsciiDigits(hours) || !allAsciiDigits(minutes))
        return std::nullopt;
    const std::uint64_t m = minutes.toULongLong();
    return m != 0 ? m : hours.toULongLong();
}

// The last word of n read aloud, from its lowest non-zero position.
QStringView lastWordOf(std::uint64_t n)
{
    if (n == 0)
        return u"нөл";
    if (n % 10 != 0)
        return unitWords[n % 10];
    if (n % 100 != 0)
        return tenWords[(n % 100) / 10 - 1];
    if (n % 1'000 != 0)
        return u"жүз";
    if (n % 1'000'000 != 0)
        return u"мың";
    if (n % 1'000'000'000 != 0)
        return u"миллион";
    return u"миллиард";
}

// The last spoken word of the text (a key of the ending table), or none.
std::optional<QStringView> _spoken(const QString &text)
{
    // 1.
    const QString trimmed = text.trimmed();
    // 2. An amount: the ending follows the currency word whatever the digits.
    if (trimmed.endsWith(u'₸'))
        return QStringView(u"теңге");
    // 3.
    std::optional<std::uint64_t> n = clockNumber(trimmed);
    // 4. Digit groups written with spaces join up.
    if (!n) {
        QString digits;
        digits.reserve(trimmed.size());
        for (const QChar c : trimmed) {
            if (!c.isSpace() && c != u'\u00A0' && c != u'\u202F')
                digits.append(c);
        }
        if (!allAsciiDigits(digits))
            return std::nullopt;
        bool ok = false;
        n = digits.toULongLong(&ok);
        // Too many digits for 64 bits: not read as a number.
        if (!ok)
            return std::nullopt;
    }
    // 5.
    return lastWordOf(*n);
}

} // namespace

QString kkCase(const QString &text, KkCase kase)
{
    // 1.
    const std::optional<QStringView> word = _spoken(text);
    if (!word)
        return text;
    // 2.
    for (const Endings &row : endingTable) {
        if (row.word == *word) {
            // 3.
            QString result = text;
            result += QStringView(u"-\u2060");
            result += row.ending[static_cast<int>(kase)];
            return result;
        }
    }
    return text;
}
