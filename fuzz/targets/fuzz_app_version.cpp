// A release from outside, read as the program reads it: the download manifest through
// the update controller's own steps and lists (the installer's on the installer path,
// the download-by-hand one on the mobile path), over a network of canned replies, and the
// kept update's "update.json" as its keeper decodes it. Any bytes, never a crash. A
// release that is read names a plain file to keep its installer under, is written (with
// "tried") and read back as the same release, and compares with itself and with the
// running version consistently; the controller takes only a newer one, and asks for an
// installer only at the address of the newer release its own list names.
#include "FuzzSupport.h"
#include "CannedNetwork.h"

#include "net/JsonText.h"
#include "update/AppVersion.h"
#include "update/CorvatUpdate.h"
#include "update/CorvatUpdate_p.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdlib>

namespace {

// The controller's inside: its settings, its steps and what it keeps.
CorvatUpdatePrivate *inside(CorvatUpdate &update)
{
    return CorvatUpdatePrivate::get(&update);
}

const QString running = QStringLiteral("0.1.0");
constexpr qint64 runningBuild = 17;
const QUrl manifestAddress(QStringLiteral("https://updates.example/manifest.json"));

void check(const AppVersion &release)
{
    const QString name = release.fileName();
    if (!isPlainFileName(name) || name.contains(u'/') || name.contains(u'\\'))
        std::abort();
    const QByteArray written = release.toJsonText({{QStringLiteral("tried"), QJsonValue(true)}});
    const std::optional<QJsonValue> again = decodeJson(written);
    if (!again || again->toObject().value(QStringLiteral("tried")) != QJsonValue(true))
        std::abort();
    if (AppVersion::fromJson(*again) != release)
        std::abort();
    if (compareAppVersions(release.version, release.version) != 0
        || release.isNewerThan(release.version, release.build))
        std::abort();
    if (compareAppVersions(release.version, running) != -compareAppVersions(running, release.version))
        std::abort();
}

// The controller of a build from `source`, over `network`, with the manifest's bytes.
std::unique_ptr<CorvatUpdate> controller(CorvatInstallSource source, CannedNetwork &network, const QByteArray &manifest)
{
    network.answers = {{manifestAddress, {200, manifest}}};
    network.asked.clear();
    auto update = std::make_unique<CorvatUpdate>(
        [] { return std::optional<QString>(); }, running, runningBuild, source, QStringLiteral("kz.tarvo.checkin"),
        []() -> QCoro::Task<std::optional<QJsonValue>> { co_return std::nullopt; });
    inside(*update)->manifestUrl = manifestAddress.toString();
    inside(*update)->client = &network;
    // The installer path is taken on every platform here, and its installer asked of the
    // canned network too, which has none to give.
    inside(*update)->windowsInstallers = true;
    inside(*update)->fetchInstaller = [&network](InstallerRequest request) -> QCoro::Task<InstallerDownload> {
        network.asked.append(request.url);
        co_return InstallerDownload{};
    };
    return update;
}

// The replies and whatever else waits on the event loop, done and let go.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    CannedNetwork network;

    // The installer path: the release of its list, and the installer asked for only when
    // it is newer (the canned network has none to give).
    {
        const auto update = controller(CorvatInstallSource::unknown, network, bytes);
        const std::optional<AppVersion> listed = AppVersion::latestOf(bytes, inside(*update)->appKey);
        if (listed)
            check(*listed);
        QCoro::waitFor(inside(*update)->download(false));
        settle();
        const bool newer = listed && listed->isNewerThan(running, runningBuild);
        if (network.asked.value(0) != manifestAddress || network.asked.size() > (newer ? 2 : 1))
            std::abort();
        if (network.asked.size() == 2 && network.asked[1] != listed->url)
            std::abort();
        if (update->state() != CorvatUpdate::State::none || inside(*update)->keptUpdate)
            std::abort();
    }

    // The mobile path: the release found is one of its own list, and newer.
    {
        const auto update = controller(CorvatInstallSource::server, network, bytes);
        QCoro::waitFor(inside(*update)->findFile(false));
        settle();
        if (inside(*update)->latestRelease) {
            check(*inside(*update)->latestRelease);
            if (!inside(*update)->latestRelease->isNewerThan(running, runningBuild)
                || update->state() != CorvatUpdate::State::available)
                std::abort();
        } else if (update->state() != CorvatUpdate::State::none) {
            std::abort();
        }
    }

    // The kept update's description, decoded as its keeper does.
    if (const std::optional<QJsonValue> description = decodeJson(bytes)) {
        if (const std::optional<AppVersion> kept = AppVersion::fromJson(*description))
            check(*kept);
    }
    return 0;
}
