#pragma once

// What a point's controller stands on in the tests, as the start-up makes it: preferences
// in memory, the language (Russian) and theme choice over them, and the network directory
// with the join holder writing its link to the preferences.

#include "MemoryStores.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"

struct PointStores {
    MemoryPrefsStore prefs;
    SharedPreferencesThemeStore store{&prefs};
    CorvatLanguage language{&store, QStringLiteral("ru")};
    CorvatThemeChoice themeChoice{&store, std::nullopt};
    NetworkDirectory directory;
    NetworkJoin join{&directory, [this](QString key, std::optional<QString> value) { return prefs.write(key, value); },
                     std::nullopt};

    PointStores(const QString &directoryBase, const QString &probe) : directory(directoryBase, probe) {}
};
