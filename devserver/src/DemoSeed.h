#pragma once

#include "Crypto.h"
#include "State.h"

#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace devserver {

// One line of the demo sheet: an account to sign in with and what it shows.
struct DemoAccount {
    QString phone;
    QString password; // as first set; the sheet tells when it was changed since
    QString networks;
    QString shows;
    QStringList backupCodes;
};

struct DemoData {
    DevState state;
    QList<DemoAccount> sheet;
};

// The demo data set: two servers, three networks, five branches (one with an edge
// server, one with a printed code) and eight accounts covering every sign-in case.
// Passwords and keys are made fresh for every new data folder; `password` may give
// fixed ones, and `iterations` cheaper hashes (tests).
DemoData seedDemo(const std::function<QString()> &password = {}, int iterations = PasswordHash::passwordIterations);

QJsonArray sheetJson(const QList<DemoAccount> &sheet);
QList<DemoAccount> sheetOf(const QJsonArray &json);

// The sheet as a table for the console, read against the current state: a password
// changed since shows as "(changed)", and a column tells what is so now (temporary
// password, authenticator, backup codes left, a lock); the unused backup codes follow.
QString sheetTable(const QList<DemoAccount> &sheet, const DevState &state, const QDateTime &now);

// A password of three groups of four letters and digits, easy to type.
QString readablePassword();

} // namespace devserver
