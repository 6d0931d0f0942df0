/*
 * Two ready-made points for the UI tests, each wiring a real PointController to memory stores.
 * PointFixture has a clock the test moves and no server; ServedPointFixture has a scripted server
 * and leaves the clock alone. Members hold each other's addresses, so their declaration order is
 * the construction order and must be kept.
 */
#pragma once

#include "MemoryStores.h"
#include "TestServer.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "state/PointController_p.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"

#include <QDateTime>

#include <chrono>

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
        // Reads now afresh on each call, so assigning the member moves the controller's time.
        // Nothing is notified by that: a test emits changed() itself when it wants an immediate
        // update.
        made.clock = [this] { return now; };
        made.secure = std::make_unique<MemorySecureStore>();
        return made;
    }
};

// A point over memory stores with a scripted server of its own, on the real clocks:
// every request gives up after two seconds. The secure store is the controller's.
struct ServedPointFixture {
    TestServer server;
    MemoryPrefsStore prefs;
    SharedPreferencesThemeStore store{&prefs};
    CorvatLanguage language{&store, QStringLiteral("ru")};
    CorvatThemeChoice themeChoice{&store, std::nullopt};
    NetworkDirectory directory{QString(), QStringLiteral("http://127.0.0.1:9/generate_204")};
    NetworkJoin join{&directory, [this](QString key, std::optional<QString> value) { return prefs.write(key, value); },
                     std::nullopt};
    // Declared before controller because options() passes it on while controller is being built;
    // from then on the unique_ptr in the options owns it.
    MemorySecureStore *secure = new MemorySecureStore;
    PointController controller{&language, &join, &prefs, &themeChoice, options()};

    QString base() const { return server.url("/api/v1"); }

private:
    PointControllerOptions options()
    {
        PointControllerOptions made;
        made.apiTimeout = std::chrono::seconds(2);
        made.secure.reset(secure);
        return made;
    }
};
