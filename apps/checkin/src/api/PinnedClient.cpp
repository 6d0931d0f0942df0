#include "PinnedClient.h"

#include "api/ServerAddress.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

QString certificateFingerprint(const QSslCertificate &certificate)
{
    return QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

bool pinnedCertificateAccepted(const QSslCertificate &certificate, const FingerprintOf &fingerprintOf)
{
    const std::optional<QString> expected = fingerprintOf();
    if (!expected)
        return false;
    if (certificate.isNull())
        return false;
    return certificateFingerprint(certificate) == *expected;
}

QNetworkAccessManager *pinnedClient(FingerprintOf fingerprintOf, QObject *parent)
{
    auto *client = new QNetworkAccessManager(parent);
    // The manager owns the factory.
    client->setProxyFactory(new BranchProxies);
    // sslErrors comes only after normal validation refused the peer; ignoring the
    // errors inside the handler lets that one handshake go on.
    QObject::connect(client, &QNetworkAccessManager::sslErrors, client,
                     [fingerprintOf = std::move(fingerprintOf)](QNetworkReply *reply, const QList<QSslError> &errors) {
                         if (pinnedCertificateAccepted(reply->sslConfiguration().peerCertificate(), fingerprintOf))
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
