/*
 * Falls back to 96 DPI, scale 1, when the monitor query fails.
 */
#include "Engine.h"

#include <shellscalingapi.h>

UINT Engine::monitorDpi(HMONITOR monitor)
{
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return 96;
    return dpiX;
}
