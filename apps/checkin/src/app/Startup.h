#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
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

// The long-lived objects of the point, built once at start-up in a fixed order and
// kept until the process ends.
struct CheckinObjects {
    PrefsStore *prefs = nullptr;
    SharedPreferencesThemeStore *textStore = nullptr;
    NetworkDirectory *directory = nullptr;
    NetworkJoin *join = nullptr;
    CorvatLanguage *language = nullptr;
    CorvatThemeChoice *themeChoice = nullptr;
    PointController *controller = nullptr;
};

// What the start-up uses from the platform; tests give their own stores.
struct StartupPlatform {
    std::unique_ptr<PrefsStore> prefs;     // none: the platform's preferences
    std::unique_ptr<SecureStore> secure;   // none: the platform's secure store
    std::optional<QString> directoryUrl;   // none: the build's directory address
};

// The restoring stages: preferences, network link, directory, join holder,
// language, theme choice, point controller. Everything is parented to `owner`.
QCoro::Task<CheckinObjects> buildCheckin(QObject *owner, StartupPlatform platform = {});

// For the update controller: the point's server, when it has one.
std::optional<QString> serverAddress(const PointController &controller);
// The server's "/version" answer body; nothing, and no request, when unbound.
QCoro::Task<std::optional<QJsonValue>> serverVersion(const PointController &controller);
