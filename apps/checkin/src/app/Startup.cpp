/*
 * Builds the point's long-lived objects one after another, later ones holding raw pointers to
 * earlier ones, and offers two reads of the bound server. Preferences come first because the
 * stored link, the join holder and the text store go through them. The language and theme choice
 * are restored over the text store, and the controller is made last from the finished parts. An
 * exception in a stage ends the build, and the unique_ptr destroys what was already made.
 */
#include "Startup.h"

#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "platform/PrefsStore.h"
#include "platform/SecureStore.h"
#include "state/PointController.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"

// Defined here, where the forward-declared member types are complete, as unique_ptr needs in order
// to destroy them.
CheckinObjects::CheckinObjects() = default;
CheckinObjects::~CheckinObjects() = default;

QCoro::Task<std::unique_ptr<CheckinObjects>> CheckinObjects::build(StartupPlatform platform)
{
    std::unique_ptr<CheckinObjects> objects(new CheckinObjects);
    // 3. The preferences facade.
    objects->m_prefs = platform.prefs ? std::move(platform.prefs) : std::make_unique<SettingsPrefsStore>();
    PrefsStore *prefs = objects->m_prefs.get();
    // 4. The stored network link, if any.
    auto link = co_await NetworkJoin::restore([prefs](QString key) { return prefs->read(key); });
    // 5-6. The directory client and the join holder.
    objects->m_directory = platform.directoryUrl ? std::make_unique<NetworkDirectory>(*platform.directoryUrl)
                                                 : std::make_unique<NetworkDirectory>();
    // The write callback keeps the raw pointer, which stays valid because m_prefs is declared
    // before m_join and so outlives it.
    objects->m_join = std::make_unique<NetworkJoin>(
        objects->m_directory.get(),
        [prefs](QString key, std::optional<QString> value) { return prefs->write(key, value); }, std::move(link));
    // 7-8. The language and the theme choice, over one text store.
    objects->m_textStore = std::make_unique<SharedPreferencesThemeStore>(prefs);
    CorvatLanguage *language = co_await CorvatLanguage::restore(objects->m_textStore.get());
    // The member takes ownership before the next await, so a later failure still frees the
    // language.
    objects->m_language.reset(language);
    CorvatThemeChoice *themeChoice = co_await CorvatThemeChoice::restore(objects->m_textStore.get());
    objects->m_themeChoice.reset(themeChoice);
    // 9. The point controller; it does nothing until started.
    PointControllerOptions options;
    options.secure = std::move(platform.secure);
    objects->m_controller = std::make_unique<PointController>(objects->m_language.get(), objects->m_join.get(), prefs,
                                                              objects->m_themeChoice.get(), std::move(options));
    co_return objects;
}

std::optional<QString> serverAddress(const PointController &controller)
{
    const auto api = controller.api();
    if (!api)
        return std::nullopt;
    return api->baseUrl;
}

QCoro::Task<std::optional<QJsonValue>> serverVersion(const PointController &controller)
{
    const auto api = controller.api();
    if (!api)
        co_return std::nullopt;
    co_return (co_await api->get(QStringLiteral("/version"))).body;
}
