#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace devserver {

struct Network;

// The network's logo: a PNG drawn from its brand colour (each network its own shape).
QByteArray networkLogo(const Network &network);

// The network theme as the server publishes it: {"companyId", "brandColor", "palette",
// "logoUrl", "version"}; the palette is computed from the brand colour, and the version
// changes whenever any of the rest (or the logo image) does.
QJsonObject networkThemeJson(const Network &network, const QString &cloudRoot);

} // namespace devserver
