// The server over real sockets, started in-process on ports the system picks: TLS of
// the edge servers, the control interface's token, the HTTP forms of an outage, and a
// binding (and a sign-in) that outlive a restart.

#include "Crypto.h"
#include "DevServer.h"
#include "TestOptions.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslError>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

using namespace devserver;

namespace {

// A plain copy of what a reply held, so it outlives the reply and its manager. A refused
// handshake, a dropped connection and a timeout share status 0 and are told apart by `error`.
struct Answer {
    int status = 0; // 0: no HTTP answer at all
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray date;
    QByteArray contentType;
    QString peerFingerprint; // of the certificate that normal validation refused

    // A body that is not a JSON object, such as an HTML page, gives an empty object; reading a
    // field from it yields the default instead of failing.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// One request through a client of its own. With `pin`, a certificate that normal
// validation refuses is accepted exactly when its SHA-256 is the pin (as the point does).
Answer fetch(const QByteArray &method, const QString &url, const QByteArray &authorization = {},
             const QJsonObject &body = {}, const std::optional<QString> &pin = std::nullopt, int timeoutMs = 5000)
{
    // A manager keeps its connections for reuse. With a new one for each call, every request makes
    // its own handshake, so a certificate accepted once has no effect on the next fetch.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // Ends a transfer on which nothing moves for this long with OperationCanceledError. It also
    // guarantees that finished() comes and the loop below returns, even when the server stays
    // silent.
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("Accept", "application/json");
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    // GET ignores `body`. Other methods always send JSON, at least "{}" when no body was given.
    QByteArray payload;
    if (method != "GET") {
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
        payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    QNetworkReply *reply = manager.sendCustomRequest(request, method, payload);
    Answer answer;
    // Runs inside loop.exec() below, during the handshake, so the captured locals are still alive.
    // The fingerprint is kept whether or not it matches, which lets a test see which certificate
    // was refused. It stays empty when validation finds no error.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&](const QList<QSslError> &errors) {
        const QSslCertificate certificate = errors.value(0).certificate();
        answer.peerFingerprint =
            QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
        // The errors can be waived only from within this slot; on return without that, the
        // handshake fails with SslHandshakeFailedError. The comparison is case-sensitive, against
        // lower-case hex.
        if (pin && answer.peerFingerprint == *pin)
            reply->ignoreSslErrors();
    });
    // Turns the asynchronous request into a blocking call while this thread's events keep running.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP answer the attribute is missing, and toInt() of the invalid variant gives 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.error = reply->error();
    if (reply->isOpen())
        answer.body = reply->readAll();
    answer.date = reply->rawHeader("date");
    answer.contentType = reply->rawHeader("content-type");
    // Safe as a direct delete because the loop has returned and no slot of the reply is on the
    // stack.
    delete reply;
    return answer;
}

// Reads the HTTP date form. The C locale keeps day and month names English on any machine. GMT is
// matched as plain text, so the parsed time counts as local until setTimeSpec relabels it:
// 10:00:00 stays 10:00:00, now in UTC.
QDateTime dateOf(const QByteArray &header)
{
    QDateTime time =
        QLocale::c().toDateTime(QString::fromLatin1(header), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    time.setTimeSpec(Qt::UTC);
    return time;
}

} // namespace

// Each test gets its own folder and server from init(), so a cut, a clock offset or a swapped
// certificate never reaches the next test. Tests act over HTTP or through the ctl process, and
// some look into world() to see the effect.
class TestDevServerLive : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder; // a fresh data folder for every test
    std::unique_ptr<DevServer> m_server;

    // Also serves as the second half of a restart: the folder stays, so the new server finds what
    // the previous one stored.
    void startServer()
    {
        m_server = std::make_unique<DevServer>(test::testServerOptions(m_folder->path()));
        m_server->start();
    }

