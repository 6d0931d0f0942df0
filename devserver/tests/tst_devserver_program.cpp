// The program as a process of its own: the open-files limit it starts under, and what
// its start banner shows when quiet (the run command's log) and when not (a terminal).

#include "RawClient.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <sys/resource.h>

using namespace devserver::test;

namespace {

// The program on ports the system picks, with a data folder of its own; `limit`, when
// given, is the open-files limit it starts under (soft, hard).
class Program {
public:
    explicit Program(QStringList options, std::optional<std::pair<rlim_t, rlim_t>> limit = std::nullopt)
    {
        if (limit) {
            m_process.setChildProcessModifier([soft = limit->first, hard = limit->second] {
                const rlimit files{soft, hard};
                ::setrlimit(RLIMIT_NOFILE, &files);
            });
        }
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(TARVO_DEVSERVER_BINARY),
                        QStringList{QStringLiteral("--data-dir"), m_folder.path(), QStringLiteral("--cloud-port"),
                                    QStringLiteral("0"), QStringLiteral("--edge-port"), QStringLiteral("0"),
                                    QStringLiteral("--services-port"), QStringLiteral("0"),
                                    QStringLiteral("--control-port"), QStringLiteral("0")}
                            + options);
    }

    ~Program()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    // Everything the program printed until it said it serves, or empty.
    QByteArray startOutput()
    {
        if (!waitUntil(
                [&] {
                    m_output += m_process.readAllStandardOutput();
                    return m_output.contains("Serving;") || m_process.state() == QProcess::NotRunning;
                },
                60000))
            return {};
        return m_output.contains("Serving;") ? m_output : QByteArray();
    }

    QByteArray file(const QString &name) const
    {
        QFile f(QDir(m_folder.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QJsonObject addresses() const { return QJsonDocument::fromJson(file(QStringLiteral("addresses.json"))).object(); }
    quint16 cloudPort() const
    {
        return static_cast<quint16>(QUrl(addresses().value("cloud").toObject().value("main").toString()).port());
    }

    QJsonObject status()
    {
        RawClient control;
        if (!control.open(static_cast<quint16>(QUrl(addresses().value("control").toString()).port()), false))
            return {};
        control.send("GET /control/status HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
                     + file(QStringLiteral("control.token")).trimmed() + "\r\n\r\n");
        return QJsonDocument::fromJson(control.response().value_or(RawResponse()).body).object();
    }

    qint64 pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QByteArray m_output;
};

QJsonObject listener(const QJsonObject &status, const QString &name)
{
    for (const QJsonValue &v : status.value("listeners").toArray()) {
        if (v.toObject().value("name").toString() == name)
            return v.toObject();
    }
    return {};
}

} // namespace

class TestDevServerProgram : public QObject {
    Q_OBJECT

private slots:
    // Started under a soft limit of 150 open files and a hard one of 300: the soft limit is
    // raised, and more clients than it leaves room for are each answered or closed at once,
    // none left waiting, and new ones are answered once they are gone.
    void openFilesLimit()
    {
        Program program({QStringLiteral("--quiet")}, std::make_pair(rlim_t(150), rlim_t(300)));
        QVERIFY(!program.startOutput().isEmpty());

        QFile limits(QStringLiteral("/proc/%1/limits").arg(program.pid()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        const QRegularExpression files(QStringLiteral("Max open files\\s+(\\d+)\\s+(\\d+)"));
        const QRegularExpressionMatch match = files.match(QString::fromLatin1(limits.readAll()));
        QVERIFY(match.hasMatch());
        QCOMPARE(match.captured(1), QStringLiteral("300"));

        const int cap = listener(program.status(), QStringLiteral("cloud:main")).value("maxConnections").toInt();
        QVERIFY2(cap > 150 && cap < 300, qPrintable(QString::number(cap)));

        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < 350; ++i) {
            clients.push_back(std::make_unique<RawClient>());
            // Connected, or closed at once past the cap.
            QVERIFY(clients.back()->open(program.cloudPort(), false) || clients.back()->closed());
            clients.back()->send("GET /api/v1/shift-qr/current HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        }
        int answered = 0;
        for (const auto &client : clients) {
            const auto answer = client->response(5000);
            QVERIFY2(answer || client->closed(), "a client neither answered nor closed");
            answered += answer ? 1 : 0;
        }
        QVERIFY2(answered > 150 && answered <= cap, qPrintable(QString::number(answered)));
        for (const auto &client : clients)
            client->closeNicely();
        for (const auto &client : clients)
            QVERIFY(client->closedWithin(5000));
        // The server lets each one go a moment after its end.
        QVERIFY(waitUntil(
            [&] {
                return listener(program.status(), QStringLiteral("cloud:main")).value("connections").toInt(-1) == 0;
            },
            5000));

        RawClient after;
        QVERIFY(after.open(program.cloudPort(), false));
        after.send("GET /api/v1/shift-qr/current HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QCOMPARE(after.response().value_or(RawResponse()).status, 401);
    }

    // The control token and the demo passwords: in the banner of a terminal, never in the
    // quiet one that the run command writes to its log.
    void bannerSecrets_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("quiet") << true;
        QTest::newRow("not quiet") << false;
    }

    void bannerSecrets()
    {
        QFETCH(bool, quiet);
        Program program(quiet ? QStringList{QStringLiteral("--quiet")} : QStringList{});
        const QByteArray output = program.startOutput();
        QVERIFY(!output.isEmpty());
        QList<QByteArray> secrets{program.file(QStringLiteral("control.token")).trimmed()};
        for (const QJsonValue &v :
             QJsonDocument::fromJson(program.file(QStringLiteral("demo-accounts.json"))).array()) {
            const QString password = v.toObject().value("password").toString();
            if (!password.isEmpty())
                secrets.append(password.toUtf8());
        }
        QVERIFY(secrets.size() > 5);
        for (const QByteArray &secret : secrets) {
            QVERIFY(!secret.isEmpty());
            QVERIFY2(output.contains(secret) != quiet, secret.constData());
        }
        QVERIFY(output.contains("devserver/run.sh accounts"));
    }

    // The run command's server log: readable by its owner only, and without the secrets.
    void runCommandLogIsPrivate()
    {
        QTemporaryDir folder;
        const QString log = QDir(folder.path()).filePath(QStringLiteral("devserver.log"));
        const QString data = QDir(folder.path()).filePath(QStringLiteral("data"));
        QFile old(log); // a log of an earlier run, made readable by everyone
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                   | QFileDevice::ReadOther));
        QProcess shell;
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"),
                     QStringLiteral("umask 022; . \"$1\"; pids=(); start_devserver \"$2\" \"$3\" \"$4\" 0 0 0 0; "
                                    "status=$?; kill \"${pids[@]}\"; wait; exit $status"),
                     QStringLiteral("bash"), QStringLiteral(TARVO_SOURCE_DIR "/scripts/devpoint.sh"),
                     QStringLiteral(TARVO_DEVSERVER_BINARY), data, log});
        QVERIFY(shell.waitForFinished(90000));
        QCOMPARE(shell.exitCode(), 0);
        QCOMPARE(QFileInfo(log).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile written(log);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        QVERIFY(text.contains("Serving;"));
        QFile token(QDir(data).filePath(QStringLiteral("control.token")));
        QVERIFY(token.open(QIODevice::ReadOnly));
        QVERIFY(!text.contains(token.readAll().trimmed()));
    }
};

QTEST_GUILESS_MAIN(TestDevServerProgram)
#include "tst_devserver_program.moc"
