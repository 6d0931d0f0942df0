#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

#include <optional>

// TLS identities made in memory (EC P-256 keys, SHA-256 signatures), for the
// development server and the tests. Failures of the crypto library throw
// std::runtime_error.
namespace TlsCert {

struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

// A certificate authority (self-signed, CA:TRUE, keyCertSign).
Identity makeAuthority(const QString &commonName, int days = 3650);

// A server leaf for the given hosts (DNS names and/or IP literals go to
// subjectAltName; the first host is also the common name), self-signed, or signed
// by the authority.
Identity makeSelfSigned(const QStringList &hosts, int days = 825);
Identity makeSigned(const Identity &authority, const QStringList &hosts, int days = 825);

// SHA-256 of the certificate's DER bytes as 64 lower-case hex digits.
QString fingerprint(const QSslCertificate &certificate);

// PEM round trip, so a server can keep its identity in a data folder. The key file
// is readable by its owner only. save throws std::runtime_error when a file cannot
// be written; load gives none when a file is missing or unreadable, or when the key
// is not an EC key belonging to the certificate.
void save(const Identity &identity, const QString &certPath, const QString &keyPath);
std::optional<Identity> load(const QString &certPath, const QString &keyPath);

} // namespace TlsCert
