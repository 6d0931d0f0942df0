#include "WindowsUpdateInstaller.h"

#include "platform/CorvatLog.h"

#include "net/JsonText.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#  include <io.h>
#else
#  include <unistd.h>
#endif

namespace {

const QString kDescription = QString::fromUtf16(keptDescriptionName);
// The run copies' folders in the temporary folder: this, a dot, and what makes each its own.
const QString kRunFolder = QStringLiteral("tarvo-update");

// Written and flushed through to the disk.
void writeFlushed(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw UpdateInstallerError("cannot write " + path.toStdString());
#ifdef Q_OS_WIN
    const bool synced = _commit(file.handle()) == 0;
#else
    const bool synced = ::fsync(file.handle()) == 0;
#endif
    if (!synced)
        throw UpdateInstallerError("cannot flush " + path.toStdString());
    file.close();
}

// Written beside the target and renamed over it: a reader sees the old text or the
// new one, never half of either.
void writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw UpdateInstallerError("cannot write " + path.toStdString());
}

std::optional<QByteArray> readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The description's members in the release's order, then any others as read, then "tried".
QByteArray descriptionText(const QJsonObject &object)
{
    static const QStringList order{QStringLiteral("version"), QStringLiteral("build"),  QStringLiteral("url"),
                                   QStringLiteral("size"),    QStringLiteral("sha256"), QStringLiteral("date")};
    QStringList keys;
    for (const QString &key : order) {
        if (object.contains(key))
            keys.append(key);
    }
    for (const QString &key : object.keys()) {
        if (!order.contains(key) && key != QLatin1String("tried"))
            keys.append(key);
    }
    OrderedJson json;
    for (const QString &key : keys)
        json.add(key, object.value(key));
    json.add(QStringLiteral("tried"), QJsonValue(true));
    return json.bytes();
}

} // namespace

QString WindowsUpdateInstaller::join(const QStringList &parts)
{
    return parts.join(QDir::separator());
}

QString WindowsUpdateInstaller::baseFolder()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!local.isEmpty())
        return local;
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(QDir::tempPath());
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
}

QString WindowsUpdateInstaller::updateFolder(const QString &key)
{
    return join({baseFolder(), QStringLiteral("Tarvo"), QStringLiteral("updates"), key});
}

QString WindowsUpdateInstaller::downloadFolder(const QString &key)
{
    return join({baseFolder(), QStringLiteral("Tarvo"), QStringLiteral("downloads"), key});
}

QString WindowsUpdateInstaller::logFolder()
{
    return join({baseFolder(), QStringLiteral("Tarvo"), QStringLiteral("logs")});
}

