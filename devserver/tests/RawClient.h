#pragma once

// A client that writes and reads raw bytes on one connection (plain or TLS, the server's
// certificate taken as it is), waiting on the event loop so that a server in the same
// process keeps running.

#include <QSslSocket>
#include <QTcpSocket>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace devserver::test {

// Runs the event loop until `done` or the time is up. Unlike QTest::qWaitFor it does
// not sleep between rounds, so an exchange of many small steps with a server in the same
// thread (a TLS handshake) takes its real time.
template<typename Done>
[[nodiscard]] bool waitUntil(Done done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

struct RawResponse {
    int status = 0;
    QByteArray head;
    QByteArray body;

    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

class RawClient {
public:
    // Connected (and for TLS, encrypted) within the time, or false (then closed() tells
    // whether the server closed it).
    bool open(quint16 port, bool tls, int ms = 5000)
    {
        if (tls) {
            auto *socket = new QSslSocket;
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            m_socket.reset(socket);
            hook();
            socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
            return waitUntil([socket] { return socket->isEncrypted(); }, ms);
        }
        m_socket = std::make_unique<QTcpSocket>();
        hook();
        m_socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        // A connection the server closes at once ends the wait too.
        (void)waitUntil([this] { return m_socket->state() == QAbstractSocket::ConnectedState || m_closed; }, ms);
        return m_socket->state() == QAbstractSocket::ConnectedState;
    }

    void send(const QByteArray &bytes) { m_socket->write(bytes); }

    // `chunk` again and again, as fast as the connection takes it, until `most` bytes are
    // sent, the server closes the connection or the time is up; the bytes sent.
    qint64 sendUntilClosed(const QByteArray &chunk, qint64 most, int ms)
    {
        qint64 sent = 0;
        (void)waitUntil(
            [&] {
                while (!m_closed && sent < most && m_socket->bytesToWrite() < 1024 * 1024) {
                    send(chunk);
                    sent += chunk.size();
                }
                return m_closed || sent >= most;
            },
            ms);
        return sent;
    }

    // One whole response (by its Content-Length), or none in time.
    std::optional<RawResponse> response(int ms = 5000)
    {
        std::optional<RawResponse> out;
        (void)waitUntil([&] { return (out = take()).has_value() || m_closed; }, ms);
        if (!out)
            out = take();
        return out;
    }

    // Whether the server closed the connection within the time.
    bool closedWithin(int ms)
    {
        return waitUntil([this] { return m_closed; }, ms);
    }

    // A polite end: for TLS the close_notify, then the TCP close.
    void closeNicely() { m_socket->disconnectFromHost(); }

    bool closed() const { return m_closed; }
    QAbstractSocket *socket() const { return m_socket.get(); }

private:
    void hook()
    {
        QObject::connect(m_socket.get(), &QIODevice::readyRead, [this] { m_received += m_socket->readAll(); });
        QObject::connect(m_socket.get(), &QAbstractSocket::disconnected, [this] { m_closed = true; });
        QObject::connect(m_socket.get(), &QAbstractSocket::errorOccurred, [this](QAbstractSocket::SocketError) {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                m_closed = true;
        });
    }

    // The answers taken are passed over, and dropped from the front only now and then, so
    // that many pipelined answers take linear time.
    std::optional<RawResponse> take()
    {
        const qsizetype end = m_received.indexOf("\r\n\r\n", m_taken);
        if (end < 0)
            return std::nullopt;
        RawResponse r;
        r.head = m_received.mid(m_taken, end - m_taken);
        const QList<QByteArray> first = r.head.left(r.head.indexOf('\r')).split(' ');
        r.status = first.value(1).toInt();
        const qsizetype length = r.header("Content-Length").toLongLong();
        if (m_received.size() < end + 4 + length)
            return std::nullopt;
        r.body = m_received.mid(end + 4, length);
        m_taken = end + 4 + length;
        if (m_taken > 1024 * 1024 || m_taken == m_received.size()) {
            m_received.remove(0, m_taken);
            m_taken = 0;
        }
        return r;
    }

    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_received;
    qsizetype m_taken = 0; // of m_received: the answers taken so far
    bool m_closed = false;
};

} // namespace devserver::test
