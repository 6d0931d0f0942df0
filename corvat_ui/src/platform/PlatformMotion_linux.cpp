/*
 * Looks up GTK's animation switch in its settings file on each call; only "false" or "0" means
 * reduced motion, so a missing key does not.
 */
#include "platform/PlatformMotion.h"

#include <QSettings>
#include <QStandardPaths>

// Empty, yet the unique_ptr member needs a complete type.
struct PlatformMotion::Watch {};

PlatformMotion::PlatformMotion(QObject *parent) : QObject(parent) {}

PlatformMotion::~PlatformMotion() = default;

bool PlatformMotion::reduced() const
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return false;
    const QSettings gtk(config + QStringLiteral("/gtk-3.0/settings.ini"), QSettings::IniFormat);
    const QString value = gtk.value(QStringLiteral("Settings/gtk-enable-animations")).toString().trimmed().toLower();
    return value == QLatin1String("false") || value == QLatin1String("0");
}
