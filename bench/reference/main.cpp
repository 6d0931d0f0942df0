// The yardstick of the benchmark (scripts/bench.sh): the least a Qt Quick program can do
// for what the point shows all day, on the same scene-graph backend as the point. A big
// clock (hours and minutes), a bar of the 30 seconds with its line of the seconds left,
// both changing every second, and a QR code that changes at every 30 seconds of the
// clock; full screen, nothing else.
//
//   tarvo_bench_reference        (TARVO_FRAME_LOG as for tarvo_checkin)

#include "FrameLog.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>

#include <qrcodegen.hpp>

namespace {

// The symbol of `text`, drawn in whole pixels when the text or the size change.
class ReferenceQr : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        emit textChanged();
        update();
    }

    void paint(QPainter *painter) override
    {
        painter->fillRect(boundingRect(), Qt::white);
        if (m_text.isEmpty())
            return;
        const auto code = qrcodegen::QrCode::encodeText(m_text.toUtf8().constData(), qrcodegen::QrCode::Ecc::LOW);
        const int side = code.getSize();
        const int module = std::max(1, int(std::min(width(), height())) / (side + 4));
        const int left = (int(width()) - module * side) / 2;
        const int top = (int(height()) - module * side) / 2;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (code.getModule(x, y))
                    painter->fillRect(left + x * module, top + y * module, module, module, Qt::black);
            }
        }
    }

signals:
    void textChanged();

private:
    QString m_text;
};

const char *const scene = R"(
import QtQuick
import Reference

Window {
    id: root
    visible: true
    color: "#f6f4ef"
    property double now: Date.now()
    readonly property int window: Math.floor(now / 30000)
    readonly property real left: 30 - (now / 1000) % 30

    Timer {
        interval: 1000 - root.now % 1000 + 5
        running: true
        repeat: true
        onTriggered: root.now = Date.now()
    }

    Text {
        anchors.left: parent.left; anchors.top: parent.top; anchors.margins: 80
        font.pixelSize: 160
        text: new Date(root.now).toLocaleTimeString(Qt.locale("ru_RU"), "HH:mm")
    }
    Rectangle {
        id: bar
        anchors.left: parent.left; anchors.bottom: parent.bottom; anchors.margins: 80
        width: 800; height: 6; radius: 3; color: "#dddddd"
        Rectangle { width: parent.width * Math.ceil(root.left) / 30; height: parent.height; radius: 3; color: "#1f7a4d" }
    }
    Text {
        anchors.horizontalCenter: bar.horizontalCenter; anchors.top: bar.bottom; anchors.topMargin: 12
        font.pixelSize: 18
        text: "Код обновится через " + Math.ceil(root.left) + " с"
    }
    ReferenceQr {
        objectName: "qr"
        anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; anchors.rightMargin: 120
        width: 640; height: 640
        text: "https://check.tarvo.kz/s/reference/" + root.window + "/0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdef"
    }
}
)";

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    qmlRegisterType<ReferenceQr>("Reference", 1, 0, "ReferenceQr");
    QQmlApplicationEngine engine;
    engine.loadData(scene);
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    attachFrameLog(window);
    // The whole screen, also where no window manager makes it so.
    window->setGeometry(window->screen()->geometry());
    window->showFullScreen();
    return QGuiApplication::exec();
}

#include "main.moc"
