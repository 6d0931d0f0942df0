#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace devserver {

// Authenticator codes: HOTP (RFC 4226) over HMAC-SHA-1 and its time-based form
// (RFC 6238) with 30-second steps, as every authenticator application computes them.
namespace Totp {

constexpr int period = 30;
constexpr int digits = 6;

// RFC 4648 Base32, upper case, without padding (the form authenticators take).
QString base32(const QByteArray &bytes);
std::optional<QByteArray> fromBase32(const QString &text);

// The key in groups of four letters separated by spaces, for typing by hand.
QString groupedKey(const QByteArray &secret);

QString hotp(const QByteArray &secret, quint64 counter, int length = digits);

// The time step of a moment: whole periods since the Unix epoch.
qint64 stepAt(const QDateTime &time);
QString codeAt(const QByteArray &secret, const QDateTime &time, int length = digits);
// Seconds until the code shown at `time` is replaced.
int secondsLeft(const QDateTime &time);

// The step whose code `code` is, looking at the current step and the one before it
// (a code typed just as it changed); none when neither matches.
std::optional<qint64> matchingStep(const QByteArray &secret, const QString &code, const QDateTime &now);

// "otpauth://totp/<issuer>:<account>?secret=...&issuer=...&algorithm=SHA1&digits=6&period=30"
QString otpauthUri(const QByteArray &secret, const QString &issuer, const QString &account);

} // namespace Totp
} // namespace devserver
