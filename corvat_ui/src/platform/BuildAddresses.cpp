#include "BuildAddresses.h"

// The only file that reads the build's addresses (private definitions of corvat_ui), so
// that changing one rebuilds this file alone.
namespace BuildAddresses {

QString directoryUrl()
{
    return QStringLiteral(CORVAT_DIRECTORY_URL);
}

QString probeUrl()
{
    return QStringLiteral(CORVAT_PROBE_URL);
}

QString manifestUrl()
{
    return QStringLiteral(CORVAT_MANIFEST_URL);
}

} // namespace BuildAddresses
