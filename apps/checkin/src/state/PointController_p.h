#pragma once

// The point controller's inner state, for the tests that put a point in a state of
// their own or look at what it has pending. Not for the point's own code.

#include "state/PointAdmin.h"
#include "state/PointController.h"

#include <QTimer>

class PointControllerPrivate {
public:
    // A binding in force to `server` with `token`, nothing loaded yet.
    static void bind(PointController &controller, const QString &server, const QString &token)
    {
        controller.m_loading = false;
        controller.m_serverUrl = server;
        controller.m_api = controller._api(server, token, QStringLiteral("CLOUD"));
    }
    // A new binding in force, as binding again makes one: its own API, nothing loaded.
    static void replaceBinding(PointController &controller, const QString &token)
    {
        controller.m_api = controller._api(controller.m_serverUrl, token, QStringLiteral("CLOUD"));
        controller.m_device.reset();
        controller.m_code.reset();
        controller.m_timer.stop();
    }
    static void unbind(PointController &controller) { controller.m_api.reset(); }
    static void setLoading(PointController &controller, bool loading) { controller.m_loading = loading; }
    static void setDevice(PointController &controller, std::optional<PointDevice> device)
    {
        controller.m_device = std::move(device);
    }
    static void setDevice(PointController &controller, const QJsonObject &record)
    {
        controller.m_device = PointDevice::fromJson(record);
    }
    static void setCode(PointController &controller, std::optional<PointCode> code)
    {
        controller.m_code = std::move(code);
    }
    static void setLink(PointController &controller, PointLink link) { controller.m_link = link; }
    // A refresh under way, or none.
    static void setRefreshing(PointController &controller, bool refreshing) { controller.m_refreshing = refreshing; }
    static void setAdmin(PointController &controller, BindingAdmin admin)
    {
        controller.administration()->m_admin = std::move(admin);
    }
    static void forgetDeviceCheck(PointController &controller) { controller.m_deviceCheckedAt.reset(); }
    // Tells the screens of the state set above, as an operation does.
    static void notify(PointController &controller) { controller._publish(); }

    static auto routes(PointController &controller) { return controller._routes(); }
    static QCoro::Task<> forget(PointController &controller) { return controller._forget(std::nullopt); }
    static void destroyClient(PointController &controller)
    {
        QNetworkAccessManager *client = controller.m_client;
        delete client;
    }

    static std::chrono::milliseconds monotonic(const PointController &controller) { return controller.monotonic(); }
    static const ServerClock &serverClock(const PointController &controller) { return controller.m_serverClock; }
    static bool refreshing(const PointController &controller) { return controller.refreshing(); }
    static PrefsStore *prefs(const PointController &controller) { return controller.m_prefs; }
    static SecureStore *secure(const PointController &controller) { return controller.m_secure.get(); }
    // When the device record was last read, on the monotonic clock.
    static const std::optional<std::chrono::milliseconds> &deviceCheckedAt(const PointController &controller)
    {
        return controller.m_deviceCheckedAt;
    }
    static const std::optional<QString> &edgeFingerprint(const PointController &controller)
    {
        return controller.m_edgeFingerprint;
    }
    // The pending probe of the server's time, and a probe run now.
    static QTimer &probeTimer(PointController &controller) { return controller.m_probeTimer; }
    static QCoro::Task<> probe(PointController &controller) { return controller._probe(); }
    // When the pending probe and the pending refresh are due, on the monotonic clock.
    static std::chrono::milliseconds probeDue(const PointController &controller) { return controller.m_probeDue; }
    static std::chrono::milliseconds due(const PointController &controller) { return controller.m_due; }
    // The pending refresh: at most one, ever, and only one that will fire.
    static QTimer &timer(PointController &controller) { return controller.m_timer; }
    static bool timerPending(const PointController &controller) { return controller.timerPending(); }
    static std::chrono::milliseconds timerDelay(const PointController &controller)
    {
        return controller.m_timer.intervalAsDuration();
    }
};
