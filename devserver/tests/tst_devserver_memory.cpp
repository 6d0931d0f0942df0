// The program itself, as a process of its own, under a few hundred TLS connections that
// each end with a close_notify: afterwards every connection is released and the
// process's memory is back within a few MB of where it was. And its peak under one client
// that pipelines 20,000 requests in one write, and under one that goes on sending while
// its request is held: a few MB, not what the client sends.

#include "RawClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace devserver::test;

namespace {

// A figure of /proc/PID/status in kB: "VmRSS" (resident now) or "VmHWM" (the peak).
qint64 memoryKb(qint64 pid, const QByteArray &field = "VmRSS")
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the peak ("VmHWM") again from the resident memory now.
bool resetPeak(qint64 pid)
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

class TestDevServerMemory : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QProcess m_server;
    quint16 m_edgePort = 0;
    quint16 m_cloudPort = 0;
    quint16 m_controlPort = 0;
    QByteArray m_token;

    // Handshake, one request, close_notify; `count` clients, `batch` at a time.
    void closeNicely(int count, int batch)
    {
        for (int done = 0; done < count; done += batch) {
            std::vector<std::unique_ptr<RawClient>> clients;
            for (int i = 0; i < batch; ++i) {
                clients.push_back(std::make_unique<RawClient>());
                QVERIFY(clients.back()->open(m_edgePort, true));
                clients.back()->send("GET /api/v1/shift-qr/current HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            }
            for (const auto &client : clients) {
                QCOMPARE(client->response().value_or(RawResponse()).status, 401);
                client->closeNicely();
            }
            for (const auto &client : clients)
                QVERIFY(client->closedWithin(5000));
        }
    }

    // A control command: GET without arguments, POST with them.
    QJsonObject control(const QByteArray &command, const QJsonObject &args = {})
    {
        RawClient control;
        if (!control.open(m_controlPort, false))
            return {};
        const QByteArray body = args.isEmpty() ? QByteArray() : QJsonDocument(args).toJson(QJsonDocument::Compact);
        control.send((body.isEmpty() ? "GET" : "POST") + QByteArray(" /control/") + command
                     + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + m_token
                     + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        return QJsonDocument::fromJson(control.response().value_or(RawResponse()).body).object();
    }

    QJsonObject status() { return control("status"); }

    int edgeConnections()
    {
        for (const QJsonValue &v : status().value("listeners").toArray()) {
            if (v.toObject().value("name").toString().startsWith(QLatin1String("edge:")))
                return v.toObject().value("connections").toInt(-1);
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral(TARVO_DEVSERVER_BINARY),
                       {QStringLiteral("--data-dir"), m_folder.path(), QStringLiteral("--cloud-port"),
                        QStringLiteral("0"), QStringLiteral("--edge-port"), QStringLiteral("0"),
                        QStringLiteral("--services-port"), QStringLiteral("0"), QStringLiteral("--control-port"),
                        QStringLiteral("0"), QStringLiteral("--quiet")});
        // It serves once it says so: it writes its addresses before that, and then checks
        // the demo accounts' passwords for its banner, seconds on a loaded machine.
        QByteArray said;
        QVERIFY(waitUntil([&] { return (said += m_server.readAllStandardOutput()).contains("Serving;"); }, 60000));
        const QString addresses = QDir(m_folder.path()).filePath(QStringLiteral("addresses.json"));
        QFile file(addresses);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject a = QJsonDocument::fromJson(file.readAll()).object();
        m_edgePort =
            static_cast<quint16>(QUrl(a.value("edge").toObject().begin()->toObject().value("url").toString()).port());
        m_controlPort = static_cast<quint16>(QUrl(a.value("control").toString()).port());
        m_cloudPort = static_cast<quint16>(QUrl(a.value("cloud").toObject().value("main").toString()).port());
        QFile token(QDir(m_folder.path()).filePath(QStringLiteral("control.token")));
        QVERIFY(token.open(QIODevice::ReadOnly));
        m_token = token.readAll().trimmed();
        QVERIFY(m_edgePort != 0 && m_controlPort != 0);
    }

    void cleanupTestCase()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
    }

    void memoryComesBackAfterCloseNotify()
    {
        const qint64 pid = m_server.processId();
        closeNicely(60, 30); // the first connections set up what stays (TLS tables, buffers)
        QVERIFY(waitUntil([&] { return edgeConnections() == 0; }, 5000));
        (void)waitUntil([] { return false; }, 1500); // the server trims its heap a second after its last connection
        const qint64 before = memoryKb(pid);

        closeNicely(400, 40);
        QVERIFY(waitUntil([&] { return edgeConnections() == 0; }, 5000));
        (void)waitUntil([] { return false; }, 1500);
        const qint64 after = memoryKb(pid);
        qInfo("server resident memory: %lld kB before, %lld kB after 400 connections", before, after);
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer keeps freed memory in quarantine; its leak check covers this tree");
#else
        QVERIFY2(after - before < 5 * 1024, qPrintable(QStringLiteral("%1 kB more").arg(after - before)));
#endif
    }

    void peakUnderPipeliningAndSendingWhileHeld()
    {
        const qint64 pid = m_server.processId();
        QVERIFY(resetPeak(pid));
        const qint64 start = memoryKb(pid, "VmHWM");

        RawClient pipelining;
        QVERIFY(pipelining.open(m_cloudPort, false));
        QByteArray requests;
        for (int i = 0; i < 20000; ++i)
            requests += "GET /api/v1/shift-qr/current HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        pipelining.send(requests);
        for (int i = 0; i < 20000; ++i)
            QCOMPARE(pipelining.response(10000).value_or(RawResponse()).status, 401);
        const qint64 afterPipelining = memoryKb(pid, "VmHWM");
        QVERIFY(resetPeak(pid));
        const qint64 beforeSending = memoryKb(pid, "VmHWM");

        QCOMPARE(control("outage", {{"service", "main"}, {"mode", "silent"}}).value("mode").toString(),
                 QStringLiteral("silent"));
        RawClient sending;
        QVERIFY(sending.open(m_cloudPort, false));
        sending.send("GET /api/v1/shift-qr/current HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const qint64 sent = sending.sendUntilClosed(QByteArray(64 * 1024, 'x'), 256 * 1024 * 1024, 20000);
        QVERIFY2(sending.closed(), "closed while it sent");
        const qint64 afterSending = memoryKb(pid, "VmHWM");
        control("outage", {{"service", "main"}, {"mode", "up"}});
        qInfo("server peak memory: %lld kB from %lld kB under 20,000 pipelined requests; %lld kB from %lld kB while "
              "a client sent %lld kB during its held request",
              afterPipelining, start, afterSending, beforeSending, sent / 1024);
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer keeps freed memory in quarantine; the figures are those of the normal tree");
#else
        QVERIFY2(afterPipelining - start < 16 * 1024,
                 qPrintable(QStringLiteral("%1 kB more").arg(afterPipelining - start)));
        QVERIFY2(afterSending - beforeSending < 16 * 1024,
                 qPrintable(QStringLiteral("%1 kB more").arg(afterSending - beforeSending)));
#endif
    }
};

QTEST_GUILESS_MAIN(TestDevServerMemory)
#include "tst_devserver_memory.moc"
