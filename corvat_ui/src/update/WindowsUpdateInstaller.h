#pragma once

#include "update/AppVersion.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A verified installer kept on disk, read back whole.
struct KeptUpdate {
    AppVersion release;
    QByteArray bytes;
    bool tried = false;
};

// Keeping, writing or starting an installer failed.
class UpdateInstallerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The disk side of self-update: one kept installer per application key with its
// description "update.json", and the silent run of an installer. It holds no state;
// everything it knows lives in the folder:
//
//   <base>\Tarvo\updates\<key>\<fileName>        the installer (".part" while written)
//   <base>\Tarvo\updates\<key>\update.json       the release and "tried"
//   <base>\Tarvo\updates\<key>.new\               a new release while it is written
//   <base>\Tarvo\logs\<fileName without .exe>.log the installer's own log
//   <base>\Tarvo\downloads\<key>\<fileName>.part an installer while it downloads
//   <temporary folder>\tarvo-update.XXXXXX\<fileName> a run copy, removed at the next start
//
// <base> is %LOCALAPPDATA%; without it, the temporary folder on Windows and the user's
// data folder elsewhere. Paths are joined with the platform's separator.
class WindowsUpdateInstaller {
public:
    // The process started for a run: tests look at it instead of the running system.
    struct Started {
        QString program;
        QStringList arguments;
        qint64 pid = 0;
    };

    QCoro::Task<> keep(QString key, AppVersion release, QByteArray bytes) const;
    QCoro::Task<std::optional<KeptUpdate>> kept(QString key) const;
    QCoro::Task<> tried(QString key) const;
    QCoro::Task<> forget(QString key) const;
    // Writes a run copy into a new "tarvo-update" temporary folder and starts it with
    // the installer's silent switches. The process is detached: it outlives this
    // application, which it closes. Throws UpdateInstallerError.
    QCoro::Task<Started> run(QByteArray bytes, QString fileName) const;
    // Removes the run copies earlier runs left in the temporary folder (one still
    // running stays until a later start) and what a download cut short left of its
    // partial file. Never throws.
    QCoro::Task<> removeLeftovers(QString key) const;

    // The folders and names above.
    static QString baseFolder();
    static QString updateFolder(const QString &key);
    // Where an installer is written while it downloads: <base>\Tarvo\downloads\<key>.
    static QString downloadFolder(const QString &key);
    static QString logFolder();
    static QString logFileName(const QString &fileName);
    static QStringList silentSwitches(const QString &logFile);

    static QString join(const QStringList &parts);

private:
    // The release written whole into `folder` (made anew) and read back; on a failure
    // nothing of it stays. Throws UpdateInstallerError.
    static void writeRelease(const QString &folder, const AppVersion &release, const QByteArray &bytes);
    // `from` takes the place of `to`; on a failure `to` stays as it was and `from` goes.
    static void replaceFolder(const QString &from, const QString &to);
};
