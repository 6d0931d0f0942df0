// A network theme from outside (the server's answer, or the stored text): any body,
// never a crash; a theme that is read is written and read again as the same theme.
#include "FuzzSupport.h"

#include "net/JsonText.h"
#include "theme/NetworkTheme.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QJsonValue> value = decodeJson(fuzzBytes(data, size));
    if (!value)
        return 0;
    const std::optional<NetworkTheme> theme = NetworkTheme::fromJson(*value);
    if (!theme)
        return 0;
    const std::optional<QJsonValue> written = decodeJson(theme->toJson().toUtf8());
    if (!written || NetworkTheme::fromJson(*written) != theme)
        std::abort();
    return 0;
}
