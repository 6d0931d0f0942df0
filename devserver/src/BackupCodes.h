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

// Takes a code typed by hand (any case, with or without the hyphen and blanks) and
// spends it; false when it is not one of the account's unused codes.
bool use(Account &account, const QString &typed);

} // namespace BackupCodes
} // namespace devserver
