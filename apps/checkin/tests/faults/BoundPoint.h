#pragma once

// The bound point of the tests against the development server.

#include "CoroTest.h"
#include "DevServer.h"
#include "MemoryStores.h"
#include "PointStores.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "state/PointController_p.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

inline const QString branch = QStringLiteral("br-abaya");

// Signs the network's administrator in on the point, as at the bind screen: the
// directory finds the network by the phone; the point then holds the administrator and
// the branches.
inline void signInAdministrator(PointController &controller)
{
    const auto describe = [](std::exception_ptr) {
        return CorvatSignInFailed(QStringLiteral("failed"), false, false, false);
    };
    const CorvatSignInNext reply = await(controller.administration()->signInAdmin(
        QStringLiteral("+77001000001"), QStringLiteral("demo-pass-1"), describe));
    if (reply || !controller.administration()->admin())
        throw std::runtime_error("the administrator was not signed in");
}

// A point bound to br-abaya through the server's sign-in and binding, with its clock
// `shift` off the real one (read at every look at the clock: a test may move it), or
// the test's own `clock`.
struct Point : PointStores {
    MemorySecureStore *secure = nullptr;
    std::unique_ptr<PointController> controller;

    Point(const devserver::DevServer &server, const std::chrono::milliseconds &shift,
          std::chrono::milliseconds retry = std::chrono::seconds(50))
        : Point(
            server, [&shift] { return QDateTime::currentDateTimeUtc().addMSecs(shift.count()); }, retry)
    {
    }

    Point(const devserver::DevServer &server, std::function<QDateTime()> clock,
          std::chrono::milliseconds retry = std::chrono::seconds(50))
        : PointStores(server.addresses().directoryBase(), server.addresses().probeUrl())
    {
        PointControllerOptions options;
        options.clock = clock;
        // The test's clock only goes forward: the monotonic clock moves with it.
        options.monotonic = [clock] { return std::chrono::milliseconds(clock().toMSecsSinceEpoch()); };
        // Only the test's own refreshes run; a hanging server is given up on soon.
        options.retry = retry;
        options.apiTimeout = std::chrono::milliseconds(400);
        auto memory = std::make_unique<MemorySecureStore>();
        secure = memory.get();
        options.secure = std::move(memory);
        controller = std::make_unique<PointController>(&language, &join, &prefs, &themeChoice, std::move(options));
        await(controller->start());
        signInAdministrator(*controller);
        await(controller->administration()->bind(branch, QStringLiteral("Касса 1")));
        if (!controller->bound() || !controller->code())
            throw std::runtime_error("the point was not bound");
    }
};
