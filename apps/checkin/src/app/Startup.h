#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

class CorvatLanguage;
class CorvatThemeChoice;
class NetworkDirectory;
class NetworkJoin;
class PointController;
class PrefsStore;
class SecureStore;
class SharedPreferencesThemeStore;

// What the start-up uses from the platform; tests give their own stores.
struct StartupPlatform {
    std::unique_ptr<PrefsStore> prefs;   // none: the platform's preferences
    std::unique_ptr<SecureStore> secure; // none: the platform's secure store
    std::optional<QString> directoryUrl; // none: the build's directory address
};

// The long-lived objects of the point, built once at start-up in a fixed order and
// kept for the run. This object owns them all; its members are declared in the order
// of construction, so they are destroyed in the reverse order. A later stage adds its
// object as a new member after the last one.
class CheckinObjects {
public:
    // The restoring stages: preferences, network link, directory, join holder,
    // language, theme choice, point controller.
    static QCoro::Task<std::unique_ptr<CheckinObjects>> build(StartupPlatform platform = {});
    ~CheckinObjects();
    CheckinObjects(const CheckinObjects &) = delete;
    CheckinObjects &operator=(const CheckinObjects &) = delete;

    PrefsStore *prefs() const { return m_prefs.get(); }
    NetworkDirectory *directory() const { return m_directory.get(); }
    NetworkJoin *join() const { return m_join.get(); }
    SharedPreferencesThemeStore *textStore() const { return m_textStore.get(); }
    CorvatLanguage *language() const { return m_language.get(); }
    CorvatThemeChoice *themeChoice() const { return m_themeChoice.get(); }
    PointController *controller() const { return m_controller.get(); }

private:
    CheckinObjects();

    std::unique_ptr<PrefsStore> m_prefs;
    std::unique_ptr<NetworkDirectory> m_directory;
    std::unique_ptr<NetworkJoin> m_join;
    std::unique_ptr<SharedPreferencesThemeStore> m_textStore;
    std::unique_ptr<CorvatLanguage> m_language;
    std::unique_ptr<CorvatThemeChoice> m_themeChoice;
    std::unique_ptr<PointController> m_controller;
};

// For the update controller: the point's server, when it has one.
std::optional<QString> serverAddress(const PointController &controller);
// The server's "/version" answer body; nothing, and no request, when unbound.
QCoro::Task<std::optional<QJsonValue>> serverVersion(const PointController &controller);
