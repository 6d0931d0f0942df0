/*
 * Returns a fixed factor, so designed sizes stay as they are.
 */
#include "platform/PlatformTextScale.h"

double platformTextScale()
{
    return 1.0;
}
