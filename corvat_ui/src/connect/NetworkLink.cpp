/*
 * Turns a network link into its stored JSON text and back, with the two checks that reading relies
 * on. fromJsonText passes a code through normalizeNetworkCode and the address through
 * isCorvatServerUrl, and a failure of either drops the whole link. toJsonText checks nothing, so a
 * link with an unacceptable address can be stored but reads back as none.
 */
#include "NetworkLink.h"

#include "net/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

bool isCorvatServerUrl(const QString &text)
{
    // QUrl lower-cases the scheme and the host, so the plain comparisons below also hold for an
    // address typed in capitals.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() == QLatin1String("http")) {
        const QString host = url.host();
        return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1")
            || host == QLatin1String("10.0.2.2");
    }
    return false;
}

std::optional<QString> normalizeNetworkCode(const QString &text)
{
    // 1.
    QString code = text.toUpper();
    // 2.
    static const QRegularExpression separators(QStringLiteral("[\\s-]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // With Unicode properties \s also matches a no-break space, as pasted text may hold. Line
    // breaks go here too, so the $ in step 4 cannot let a trailing one through.
    code.remove(separators);
    // 3.
    static const QString cyrillic = QStringLiteral("АВЕКМНРСТХУ");
    // Paired with the string above by position, so both must keep the same length and order. For
    // example "ав2-к9х" becomes "АВ2К9Х" after steps 1 and 2, and "AB2K9X" here.
    static const QString latin = QStringLiteral("ABEKMHPCTXY");
    for (QChar &symbol : code) {
        const qsizetype at = cyrillic.indexOf(symbol);
        if (at >= 0)
            symbol = latin.at(at);
    }
    // 4.
    static const QRegularExpression shape(QStringLiteral("^[2-9A-HJKMNP-Z]{6}$"));
    if (!shape.match(code).hasMatch())
        return std::nullopt;
    return code;
}

std::optional<NetworkLink> NetworkLink::fromJsonText(const std::optional<QString> &text)
{
    // 1.
    if (!text)
        return std::nullopt;
    // 2.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    bool ok = true;
    std::optional<QString> code = optionalText(object, QStringLiteral("code"), ok);
    const std::optional<QString> networkId = optionalText(object, QStringLiteral("networkId"), ok);
    const std::optional<QString> serverUrl = optionalText(object, QStringLiteral("serverUrl"), ok);
    const std::optional<QString> name = optionalText(object, QStringLiteral("name"), ok);
    const std::optional<QString> logoText = optionalText(object, QStringLiteral("logo"), ok);
    const std::optional<QString> logoUrl = optionalText(object, QStringLiteral("logoUrl"), ok);
    if (!ok)
        return std::nullopt;
    std::optional<QByteArray> logo;
    if (logoText) {
        // A logo that does not decode drops the whole link, not just the picture.
        auto decoded = QByteArray::fromBase64Encoding(
            logoText->toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        // toLatin1 would turn a non-Latin-1 symbol into '?', which Base64 refuses anyway.
        if (!decoded)
            return std::nullopt;
        logo = *decoded;
    }
    // 3.
    if (code) {
        // A malformed code refuses the link even when networkId is present; only an absent code
        // may be made up for by networkId in step 4.
        code = normalizeNetworkCode(*code);
        if (!code)
            return std::nullopt;
    }
    // 4.
    if ((!code && !networkId) || !serverUrl || !isCorvatServerUrl(*serverUrl) || !name)
        return std::nullopt;
    // 5.
    return NetworkLink{code, networkId, *name, *serverUrl, logoUrl, logo};
}

QString NetworkLink::toJsonText() const
{
    const std::optional<QString> logoText =
        logo ? std::optional<QString>(QString::fromLatin1(logo->toBase64(QByteArray::Base64Encoding))) : std::nullopt;
    return OrderedJson()
        .add(QStringLiteral("code"), code)
        .add(QStringLiteral("networkId"), networkId)
        .add(QStringLiteral("name"), name)
        .add(QStringLiteral("serverUrl"), serverUrl)
        .add(QStringLiteral("logoUrl"), logoUrl)
        .add(QStringLiteral("logo"), logoText)
        .text();
}
