#pragma once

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
// later applies to the next new connection.
QNetworkAccessManager *pinnedClient(PinOf pinOf, QObject *parent = nullptr);
