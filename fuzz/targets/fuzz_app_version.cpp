// A release from outside: the download manifest's text and the kept update's
// "update.json", any bytes, never a crash. A release that is read names a plain file
// to keep its installer under, is written (with "tried") and read back as the same
// release, and compares with itself and with the running version consistently.
#include "FuzzSupport.h"

#include "connect/JsonText.h"
#include "update/AppVersion.h"

#include <cstdlib>

namespace {

void check(const AppVersion &release)
{
    const QString name = release.fileName();
    if (!isPlainFileName(name) || name.contains(u'/') || name.contains(u'\\'))
        std::abort();
    const QByteArray written = release.toJsonText({{QStringLiteral("tried"), QJsonValue(true)}});
    const std::optional<QJsonValue> again = decodeJson(written);
    if (!again || again->toObject().value(QStringLiteral("tried")) != QJsonValue(true))
        std::abort();
    if (AppVersion::fromJson(*again) != release)
        std::abort();
    if (compareAppVersions(release.version, release.version) != 0 || release.isNewerThan(release.version, release.build))
        std::abort();
    const QString running = QStringLiteral("0.1.0");
    if (compareAppVersions(release.version, running) != -compareAppVersions(running, release.version))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    for (const QString &list : {QStringLiteral("windows"), QStringLiteral("android")}) {
        if (const std::optional<AppVersion> latest = AppVersion::latestOf(bytes, list))
            check(*latest);
    }
    if (const std::optional<QJsonValue> description = decodeJson(bytes)) {
        if (const std::optional<AppVersion> kept = AppVersion::fromJson(*description))
            check(*kept);
    }
    return 0;
}