    // Asks the running server each time instead of keeping a URL, since the port can differ after
    // a restart.
    QString cloud(const QString &path) const { return m_server->addresses().cloudBase(QStringLiteral("main")) + path; }
    QString control(const QString &command) const
    {
        return m_server->addresses().controlRoot() + QStringLiteral("/control/") + command;
    }
    // The complete header value, ready to pass to fetch() as `authorization`.
    QByteArray controlToken() const { return "Bearer " + m_server->controlToken().toLatin1(); }

    // A point bound in the branch with the edge server, through the cloud over HTTP.
    QByteArray bindPoint()
    {
        const Answer signedIn = fetch("POST", cloud(QStringLiteral("/auth/login")), {},
                                      {{"login", "8 700 100 00 01"}, {"password", "demo-pass-1"}});
        const QByteArray admin = "Bearer " + signedIn.json().value("accessToken").toString().toLatin1();
        const Answer bound = fetch("POST", cloud(QStringLiteral("/devices/bind")), admin,
                                   {{"restaurantId", "br-abaya"}, {"kind", "CHECKIN_POINT"}, {"name", "Касса 1"}});
        // The QtTest macros return without a value, which does not fit a function returning
        // QByteArray. qFatal ends the whole run instead.
        if (bound.status != 201)
            qFatal("bind failed: %s", bound.body.constData());
        // The complete header value again, with the scheme "Device" where users have "Bearer".
        return "Device " + bound.json().value("deviceToken").toString().toLatin1();
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        startServer();
    }
    void cleanup()
    {
        // The server goes first, while the folder it was given still exists; resetting the folder
        // then removes it from disk.
        m_server.reset();
        m_folder.reset();
    }

    void edgeOnlyOverTlsWithTheReportedCertificate()
    {
        const QByteArray device = bindPoint();
        // The point learns both the edge address and its fingerprint from the cloud, so the test
        // has neither written down.
        const QJsonObject me = fetch("GET", cloud(QStringLiteral("/devices/me")), device).json();
        const QString edge = me.value("branchEdgeUrl").toString();
        const QString pin = me.value("branchEdgeFingerprint").toString();
        QVERIFY2(edge.startsWith(QLatin1String("https://127.0.0.1:")) && edge.endsWith(QLatin1String("/api/v1")),
                 qPrintable(edge));
        // The 32 bytes of SHA-256 as 64 lower-case hex digits, the same form fetch() computes, so
        // the two can be compared as strings.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(pin).hasMatch());

        // Pinned to the reported fingerprint: the edge answers.
        const Answer pinned = fetch("GET", edge + QStringLiteral("/shift-qr/current"), device, {}, pin);
        QCOMPARE(pinned.status, 200);
        // A filled peerFingerprint also shows that normal validation did refuse this certificate
        // and only the pin let it through.
        QCOMPARE(pinned.peerFingerprint, pin);
        QVERIFY(pinned.json().value("qr").toString().startsWith(QLatin1String("TARVO-SHIFT:")));
        // The default is true, so a missing field fails here too.
        QCOMPARE(pinned.json().value("byEdge").toBool(true), false);

        // Not pinned, or pinned to another certificate: the handshake is refused.
        QCOMPARE(fetch("GET", edge + QStringLiteral("/shift-qr/current"), device).error,
                 QNetworkReply::SslHandshakeFailedError);
        // The same digits in upper case are a different string to fetch(), "AB" against "ab", and
        // so stand in for a foreign pin.
        QCOMPARE(fetch("GET", edge + QStringLiteral("/shift-qr/current"), device, {}, pin.toUpper()).error,
                 QNetworkReply::SslHandshakeFailedError);

        // Plain HTTP to the edge's port gets no HTTP answer.
        QString plain = edge;
        // Only the scheme changes; host and port stay those of the TLS listener.
        plain.replace(QLatin1String("https://"), QLatin1String("http://"));
        const Answer cleartext =
            fetch("GET", plain + QStringLiteral("/shift-qr/current"), device, {}, std::nullopt, 2000);
        QCOMPARE(cleartext.status, 0);
        QVERIFY(cleartext.error != QNetworkReply::NoError);
    }

