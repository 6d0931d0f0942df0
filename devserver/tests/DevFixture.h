/*
 * Keeps a seeded world in memory and lets a test talk to CloudApi without sockets. post() and
 * get() build a request with the API prefix, handle() turns it into a reply, and bearer(),
 * details() and errorCode() read that reply for the next step. The world asks the fixture for the
 * time, so assigning now moves the clock for later calls.
 */
#pragma once

// A World seeded with the demo data (fixed passwords "demo-pass-1" ... in the order of
// the demo sheet), a clock the test sets, and requests built by hand.

#include "CloudApi.h"
#include "DemoSeed.h"
#include "TestOptions.h"
#include "Totp.h"
#include "World.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace devserver::test {

inline const QString rightPassword = QStringLiteral("demo-pass-1"); // +77001000001

struct Fixture {
    QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(9, 0, 10), Qt::UTC);
    // Stays above world: members are initialised in declaration order, and seeded() fills this
    // list while world is being constructed.
    QList<DemoAccount> sheet;
    World world;
    CloudApi main;

    // The clock lambda holds this fixture's address, so a copy would go on reading the original's
    // now.
    Fixture() : world(seeded(sheet), [this] { return now; }), main(world, QStringLiteral("main"))
    {
        world.addresses.cloudPorts = {{QStringLiteral("main"), 8480}, {QStringLiteral("second"), 8481}};
        world.addresses.edgePorts = {{QStringLiteral("br-abaya"), 8443}};
        world.addresses.edgeFingerprints = {{QStringLiteral("br-abaya"), QString(64, QLatin1Char('a'))}};
    }

    static DevState seeded(QList<DemoAccount> &sheet)
    {
        int serial = 0;
        DemoData demo = seedDemo([&serial] { return demoPassword(++serial); }, 1000);
        sheet = demo.sheet;
        return demo.state;
    }

    // The reference points into the live state, so a change made through it is seen by the next
    // request; a pair that is not found ends the test program.
    Account &account(const QString &phone, const QString &networkId = QStringLiteral("net-dastarkhan"))
    {
        for (Account &a : world.state.accounts) {
            if (a.phone == phone && a.networkId == networkId)
                return a;
        }
        qFatal("no such account");
    }

    QString currentCode(const QString &phone) { return Totp::codeAt(account(phone).authenticator->secret, now); }
};

inline DevRequest post(const QString &path, const QJsonObject &body, const QByteArray &authorization = {})
{
    DevRequest r;
    r.method = "POST";
    r.path = QStringLiteral("/api/v1") + path;
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    r.withHeader("Content-Type", "application/json");
    if (!authorization.isEmpty())
        r.withHeader("Authorization", authorization);
    return r;
}

inline DevRequest get(const QString &path, const QByteArray &authorization = {})
{
    DevRequest r;
    r.path = QStringLiteral("/api/v1") + path;
    if (!authorization.isEmpty())
        r.withHeader("Authorization", authorization);
    return r;
}

inline QByteArray bearer(const DevReply &signedIn)
{
    return "Bearer " + signedIn.json().value("accessToken").toString().toLatin1();
}

inline QJsonObject details(const DevReply &reply)
{
    return reply.json().value("error").toObject().value("details").toObject();
}

inline QString errorCode(const DevReply &reply)
{
    return reply.json().value("error").toObject().value("code").toString();
}

} // namespace devserver::test
