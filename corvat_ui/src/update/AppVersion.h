#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

// How the running copy was installed. The Windows point is always `unknown`; the
// other members serve the mobile builds of the same family.
enum class CorvatInstallSource { unknown, server, googlePlay, appTester, testFlight, appStore };

// The install source of this build.
CorvatInstallSource currentInstallSource();

// Who the running build is; version and build are constants of the build.
struct CorvatAppInfo {
    QString version;
    qint64 build = 0;
    CorvatInstallSource source = CorvatInstallSource::unknown;
    QString packageId;

    // This build: CORVAT_APP_VERSION, CORVAT_APP_BUILD, the install source, no package id.
    // Reads nothing from disk or from the platform.
    static QCoro::Task<CorvatAppInfo> load();
    static CorvatAppInfo current();

    friend bool operator==(const CorvatAppInfo &, const CorvatAppInfo &) = default;
};

// Compares two version texts component by component ("1.2" equals "1.2.0", "1.10" is
// above "1.9"); a missing or unreadable component counts as 0. Yields -1, 0 or 1.
int compareAppVersions(const QString &a, const QString &b);

// True for "1.2" and "1.2.3": two or three dot-separated decimal numbers.
bool isAppVersionText(const QString &text);

// A name that may be written inside a folder and started from there: not empty, not
// "." or "..", without "/", "\", ":" or control characters, and not a device name
// that Windows reserves (CON, NUL, COM1, ... also with an extension).
bool isPlainFileName(const QString &name);

// The description the kept-update folder holds beside its installer.
inline constexpr char16_t keptDescriptionName[] = u"update.json";

// A name the kept-update folder keeps for its own files: written there, an installer
// of that name would take the place of one of them. Compared as Windows compares
// names (any case, trailing dots and blanks ignored).
bool isKeptFolderName(const QString &name);

// One published release, as the download manifest and the kept-update file carry it.
struct AppVersion {
    QString version;
    qint64 build = 0;
    QUrl url;
    qint64 size = 0;
    QString sha256; // lower-case hex
    QDateTime date; // UTC

    // None when the value breaks any rule of the form; never throws.
    static std::optional<AppVersion> fromJson(const QJsonValue &value);
    // {"version","build","url","size","sha256","date"} in this order.
    QJsonObject toJson() const;
    // The same members, in the same order, as JSON text with `extra` members after them.
    QByteArray toJsonText(const QList<QPair<QString, QJsonValue>> &extra = {}) const;

    // The "latest" release of one list of the manifest, or none.
    static std::optional<AppVersion> latestOf(const QByteArray &manifest, const QString &listKey);

    // The name the installer is written under: the last segment of the address's path
    // (percent-decoded), or "setup.exe" when that is missing, not a plain file name,
    // or a name the kept-update folder keeps for its own files.
    QString fileName() const;

    // Newer than the running version and build: a higher version, or the same version
    // with a higher build.
    bool isNewerThan(const QString &runningVersion, qint64 runningBuild) const;

    friend bool operator==(const AppVersion &, const AppVersion &) = default;
};
