#pragma once

#include "Http.h"
#include "World.h"

#include <QString>

namespace devserver {

// The services around the network servers, on one port of their own:
//   POST /api/v1/directory/sign-in   the network directory: the servers that know a phone
//   GET  /generate_204               the connectivity probe
//   GET  /manifest.json              the download manifest
//   GET  /downloads/<file>           the installers it names
class ServicesApi {
public:
    ServicesApi(World &world, QString releasesFolder);

    DevReply handle(const DevRequest &request);

private:
    DevReply directorySignIn(const DevRequest &request);
    DevReply manifest();
    DevReply download(const QString &file);

    World &m_world;
    QString m_releases;
};

// Publishing a release of the check-in application in the manifest.
namespace Releases {

// The bytes of a generated installer: the same version and build give the same bytes.
QByteArray installerBytes(const QString &version, qint64 build);

// Writes the installer into the releases folder and makes it the manifest's "latest";
// with `wrongDigest` the manifest names a digest that does not match the file. The
// installer is the generated one, or the file `installer` names (a real setup program).
// Throws std::runtime_error when a file cannot be read or written.
Release publish(World &world, const QString &releasesFolder, const QString &version, qint64 build,
                bool wrongDigest = false, const QString &installer = {});

} // namespace Releases
} // namespace devserver
