/*
 * Builds the demonstration data and the sheet that goes with it. seedDemo() fills a DevState with
 * servers, networks, branches and accounts, each sign-in case having its own phone, and records
 * the plain passwords and backup codes on the sheet, since the accounts hold only hashes.
 * sheetJson() and sheetOf() carry the sheet to JSON and back. sheetTable() later compares it with
 * the current state to show what still holds.
 */
#include "DemoSeed.h"

#include "BackupCodes.h"
#include "CloudApi.h"
#include "Crypto.h"
#include "Totp.h"

#include <QDateTime>
#include <QJsonObject>

namespace devserver {

namespace {

// deviceManage is the right needed to bind and disconnect devices; the manager list below leaves
// it out, which the fifth phone demonstrates.
const QStringList adminRights{deviceManage, QStringLiteral("restaurants.read"), QStringLiteral("shifts.manage")};
const QStringList managerRights{QStringLiteral("restaurants.read"), QStringLiteral("shifts.read")};

// Pads on the right. Text already wider than the column gives a negative difference, which is
// raised to 0, so it is returned whole.
QString padded(const QString &text, qsizetype width)
{
    return text + QString(qMax<qsizetype>(0, width - text.size()), QLatin1Char(' '));
}

} // namespace

// Gives twelve characters in groups of four, like xxxx-xxxx-xxxx. The alphabet leaves out i, l, o,
// 0 and 1, which are easily misread.
QString readablePassword()
{
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    const QByteArray bytes = randomBytes(12);
    QString out;
    for (int i = 0; i < 12; ++i) {
        if (i > 0 && i % 4 == 0)
            out.append(QLatin1Char('-'));
        // The cast matters because char may be signed, and a negative value would index before the
        // array. 31 is the number of characters in the alphabet and must change with it; sizeof
        // would also count the closing zero.
        out.append(QLatin1Char(alphabet[static_cast<quint8>(bytes[i]) % 31]));
    }
    return out;
}

// Calls `password` once for each of the seven phones, in order, so a caller can supply predictable
// ones; an empty function falls back to readablePassword(). `iterations` sets the cost of each
// hash, and a low number makes seeding quick.
DemoData seedDemo(const std::function<QString()> &password, int iterations)
{
    const auto newPassword = password ? password : readablePassword;
    DemoData data;
    DevState &s = data.state;
    s.codeSecret = randomBytes(32);
    s.servers = {{QStringLiteral("main"), QStringLiteral("Tarvo")},
                 {QStringLiteral("second"), QStringLiteral("Tarvo 2")}};
    // The second value is the id of a server above: two networks share "main" and one is on
    // "second". The last two phones rely on this split.
    s.networks = {
        {QStringLiteral("net-dastarkhan"), QStringLiteral("main"), QStringLiteral("Dastarkhan"),
         QStringLiteral("#C2410C")},
        {QStringLiteral("net-sushi"), QStringLiteral("main"), QStringLiteral("Samal Sushi"), QStringLiteral("#1D4ED8")},
        {QStringLiteral("net-coffee"), QStringLiteral("second"), QStringLiteral("Tau Coffee"),
         QStringLiteral("#7C3AED")},
    };
    // The values are taken by position, so swapping the two flags would still compile. The first
    // two branches each set a different flag, the others neither.
    s.branches = {
        {QStringLiteral("br-abaya"), QStringLiteral("net-dastarkhan"), QStringLiteral("Dastarkhan · Абая 10"), true,
         false},
        {QStringLiteral("br-dostyk"), QStringLiteral("net-dastarkhan"), QStringLiteral("Dastarkhan · Достык 5"), false,
         true},
        {QStringLiteral("br-satpaeva"), QStringLiteral("net-dastarkhan"), QStringLiteral("Dastarkhan · Сатпаева 22"),
         false, false},
        {QStringLiteral("br-kabanbay"), QStringLiteral("net-sushi"), QStringLiteral("Samal Sushi · Кабанбай батыра 3"),
         false, false},
        {QStringLiteral("br-timiryazeva"), QStringLiteral("net-coffee"), QStringLiteral("Tau Coffee · Тимирязева 15"),
         false, false},
    };

    int serial = 0;
    // Returns a reference into the list so the caller can set further fields. It holds only until
    // the next add(), whose append may move the elements.
    auto add = [&](const QString &phone, const QString &name, const QString &networkId, const QString &secret,
                   const QStringList &rights) -> Account & {
        Account a;
        // Two digits, filled with a zero: the first account is "acc-01" and the ninth and last
        // "acc-09".
        a.id = QStringLiteral("acc-%1").arg(++serial, 2, 10, QLatin1Char('0'));
        a.networkId = networkId;
        a.phone = phone;
        a.displayName = name;
        a.passwordHash = PasswordHash::make(secret, iterations);
        a.permissions = rights;
        s.accounts.append(a);
        return s.accounts.last();
    };
    // Adds the sheet row with no backup codes; they are filled in afterwards where there are any.
    auto line = [&](const QString &phone, const QString &secret, const QString &networks, const QString &shows) {
        data.sheet.append({phone, secret, networks, shows, {}});
    };

    const QString p1 = newPassword();
    add(QStringLiteral("+77001000001"), QStringLiteral("Айгерим Садыкова"), QStringLiteral("net-dastarkhan"), p1,
        adminRights);
    line(QStringLiteral("+77001000001"), p1, QStringLiteral("Dastarkhan"), QStringLiteral("admin, password only"));

    const QString p2 = newPassword();
    Account &coded = add(QStringLiteral("+77001000002"), QStringLiteral("Ерлан Жумабаев"),
                         QStringLiteral("net-dastarkhan"), p2, adminRights);
    // Requiring a second factor with an authenticator present makes sign-in ask for a code. The
    // third phone has the requirement alone and so must set one up.
    coded.secondFactorRequired = true;
    coded.authenticator = Authenticator{randomBytes(20), -1};
    // The plain codes are returned here for the sheet, while the account is left with their
    // hashes. The smaller count is used: 120000 is cut to 10000, but a caller's 1 stays 1.
    const QStringList backup = BackupCodes::renew(coded, qMin(iterations, PasswordHash::codeIterations));
    line(QStringLiteral("+77001000002"), p2, QStringLiteral("Dastarkhan"),
         QStringLiteral("admin, asks an authenticator code (totp command) or a backup code"));
    // Must directly follow line(), because it fills the row that was just added.
    data.sheet.last().backupCodes = backup;

    const QString p3 = newPassword();
    add(QStringLiteral("+77001000003"), QStringLiteral("Динара Оспанова"), QStringLiteral("net-dastarkhan"), p3,
        adminRights)
        .secondFactorRequired = true;
    line(QStringLiteral("+77001000003"), p3, QStringLiteral("Dastarkhan"),
         QStringLiteral("admin, must set up an authenticator"));

    const QString p4 = newPassword();
    add(QStringLiteral("+77001000004"), QStringLiteral("Марат Ахметов"), QStringLiteral("net-dastarkhan"), p4,
        adminRights)
        .temporaryPassword = true;
    line(QStringLiteral("+77001000004"), p4, QStringLiteral("Dastarkhan"),
         QStringLiteral("admin, temporary password: must set a new one"));

    const QString p5 = newPassword();
    add(QStringLiteral("+77001000005"), QStringLiteral("Асель Нурланова"), QStringLiteral("net-dastarkhan"), p5,
        managerRights);
    line(QStringLiteral("+77001000005"), p5, QStringLiteral("Dastarkhan"),
         QStringLiteral("manager without device.manage: may not bind or disconnect"));

    const QString p6 = newPassword();
    // Two accounts with the same phone and password, both in networks of "main", so one sign-in
    // matches both. Each is hashed with its own salt, so the stored hashes differ.
    add(QStringLiteral("+77001000006"), QStringLiteral("Тимур Касымов"), QStringLiteral("net-dastarkhan"), p6,
        adminRights);
    add(QStringLiteral("+77001000006"), QStringLiteral("Тимур Касымов"), QStringLiteral("net-sushi"), p6, adminRights);
    line(QStringLiteral("+77001000006"), p6, QStringLiteral("Dastarkhan, Samal Sushi"),
         QStringLiteral("admin on two networks of one server: choose a network"));

    const QString p7 = newPassword();
    add(QStringLiteral("+77001000007"), QStringLiteral("Жанна Ибраимова"), QStringLiteral("net-dastarkhan"), p7,
        adminRights);
    // net-coffee belongs to "second", so here the same phone is known to two servers and not twice
    // to one.
    add(QStringLiteral("+77001000007"), QStringLiteral("Жанна Ибраимова"), QStringLiteral("net-coffee"), p7,
        adminRights);
    line(QStringLiteral("+77001000007"), p7, QStringLiteral("Dastarkhan (main), Tau Coffee (second)"),
         QStringLiteral("admin known on two servers: choose a network"));

    return data;
}

// The member names must stay the same as those sheetOf() reads. The output holds passwords and
// backup codes in plain text.
QJsonArray sheetJson(const QList<DemoAccount> &sheet)
{
    QJsonArray out;
    for (const DemoAccount &a : sheet) {
        out.append(QJsonObject{{"phone", a.phone},
                               {"password", a.password},
                               {"networks", a.networks},
                               {"shows", a.shows},
                               {"backupCodes", QJsonArray::fromStringList(a.backupCodes)}});
    }
    return out;
}

// Reads leniently: a missing or wrongly typed member becomes empty text, and an element that is
// not an object still gives a row, an empty one.
QList<DemoAccount> sheetOf(const QJsonArray &json)
{
    QList<DemoAccount> out;
    for (const QJsonValue &v : json) {
        const QJsonObject o = v.toObject();
        QStringList codes;
        for (const QJsonValue &c : o.value("backupCodes").toArray())
            codes.append(c.toString());
        out.append({o.value("phone").toString(), o.value("password").toString(), o.value("networks").toString(),
                    o.value("shows").toString(), codes});
    }
    return out;
}

// Works out the "now" column by testing the sheet's passwords and codes against the hashes in the
// state. A phone with several accounts still gets one row, with their findings merged.
QString sheetTable(const QList<DemoAccount> &sheet, const DevState &state, const QDateTime &now)
{
    struct Row {
        QString phone, password, networks, state, shows;
    };
    QList<Row> rows{{QStringLiteral("phone"), QStringLiteral("password"), QStringLiteral("networks"),
                     QStringLiteral("now"), QStringLiteral("what it shows")}};
    QStringList codeLines;
    for (const DemoAccount &a : sheet) {
        bool current = false;
        bool authenticator = false;
        bool temporary = false;
        QDateTime lockedUntil;
        QStringList codesLeft;
        for (const Account &account : state.accounts) {
            if (account.phone != a.phone)
                continue;
            // The order matters for speed: once one account has matched, verify() is not run
            // again, as each run costs a full key derivation.
            current = current || PasswordHash::verify(a.password, account.passwordHash);
            authenticator = authenticator || account.authenticator.has_value();
            temporary = temporary || account.temporaryPassword;
            // A lock that has run out is not shown. If several accounts are locked, the last one
            // in the list gives the time.
            if (account.lockedUntil > now)
                lockedUntil = account.lockedUntil;
            for (const QString &code : a.backupCodes) {
                // A code counts as left while its hash is still on an account; find() gives a
                // negative index otherwise. The contains() test keeps a code from being counted
                // twice when the phone has several accounts.
                if (!codesLeft.contains(code) && BackupCodes::find(account.backupCodeHashes, code) >= 0)
                    codesLeft.append(code);
            }
        }
        QStringList notes;
        // A changed password hides the "temporary" note, which would concern a password the sheet
        // no longer knows. A phone with no account left also counts as changed.
        if (!current)
            notes.append(QStringLiteral("password changed"));
        else if (temporary)
            notes.append(QStringLiteral("temporary password"));
        // An authenticator on a row without backup codes was set up after seeding, so its codes
        // are not known here. Otherwise, with 2 of 10 spent, the note says 8 of 10 left.
        if (authenticator)
            notes.append(a.backupCodes.isEmpty()
                             ? QStringLiteral("authenticator set up since (its backup codes were shown then)")
                             : QStringLiteral("authenticator, %1 of %2 backup codes left")
                                   .arg(codesLeft.size())
                                   .arg(a.backupCodes.size()));
        if (lockedUntil.isValid())
            notes.append(QStringLiteral("locked until %1 UTC").arg(lockedUntil.toString(QStringLiteral("HH:mm:ss"))));
        if (!codesLeft.isEmpty())
            codeLines.append(QStringLiteral("  %1  %2").arg(a.phone, codesLeft.join(QLatin1Char(' '))));
        rows.append({a.phone, current ? a.password : QStringLiteral("(changed)"), a.networks,
                     notes.isEmpty() ? QStringLiteral("-") : notes.join(QStringLiteral("; ")), a.shows});
    }
    // The heading is the first row and is measured too, so it lines up with the rest. The last
    // column needs no width because nothing follows it.
    qsizetype w1 = 0, w2 = 0, w3 = 0, w4 = 0;
    for (const Row &r : rows) {
        w1 = qMax(w1, r.phone.size());
        w2 = qMax(w2, r.password.size());
        w3 = qMax(w3, r.networks.size());
        w4 = qMax(w4, r.state.size());
    }
    QString out;
    for (const Row &r : rows)
        out += QStringLiteral("  ") + padded(r.phone, w1) + QStringLiteral("  ") + padded(r.password, w2)
            + QStringLiteral("  ") + padded(r.networks, w3) + QStringLiteral("  ") + padded(r.state, w4)
            + QStringLiteral("  ") + r.shows + QLatin1Char('\n');
    // The section is left out altogether when no listed code remains.
    if (!codeLines.isEmpty())
        out += QStringLiteral("\nBackup codes not used yet:\n") + codeLines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return out;
}

} // namespace devserver