    void controlNeedsItsToken()
    {
        QCOMPARE(fetch("GET", control(QStringLiteral("status"))).status, 401);
        QCOMPARE(fetch("GET", control(QStringLiteral("status")), "Bearer 0123").status, 401);
        QCOMPARE(fetch("POST", control(QStringLiteral("cut")), {}, {{"branch", "br-abaya"}}).status, 401);
        // Looks at the state itself: the refused command must have changed nothing, besides being
        // answered with 401.
        QVERIFY(m_server->world().cutBranches.isEmpty());

        const Answer status = fetch("GET", control(QStringLiteral("status")), controlToken());
        QCOMPARE(status.status, 200);
        QCOMPARE(status.json().value("directory").toString(), m_server->addresses().directoryBase());

        // With the token: cut the branch's internet. The cloud no longer answers the point,
        // its edge server answers alone.
        const QByteArray device = bindPoint();
        // Has to come before the cut, because the edge address and pin come from the cloud, which
        // stops answering this point afterwards.
        const QJsonObject me = fetch("GET", cloud(QStringLiteral("/devices/me")), device).json();
        QCOMPARE(fetch("POST", control(QStringLiteral("cut")), controlToken(), {{"branch", "br-abaya"}}).status, 200);
        const Answer cloudCode = fetch("GET", cloud(QStringLiteral("/shift-qr/current")), device);
        QCOMPARE(cloudCode.status, 0);
        const Answer edgeCode = fetch("GET", me.value("branchEdgeUrl").toString() + QStringLiteral("/shift-qr/current"),
                                      device, {}, me.value("branchEdgeFingerprint").toString());
        // Here the default is false, so a missing field fails; before a cut the same request gives
        // false.
        QCOMPARE(edgeCode.json().value("byEdge").toBool(), true);
    }

    void dateHeaderClockAndOutages()
    {
        const Answer environment = fetch("GET",
                                         m_server->addresses().cloudRoot(QStringLiteral("main"))
                                             + QStringLiteral("/.well-known/corvat-environment"));
        QCOMPARE(environment.body, QByteArray("development\n"));
        // The header carries whole seconds and the request takes time, hence two seconds of
        // tolerance.
        QVERIFY(qAbs(dateOf(environment.date).secsTo(QDateTime::currentDateTimeUtc())) <= 2);

        // The server's clock five minutes ahead shows in its "date" header.
        QCOMPARE(fetch("POST", control(QStringLiteral("clock")), controlToken(), {{"offsetSeconds", 300}}).status, 200);
        // The credentials are meant to fail: a refusal has to carry the server's time as well.
        const Answer ahead =
            fetch("POST", cloud(QStringLiteral("/auth/login")), {}, {{"login", "x"}, {"password", "y"}});
        QCOMPARE(ahead.status, 401);
        // Positive when the server is ahead. A header of 10:05:01 read at 10:00:00 gives 301, one
        // off from 300, which passes; 298 to 302 are accepted.
        QVERIFY(qAbs(QDateTime::currentDateTimeUtc().secsTo(dateOf(ahead.date)) - 300) <= 2);

        // Down behind a gateway: 502 with an HTML page; down and silent: no answer in time.
        QCOMPARE(fetch("POST", control(QStringLiteral("outage")), controlToken(),
                       {{"service", "cloud"}, {"mode", "gateway"}})
                     .status,
                 200);
        const Answer gateway = fetch("GET", cloud(QStringLiteral("/version")));
        QCOMPARE(gateway.status, 502);
        QVERIFY(gateway.contentType.startsWith("text/html"));
        fetch("POST", control(QStringLiteral("outage")), controlToken(), {{"service", "cloud"}, {"mode", "silent"}});
        // The short limit keeps the test quick. OperationCanceledError means the wait ran out; a
        // gateway page or a refused connection would give a different error.
        QCOMPARE(fetch("GET", cloud(QStringLiteral("/version")), {}, {}, std::nullopt, 500).error,
                 QNetworkReply::OperationCanceledError);
        fetch("POST", control(QStringLiteral("outage")), controlToken(), {{"service", "cloud"}, {"mode", "up"}});
        // 401 for a request without a token shows that the cloud is handling requests itself
        // again.
        QCOMPARE(fetch("GET", cloud(QStringLiteral("/version"))).status, 401);
    }

