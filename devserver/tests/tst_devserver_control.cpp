// The control interface without sockets: arguments it refuses because the server would
// then serve something broken, and the fault modes the point's tests use.

#include "Control.h"
#include "DevFixture.h"
#include "Services.h"

#include <QTemporaryDir>
#include <QTest>

using namespace devserver;
using namespace devserver::test;

namespace {

// Hands requests straight to the handlers of the dev server and checks their replies, with no
// socket in between. Every test builds its own `Controlled`, in which the control interface, the
// cloud, one branch's edge and the directory all work on the same `world`. A setting made through
// `command()` therefore shows in the replies of the others, and nothing carries over to the next
// test or data row. The usual path is to bind a point or sign in, send a control command, then ask
// a service and compare status and error body.
struct Controlled : Fixture {
    // Must stay declared before `control` and `services`: members are built in this order, and
    // both take its path.
    QTemporaryDir releases;
    ControlApi control{world, QStringLiteral("secret"), releases.path()};
    // The same branch that `bindPoint()` binds to, so a point bound through `main` can ask here
    // too.
    CloudApi edge = CloudApi::edgeOf(world, QStringLiteral("br-abaya"));
    ServicesApi services{world, releases.path()};

    // Posts `args` to /control/<name>. The bearer token repeats the word `control` was built with,
    // so change the two together.
    DevReply command(const QString &name, const QJsonObject &args)
    {
        DevRequest r;
        r.method = "POST";
        r.path = QStringLiteral("/control/") + name;
        r.body = QJsonDocument(args).toJson(QJsonDocument::Compact);
        r.withHeader("Authorization", "Bearer secret");
        return control.handle(r);
    }

    // Signs in through `main`, binds a check-in point with that session and returns the whole
    // "Authorization" value, ready to pass to `get()`. It needs `main` to be answering, so call it
    // before any outage is set.
    QByteArray bindPoint()
    {
        const DevReply signedIn =
            main.handle(post(QStringLiteral("/auth/login"), {{"login", "+77001000001"}, {"password", rightPassword}}));
        const DevReply bound = main.handle(
            post(QStringLiteral("/devices/bind"),
                 {{"restaurantId", "br-abaya"}, {"kind", "CHECKIN_POINT"}, {"name", "Касса"}}, bearer(signedIn)));
        return "Device " + bound.json().value("deviceToken").toString().toLatin1();
    }

    // The default password is wrong on purpose: `login(phone)` is one failed attempt.
    DevReply login(const QString &phone, const QString &password = QStringLiteral("wrong-password"))
    {
        return main.handle(post(QStringLiteral("/auth/login"), {{"login", phone}, {"password", password}}));
    }

    DevReply lookup(const QString &phone)
    {
        return services.handle(post(QStringLiteral("/directory/sign-in"), {{"phone", phone}}));
    }
};

// Gives an empty string when the reply has no error object, since a missing JSON value reads as
// empty; the checks on its length then fail.
QString messageOf(const DevReply &reply)
{
    return reply.json().value("error").toObject().value("message").toString();
}

} // namespace

class TestDevServerControl : public QObject {
    Q_OBJECT

private slots:
    // Accepted rows (200) stand beside refused ones, to pin where the limit lies and not just that
    // there is one.
    void refusesWhatWouldServeBroken_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QJsonObject>("args");
        QTest::addColumn<int>("status");

