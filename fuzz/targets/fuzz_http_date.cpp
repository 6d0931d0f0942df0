// The server's "date" header in any of its three forms: never a crash, and a date it
// reads is a valid UTC moment.
#include "FuzzSupport.h"

#include "api/PointApi.h"

#include <QTimeZone>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QDateTime> date = PointApi::_date(fuzzText(data, size));
    if (date && (!date->isValid() || date->offsetFromUtc() != 0))
        std::abort();
    return 0;
}
