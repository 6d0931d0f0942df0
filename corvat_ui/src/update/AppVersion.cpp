/*
 * Describes the running build and reads, checks, writes and compares published releases.
 * latestOf() walks down a manifest to one entry and leaves every check of it to fromJson(), which
 * returns a complete record or none. From such a record fileName() derives a name fit for writing
 * to disk, and isNewerThan() ranks it against the running build. The functions keep no state
 * between calls.
 */
#include "AppVersion.h"

#include "net/JsonText.h"

#include <CorvatVersion.h>

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

CorvatInstallSource currentInstallSource()
{
    return CorvatInstallSource::unknown;
}

CorvatAppInfo CorvatAppInfo::current()
{
    // QStringLiteral needs CORVAT_APP_VERSION to be a string literal, not a variable.
    return CorvatAppInfo{QStringLiteral(CORVAT_APP_VERSION), CORVAT_APP_BUILD, currentInstallSource(), QString()};
}

QCoro::Task<CorvatAppInfo> CorvatAppInfo::load()
{
    // Nothing is waited for; this only gives current() an awaitable form.
    co_return current();
}

int compareAppVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const qsizetype length = std::max(left.size(), right.size());
    // Components compare as numbers, the shorter text padded with zeros: for "2.0.1" against "2",
    // 2 equals 2, 0 equals 0, then 1 is above 0, so the result is 1. A number too large for 64
    // bits fails to convert and counts as 0.
    auto component = [](const QStringList &parts, qsizetype i) -> qint64 {
        if (i >= parts.size())
            return 0;
        bool ok = false;
        const qint64 number = parts.at(i).toLongLong(&ok);
        return ok ? number : 0;
    };
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 x = component(left, i);
        const qint64 y = component(right, i);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

bool isAppVersionText(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("\\d+(\\.\\d+){1,2}")));
    // \d would also take other scripts' digits; only 0-9 are version digits.
    for (const QChar c : text) {
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    }
    return pattern.match(text).hasMatch();
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // On Windows a colon can name a drive or an alternate data stream, so it is refused along
        // with the separators.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c.category() == QChar::Other_Control)
            return false;
    }
    // Windows opens a device for these names whatever extension follows.
    QString stem = name.section(QLatin1Char('.'), 0, 0);
    // Windows ignores blanks at the end of the stem: "con .txt" is cut to "con ", trimmed and
    // raised to "CON", and so refused.
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    stem = stem.toUpper();
    static const QStringList devices{QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                     QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (devices.contains(stem))
        return false;
    // "com7.log" gives the stem "COM7" and is refused; "COM10" has five characters and passes.
    if (stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
        && stem.at(3) >= QLatin1Char('1') && stem.at(3) <= QLatin1Char('9'))
        return false;
    return true;
}

bool isKeptFolderName(const QString &name)
{
    QString windowsName = name;
    // Windows drops these endings when it opens a file, so "Update.json. " would land on the
    // description itself.
    while (windowsName.endsWith(QLatin1Char('.')) || windowsName.endsWith(QLatin1Char(' ')))
        windowsName.chop(1);
    return windowsName.compare(QStringView(keptDescriptionName), Qt::CaseInsensitive) == 0;
}

namespace {

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 5.0 passes as 5, while 1.5 is refused.
    if (!std::isfinite(number) || std::floor(number) != number)
        return std::nullopt;
    // Large integers come through exactly; anything else whole is within range here.
    const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
    // The smallest qint64 doubles as the mark for "not exact". For 1e19 toInteger() returns that
    // mark, and the bound below then refuses it, because casting a double outside the range is
    // undefined.
    if (exact != std::numeric_limits<qint64>::min())
        return exact;
    if (std::fabs(number) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(number);
}

QDateTime epoch()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

} // namespace

