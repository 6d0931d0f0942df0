#pragma once

#include "Http.h"
#include "World.h"

#include <QJsonArray>
#include <QString>

namespace devserver {

// The control interface for demonstrations and end-to-end tests, on loopback only;
// every request must carry "Authorization: Bearer <control token>".
//   GET  /control/status
//   POST /control/<command> with a JSON object of arguments:
//     revoke {device}             cut {branch}             restore {branch}
//     outage {service, mode}      clock {offsetSeconds}    min-version {version}
//     environment {word}          publish {version, build, wrongDigest}
//     totp {phone}                unlock {phone}           theme {network, color}
//     check-qr {qr}               device-kind {device, kind}
//     edge-cert {branch, mode}    limits {loginFailures, lockMinutes, lookupsPerMinute, retryAfterSeconds}
class ControlApi {
public:
    ControlApi(World &world, QString token, QString releasesFolder);

    DevReply handle(const DevRequest &request);

private:
    DevReply command(const QString &name, const QJsonObject &args);
    DevReply status() const;

    World &m_world;
    QString m_token;
    QString m_releases;
};

// The current authenticator codes of every account of this phone that has one:
// [{"network", "code", "secondsLeft"}].
QJsonArray totpCodes(const DevState &state, const QString &phone, const QDateTime &now);

QString outageName(Outage outage);
std::optional<Outage> outageNamed(const QString &name); // "up" gives Outage::none

} // namespace devserver
