#include "ServerAddress.h"

#include "net/UrlText.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace {

// IPv6 loopback, unique local (fc00::/7) and link local (fe80::/10).
bool _isLocalIPv6(QString text)
{
    const qsizetype zone = text.indexOf(u'%');
    if (zone >= 0)
        text.truncate(zone);
    QHostAddress address;
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    bool loopback = bytes[15] == 1;
    for (int i = 0; i < 15 && loopback; ++i)
        loopback = bytes[i] == 0;
    if (loopback)
        return true;
    if ((bytes[0] & 0xFE) == 0xFC)
        return true;
    return bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80;
}

QUrl parse(const QString &text)
{
    return QUrl(text, QUrl::StrictMode);
}

// Whether the authority of a URL text (between "://" and the path) has user
// information, even an empty one ("https://@host"), which the URL form drops.
bool hasUserInfo(const QString &text)
{
    const qsizetype start = text.indexOf(QStringLiteral("://")) + 3;
    qsizetype end = start;
    while (end < text.size() && text.at(end) != u'/' && text.at(end) != u'?' && text.at(end) != u'#')
        ++end;
    return QStringView(text).mid(start, end - start).contains(u'@');
}

} // namespace

bool isLocalHost(const QString &hostText)
{
    QString host = hostText.toLower();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    if (host.contains(u':'))
        return _isLocalIPv6(host);
    if (host.endsWith(u'.'))
        host.chop(1);
    if (host == u"localhost")
        return true;
    if (!host.contains(u'.'))
        return true;
    for (const auto suffix : {u".local", u".lan", u".home.arpa", u".internal"}) {
        if (host.endsWith(suffix))
            return true;
    }
    static const QRegularExpression dotted(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const auto match = dotted.match(host);
    if (match.hasMatch()) {
        const int a = match.captured(1).toInt();
        const int b = match.captured(2).toInt();
        return a == 10 || a == 127 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168)
            || (a == 169 && b == 254) || (a == 100 && b >= 64 && b <= 127);
    }
    return false;
}

QString normalizeServerUrl(const QString &input)
{
    QString text = withoutTrailingSlashes(input.trimmed());
    if (text.isEmpty())
        throw ServerAddressError(ServerAddressProblem::empty);

    const bool hasScheme = text.contains(QStringLiteral("://"));
    if (!hasScheme) {
        const QUrl probe = parse(QStringLiteral("http://") + text);
        const bool local = probe.isValid() && isLocalHost(probe.host());
        text.prepend(local ? QStringLiteral("http://") : QStringLiteral("https://"));
    }

    QUrl url = parse(text);
    if (!url.isValid() || url.host().isEmpty())
        throw ServerAddressError(ServerAddressProblem::malformed);
    // A base address has no place for a query or a fragment (a path appended to it
    // would land inside them), nor for user information (a password in it would be
    // stored in the preferences as it stands).
    if (url.hasQuery() || url.hasFragment() || hasUserInfo(text))
        throw ServerAddressError(ServerAddressProblem::malformed);
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        throw ServerAddressError(ServerAddressProblem::malformed);
    if (scheme == u"http" && !isLocalHost(url.host()))
        throw ServerAddressError(ServerAddressProblem::cleartext);

    // The standard URL form drops a port equal to the scheme's default.
    const int defaultPort = scheme == u"http" ? 80 : 443;
    if (url.port() == defaultPort)
        url.setPort(-1);
    if (!hasScheme && url.port() == -1 && scheme == u"http")
        url.setPort(3000);
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/api/v1"));
    return url.toString(QUrl::FullyEncoded);
}
