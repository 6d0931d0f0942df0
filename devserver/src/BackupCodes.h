#pragma once

#include "Crypto.h"

#include <QString>
#include <QStringList>

namespace devserver {

struct Account;

// Backup codes: ten single-use codes "XXXX-XXXX" of letters and digits that cannot be
// taken for one another, kept only as salted hashes.
namespace BackupCodes {

constexpr int count = 10;

// New codes replace every earlier one; the plain codes are given back once, to show.
QStringList renew(Account &account, int iterations = PasswordHash::codeIterations);

// Ten new codes and their hashes, made anywhere (no account touched): plain codes first.
struct Fresh {
    QStringList codes;
    QStringList hashes;
};
Fresh make(int iterations = PasswordHash::codeIterations);

// The place in `hashes` of the code typed by hand, or -1 (pure: runs on any thread).
qsizetype find(const QStringList &hashes, const QString &typed);

// Takes a code typed by hand (any case, with or without the hyphen and blanks) and
// spends it; false when it is not one of the account's unused codes.
bool use(Account &account, const QString &typed);

} // namespace BackupCodes
} // namespace devserver