        // Some three million years ahead.
        QTest::newRow("clock far away") << "clock" << QJsonObject{{"offsetSeconds", 99999999999999.0}} << 400;
        // 366 days are 31,622,400 seconds; this is one second more. The row "clock a year back"
        // uses exactly that number with a minus and is accepted, so the bound itself is allowed.
        QTest::newRow("clock a year and a day") << "clock" << QJsonObject{{"offsetSeconds", 31622401}} << 400;
        QTest::newRow("clock as text") << "clock" << QJsonObject{{"offsetSeconds", "300"}} << 400;
        QTest::newRow("clock a year back") << "clock" << QJsonObject{{"offsetSeconds", -31622400}} << 200;
        QTest::newRow("publish build -3") << "publish" << QJsonObject{{"version", "0.2.0"}, {"build", -3}} << 400;
        QTest::newRow("publish build 0") << "publish" << QJsonObject{{"version", "0.2.0"}, {"build", 0}} << 400;
        QTest::newRow("publish build 1.5") << "publish" << QJsonObject{{"version", "0.2.0"}, {"build", 1.5}} << 400;
        QTest::newRow("publish version abc") << "publish" << QJsonObject{{"version", "abc"}, {"build", 18}} << 400;
        QTest::newRow("publish right") << "publish" << QJsonObject{{"version", "0.2.0"}, {"build", 18}} << 200;
        QTest::newRow("min-version abc") << "min-version" << QJsonObject{{"version", "abc"}} << 400;
        QTest::newRow("environment with capitals") << "environment" << QJsonObject{{"word", "Production"}} << 400;
        // One "a" and 32 times "b" make 33 characters.
        QTest::newRow("environment of 33")
            << "environment" << QJsonObject{{"word", "a" + QString(32, QLatin1Char('b'))}} << 400;
        QTest::newRow("environment with a blank") << "environment" << QJsonObject{{"word", "te st"}} << 400;
        QTest::newRow("environment staging") << "environment" << QJsonObject{{"word", "staging"}} << 200;
        // The word refused above passes once `broken` is set; the next row shows that a line break
        // is refused even then.
        QTest::newRow("environment broken on purpose")
            << "environment" << QJsonObject{{"word", "Production"}, {"broken", true}} << 200;
        QTest::newRow("environment broken, two lines")
            << "environment" << QJsonObject{{"word", "a\nb"}, {"broken", true}} << 400;
        QTest::newRow("outage mode down") << "outage" << QJsonObject{{"service", "main"}, {"mode", "down"}} << 400;
        QTest::newRow("limits of 0") << "limits" << QJsonObject{{"loginFailures", 0}} << 400;
        QTest::newRow("limits of 2.5") << "limits" << QJsonObject{{"lookupsPerMinute", 2.5}} << 400;
        QTest::newRow("edge-cert mode x") << "edge-cert" << QJsonObject{{"branch", "br-abaya"}, {"mode", "x"}} << 400;
        QTest::newRow("device-kind lower case")
            << "device-kind" << QJsonObject{{"device", "none"}, {"kind", "kiosk"}} << 404;
    }

    void refusesWhatWouldServeBroken()
    {
        QFETCH(QString, command);
        QFETCH(QJsonObject, args);
        QFETCH(int, status);
        Controlled f;
        // Taken before the command, so that a refusal can be shown to have changed nothing.
        const DevState before = f.world.state;
        const DevReply reply = f.command(command, args);
        QCOMPARE(reply.status, status);
        if (status != 200) {
            QVERIFY2(messageOf(reply).size() > 10, reply.body.constData()); // says what is wanted
            QCOMPARE(f.world.clock.offsetMs(), before.settings.clockOffsetMs);
            QCOMPARE(f.world.state.settings.environment, before.settings.environment);
            QCOMPARE(f.world.state.settings.minCheckinVersion, before.settings.minCheckinVersion);
            // No row sets this to another accepted value, so it must still be the starting limit
            // of 5.
            QCOMPARE(f.world.maxFailures, 5);
            return;
        }
        // What is accepted still serves sound answers.
        const DevReply code = f.main.handle(get(QStringLiteral("/shift-qr/current"), f.bindPoint()));
        // The point was bound after the command, so sign-in and binding have also worked under the
        // new setting.
        QCOMPARE(code.status, 200);
        QVERIFY(QDateTime::fromString(code.json().value("refreshAt").toString(), Qt::ISODateWithMs).isValid());
    }

    void deviceThatIsNotAPoint()
    {
        Controlled f;
        const QByteArray device = f.bindPoint();
        // The control command names a device by its id, while `bindPoint()` returns only the
        // token, so the id is asked for first.
        const QString id = f.main.handle(get(QStringLiteral("/devices/me"), device)).json().value("id").toString();
        QCOMPARE(f.command(QStringLiteral("device-kind"), {{"device", id}, {"kind", "KIOSK"}}).status, 200);
        for (CloudApi *api : {&f.main, &f.edge}) {
            const DevReply code = api->handle(get(QStringLiteral("/shift-qr/current"), device));
            QCOMPARE(code.status, 403);
            QCOMPARE(errorCode(code), QStringLiteral("NOT_A_CHECKIN_POINT"));
        }
        // The refusal follows the kind alone: the same token works again once the kind is set
        // back, without a new binding.
        QCOMPARE(f.main.handle(get(QStringLiteral("/devices/me"), device)).status, 403);
        QCOMPARE(f.command(QStringLiteral("device-kind"), {{"device", id}, {"kind", "CHECKIN_POINT"}}).status, 200);
        QCOMPARE(f.main.handle(get(QStringLiteral("/devices/me"), device)).status, 200);
    }

    void structuredAnswersOfABusyService_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("status");
        QTest::newRow("cloud 503") << "main"
                                   << "unavailable" << 503;
        QTest::newRow("edge 503") << "edge:br-abaya"
                                  << "unavailable" << 503;
        QTest::newRow("directory 429") << "directory"
                                       << "limited" << 429;
        QTest::newRow("cloud 429") << "main"
                                   << "limited" << 429;
    }

    void structuredAnswersOfABusyService()
    {
        QFETCH(QString, service);
        QFETCH(QString, mode);
        QFETCH(int, status);
        Controlled f;
        const QByteArray device = f.bindPoint();
        // 42 is set first so that the replies below can be traced to this command.
        QCOMPARE(f.command(QStringLiteral("limits"), {{"retryAfterSeconds", 42}}).status, 200);
        QCOMPARE(f.command(QStringLiteral("outage"), {{"service", service}, {"mode", mode}}).status, 200);
        const DevReply reply = service == QLatin1String("directory")
            ? f.lookup(QStringLiteral("+77001000001"))
            : (service == QLatin1String("main") ? f.main : f.edge)
                  .handle(get(QStringLiteral("/shift-qr/current"), device));
        QCOMPARE(reply.status, status);
        // The server's own error body, not a gateway page: the point takes it as an answer.
        QVERIFY(reply.header("Content-Type").startsWith("application/json"));
        QVERIFY(!errorCode(reply).isEmpty());
        QVERIFY(!messageOf(reply).isEmpty());
        // The wait is given twice, in the error details and in the header, and both must carry the
        // same number.
        QCOMPARE(details(reply).value("retryAfterSeconds").toInt(), 42);
        QCOMPARE(reply.header("Retry-After"), QByteArray("42"));

        QCOMPARE(f.command(QStringLiteral("outage"), {{"service", service}, {"mode", "up"}}).status, 200);
        QCOMPARE(service == QLatin1String("directory")
                     ? f.lookup(QStringLiteral("+77001000001")).status
                     : f.main.handle(get(QStringLiteral("/shift-qr/current"), device)).status,
                 200);
    }

    void directoryLimitFromControl()
    {
        Controlled f;
        QCOMPARE(f.command(QStringLiteral("limits"), {{"lookupsPerMinute", 2}}).status, 200);
        QCOMPARE(f.lookup(QStringLiteral("+77001000001")).status, 200);
        // The same phone in its local form, with 8 for +7 and blanks; it is found as well and uses
        // up the second of the two lookups.
        QCOMPARE(f.lookup(QStringLiteral("8 700 100 00 01")).status, 200);
        const DevReply third = f.lookup(QStringLiteral("+77001000001"));
        QCOMPARE(third.status, 429);
        QVERIFY(details(third).value("retryAfterSeconds").toInt() > 0);
    }

    void unknownPhonesAreLimitedLikeAccounts()
    {
        Controlled f;
        const QString nobody = QStringLiteral("+77009999999");
        const QString known = QStringLiteral("+77001000001");
        // The fifth wrong password is already the locked answer, for a phone nobody has
        // exactly as for an account.
        for (const QString &phone : {nobody, known}) {
            // With the limit of 5, attempts one to four give 401 and the fifth gives 423.
            for (int i = 0; i < 4; ++i)
                QCOMPARE(f.login(phone).status, 401);
            const DevReply fifth = f.login(phone);
            QCOMPARE(fifth.status, 423);
            QCOMPARE(details(fifth).value("rule").toString(), QStringLiteral("ACCOUNT_LOCKED"));
            QCOMPARE(details(fifth).value("retryAfterSeconds").toInt(), 600);
        }
        QCOMPARE(f.login(nobody).status, 423);
        // The local form of `nobody`: 8 700 999 99 99 stands for +77009999999, so the lock is
        // lifted whichever way the number is written.
        QCOMPARE(f.command(QStringLiteral("unlock"), {{"phone", "8 700 999 99 99"}}).status, 200);
        QCOMPARE(f.login(nobody).status, 401);

        // A lower limit set from the control interface.
        QCOMPARE(f.command(QStringLiteral("limits"), {{"loginFailures", 2}}).status, 200);
        // A fresh phone, because `nobody` already has a failure since its unlock. With a limit of
        // 2 the first attempt gives 401 and the second 423.
        QCOMPARE(f.login(QStringLiteral("+77009999998")).status, 401);
        QCOMPARE(f.login(QStringLiteral("+77009999998")).status, 423);
        // Moves the fixture's time instead of waiting. After exactly 600 seconds the lock is over,
        // and the 401 shows that counting began anew: one failure left over would lock again at
        // once.
        f.now = f.now.addSecs(600);
        QCOMPARE(f.login(QStringLiteral("+77009999998")).status, 401);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is there because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDevServerControl)
#include "tst_devserver_control.moc"
