/*
 * Decides at construction whether the desktop prefers dark by asking sources in turn: the settings
 * portal over D-Bus, the gsettings program, then GTK's settings file. The first two give none when
 * they cannot tell, which hands over to the next; the last one settles it. Given a session bus, a
 * watcher then stays connected to the portal's signal and passes later changes to set(). The first
 * reading blocks the calling thread, for up to about a second each on the portal and on gsettings.
 */
#include "platform/PlatformDark.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <functional>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The portal answers within this, or counts as absent.
constexpr int portalTimeoutMs = 1000;

std::optional<bool> readPortal(QDBusConnection bus)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << appearance << colorScheme;
    const QDBusMessage reply = bus.call(call, QDBus::Block, portalTimeoutMs);
    // A time-out also comes back as an error message, so a silent portal ends here too.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return portalSchemeIsDark(reply.arguments().constFirst());
}

std::optional<bool> readGnome()
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), colorScheme});
    // A program still running after the time-out is killed and given 100 ms to end before process
    // goes out of scope.
    if (!process.waitForFinished(portalTimeoutMs) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(100);
        return std::nullopt;
    }
    return gnomeSchemeIsDark(QString::fromUtf8(process.readAllStandardOutput()));
}

bool readGtk()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return false;
    // A missing file or key reads as empty text, which ends as false.
    const QSettings gtk(config + QStringLiteral("/gtk-3.0/settings.ini"), QSettings::IniFormat);
    const QString prefer =
        gtk.value(QStringLiteral("Settings/gtk-application-prefer-dark-theme")).toString().trimmed().toLower();
    if (prefer == QLatin1String("true") || prefer == QLatin1String("1"))
        return true;
    // Without the flag, even when it is set to false, the theme's name decides: "Adwaita-dark"
    // counts as dark.
    return gtk.value(QStringLiteral("Settings/gtk-theme-name"))
        .toString()
        .trimmed()
        .toLower()
        .endsWith(QLatin1String("-dark"));
}

} // namespace

std::optional<bool> portalSchemeIsDark(const QVariant &value)
{
    // A variant holding a variant holding the unsigned number 1 is unwrapped in two rounds of the
    // loop, passes the type check below and gives true.
    QVariant v = value;
    // Read answers a variant inside a variant; a signal carries one.
    for (int depth = 0; depth < 4 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>();
         ++depth)
        v = qvariant_cast<QDBusVariant>(v).variant();
    // An inner variant may arrive still encoded as a QDBusArgument; it is taken out and sent
    // through the same steps again.
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = qvariant_cast<QDBusArgument>(v);
        if (argument.currentType() != QDBusArgument::VariantType)
            return std::nullopt;
        QDBusVariant inner;
        argument >> inner;
        return portalSchemeIsDark(inner.variant());
    }
    // The type must match exactly: a signed 1 or the text "1" gives none instead of being
    // converted.
    if (v.userType() != QMetaType::UInt)
        return std::nullopt;
    switch (v.toUInt()) {
    case 0:
    case 2: return false;
    case 1: return true;
    default: return std::nullopt;
    }
}

std::optional<bool> gnomeSchemeIsDark(const QString &printed)
{
    // gsettings ends its output with a line break, which is trimmed, and puts the text in single
    // quotes, which stay and are part of the comparison.
    const QString word = printed.trimmed();
    if (word == QLatin1String("'prefer-dark'"))
        return true;
    if (word == QLatin1String("'default'") || word == QLatin1String("'prefer-light'"))
        return false;
    return std::nullopt;
}

// Listens to the portal's SettingChanged(namespace, key, value).
class PortalWatch : public QObject {
    Q_OBJECT

public:
    explicit PortalWatch(std::function<void(bool)> onScheme) : m_onScheme(std::move(onScheme)) {}

public slots:
    // The signal comes for other settings too, which are ignored. A value that gives none leaves
    // the last known state.
    void settingChanged(const QString &ns, const QString &key, const QDBusVariant &value)
    {
        if (ns != appearance || key != colorScheme)
            return;
        if (const auto dark = portalSchemeIsDark(QVariant::fromValue(value)))
            m_onScheme(*dark);
    }

private:
    std::function<void(bool)> m_onScheme;
};

// The callback keeps a bare pointer to the owner. That holds because the owner's m_watch owns this
// object, so it never outlives the owner.
struct PlatformDark::Watch {
    explicit Watch(PlatformDark *owner) : portal([owner](bool dark) { owner->set(dark); }) {}
    PortalWatch portal;
};

PlatformDark::PlatformDark(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // m_dark is set directly here, not through set(), so construction emits nothing.
    if (const auto fromPortal = readPortal(bus)) {
        m_dark = *fromPortal;
    } else if (const auto fromGnome = readGnome()) {
        m_dark = *fromGnome;
    } else {
        m_dark = readGtk();
    }
    // This does not depend on the portal having answered above, so a later signal from it still
    // counts.
    if (bus.isConnected()) {
        m_watch = std::make_unique<Watch>(this);
        bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), &m_watch->portal,
                    SLOT(settingChanged(QString, QString, QDBusVariant)));
    }
}

// Defined here because deleting m_watch needs the complete Watch type.
PlatformDark::~PlatformDark() = default;

void PlatformDark::set(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed();
}

#include "PlatformDark_linux.moc"
