/*
 * Makes one-time codes from a shared secret and checks typed ones. A moment becomes a step number
 * (`stepAt`), the step serves as the counter of `hotp`, and both showing and checking a code end
 * in that one function. Base32 is the secret's text form, for typing by hand and for the otpauth
 * address. No state is kept here, so remembering which step was already used is up to the caller.
 */
#include "Totp.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUrl>

#include <cstring>

namespace devserver::Totp {

namespace {
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
}

QString base32(const QByteArray &bytes)
{
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        // Old bits run off the top: at most 4 are waiting here, so no more than 12 matter. The
        // byte 0xFF gives 11111 ("7"), then the last 111 is filled up to 11100, which is 28 ("4").
        buffer = (buffer << 8) | static_cast<quint8>(byte);
        bits += 8;
        while (bits >= 5) {
            out.append(QLatin1Char(alphabet[(buffer >> (bits - 5)) & 31]));
            bits -= 5;
        }
    }
    if (bits > 0)
        out.append(QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]));
    return out;
}

std::optional<QByteArray> fromBase32(const QString &text)
{
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char('='))
            continue;
        const char upper = c.toUpper().toLatin1();
        // `strchr` also finds the terminating zero, and `toLatin1` gives zero for a character
        // outside Latin-1, so zero is ruled out first.
        const char *at = upper ? std::strchr(alphabet, upper) : nullptr;
        if (!at)
            return std::nullopt;
        buffer = (buffer << 5) | static_cast<quint32>(at - alphabet);
        bits += 5;
        if (bits >= 8) {
            out.append(static_cast<char>((buffer >> (bits - 8)) & 0xFF));
            bits -= 8;
        }
    }
    // Fewer than 8 bits left over are dropped: "74" holds 10 bits, so 0xFF comes out and two
    // remain. Empty text gives an empty array, not nullopt.
    return out;
}

QString groupedKey(const QByteArray &secret)
{
    const QString key = base32(secret);
    QString out;
    for (int i = 0; i < key.size(); i += 4) {
        if (i > 0)
            out.append(QLatin1Char(' '));
        out.append(key.mid(i, 4));
    }
    return out;
}

QString hotp(const QByteArray &secret, quint64 counter, int length)
{
    QByteArray message(8, Qt::Uninitialized);
    for (int i = 7; i >= 0; --i) {
        message[i] = static_cast<char>(counter & 0xFF);
        counter >>= 8;
    }
    const QByteArray mac = QMessageAuthenticationCode::hash(message, secret, QCryptographicHash::Sha1);
    // The MAC has 20 bytes and the offset is 0 to 15, so the last byte read is at index 18 at
    // most.
    const int offset = static_cast<quint8>(mac[19]) & 0x0F;
    const quint32 binary = ((static_cast<quint32>(static_cast<quint8>(mac[offset])) & 0x7F) << 24)
        | (static_cast<quint32>(static_cast<quint8>(mac[offset + 1])) << 16)
        | (static_cast<quint32>(static_cast<quint8>(mac[offset + 2])) << 8)
        | static_cast<quint32>(static_cast<quint8>(mac[offset + 3]));
    // Fits in 32 bits for a `length` of up to 9.
    quint32 modulus = 1;
    for (int i = 0; i < length; ++i)
        modulus *= 10;
    // Leading zeros are part of the code: 1234 becomes "001234".
    return QStringLiteral("%1").arg(binary % modulus, length, 10, QLatin1Char('0'));
}

qint64 stepAt(const QDateTime &time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    // Floor division, so moments before 1970 still fall into the right step.
    const qint64 periodMs = qint64(period) * 1000;
    // At -1 ms this is -((1 + 29999) / 30000) = -1, where plain division would give 0.
    return ms >= 0 ? ms / periodMs : -((-ms + periodMs - 1) / periodMs);
}

QString codeAt(const QByteArray &secret, const QDateTime &time, int length)
{
    return hotp(secret, static_cast<quint64>(stepAt(time)), length);
}

int secondsLeft(const QDateTime &time)
{
    const qint64 periodMs = qint64(period) * 1000;
    const qint64 end = (stepAt(time) + 1) * periodMs;
    // Rounded up, so the result runs from 30 at the start of a step to 1 in its last millisecond.
    return static_cast<int>((end - time.toMSecsSinceEpoch() + 999) / 1000);
}

std::optional<qint64> matchingStep(const QByteArray &secret, const QString &code, const QDateTime &now)
{
    QString typed = code;
    typed.remove(QLatin1Char(' '));
    if (typed.size() != digits)
        return std::nullopt;
    const qint64 current = stepAt(now);
    // A negative step is skipped, since the cast would turn it into a huge counter.
    for (const qint64 step : {current, current - 1}) {
        if (step >= 0 && hotp(secret, static_cast<quint64>(step)) == typed)
            return step;
    }
    return std::nullopt;
}

QString otpauthUri(const QByteArray &secret, const QString &issuer, const QString &account)
{
    // Concatenated, not arg(): the percent-encoded parts hold "%" signs of their own.
    const QString encodedIssuer = QString::fromLatin1(QUrl::toPercentEncoding(issuer));
    return QStringLiteral("otpauth://totp/") + encodedIssuer + QLatin1Char(':')
        + QString::fromLatin1(QUrl::toPercentEncoding(account)) + QStringLiteral("?secret=") + base32(secret)
        + QStringLiteral("&issuer=") + encodedIssuer + QStringLiteral("&algorithm=SHA1&digits=")
        + QString::number(digits) + QStringLiteral("&period=") + QString::number(period);
}

} // namespace devserver::Totp
