#pragma once

#include "theme/NetworkThemeBuilder.h"

class PointController;

// The point's session as the network theme sees it: signed in while the point's API
// holds a device token and the bound device record is loaded; the theme is fetched with
// GET "/network-theme" through that API; the company is the device's.
NetworkThemeSession pointThemeSession(PointController *controller);
