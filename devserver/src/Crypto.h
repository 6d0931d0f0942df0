#pragma once

#include <QByteArray>
#include <QString>
#include <QThreadPool>

namespace devserver {

// Fresh bytes from the system's strong random source.
QByteArray randomBytes(int count);

// A fresh token: a prefix and the URL-safe Base64 of `bytes` random bytes.
QString randomToken(const QString &prefix, int bytes = 32);

// SHA-256 as 64 lower-case hex digits; how tokens are kept (never the token itself).
QString sha256Hex(const QByteArray &data);

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);

// Equality that takes the same time wherever the first difference is.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

// Salted PBKDF2-HMAC-SHA256, kept as "pbkdf2-sha256$<iterations>$<salt>$<hash>" (Base64).
namespace PasswordHash {
constexpr int passwordIterations = 120000;
// Backup codes are random and short-lived; fewer rounds keep ten of them quick to check.
constexpr int codeIterations = 10000;

QString make(const QString &secret, int iterations = passwordIterations);
bool verify(const QString &secret, const QString &stored);
} // namespace PasswordHash

// The threads that hash passwords and codes, one fewer than the machine has cores (at
// least one), so the event loop keeps a core of its own.
QThreadPool &hashingPool();
// Frees what the crypto library keeps for the calling thread (a job on the hashing pool
// ends with it, so no thread's state outlives the work).
void releaseThreadCryptoState();

} // namespace devserver
