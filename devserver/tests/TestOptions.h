#pragma once

// The options of a server a test starts: its own data folder, ports the system picks, no
// request log, and fixed demo passwords "demo-pass-1" ... in the order of the demo sheet.

#include "DevServer.h"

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

} // namespace devserver::test
