#pragma once

// What the frame's theme cache holds, for the tests that look into it.

#include "app/CheckinFrame.h"

namespace CheckinThemes {
// How many themes the cache holds, and how many it has built so far.
int cachedCount();
int builtCount();
} // namespace CheckinThemes
