/*
 * Builds device and code values from the server's JSON, refusing an unusable record as a whole,
 * and works out a code's timings. The timing functions read no clock: the caller passes the
 * server's time, and they measure it against the code's refreshAt.
 */
#include "PointModel.h"

#include "net/JsonText.h"
#include "widgets/CorvatQrCode.h"

#include <algorithm>

using namespace std::chrono_literals;

std::optional<PointDevice> PointDevice::fromJson(const QJsonObject &json)
{
    // One flag is shared by all the reads and tested once below, so a wrong type in an optional
    // member refuses the record too, while a missing one leaves it usable unless it is the id.
    bool ok = true;
    auto text = [&](const char *key) { return optionalText(json, QLatin1String(key), ok); };
    PointDevice device;
    const auto id = text("id");
    device.companyId = text("companyId").value_or(QString());
    device.restaurantName = text("restaurantName").value_or(QString());
    device.name = text("name").value_or(QString());
    device.branchEdgeUrl = text("branchEdgeUrl");
    device.branchEdgeFingerprint = text("branchEdgeFingerprint");
    if (!ok || !id)
        return std::nullopt;
    device.id = *id;
    return device;
}

std::optional<PointCode> PointCode::fromJson(const QJsonObject &json, std::chrono::milliseconds offset)
{
    const QJsonValue qr = json.value(QStringLiteral("qr"));
    const QJsonValue refreshAt = json.value(QStringLiteral("refreshAt"));
    if (!qr.isString() || !refreshAt.isString())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(refreshAt.toString(), Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    // A text no QR code holds would show as an empty square: not a code.
    if (!encodeQr(qr.toString()))
        return std::nullopt;
    PointCode code;
    code.qr = qr.toString();
    code.refreshAt = at.toUTC();
    // A missing or different mode counts as rotating.
    code.isStatic = json.value(QStringLiteral("mode")).toString() == u"STATIC";
    code.offset = offset;
    return code;
}

int PointCode::secondsLeft(const QDateTime &serverNow) const
{
    // With 29001 ms left this gives 30, with 1 ms it gives 1; once renewal is past, the clamp
    // holds it at 0.
    const qint64 ms = serverNow.msecsTo(refreshAt);
    // Ceiling of ms / 1000 for either sign.
    const qint64 seconds = ms > 0 ? (ms + 999) / 1000 : -((-ms) / 1000);
    return int(std::clamp<qint64>(seconds, 0, 30));
}

bool PointCode::expiredBy(const QDateTime &serverNow, std::chrono::milliseconds grace) const
{
    return serverNow > refreshAt.addMSecs(grace.count());
}

std::chrono::milliseconds nextRefreshDelay(const PointCode &code, const QDateTime &serverNow,
                                           std::chrono::milliseconds lag)
{
    if (code.isStatic)
        return 60s;
    // With the default lag, a renewal 10 s away gives 10300 ms; one 400 ms away gives 700 ms,
    // which is raised to 1000.
    const std::chrono::milliseconds delay{serverNow.msecsTo(code.refreshAt) + lag.count()};
    return std::max(delay, shortestRefreshDelay);
}
