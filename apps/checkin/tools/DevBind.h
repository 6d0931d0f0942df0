#pragma once

#include "app/Startup.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// What tarvo_devbind is asked to do.
struct DevBindRequest {
    std::optional<QString> server;    // a typed server address; none: the joined network or the directory
    std::optional<QString> directory; // the directory's base address; none: the build's
    std::optional<QString> network;   // the network to choose (name or id), when asked
    QString login;
    QString branch;
    QString name;
};

// How it ended: 0 when bound or already bound, and the line that says so (or why not).
struct DevBindOutcome {
    int status = 1;
    QString text;
};

// Binds the point to a branch through the point's own start-up objects and controller,
// over `platform`'s stores (none: the platform's own), as an administrator does on the
// sign-in screen. Bound only when the next start would find the binding: a binding the
// preferences could not keep is a failure.
QCoro::Task<DevBindOutcome> devBind(DevBindRequest request, QString password, std::optional<QString> code,
                                    StartupPlatform platform = {});