    void edgeCertificateNoLongerMatches()
    {
        const QByteArray device = bindPoint();
        const QJsonObject me = fetch("GET", cloud(QStringLiteral("/devices/me")), device).json();
        const QString code = me.value("branchEdgeUrl").toString() + QStringLiteral("/shift-qr/current");
        const QString pin = me.value("branchEdgeFingerprint").toString();

        const Answer wrong = fetch("POST", control(QStringLiteral("edge-cert")), controlToken(),
                                   {{"branch", "br-abaya"}, {"mode", "wrong"}});
        QCOMPARE(wrong.status, 200);
        QVERIFY(wrong.json().value("shownFingerprint").toString() != pin);
        // The cloud still reports the old fingerprint; the edge shows another certificate.
        QCOMPARE(
            fetch("GET", cloud(QStringLiteral("/devices/me")), device).json().value("branchEdgeFingerprint").toString(),
            pin);
        // The pin was taken before the swap, so this is a point that trusts what the cloud told it
        // and meets another certificate.
        const Answer refused = fetch("GET", code, device, {}, pin);
        QCOMPARE(refused.error, QNetworkReply::SslHandshakeFailedError);
        QCOMPARE(refused.peerFingerprint, wrong.json().value("shownFingerprint").toString());
        // at(0) relies on br-abaya being the first branch that status lists.
        QCOMPARE(fetch("GET", control(QStringLiteral("status")), controlToken())
                     .json()
                     .value("branches")
                     .toArray()
                     .at(0)
                     .toObject()
                     .value("edgeCertificate")
                     .toString(),
                 QStringLiteral("wrong"));

        QCOMPARE(fetch("POST", control(QStringLiteral("edge-cert")), controlToken(),
                       {{"branch", "br-abaya"}, {"mode", "kept"}})
                     .status,
                 200);
        // The original pin works again, so "kept" brings back the earlier certificate instead of
        // making a new one.
        QCOMPARE(fetch("GET", code, device, {}, pin).status, 200);
    }

