// The stored network link, the network code and the server-address test: any text,
// never a crash; a link that is read is written back and read again as the same link,
// and a normalised code normalises to itself.
#include "FuzzSupport.h"

#include "connect/NetworkLink.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    (void)isCorvatServerUrl(text);
    if (const std::optional<QString> code = normalizeNetworkCode(text)) {
        if (normalizeNetworkCode(*code) != code)
            std::abort();
    }
    const std::optional<NetworkLink> link = NetworkLink::fromJsonText(text);
    if (!link)
        return 0;
    const std::optional<NetworkLink> back = NetworkLink::fromJsonText(link->toJsonText());
    if (!back || !(*back == *link))
        std::abort();
    return 0;
}
