#pragma once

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
// changed later applies to the next new connection.
QNetworkAccessManager *pinnedClient(FingerprintOf fingerprintOf, QObject *parent = nullptr);
