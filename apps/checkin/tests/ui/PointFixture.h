#pragma once

#include "MemoryStores.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "state/PointController_p.h"
#include "theme/CorvatThemeChoice.h"
#include "theme/SharedPreferencesThemeStore.h"

#include <QDateTime>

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
