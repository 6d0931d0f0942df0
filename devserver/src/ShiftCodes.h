#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace devserver {

struct Branch;

// The shift code of a branch: renewed at the end of every 30-second window of the
// server's clock, or fixed for a branch that uses a printed code. The content names
// the branch and the window and is signed with the server's secret, so a staff phone
// that scans it can be checked by the server.
struct ShiftCode {
    QString qr;
    QDateTime refreshAt;
    bool isStatic = false;
};

constexpr int shiftCodePeriod = 30;

ShiftCode shiftCodeAt(const QByteArray &secret, const Branch &branch, const QDateTime &now);

// The branch a scanned code belongs to, when its signature is right and it is the
// current code or the one just before (a scan as it changed); none otherwise.
std::optional<QString> branchOfShiftCode(const QByteArray &secret, const QString &qr, const QDateTime &now);

} // namespace devserver
