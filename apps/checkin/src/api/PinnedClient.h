#pragma once

#include <QList>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

// The branch edge server as the point knows it: its address, and the fingerprint its
// certificate is expected to have.
struct EdgePin {
    QString address;
    QString fingerprint;
};

// The edge's pin, read at each handshake that needs it; none when there is no edge.
using PinOf = std::function<std::optional<EdgePin>()>;

// SHA-256 of the certificate's DER bytes as 64 lower-case hex digits.
QString certificateFingerprint(const QSslCertificate &certificate);

// For a certificate that normal validation refused on a connection to `peer`: accept
// exactly when the connection goes to the edge's own address (https, the same host
// and port) and the certificate's fingerprint equals the expected one. The edge's key
// never stands for any other server, the cloud included.
bool pinnedCertificateAccepted(const QSslCertificate &certificate, const QUrl &peer, const PinOf &pinOf);

// The HTTP client every PointApi of one controller shares: certificates are
// validated normally, and only a refused one is given to the pin rule. A pin changed
// later applies to the next new connection. Its proxies are BranchProxies.
QNetworkAccessManager *pinnedClient(PinOf pinOf, QObject *parent = nullptr);

// The proxies of the point's own connections. The branch's edge server is on the
// branch's own network, which a proxy in front of the internet does not reach: a local
// host (isLocalHost) goes direct; any other host the way the application's proxy
// setting says (the system's proxy at run time, so its exceptions such as no_proxy hold).
class BranchProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;
};
