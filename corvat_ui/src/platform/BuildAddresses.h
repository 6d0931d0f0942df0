#pragma once

#include <QString>

// The outside addresses this build was configured with (CORVAT_DIRECTORY_URL,
// CORVAT_PROBE_URL, CORVAT_MANIFEST_URL): the network directory's base address, the
// public connectivity probe and the download manifest. Everything else comes from the
// servers or the preferences.
namespace BuildAddresses {
QString directoryUrl();
QString probeUrl();
QString manifestUrl();
} // namespace BuildAddresses
