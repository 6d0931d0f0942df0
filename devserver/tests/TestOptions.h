#pragma once

// The options of a server a test starts: its own data folder, ports the system picks, no
// request log, and fixed demo passwords "demo-pass-1" ... in the order of the demo sheet.

#include "Control.h"
#include "DevServer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace devserver::test {

inline QString demoPassword(int line)
{
    return QStringLiteral("demo-pass-%1").arg(line);
}

inline DevServerOptions testServerOptions(const QString &dataFolder)
{
    DevServerOptions options;
    options.dataFolder = dataFolder;
    options.anyPorts = true;
    options.logging = false;
    int serial = 0;
    options.demoPassword = [serial]() mutable { return demoPassword(++serial); };
    options.demoIterations = 1000;
    return options;
}

// A control command to a server in the same process, as its `ctl` client sends it.
inline DevReply controlCommand(DevServer &server, const QString &command, const QJsonObject &args)
{
    DevRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/control/") + command;
    request.body = QJsonDocument(args).toJson();
    request.withHeader("Authorization", "Bearer " + server.controlToken().toLatin1());
    return ControlApi(server.world(), server.controlToken(), server.releasesFolder()).handle(request);
}

} // namespace devserver::test
