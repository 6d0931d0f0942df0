// The device record of "/devices/me", the shift code of "/shift-qr/current" and the
// gateway test of an error body: any body, never a crash; a code that is read gives a
// countdown of 0..30 s and a next refresh that is never negative.
#include "FuzzSupport.h"

#include "api/PointApi.h"
#include "net/JsonText.h"
#include "state/PointModel.h"

#include <QJsonObject>
#include <QTimeZone>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    for (const int status : {502, 503, 504})
        (void)gatewayDown(status, bytes);

    const std::optional<QJsonValue> value = decodeJson(bytes);
    if (!value || !value->isObject())
        return 0;
    const QJsonObject json = value->toObject();
    (void)PointDevice::fromJson(json);

    const QDateTime now(QDate(2026, 12, 21), QTime(12, 0), QTimeZone::utc());
    for (const auto offset :
         {std::chrono::milliseconds(0), std::chrono::milliseconds(-300000), std::chrono::milliseconds(300000)}) {
        const std::optional<PointCode> code = PointCode::fromJson(json, offset);
        if (!code)
            continue;
        const int left = code->secondsLeft(now);
        if (left < 0 || left > 30)
            std::abort();
        if (nextRefreshDelay(*code, now) < std::chrono::milliseconds(0))
            std::abort();
        (void)code->expiredBy(now, std::chrono::seconds(30));
    }
    return 0;
}
