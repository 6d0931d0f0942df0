#include "Startup.h"

#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"
#include "state/PointController.h"
#include "theme/CorvatThemeChoice.h"
#include "theme/SharedPreferencesThemeStore.h"

namespace {

// Keeps an owned object alive exactly as long as its owner.
template<typename T>
T *keep(QObject *owner, std::unique_ptr<T> object)
{
    T *raw = object.release();
    QObject::connect(owner, &QObject::destroyed, [raw] { delete raw; });
    return raw;
}

} // namespace

QCoro::Task<CheckinObjects> buildCheckin(QObject *owner, StartupPlatform platform)
{
    CheckinObjects objects;
    // 3. The preferences facade.
    objects.prefs = keep(owner, platform.prefs ? std::move(platform.prefs) : std::make_unique<SettingsPrefsStore>());
    PrefsStore *prefs = objects.prefs;
    // 4. The stored network link, if any.
    auto link = co_await NetworkJoin::restore([prefs](QString key) { return prefs->read(key); });
    // 5-6. The directory client and the join holder.
    objects.directory = keep(owner, platform.directoryUrl ? std::make_unique<NetworkDirectory>(*platform.directoryUrl)
                                                          : std::make_unique<NetworkDirectory>());
    objects.join = new NetworkJoin(
        objects.directory, [prefs](QString key, std::optional<QString> value) { return prefs->write(key, value); },
        std::move(link), owner);
    // 7-8. The language and the theme choice, over one text store.
    objects.textStore = keep(owner, std::make_unique<SharedPreferencesThemeStore>(prefs));
    objects.language = co_await CorvatLanguage::restore(objects.textStore, owner);
    objects.themeChoice = co_await CorvatThemeChoice::restore(objects.textStore, owner);
    // 9. The point controller; it does nothing until started.
    objects.controller = new PointController(objects.language, objects.join, prefs, objects.themeChoice,
                                             std::move(platform.secure), owner);
    co_return objects;
}

std::optional<QString> serverAddress(const PointController &controller)
{
    if (!controller.api)
        return std::nullopt;
    return controller.api->baseUrl;
}

QCoro::Task<std::optional<QJsonValue>> serverVersion(const PointController &controller)
{
    const auto api = controller.api;
    if (!api)
        co_return std::nullopt;
    co_return (co_await api->get(QStringLiteral("/version"))).body;
}
