// The program itself, as a process of its own, under a few hundred TLS connections that
// each end with a close_notify: afterwards every connection is released and the
// process's memory is back within a few MB of where it was.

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

qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

class TestDevServerMemory : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QProcess m_server;
    quint16 m_edgePort = 0;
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

    QJsonObject status()
    {
        RawClient control;
        if (!control.open(m_controlPort, false))
            return {};
        control.send("GET /control/status HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + m_token + "\r\n\r\n");
        return QJsonDocument::fromJson(control.response().value_or(RawResponse()).body).object();
    }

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
                       {QStringLiteral("--data-dir"), m_folder.path(), QStringLiteral("--cloud-port"), QStringLiteral("0"),
                        QStringLiteral("--edge-port"), QStringLiteral("0"), QStringLiteral("--services-port"),
                        QStringLiteral("0"), QStringLiteral("--control-port"), QStringLiteral("0"),
                        QStringLiteral("--quiet")});
        // It serves once it says so: it writes its addresses before that, and then checks
        // the demo accounts' passwords for its banner, seconds on a loaded machine.
        QByteArray said;
        QVERIFY(waitUntil([&] { return (said += m_server.readAllStandardOutput()).contains("Serving;"); }, 60000));
        const QString addresses = QDir(m_folder.path()).filePath(QStringLiteral("addresses.json"));
        QFile file(addresses);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject a = QJsonDocument::fromJson(file.readAll()).object();
        m_edgePort = static_cast<quint16>(QUrl(a.value("edge").toObject().begin()->toObject().value("url").toString()).port());
        m_controlPort = static_cast<quint16>(QUrl(a.value("control").toString()).port());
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
        const qint64 before = residentKb(pid);

        closeNicely(400, 40);
        QVERIFY(waitUntil([&] { return edgeConnections() == 0; }, 5000));
        (void)waitUntil([] { return false; }, 1500);
        const qint64 after = residentKb(pid);
        qInfo("server resident memory: %lld kB before, %lld kB after 400 connections", before, after);
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer keeps freed memory in quarantine; its leak check covers this tree");
#else
        QVERIFY2(after - before < 5 * 1024, qPrintable(QStringLiteral("%1 kB more").arg(after - before)));
#endif
    }
};

QTEST_GUILESS_MAIN(TestDevServerMemory)
#include "tst_devserver_memory.moc"
