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
        if (i == 4)
            code.append(QLatin1Char('-'));
        code.append(QLatin1Char(alphabet[static_cast<quint8>(bytes[i]) % 32]));
    }
    return code;
}

} // namespace

QStringList renew(Account &account, int iterations)
{
    QStringList codes;
    account.backupCodeHashes.clear();
    for (int i = 0; i < count; ++i) {
        codes.append(newCode());
        account.backupCodeHashes.append(PasswordHash::make(keyOf(codes.last()), iterations));
    }
    return codes;
}

bool use(Account &account, const QString &typed)
{
    const QString key = keyOf(typed);
    if (key.size() != 8)
        return false;
    for (qsizetype i = 0; i < account.backupCodeHashes.size(); ++i) {
        if (PasswordHash::verify(key, account.backupCodeHashes[i])) {
            account.backupCodeHashes.removeAt(i);
            return true;
        }
    }
    return false;
}

} // namespace devserver::BackupCodes
