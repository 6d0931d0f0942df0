// The logo's path language: any text either draws or is refused with TarvoPathError,
// nothing else.
#include "FuzzSupport.h"

#include "brand/TarvoPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const QPainterPath path = parseTarvoPath(fuzzText(data, size));
        (void)path.boundingRect();
    } catch (const TarvoPathError &) {
    }
    return 0;
}
