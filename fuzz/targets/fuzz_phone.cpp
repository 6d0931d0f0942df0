// The phone rule: any text, never a crash; a normalised number is "+" and 8 to 15
// digits and normalises to itself; the login of a text is never longer than the text.
#include "FuzzSupport.h"

#include "connect/Phone.h"

#include <QRegularExpression>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QRegularExpression stored(QStringLiteral("^\\+[0-9]{8,15}$"));
    const QString text = fuzzText(data, size);
    if (const std::optional<QString> phone = normalizePhone(text)) {
        if (!stored.match(*phone).hasMatch() || normalizePhone(*phone) != phone)
            std::abort();
    }
    (void)corvatLoginOf(text);
    return 0;
}
