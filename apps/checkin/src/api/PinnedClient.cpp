#include "PinnedClient.h"

#include "api/ServerAddress.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

namespace {

// The same https origin: the scheme, the host (in any case) and the port.
bool sameOrigin(const QUrl &peer, const QUrl &edge)
{
    const auto https = QLatin1String("https");
    return peer.scheme().compare(https, Qt::CaseInsensitive) == 0
        && edge.scheme().compare(https, Qt::CaseInsensitive) == 0 && !edge.host().isEmpty()
        && peer.host().compare(edge.host(), Qt::CaseInsensitive) == 0 && peer.port(443) == edge.port(443);
}

} // namespace

QString certificateFingerprint(const QSslCertificate &certificate)
{
    return QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

bool pinnedCertificateAccepted(const QSslCertificate &certificate, const QUrl &peer, const PinOf &pinOf)
{
    const std::optional<EdgePin> pin = pinOf();
    if (!pin)
        return false;
    if (certificate.isNull())
        return false;
    if (!sameOrigin(peer, QUrl(pin->address)))
        return false;
    return certificateFingerprint(certificate) == pin->fingerprint;
}

QNetworkAccessManager *pinnedClient(PinOf pinOf, QObject *parent)
{
    auto *client = new QNetworkAccessManager(parent);
    // The manager owns the factory.
    client->setProxyFactory(new BranchProxies);
    // sslErrors comes only after normal validation refused the peer; ignoring the
    // errors inside the handler lets that one handshake go on.
    QObject::connect(
        client, &QNetworkAccessManager::sslErrors, client,
        [pinOf = std::move(pinOf)](QNetworkReply *reply, const QList<QSslError> &errors) {
            if (pinnedCertificateAccepted(reply->sslConfiguration().peerCertificate(), reply->url(), pinOf))
                reply->ignoreSslErrors(errors);
        });
    return client;
}

QList<QNetworkProxy> BranchProxies::queryProxy(const QNetworkProxyQuery &query)
{
    if (isLocalHost(query.peerHostName()))
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    return QNetworkProxyFactory::proxyForQuery(query);
}
