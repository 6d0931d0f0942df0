#pragma once

#include <optional>

// The user's Windows settings that the application follows, read straight from the
// system with no Qt in between, so the host program and its tests under wine share them.
// Each is read when asked; nothing is cached.

// "AppsUseLightTheme" (32-bit) under the current user's
// Software\Microsoft\Windows\CurrentVersion\Themes\Personalize: true for light,
// false for dark (0); none when it cannot be read.
std::optional<bool> windowsAppsUseLightTheme();

// Whether the user has turned client-area animations off ("Animation effects" in the
// accessibility settings). A system that does not say counts as not reduced.
bool windowsReducedMotion();

// The user's text size ("Make text bigger"): "TextScaleFactor" under
// HKCU\Software\Microsoft\Accessibility, in percent from 100 to 225. 1.0 when the value
// is missing or outside that range.
double windowsTextScale();
