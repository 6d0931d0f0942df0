// A response of the point's server: any status, "date" header and body, never a crash
// and never an exception other than the call's own outcomes; a gateway's page (only
// with 502, 503, 504) is offline, a success is below 400 with a valid UTC date or
// none, and an error keeps its status.
#include "FuzzSupport.h"

#include "api/PointApi.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const HttpResponse response = fuzzResponse(data, size, "Date");
    if (response.status == 0)
        return 0;
    const QString language = (data[0] & 0x80) ? QStringLiteral("kk") : QStringLiteral("ru");
    try {
        const Answer answer = pointAnswerOf(response, language);
        if (response.status >= 400)
            std::abort();
        if (answer.date && (!answer.date->isValid() || answer.date->timeSpec() != Qt::UTC))
            std::abort();
    } catch (const OfflineException &) {
        if (response.status != 502 && response.status != 503 && response.status != 504)
            std::abort();
    } catch (const ApiException &error) {
        if (response.status < 400 || error.status != response.status)
            std::abort();
        (void)error.rule();
        (void)error.toString();
    } catch (const ApiProtocolError &) {
        if (response.status < 400)
            std::abort();
    }
    return 0;
}
