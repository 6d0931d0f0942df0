// A palette and hex colours from outside: any body, never a crash; a palette that is
// read is written and read again as the same five colours.
#include "FuzzSupport.h"

#include "net/JsonText.h"
#include "theme/BrandPalette.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    (void)parseHexColor(QString::fromUtf8(bytes));
    const std::optional<QJsonValue> value = decodeJson(bytes);
    if (!value)
        return 0;
    const std::optional<BrandPalette> palette = BrandPalette::fromJson(*value);
    if (!palette)
        return 0;
    // Written as its text, and read back from it.
    const std::optional<QJsonValue> written = decodeJson(palette->toJson().bytes());
    const std::optional<BrandPalette> back = written ? BrandPalette::fromJson(*written) : std::nullopt;
    if (!back || back->color() != palette->color() || back->soft() != palette->soft()
        || back->onSoft() != palette->onSoft() || back->darkAccent() != palette->darkAccent()
        || back->darkSoft() != palette->darkSoft())
        std::abort();
    return 0;
}
