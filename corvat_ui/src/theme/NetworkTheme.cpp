/*
 * Turns a network's branding from JSON into a theme and back, and keeps one theme with its logo in
 * force in memory and in the preferences store. At start-up restore() takes both from the store;
 * later refresh() fetches an answer, has NetworkTheme::fromJson() check it and hands it to
 * apply(), which gets the logo through _download(), replaces the pair and stores it. The methods
 * share m_theme and m_logo, and since they are coroutines, other calls can change these two during
 * a co_await.
 */
#include "theme/NetworkTheme.h"

#include "net/HttpExchange.h"
#include "net/JsonText.h"
#include "net/JsonWriter.h"
#include "platform/CorvatLog.h"
#include "platform/SharedPreferencesThemeStore.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace {

const QString themeKey = QStringLiteral("corvat.networkTheme.v2");
const QString logoKey = QStringLiteral("corvat.networkTheme.logo.v2");

// A member that counts only as non-empty text.
std::optional<QString> nonEmptyText(const QJsonObject &object, const QString &key)
{
    // A missing key gives an undefined value, so missing, null, a number and "" all come out as
    // none.
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

QString paletteJson(const BrandPalette &p)
{
    return JsonWriter()
        .text(QStringLiteral("color"), hexOf(p.color()))
        .text(QStringLiteral("soft"), hexOf(p.soft()))
        .text(QStringLiteral("onSoft"), hexOf(p.onSoft()))
        .text(QStringLiteral("darkAccent"), hexOf(p.darkAccent()))
        .text(QStringLiteral("darkSoft"), hexOf(p.darkSoft()))
        .done();
}

} // namespace

const NetworkTheme &NetworkTheme::corvat()
{
    // Built once, on the first call, so it is ready whenever a controller copies it into m_theme.
    static const NetworkTheme theme{std::nullopt, std::nullopt, BrandPalette::corvat(), std::nullopt,
                                    QStringLiteral("corvat|no-logo")};
    return theme;
}

std::optional<NetworkTheme> NetworkTheme::fromJson(const QJsonValue &value)
{
    // 1.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // 2.
    const std::optional<BrandPalette> palette = BrandPalette::fromJson(object.value(QLatin1String("palette")));
    const QJsonValue version = object.value(QLatin1String("version"));
    // Only the palette and the version are required; the other three members may be absent without
    // the theme being refused.
    if (!palette || !version.isString())
        return std::nullopt;
    // 3.
    const QJsonValue brandColor = object.value(QLatin1String("brandColor"));
    // The values follow the order of the struct's fields. Several are optional texts, so swapping
    // two of them would still compile.
    return NetworkTheme{nonEmptyText(object, QStringLiteral("companyId")),
                        brandColor.isString() ? std::optional(brandColor.toString()) : std::nullopt, *palette,
                        nonEmptyText(object, QStringLiteral("logoUrl")), version.toString()};
}

// Absent members are written as null, which fromJson() reads back as none because null is not a
// string.
QString NetworkTheme::toJson() const
{
    return JsonWriter()
        .text(QStringLiteral("companyId"), companyId)
        .text(QStringLiteral("brandColor"), brandColor)
        .raw(QStringLiteral("palette"), paletteJson(palette))
        .text(QStringLiteral("logoUrl"), logoUrl)
        .text(QStringLiteral("version"), version)
        .done();
}

