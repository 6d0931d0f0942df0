// tarvo_screenshots DIR [SECONDS]
// Writes what the X display of $DISPLAY shows to DIR/point-0001.png, point-0002.png, ...
// every SECONDS seconds (5 by default) until it is stopped. For looking at the point
// when it runs headless under Xvfb (scripts/run.sh --headless).
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        QTextStream(stderr) << "usage: tarvo_screenshots DIR [SECONDS]\n";
        return 2;
    }
    const QDir folder(arguments.at(1));
    if (!QDir().mkpath(folder.path())) {
        QTextStream(stderr) << "cannot make " << folder.path() << "\n";
        return 1;
    }
    const int seconds = arguments.size() > 2 ? qMax(1, arguments.at(2).toInt()) : 5;
    int taken = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QString file = folder.filePath(QStringLiteral("point-%1.png").arg(++taken, 4, 10, QLatin1Char('0')));
        // Written beside and renamed: a shooter stopped halfway leaves no broken picture.
        QSaveFile out(file);
        if (!screen || !out.open(QIODevice::WriteOnly) || !screen->grabWindow(0).save(&out, "PNG") || !out.commit())
            QTextStream(stderr) << "cannot write " << file << "\n";
        else
            QTextStream(stdout) << file << "\n" << Qt::flush;
    });
    timer.start(seconds * 1000);
    return QGuiApplication::exec();
}
