#include "FrameLog.h"

#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

// The kernel's real time in milliseconds, asked by a system call: a wall clock set for
// the program (the benchmark's preloaded one) does not move the log's times.
qint64 realMSecs()
{
    timespec now{};
    syscall(SYS_clock_gettime, CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Through the items on screen, not the objects' ownership: pages made by loaders and
// stacks hang under their views there.
const QQuickItem *findItem(const QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (const QQuickItem *child : item->childItems()) {
        if (const QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

void attachFrameLog(QQuickWindow *window)
{
    const QString path = qEnvironmentVariable("TARVO_FRAME_LOG");
    if (path.isEmpty() || !window)
        return;
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    auto shown = std::make_shared<QByteArray>("-");
    // Looked for again only while there is none (it goes when its page goes).
    auto qr = std::make_shared<QPointer<const QQuickItem>>();
    // Both run where the frame is made (the render thread, or the window's own one):
    // the scene is read while it is synchronised for the frame, and the line is
    // written when that frame is on screen.
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [window, shown, qr] {
            if (qr->isNull())
                *qr = findItem(window->contentItem(), QStringLiteral("qr"));
            const QQuickItem *item = qr->data();
            const QString text = item && item->isVisible() ? item->property("text").toString() : QString();
            *shown = text.isEmpty() ? QByteArray("-") : QByteArray::number(qHash(text, 0), 16);
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [file, shown] { file->write(QByteArray::number(realMSecs()) + ' ' + *shown + '\n'); }, Qt::DirectConnection);
}
