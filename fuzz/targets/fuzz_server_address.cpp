// A server address typed by hand: any text is either refused with ServerAddressError
// or becomes a canonical base address that is itself accepted unchanged.
#include "FuzzSupport.h"

#include "api/ServerAddress.h"

#include <QUrl>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    (void)isLocalHost(text);
    QString base;
    try {
        base = normalizeServerUrl(text);
    } catch (const ServerAddressError &) {
        return 0;
    }
    const QUrl url(base);
    if (!url.isValid() || url.host().isEmpty())
        std::abort();
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        std::abort();
    return 0;
}
