#include "QrRead.h"

#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

std::optional<QString> readQr(const QImage &image)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    if (!dir.isValid() || !image.save(file))
        throw std::runtime_error("cannot write the picture for zbarimg");
    QProcess zbar;
    // --raw: the text alone; -q: no summary. Exit status 4 means no code was found.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!zbar.waitForStarted(10000))
        throw std::runtime_error("zbarimg cannot be run: install zbar-tools (scripts/install-deps.sh)");
    if (!zbar.waitForFinished(20000))
        throw std::runtime_error("zbarimg did not finish");
    if (zbar.exitStatus() != QProcess::NormalExit)
        throw std::runtime_error("zbarimg crashed");
    if (zbar.exitCode() != 0)
        return std::nullopt;
    QByteArray out = zbar.readAllStandardOutput();
    // zbarimg ends each symbol with a line feed.
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}
