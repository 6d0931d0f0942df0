/*
 * Wraps Qt and OpenSSL for random bytes, tokens, digests and password hashes. PasswordHash::make()
 * writes the scheme, iteration count, salt and hash into one string, and verify() reads the count
 * and salt back from it and runs the same pbkdf2(), so hashes made with different counts can be
 * checked side by side.
 */
#include "Crypto.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace devserver {

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    auto *words = QRandomGenerator::system();
    // bounded(256) gives 0 to 255, one full byte per step; the buffer starts uninitialised, so
    // each position must be written.
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(words->bounded(256));
    return bytes;
}

QString randomToken(const QString &prefix, int bytes)
{
    // Without padding, the default 32 bytes become 43 characters after the prefix.
    return prefix
        + QString::fromLatin1(
               randomBytes(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // CRYPTO_memcmp reads the same number of bytes from both, so the sizes must match first.
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

namespace {

QByteArray pbkdf2(const QByteArray &secret, const QByteArray &salt, int iterations)
{
    QByteArray out(32, Qt::Uninitialized);
    // OpenSSL returns 1 on success. Throwing on anything else keeps the uninitialised buffer from
    // being used as a hash.
    if (PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

} // namespace

namespace PasswordHash {

QString make(const QString &secret, int iterations)
{
    // A new salt each time makes two hashes of the same secret differ.
    const QByteArray salt = randomBytes(16);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(pbkdf2(secret.toUtf8(), salt, iterations).toBase64()));
}

bool verify(const QString &secret, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Text of any other form counts as a mismatch and does not throw.
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray hash = QByteArray::fromBase64(parts[3].toLatin1());
    return constantTimeEquals(pbkdf2(secret.toUtf8(), salt, iterations), hash);
}

} // namespace PasswordHash

void releaseThreadCryptoState()
{
    OPENSSL_thread_stop();
}

QThreadPool &hashingPool()
{
    static QThreadPool pool;
    // Initialising a static runs once, even with several first callers, so the size is set a
    // single time: 8 threads give 7, and 1 still gives 1.
    static const bool sized = [] {
        pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

} // namespace devserver