NetworkThemeController::NetworkThemeController(SharedPreferencesThemeStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

QCoro::Task<> NetworkThemeController::restore()
{
    // 1.
    const std::optional<QString> stored = co_await m_store->read(themeKey);
    if (!stored)
        co_return;
    // 2.
    const std::optional<QJsonValue> json = decodeJson(stored->toUtf8());
    const std::optional<NetworkTheme> theme = json ? NetworkTheme::fromJson(*json) : std::nullopt;
    // A stored theme without a company is passed over, and the built-in one stays.
    if (!theme || !theme->companyId)
        co_return;
    // 3.
    m_theme = *theme;
    // 4.
    if (m_theme.logoUrl) {
        // The logo is read only when the theme names one, so stored bytes are never shown with a
        // theme that has no logo.
        const std::optional<QString> logoText = co_await m_store->read(logoKey);
        if (logoText) {
            // Without the abort flag Qt skips illegal characters and returns damaged bytes as if
            // they had decoded.
            auto decoded = QByteArray::fromBase64Encoding(
                logoText->toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                co_return;
            // One larger than a logo may be is not used; the next refresh fetches it again.
            if (decoded.decoded.size() <= maxLogoBytes)
                m_logo = std::make_shared<const QByteArray>(*decoded);
        } else {
            m_logo = nullptr;
        }
    } else {
        m_logo = nullptr;
    }
    // 5.
    emit changed();
}

// Both parameters are taken by value, so they live in the coroutine while it waits, whatever the
// caller does with its own. With company "a" in force and "b" asked for, the reset comes before
// the fetch: "a" is not on show during the wait, nor after a failed fetch. If either company is
// none, nothing is reset.
QCoro::Task<> NetworkThemeController::refresh(Fetch fetch, std::optional<QString> companyId)
{
    // 1.
    if (companyId && m_theme.companyId && *companyId != *m_theme.companyId)
        co_await reset();
    // 2.
    QJsonValue answer;
    try {
        answer = co_await fetch();
    } catch (...) {
        // The theme in force stays.
        qCWarning(corvatTheme) << "the network's theme is not fetched:" << caughtErrorText();
        co_return;
    }
    // 3.
    const std::optional<NetworkTheme> fetched = NetworkTheme::fromJson(answer);
    if (!fetched)
        co_return;
    // 4.
    if (companyId && fetched->companyId != companyId)
        co_return;
    // 5.
    co_await apply(*fetched);
}

QCoro::Task<> NetworkThemeController::apply(NetworkTheme theme)
{
    // 1.
    const std::optional<QString> url = theme.logoUrl;
    // The same address with no logo in hand also needs a download, which is how a logo that failed
    // earlier is tried again.
    const bool downloadNeeded = url != m_theme.logoUrl || (url && !m_logo);
    // 2.
    Logo logo;
    if (!url) {
        logo = nullptr;
    } else if (downloadNeeded) {
        logo = co_await _download(*url);
        // A failed download falls back on m_logo only for an unchanged address. That helps when
        // another call has set the logo during the wait; under a new address the old logo would
        // belong to another theme.
        if (!logo && url == m_theme.logoUrl)
            logo = m_logo;
    } else {
        logo = m_logo;
    }
    // 3.
    const bool somethingChanged =
        theme.version != m_theme.version || theme.palette != m_theme.palette || logo != m_logo;
    // 4.
    m_theme = theme;
    // No co_await stands between the comparison and these assignments, so it compares with exactly
    // the values being replaced. A reused logo is the same pointer and counts as unchanged.
    m_logo = logo;
    // 5.
    // (Each value is made before its co_await: GCC 12 mishandles temporaries of a
    // conditional inside one.)
    const QString themeText = m_theme.toJson();
    std::optional<QString> logoText;
    if (logo)
        logoText = QString::fromLatin1(logo->toBase64());
    // The logo is written only after its theme was stored; a none logoText clears the one stored
    // before.
    const bool stored = co_await m_store->write(themeKey, themeText);
    if (stored)
        co_await m_store->write(logoKey, logoText);
    // 6.
    if (somethingChanged)
        emit changed();
}

// Memory changes before the first wait, so readers get the built-in theme even while the store is
// still being written. changed() follows in every case, also when the built-in theme was already
// in force.
QCoro::Task<> NetworkThemeController::reset()
{
    // 1.
    m_theme = NetworkTheme::corvat();
    m_logo = nullptr;
    // 2.
    const bool removed = co_await m_store->write(themeKey, std::nullopt);
    if (removed)
        co_await m_store->write(logoKey, std::nullopt);
    // 3.
    emit changed();
}

QCoro::Task<NetworkThemeController::Logo> NetworkThemeController::_download(QString url)
{
    // 1. A client of its own, closed when this ends, whatever the outcome.
    const QUrl address(url);
    if (!address.isValid() || address.isRelative())
        co_return Logo();
    QNetworkAccessManager client;
    // 2. The whole answer within the time-out: past it every transfer of this client stops.
    bool late = false;
    // Declared after client and late, so it is destroyed before them and its handler cannot run on
    // dead references.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &client, [&client, &late] {
        late = true;
        for (QNetworkReply *reply : client.findChildren<QNetworkReply *>())
            reply->abort();
    });
    deadline.start(downloadTimeout);
    // 3.
    Logo bytes;
    try {
        // No larger than the directory's logos: a larger answer is stopped there.
        const HttpResponse response = co_await sendWithTimeouts(&client, QNetworkRequest(address), "GET", std::nullopt,
                                                                downloadTimeout, downloadTimeout, maxLogoBytes);
        // An abort can leave a body cut short under status 200, so a late answer is dropped
        // whatever it holds.
        if (!late && response.status == 200 && !response.body.isEmpty())
            bytes = std::make_shared<const QByteArray>(response.body);
    } catch (...) {
        // No logo: the theme goes on without one.
        qCWarning(corvatTheme) << "the network's logo" << url << "is not fetched:" << caughtErrorText();
    }
    co_return bytes;
}
