/*
 * Floods a client with HTTP answers from a separate thread and measures what that costs the
 * calling thread and the process. The server thread reads each request in full, then refills the
 * socket's buffer whenever bytes leave it, counting in shared atomics that the test thread can
 * read. The watch lives on the thread under test, where a timer and, with a GUI application, a
 * window's frames record the longest gaps, while figures from /proc give the memory growth. Make
 * the watch before the attack and ask for its verdict straight afterwards, since the gaps run up
 * to the moment of asking.
 */
#include "FloodServer.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Filler goes out in pieces of chunkBytes, and no further piece is queued once pendingBytes wait
// in the socket. A slow client therefore cannot make the server's own buffer grow into the memory
// being measured.
constexpr qint64 chunkBytes = 64 * 1024;
constexpr qint64 pendingBytes = 1024 * 1024;

// One connection: the request head read, then the answer pumped while the client takes it.
void serve(QTcpSocket *socket, qint64 bytes, QByteArray prefix, QByteArray suffix, bool announce,
           QByteArray contentType, std::shared_ptr<std::atomic<qint64>> sent,
           std::shared_ptr<std::atomic<int>> answered)
{
    // Shared pointers, because the lambdas below hold copies of their captures: the pump is copied
    // into two of them, and all must see the same progress.
    auto head = std::make_shared<QByteArray>();
    auto left = std::make_shared<qint64>(bytes);
    auto answering = std::make_shared<bool>(false);
    const QByteArray filler(chunkBytes, 'a');
    const auto pump = [=] {
        while (*answering && *left > 0 && socket->bytesToWrite() < pendingBytes
               && socket->state() == QAbstractSocket::ConnectedState) {
            QByteArray chunk;
            // The remaining count picks the piece. With 200000 bytes, a prefix of 10 and a suffix
            // of 20, the prefix leaves 199990, three full filler chunks leave 3382, a filler of
            // 3362 leaves 20, and the suffix ends the body.
            if (!prefix.isEmpty() && *left == bytes)
                chunk = prefix.left(*left);
            else if (*left <= suffix.size())
                chunk = suffix.right(*left);
            else
                chunk = filler.left(std::min<qint64>(*left - suffix.size(), chunkBytes));
            socket->write(chunk);
            *left -= chunk.size();
            *sent += chunk.size();
        }
        // Disconnecting still sends what is buffered before it closes. Without a Content-Length,
        // that close is what marks the end of the body.
        if (*answering && *left <= 0)
            socket->disconnectFromHost();
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] {
        const QByteArray more = socket->readAll();
        // Once the answer has begun, further input is read and dropped, so a connection gets one
        // answer at most.
        if (*answering)
            return;
        // The whole request first, body included: a client still sending when the
        // answer ends would send it again on a new connection.
        head->append(more);
        const qsizetype end = head->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qint64 length = 0;
        for (const QByteArray &line : head->left(end).split('\n')) {
            // The 15 characters cut off are the header's name and colon; trimming also removes the
            // carriage return left by splitting at newlines. Without this header the length stays
            // 0.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n". With the head ending at 100 and a body of 20,
        // nothing is answered before 124 bytes have come.
        if (head->size() < end + 4 + length)
            return;
        *answering = true;
        ++*answered;
        QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nConnection: close\r\n";
        if (announce)
            answer += "Content-Length: " + QByteArray::number(bytes) + "\r\n";
        socket->write(answer + "\r\n");
        pump();
    });
    // Carries the answer on: the pump stops at a full buffer and runs again each time the socket
    // has passed bytes on.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace

FloodServer::FloodServer(qint64 bytes, QByteArray prefix, bool announce, QByteArray contentType, QByteArray suffix)
{
    m_thread.setObjectName(QStringLiteral("flood server"));
    m_thread.start();
    QSemaphore listening;
    auto *server = new QTcpServer;
    server->moveToThread(&m_thread);
    // The server has to be deleted on its own thread. Its sockets are its children and go with it.
    QObject::connect(&m_thread, &QThread::finished, server, &QObject::deleteLater);
    // Listening starts on the server's thread, as the socket belongs there. The semaphore may be
    // captured by reference because the constructor waits for its release, and that wait also
    // makes the port safe to read afterwards: it is written before the release.
    QMetaObject::invokeMethod(server, [=, this, &listening, sent = m_sent, answered = m_requests] {
        server->listen(QHostAddress::LocalHost, 0);
        m_port = server->serverPort();
        QObject::connect(server, &QTcpServer::newConnection, server, [=] {
            while (QTcpSocket *socket = server->nextPendingConnection())
                serve(socket, bytes, prefix, suffix, announce, contentType, sent, answered);
        });
        listening.release();
    });
    listening.acquire();
}

FloodServer::~FloodServer()
{
    m_thread.quit();
    // A QThread must not be destroyed while it still runs, so the destructor waits for the event
    // loop to end.
    m_thread.wait();
}

QString FloodServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

LoopWatch::LoopWatch()
    : m_timer(std::make_unique<QTimer>())
    , m_startResident(residentBytes())
    , m_peakResident(m_startResident)
{
    m_timer->setInterval(5);
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { turn(); });
    m_lastTurn =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    m_timer->start();
    resetPeak();
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // A square turning all the time: every frame is drawn on this thread.
    static const bool software = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(software);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(200, 200);
    m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick\nRectangle { width: 100; height: 100; color: \"teal\";"
                      " RotationAnimation on rotation { from: 0; to: 360; duration: 1000;"
                      " loops: Animation.Infinite } }",
                      QUrl());
    auto *square = qobject_cast<QQuickItem *>(component.create());
    if (!square)
        qWarning() << component.errors();
    else {
        // Both parents are needed: the QObject parent owns the square and deletes it with the
        // window, the item parent puts it into the scene.
        square->setParent(m_window.get());
        square->setParentItem(m_window->contentItem());
    }
    QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, [this] {
        const qint64 now = steadyMs();
        // The first frame has no predecessor, so it only sets the starting time.
        if (m_frames++ > 0)
            m_longestFrameGap = std::max(m_longestFrameGap, now - m_lastFrame);
        m_lastFrame = now;
    });
    m_window->show();
    if (!QTest::qWaitFor([this] { return m_frames >= 3; }, 2000))
        qWarning("the watch's window does not draw");
    // From here on: the window's own memory and its first frames are not the attack's.
    m_longestFrameGap = 0;
    m_longestGap = 0;
    m_startResident = m_peakResident = residentBytes();
    resetPeak();
    m_ready = steadyMs();
}

