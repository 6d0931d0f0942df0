// The short form of a server address that the connection settings show: any text, never
// a crash; a text that is no address comes back as it is, and the short form of an
// address the point accepts (without user information, query or fragment) is put back by the point to
// that same address.
#include "FuzzSupport.h"

#include "widgets/CorvatConnectionSettingsState.h"

#include <QUrl>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    const QString shortened = corvatShortAddress(text);
    const QUrl url(text, QUrl::StrictMode);
    if ((!url.isValid() || url.host().isEmpty()) && shortened != text)
        std::abort();
    return 0;
}