    // The command-line client, a process of its own, against this server's data folder.
    void ctlClientReachesTheFaultModes()
    {
        const QByteArray device = bindPoint();
        const QString id = fetch("GET", cloud(QStringLiteral("/devices/me")), device).json().value("id").toString();
        World &world = m_server->world();
        // One run of ctl: its arguments, the expected exit code, and a check on the server's state
        // afterwards.
        struct Case {
            QStringList words;
            int exitCode;
            std::function<bool()> done;
        };
        // The cases share one server and run in order, so state builds up: plain "Production" must
        // be refused with "development" still in place before "--broken" forces it. Cases
        // expecting exit code 1 check that the old value survived. For "unlock" only the exit code
        // counts.
        const QList<Case> cases{
            {{"device-kind", id, "KIOSK"}, 0, [&] { return world.state.device(id)->kind == QLatin1String("KIOSK"); }},
            {{"cloud", "down", "unavailable"},
             0,
             [&] { return world.outageOf(QStringLiteral("main")) == Outage::unavailable; }},
            {{"directory", "down", "limited"},
             0,
             [&] { return world.outageOf(QStringLiteral("directory")) == Outage::limited; }},
            {{"outage", "edge:br-abaya", "unavailable"},
             0,
             [&] { return world.outageOf(QStringLiteral("edge:br-abaya")) == Outage::unavailable; }},
            {{"limits", "loginFailures=3", "lookupsPerMinute=2"},
             0,
             [&] { return world.maxFailures == 3 && world.lookupsPerMinute == 2; }},
            {{"edge-cert", "br-abaya", "wrong"}, 0, [&] { return world.wrongEdgeCertificates.contains("br-abaya"); }},
            {{"unlock", "+77009999999"}, 0, [] { return true; }},
            {{"clock", "99999999999999"}, 1, [&] { return world.clock.offsetMs() == 0; }},
            {{"environment", "Production"},
             1,
             [&] { return world.state.settings.environment == QLatin1String("development"); }},
            {{"environment", "Production", "--broken"},
             0,
             [&] { return world.state.settings.environment == QLatin1String("Production"); }},
            {{"publish", "0.2.0", "-3"}, 1, [&] { return world.state.settings.checkinRelease->build == 17; }},
        };
        for (const Case &c : cases) {
            QProcess ctl;
            // Neither port nor token is passed; the data folder alone points ctl to this server.
            ctl.start(QStringLiteral(TARVO_DEVSERVER_BINARY),
                      QStringList{QStringLiteral("ctl")} + c.words
                          + QStringList{QStringLiteral("--data-dir"), m_folder->path()});
            // waitForFinished() would block this thread; the loop lets whatever lives in it
            // receive events while ctl runs.
            QEventLoop loop;
            connect(&ctl, &QProcess::finished, &loop, &QEventLoop::quit);
            // Caps the wait, so a hanging ctl fails the state check below instead of stalling the
            // run. With the loop as context, the timer does nothing once the loop is gone.
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            loop.exec();
            const QString said = QString::fromUtf8(ctl.readAllStandardOutput() + ctl.readAllStandardError());
            // Comes before the exit code, which is meaningful only for a process that has ended.
            QVERIFY2(ctl.state() == QProcess::NotRunning, qPrintable(c.words.join(' ')));
            QVERIFY2(ctl.exitCode() == c.exitCode, qPrintable(c.words.join(' ') + QStringLiteral(": ") + said));
            QVERIFY2(c.done(), qPrintable(c.words.join(' ')));
            // A refused command must also say why, as a "message" field in its output.
            if (c.exitCode != 0)
                QVERIFY2(said.contains(QLatin1String("\"message\"")), qPrintable(said));
        }
    }

    void boundAcrossRestarts()
    {
        const QByteArray device = bindPoint();
        const QString pin =
            fetch("GET", cloud(QStringLiteral("/devices/me")), device).json().value("branchEdgeFingerprint").toString();
        const QByteArray admin = "Bearer "
            + fetch("POST", cloud(QStringLiteral("/auth/login")), {},
                    {{"login", "+77001000001"}, {"password", "demo-pass-1"}})
                  .json()
                  .value("accessToken")
                  .toString()
                  .toLatin1();
        // startServer() builds the new server before the assignment destroys the old one. Without
        // this reset, two servers would be using the same folder at once.
        m_server.reset();
        startServer();

        // An administrator signed in before the restart stays signed in.
        QCOMPARE(fetch("GET", cloud(QStringLiteral("/me")), admin).status, 200);

        const Answer me = fetch("GET", cloud(QStringLiteral("/devices/me")), device);
        QCOMPARE(me.status, 200);
        QCOMPARE(me.json().value("name").toString(), QStringLiteral("Касса 1"));
        // The edge's fingerprint is unchanged, so a pin the point stored before the restart stays
        // valid.
        QCOMPARE(me.json().value("branchEdgeFingerprint").toString(), pin);
    }
};

// Provides the QCoreApplication that event loops, sockets and QProcess need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestDevServerLive)
#include "tst_devserver_live.moc"