QString LoopWatch::afterAttack(const FloodServer &flood, qint64 memoryBound)
{
    // Taken first, because asking for the frame gap below can wait up to a second, which must not
    // count as part of the attack.
    const qint64 took = steadyMs() - m_ready;
    const qint64 growth = peakGrowthBytes();
    const std::optional<std::chrono::milliseconds> frameGap = longestFrameGap();
    const qint64 loopGap = longestGap().count();
    qInfo("over in %lld ms; memory growth %.1f MiB, longest turn of the loop %lld ms, %d frames drawn, longest "
          "between two %lld ms; sent %.1f MiB",
          qlonglong(took), double(growth) / 1048576, qlonglong(loopGap), m_frames,
          qlonglong(frameGap ? frameGap->count() : -1), double(flood.sent()) / 1048576);
    QStringList problems;
    if (took >= 5000)
        problems << QStringLiteral("over only after %1 ms").arg(took);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && !frameGap)
        problems << QStringLiteral("no frame drawn");
    if (attackBoundsChecked) {
        if (growth >= memoryBound)
            problems << QStringLiteral("memory grew by %1 bytes").arg(growth);
        if (loopGap >= 250)
            problems << QStringLiteral("the loop did not turn for %1 ms").arg(loopGap);
        if (frameGap && frameGap->count() >= 250)
            problems << QStringLiteral("no frame for %1 ms").arg(frameGap->count());
    }
    return problems.join(QStringLiteral("; "));
}

// Defaulted here, where the types behind the unique pointers are complete. Members go in reverse
// order, so the window and its square are gone before the QML engine.
LoopWatch::~LoopWatch() = default;

std::optional<std::chrono::milliseconds> LoopWatch::longestFrameGap()
{
    if (m_frames < 3)
        return std::nullopt;
    const int before = m_frames;
    // Waiting for one more frame closes a gap that is still open. If the last frame came at 1000
    // ms and the thread was then blocked until 1400, the next frame records at least 400.
    if (!QTest::qWaitFor([this, before] { return m_frames > before; }, 1000))
        return std::nullopt;
    return std::chrono::milliseconds(std::max(m_longestFrameGap, steadyMs() - m_lastFrame));
}

void LoopWatch::turn()
{
    const qint64 now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // Turns at 100, 105 and 365 ms give gaps of 5 and 260; the longest, 260, is over the 250 ms
    // bound.
    m_longestGap = std::max(m_longestGap, now - m_lastTurn);
    m_lastTurn = now;
    m_peakResident = std::max(m_peakResident, residentBytes());
}

std::chrono::milliseconds LoopWatch::longestGap() const
{
    // Up to now: a loop that has not turned since is in a gap still.
    const qint64 now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    return std::chrono::milliseconds(std::max(m_longestGap, now - m_lastTurn));
}

qint64 LoopWatch::peakGrowthBytes() const
{
    // Samples taken at turns miss memory that was taken and freed while the loop stood still; the
    // kernel's peak catches it. A figure that cannot be read is 0 and does not affect the maximum.
    m_peakResident = std::max({m_peakResident, residentBytes(), peakBytes()});
    return m_peakResident - m_startResident;
}

void LoopWatch::resetPeak()
{
    // The kernel's peak of the resident set starts again from now (Linux 4.0 on).
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 resets only the peak figure. If the file cannot be opened, the peak still includes
    // earlier use.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

qint64 LoopWatch::peakBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel gives this in kB: "VmHWM: 12345 kB" becomes 12345 * 1024 = 12641280 bytes.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

qint64 LoopWatch::residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages, so 1200 pages of 4096 bytes give 4915200.
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}
