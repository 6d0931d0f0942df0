/*
 * Passes on the Windows text-size factor, read at each call.
 */
#include "platform/PlatformTextScale.h"

#include "platform/WindowsSettings.h"

double platformTextScale()
{
    return windowsTextScale();
}
