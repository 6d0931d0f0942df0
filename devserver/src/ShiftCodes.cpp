/*
 * Makes and checks the signed text of a branch's shift code, "prefix:1:branch:window:signature".
 * Making and checking share the same window arithmetic and signature function, so a change to
 * either applies to both sides. No issued code is stored: a scan is judged from its own text, the
 * secret and the clock.
 */
#include "ShiftCodes.h"

#include "Crypto.h"
#include "State.h"

#include <QStringList>

namespace devserver {

namespace {

const QString prefix = QStringLiteral("TARVO-SHIFT");
const QString staticWindow = QStringLiteral("S");

// Rounds down on both sides of the epoch, where plain division would round towards zero: 45000 ms
// is window 1, and -1 ms is window -1, not 0.
qint64 windowAt(const QDateTime &time)
{
    const qint64 periodMs = qint64(shiftCodePeriod) * 1000;
    const qint64 ms = time.toMSecsSinceEpoch();
    return ms >= 0 ? ms / periodMs : -((-ms + periodMs - 1) / periodMs);
}

QString signature(const QByteArray &secret, const QString &branchId, const QString &window)
{
    // The first 16 bytes become 22 base64url characters, an alphabet without a colon, so the
    // signature cannot add a part to the split.
    const QByteArray mac = hmacSha256(secret, (QStringLiteral("1:") + branchId + QLatin1Char(':') + window).toUtf8());
    return QString::fromLatin1(mac.left(16).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString contentOf(const QByteArray &secret, const QString &branchId, const QString &window)
{
    return QStringList{prefix, QStringLiteral("1"), branchId, window, signature(secret, branchId, window)}.join(
        QLatin1Char(':'));
}

} // namespace

ShiftCode shiftCodeAt(const QByteArray &secret, const Branch &branch, const QDateTime &now)
{
    const qint64 window = windowAt(now);
    const QDateTime windowEnd = QDateTime::fromMSecsSinceEpoch((window + 1) * qint64(shiftCodePeriod) * 1000, Qt::UTC);
    if (branch.staticCode)
        return {contentOf(secret, branch.id, staticWindow), windowEnd, true};
    return {contentOf(secret, branch.id, QString::number(window)), windowEnd, false};
}

std::optional<QString> branchOfShiftCode(const QByteArray &secret, const QString &qr, const QDateTime &now)
{
    const QStringList parts = qr.split(QLatin1Char(':'));
    if (parts.size() != 5 || parts[0] != prefix || parts[1] != QLatin1String("1"))
        return std::nullopt;
    const QString &branchId = parts[2];
    const QString &window = parts[3];
    // The signature covers the branch and the window, so neither is acted on until it matches.
    if (!constantTimeEquals(signature(secret, branchId, window).toLatin1(), parts[4].toLatin1()))
        return std::nullopt;
    if (window == staticWindow)
        return branchId;
    bool ok = false;
    const qint64 number = window.toLongLong(&ok);
    const qint64 current = windowAt(now);
    // With window 7 current, 7 and 6 pass; 5 and 8 do not.
    if (!ok || (number != current && number != current - 1))
        return std::nullopt;
    return branchId;
}

} // namespace devserver