std::optional<AppVersion> AppVersion::fromJson(const QJsonValue &value)
{
    // 1. A map.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // 2. Types.
    const QJsonValue version = object.value(QStringLiteral("version"));
    const std::optional<qint64> build = wholeNumber(object.value(QStringLiteral("build")));
    const QJsonValue url = object.value(QStringLiteral("url"));
    const std::optional<qint64> size = wholeNumber(object.value(QStringLiteral("size")));
    const QJsonValue sha256 = object.value(QStringLiteral("sha256"));
    // Missing members read as undefined and fail here with the wrongly typed ones.
    if (!version.isString() || !build || !url.isString() || !size || !sha256.isString())
        return std::nullopt;
    // 3. The version's form.
    if (!isAppVersionText(version.toString()))
        return std::nullopt;
    // 4. The digest's form.
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{64}")));
    // A SHA-256 digest is 32 bytes, hence exactly 64 hex digits.
    if (!hex.match(sha256.toString()).hasMatch())
        return std::nullopt;
    // 5. A size above 0.
    if (*size <= 0)
        return std::nullopt;
    // 6. An absolute address: a scheme and no fragment.
    const QUrl address(url.toString(), QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty() || address.hasFragment())
        return std::nullopt;
    // 7. The date, when there is a readable one.
    QDateTime date = epoch();
    const QJsonValue dateValue = object.value(QStringLiteral("date"));
    // The date never causes a refusal: a missing or unreadable one leaves the epoch. A readable
    // one is turned to UTC, so 12:00+02:00 becomes 10:00; without an offset Qt takes it as local
    // time.
    if (dateValue.isString()) {
        QDateTime parsed = QDateTime::fromString(dateValue.toString(), Qt::ISODateWithMs);
        if (!parsed.isValid())
            parsed = QDateTime::fromString(dateValue.toString(), Qt::ISODate);
        if (parsed.isValid())
            date = parsed.toUTC();
    }
    // 8. The record, its digest in lower case.
    return AppVersion{version.toString(), *build, address, *size, sha256.toString().toLower(), date};
}

QJsonObject AppVersion::toJson() const
{
    // The address is written fully encoded, so that the strict parsing in fromJson() accepts it
    // again.
    return QJsonObject{{"version", version}, {"build", build},   {"url", url.toString(QUrl::FullyEncoded)},
                       {"size", size},       {"sha256", sha256}, {"date", date.toUTC().toString(Qt::ISODateWithMs)}};
}

QByteArray AppVersion::toJsonText(const QList<QPair<QString, QJsonValue>> &extra) const
{
    // A QJsonObject sorts its keys, so the fixed order needs a writer of its own. fromJson() looks
    // members up by name and passes over the extra ones.
    OrderedJson json;
    json.add(QStringLiteral("version"), version)
        .add(QStringLiteral("build"), QJsonValue(build))
        .add(QStringLiteral("url"), url.toString(QUrl::FullyEncoded))
        .add(QStringLiteral("size"), QJsonValue(size))
        .add(QStringLiteral("sha256"), sha256)
        .add(QStringLiteral("date"), date.toUTC().toString(Qt::ISODateWithMs));
    for (const auto &[key, value] : extra)
        json.add(key, value);
    return json.bytes();
}

std::optional<AppVersion> AppVersion::latestOf(const QByteArray &manifest, const QString &listKey)
{
    // The path walked is "apps", then listKey, then "latest"; a missing "latest" is undefined,
    // which fromJson() turns into none.
    const std::optional<QJsonValue> document = decodeJson(manifest);
    if (!document || !document->isObject())
        return std::nullopt;
    const QJsonValue apps = document->toObject().value(QStringLiteral("apps"));
    if (!apps.isObject())
        return std::nullopt;
    const QJsonValue list = apps.toObject().value(listKey);
    if (!list.isObject())
        return std::nullopt;
    return fromJson(list.toObject().value(QStringLiteral("latest")));
}

QString AppVersion::fileName() const
{
    static const QString fallback = QStringLiteral("setup.exe");
    // The last segment as sent, decoded only once it is cut out, so that an encoded
    // "/" or "\" cannot make a path of it.
    const QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        return fallback;
    // For a path ending in "a%2Fb.exe" the segment decodes to "a/b.exe", which is no plain name,
    // so the fallback is used. A path ending in "/" gives an empty segment and the same result.
    const QString segment = QUrl::fromPercentEncoding(path.section(QLatin1Char('/'), -1).toUtf8());
    return isPlainFileName(segment) && !isKeptFolderName(segment) ? segment : fallback;
}

bool AppVersion::isNewerThan(const QString &runningVersion, qint64 runningBuild) const
{
    const int order = compareAppVersions(version, runningVersion);
    // The build decides only between equal versions: 1.2 build 5 is newer than 1.2.0 build 4, but
    // 1.1 build 9 is not.
    if (order == 0)
        return build > runningBuild;
    return order == 1;
}
