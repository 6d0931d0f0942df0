#pragma once

// The inside of NetworkThemeBuilder that its tests read; not part of the theme area's
// interface.

#include "theme/NetworkThemeBuilder.h"

class NetworkThemeBuilderPrivate {
public:
    // Whether the session was signed in when the builder last checked it.
    static bool signedInSeenLast(const NetworkThemeBuilder &builder) { return builder.m_signedIn; }
};
