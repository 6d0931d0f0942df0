#pragma once

#include "MemoryStores.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "state/PointController.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"

#include <QDateTime>

// Puts a point controller in the states the screens show, without a server.
struct PointControllerTest {
    static void bind(PointController &controller, const QString &server, const QString &token)
    {
        controller.m_loading = false;
        controller.m_serverUrl = server;
        controller.m_api = controller._api(server, token, QStringLiteral("CLOUD"));
    }
    static void setDevice(PointController &controller, std::optional<PointDevice> device)
    {
        controller.m_device = std::move(device);
    }
    static void setCode(PointController &controller, std::optional<PointCode> code)
    {
        controller.m_code = std::move(code);
    }
    static void setLink(PointController &controller, PointLink link) { controller.m_link = link; }
    // A refresh under way, or none.
    static void setRefreshing(PointController &controller, bool refreshing) { controller.m_refreshing = refreshing; }
    static void setLoading(PointController &controller, bool loading) { controller.m_loading = loading; }
    static void unbind(PointController &controller) { controller.m_api.reset(); }
    static void notify(PointController &controller) { emit controller.changed(); }
};

// A point over memory stores whose "now" the test sets.
struct PointFixture {
    MemoryPrefsStore prefs;
    SharedPreferencesThemeStore store{&prefs};
    CorvatLanguage language{&store, QStringLiteral("ru")};
    CorvatThemeChoice themeChoice{&store, std::nullopt};
    NetworkDirectory directory{QString()};
    NetworkJoin join{&directory, [this](QString key, std::optional<QString> value) { return prefs.write(key, value); },
                     std::nullopt};
    QDateTime now = QDateTime::currentDateTimeUtc();
    PointController controller{&language, &join, &prefs, &themeChoice, options()};

private:
    PointControllerOptions options()
    {
        PointControllerOptions made;
        made.clock = [this] { return now; };
        made.secure = std::make_unique<MemorySecureStore>();
        return made;
    }
};
