#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

// A stand-in for the setup program: it writes its arguments, working folder, one
// variable of its environment and its parent's process id to the file named by
// TARVO_INSTALLER_RECORD, then ends.
inline const QByteArray recordingInstaller =
    "#!/bin/sh\n"
    "{ for a in \"$@\"; do echo \"arg:$a\"; done\n"
    "  echo \"cwd:$(pwd)\"; echo \"env:$TARVO_INSTALLER_MARK\"; echo \"ppid:$PPID\"\n"
    "} > \"$TARVO_INSTALLER_RECORD.part\"\n"
    "mv \"$TARVO_INSTALLER_RECORD.part\" \"$TARVO_INSTALLER_RECORD\"\n";

// The lines the stand-in wrote, once it has (empty when it did not within `limit`).
inline QStringList waitForRecord(const QString &path, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const QDeadlineTimer deadline(limit);
    while (!QFile::exists(path) && !deadline.hasExpired())
        QTest::qWait(20);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
