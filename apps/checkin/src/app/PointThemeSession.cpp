/*
 * Adapts the point controller to the callbacks through which the network theme sees a session;
 * each one reads the controller at the moment it is called, so the controller must outlive the
 * session.
 */
#include "app/PointThemeSession.h"

#include "state/PointController.h"

#include <stdexcept>

NetworkThemeSession pointThemeSession(PointController *controller)
{
    NetworkThemeSession session;
    session.signedIn = [controller] { return controller->bound() && controller->device().has_value(); };
    session.fetch = [controller]() -> QCoro::Task<QJsonValue> {
        // The local shared pointer keeps this API object alive across the await, even if the
        // controller lets go of its own meanwhile.
        const std::shared_ptr<const PointApi> api = controller->api();
        if (!api)
            throw std::runtime_error("the point is not bound");
        const Answer answer = co_await api->get(QStringLiteral("/network-theme"));
        co_return answer.body.value_or(QJsonValue());
    };
    session.companyId = [controller]() -> std::optional<QString> {
        if (!controller->device() || controller->device()->companyId.isEmpty())
            return std::nullopt;
        return controller->device()->companyId;
    };
    return session;
}