QString WindowsUpdateInstaller::logFileName(const QString &fileName)
{
    QString stem = fileName;
    if (stem.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        stem.chop(4);
    return stem + QStringLiteral(".log");
}

QStringList WindowsUpdateInstaller::silentSwitches(const QString &logFile)
{
    return {QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
            QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/LOG=") + logFile};
}

QCoro::Task<> WindowsUpdateInstaller::keep(QString key, AppVersion release, QByteArray bytes) const
{
    // The release kept before stays until the new one is complete and read back
    // intact beside it; then the new folder takes the old one's place.
    const QString folder = updateFolder(key);
    const QString fresh = folder + QStringLiteral(".new");
    writeRelease(fresh, release, bytes);
    replaceFolder(fresh, folder);
    co_return;
}

void WindowsUpdateInstaller::writeRelease(const QString &folder, const AppVersion &release, const QByteArray &bytes)
{
    // 1. Nothing of an earlier attempt stays.
    if (QDir(folder).exists() && !QDir(folder).removeRecursively())
        throw UpdateInstallerError("cannot remove " + folder.toStdString());
    // 2. The folder.
    if (!QDir().mkpath(folder))
        throw UpdateInstallerError("cannot create " + folder.toStdString());
    // 3-4. The bytes under the partial name, read back whole, then renamed to the
    // installer's name.
    // 5. The description, tried false, only once the installer is complete.
    // A write that fails on the way (a full disk) takes what it wrote with it: half an
    // installer would only hold on to the room that was missing.
    const QString installer = join({folder, release.fileName()});
    const QString partial = installer + QStringLiteral(".part");
    try {
        writeFlushed(partial, bytes);
        if (readWhole(partial) != bytes)
            throw UpdateInstallerError("the installer read back is not the one written: " + partial.toStdString());
        if (!QFile::rename(partial, installer))
            throw UpdateInstallerError("cannot rename " + partial.toStdString());
        writeAtomically(join({folder, kDescription}), release.toJsonText({{QStringLiteral("tried"), false}}));
    } catch (const UpdateInstallerError &) {
        QDir(folder).removeRecursively();
        throw;
    }
}

void WindowsUpdateInstaller::replaceFolder(const QString &from, const QString &to)
{
    // A folder cannot be renamed over another, so the old one steps aside first and
    // comes back if the new one cannot take its place; nothing waits in between.
    const QString aside = to + QStringLiteral(".old");
    if (QDir(aside).exists() && !QDir(aside).removeRecursively())
        throw UpdateInstallerError("cannot remove " + aside.toStdString());
    const bool hadOld = QDir(to).exists();
    if (hadOld && !QDir().rename(to, aside)) {
        QDir(from).removeRecursively();
        throw UpdateInstallerError("cannot move " + to.toStdString() + " aside");
    }
    if (!QDir().rename(from, to)) {
        if (hadOld)
            QDir().rename(aside, to);
        QDir(from).removeRecursively();
        throw UpdateInstallerError("cannot rename " + from.toStdString());
    }
    if (hadOld)
        QDir(aside).removeRecursively();
}

QCoro::Task<std::optional<KeptUpdate>> WindowsUpdateInstaller::kept(QString key) const
{
    const QString folder = updateFolder(key);
    // 1. The description, decoded.
    const std::optional<QByteArray> text = readWhole(join({folder, kDescription}));
    if (!text)
        co_return std::nullopt;
    const std::optional<QJsonValue> description = decodeJson(*text);
    if (!description)
        co_return std::nullopt;
    // 2. The release it names.
    std::optional<AppVersion> release = AppVersion::fromJson(*description);
    if (!release)
        co_return std::nullopt;
    // 3. The installer, whole.
    std::optional<QByteArray> bytes = readWhole(join({folder, release->fileName()}));
    if (!bytes)
        co_return std::nullopt;
    // 4. Tried only for the JSON value true.
    const bool tried = description->toObject().value(QStringLiteral("tried")) == QJsonValue(true);
    co_return KeptUpdate{std::move(*release), std::move(*bytes), tried};
}

QCoro::Task<> WindowsUpdateInstaller::tried(QString key) const
{
    const QString path = join({updateFolder(key), kDescription});
    const std::optional<QByteArray> text = readWhole(path);
    if (!text)
        co_return;
    const std::optional<QJsonValue> description = decodeJson(*text);
    if (!description || !description->isObject())
        co_return;
    try {
        writeAtomically(path, descriptionText(description->toObject()));
    } catch (const UpdateInstallerError &failed) {
        // Unmarked, the installer is tried once more at the next start.
        qCWarning(corvatUpdate) << "the kept installer could not be marked as tried:" << failed.what();
    }
}

QCoro::Task<> WindowsUpdateInstaller::forget(QString key) const
{
    const QString folder = updateFolder(key);
    if (QDir(folder).exists())
        QDir(folder).removeRecursively();
    co_return;
}

QCoro::Task<> WindowsUpdateInstaller::removeLeftovers(QString key) const
{
    QDir temporary(QDir::tempPath());
    const QStringList runs =
        temporary.entryList({kRunFolder + QStringLiteral(".*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &run : runs)
        QDir(temporary.filePath(run)).removeRecursively();
    QDir(downloadFolder(key)).removeRecursively();
    co_return;
}

QCoro::Task<WindowsUpdateInstaller::Started> WindowsUpdateInstaller::run(QByteArray bytes, QString fileName) const
{
    // The name comes from a server: only a plain file name is written.
    if (!isPlainFileName(fileName))
        fileName = QStringLiteral("setup.exe");
    // 1. A new folder of its own in the temporary folder, left in place afterwards.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(kRunFolder));
    if (!folder.isValid())
        throw UpdateInstallerError("cannot create a temporary folder for the installer");
    folder.setAutoRemove(false);
    // 2. The run copy.
    const QString program = join({QDir::toNativeSeparators(folder.path()), fileName});
    writeFlushed(program, bytes);
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // 3. The log folder.
    if (!QDir().mkpath(logFolder()))
        throw UpdateInstallerError("cannot create " + logFolder().toStdString());
    // 4-5. Started directly (no shell) with the switches, this application's
    // environment and working folder, and detached so that closing the application
    // cannot end it.
    Started started{program, silentSwitches(join({logFolder(), logFileName(fileName)}))};
    QProcess process;
    process.setProgram(program);
    process.setArguments(started.arguments);
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.setWorkingDirectory(QDir::currentPath());
    if (!process.startDetached(&started.pid))
        throw UpdateInstallerError("cannot start " + program.toStdString());
    co_return started;
}
