/*
 * Turns random bytes into hyphenated codes, hashes their bare form and later matches typed text
 * against those hashes. make and find work on values alone, while renew and use change the
 * account's list.
 */
#include "BackupCodes.h"

#include "Crypto.h"
#include "State.h"

namespace devserver::BackupCodes {

namespace {

QString keyOf(const QString &typed)
{
    QString key = typed.trimmed().toUpper();
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('-'));
    return key;
}

QString newCode()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    const QByteArray bytes = randomBytes(8);
    QString code;
    for (int i = 0; i < 8; ++i) {
        // Put in before the fifth symbol; keyOf takes it out again before hashing.
        if (i == 4)
            code.append(QLatin1Char('-'));
        // 256 is a multiple of 32, so the remainder favours no symbol: byte 37 gives 5, the letter
        // F.
        code.append(QLatin1Char(alphabet[static_cast<quint8>(bytes[i]) % 32]));
    }
    return code;
}

} // namespace

Fresh make(int iterations)
{
    Fresh fresh;
    for (int i = 0; i < count; ++i) {
        fresh.codes.append(newCode());
        fresh.hashes.append(PasswordHash::make(keyOf(fresh.codes.last()), iterations));
    }
    return fresh;
}

QStringList renew(Account &account, int iterations)
{
    Fresh fresh = make(iterations);
    account.backupCodeHashes = fresh.hashes;
    return fresh.codes;
}

qsizetype find(const QStringList &hashes, const QString &typed)
{
    const QString key = keyOf(typed);
    // Text of a wrong length is turned away before any slow hash is run.
    if (key.size() != 8)
        return -1;
    for (qsizetype i = 0; i < hashes.size(); ++i) {
        if (PasswordHash::verify(key, hashes[i]))
            return i;
    }
    return -1;
}

bool use(Account &account, const QString &typed)
{
    const qsizetype at = find(account.backupCodeHashes, typed);
    if (at < 0)
        return false;
    account.backupCodeHashes.removeAt(at);
    return true;
}

} // namespace devserver::BackupCodes
