// qmlshot FILE.qml [OUT.png] [WIDTHxHEIGHT]
// Loads a QML file that imports Corvat, offscreen, prints what it logs and, when OUT is
// given, writes what the window shows to it. For looking at QML while working on it.
#include "QmlScene.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: qmlshot FILE.qml [OUT.png] [WIDTHxHEIGHT]\n";
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << file.fileName() << "\n";
        return 2;
    }
    QSize size;
    if (argc > 3) {
        const QStringList wh = QString::fromLatin1(argv[3]).split(QLatin1Char('x'));
        if (wh.size() == 2)
            size = QSize(wh[0].toInt(), wh[1].toInt());
    }
    QmlScene scene;
    if (!scene.loadText(file.readAll(), size)) {
        QTextStream(stderr) << scene.errors() << "\n";
        return 1;
    }
    scene.settle(300);
    if (argc > 2 && !scene.grab().save(QString::fromLocal8Bit(argv[2]))) {
        QTextStream(stderr) << "cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
