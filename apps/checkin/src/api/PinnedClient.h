#pragma once

#include <QList>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

// The expected certificate fingerprint of the branch edge server, read at each
// handshake that needs it.
using FingerprintOf = std::function<std::optional<QString>()>;

// SHA-256 of the certificate's DER bytes as 64 lower-case hex digits.
QString certificateFingerprint(const QSslCertificate &certificate);

// For a certificate that normal validation refused: accept exactly when its
// fingerprint equals the expected one. Host and port are not considered.
bool pinnedCertificateAccepted(const QSslCertificate &certificate, const FingerprintOf &fingerprintOf);

// The HTTP client every PointApi of one controller shares: certificates are
// validated normally, and only a refused one is given to the pin rule. A fingerprint
// changed later applies to the next new connection. Its proxies are BranchProxies.
QNetworkAccessManager *pinnedClient(FingerprintOf fingerprintOf, QObject *parent = nullptr);

// The proxies of the point's own connections. The branch's edge server is on the
// branch's own network, which a proxy in front of the internet does not reach: a local
// host (isLocalHost) goes direct; any other host the way the application's proxy
// setting says (the system's proxy at run time, so its exceptions such as no_proxy hold).
class BranchProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;
};
