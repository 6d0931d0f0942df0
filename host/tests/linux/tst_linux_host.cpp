// Runs the Linux tarvo_checkin as a user would: copied into a folder of its own with
// (or without) a stand-in application library in data/, offscreen, on the private
// session bus this test runs under.

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The defaults also stand for a run that was killed at the time limit: -1 matches neither the 0
// nor the 1 that the tests expect, so such a run fails them.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Lays out the program with the given library as data/libapp.so (none when empty).
QString layOut(const QTemporaryDir &dir, const QString &library)
{
    // The program is copied rather than started where it was built, because it looks for
    // data/libapp.so next to its own executable. An empty result means that a copy failed.
    const QString program = dir.filePath(QStringLiteral("tarvo_checkin"));
    if (!QFile::copy(QStringLiteral(HOST_PROGRAM), program))
        return {};
    if (!library.isEmpty()) {
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        if (!QFile::copy(library, dir.filePath(QStringLiteral("data/libapp.so"))))
            return {};
    }
    return program;
}

// Keeps this test's event loop turning while the program runs, so a fake bus service
// of the test can answer it.
Run run(const QString &program, const QStringList &arguments, const QStringList &environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Either variable, inherited from the caller's environment, would make the host leave the
    // backend to Qt, and the rows that expect "software" would fail. The removal comes before the
    // row's own pairs, so a row can still set one.
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.remove(QStringLiteral("QSG_RHI_BACKEND"));
    // Cut at the first "=": "TARVO_TEST_APP=null" gives the name TARVO_TEST_APP and the value
    // null, and a further "=" would stay in the value.
    for (const QString &pair : environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    process.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Bounds the wait at 20 s, so a program that hangs fails its test instead of blocking the
    // whole run.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    // Still running here means that the time limit ended the loop. The process is killed and
    // waited for before the QProcess goes out of scope.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // An exit code means something only after a normal exit, so a crash is reported as -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

} // namespace

// The desktop's screen saver as far as the program sees it.
class FakeScreenSaver : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // An adaptor is exported through its parent: registering the parent object on the bus offers
    // these slots. The parent also deletes the adaptor.
    explicit FakeScreenSaver(QObject *parent) : QDBusAbstractAdaptor(parent) {}

    QStringList calls;

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls << QStringLiteral("Inhibit %1 (%2)").arg(application, reason);
        // An arbitrary cookie, recognisable when the host hands it back to UnInhibit.
        return 4711;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

class TestLinuxHost : public QObject {
    Q_OBJECT

private slots:
    void showsTheWindowAndEndsWithFinish_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QByteArray>("shown");

        // The host has no switch of this name, so the window is maximised as by default; the row
        // also shows that a non-ASCII argument reaches the application intact.
        QTest::newRow("maximised, software") << QStringList{QStringLiteral("ärg")} << QStringList{}
                                             << QByteArray("shown maximized min=800x600 backend=software");
        QTest::newRow("kiosk") << QStringList{QStringLiteral("--kiosk")} << QStringList{}
                               << QByteArray("shown fullscreen min=800x600 backend=software");
        QTest::newRow("--gpu leaves the backend to Qt") << QStringList{QStringLiteral("--gpu")} << QStringList{}
                                                        << QByteArray("shown maximized min=800x600 backend=default");
        QTest::newRow("QSG_RHI_BACKEND leaves it to Qt")
            << QStringList{} << QStringList{QStringLiteral("QSG_RHI_BACKEND=opengl")}
            << QByteArray("shown maximized min=800x600 backend=default");
    }

    void showsTheWindowAndEndsWithFinish()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, shown);
        QTemporaryDir dir;
        const QString program = layOut(dir, QStringLiteral(TEST_APP));
        QVERIFY(!program.isEmpty());

        const Run result = run(program, arguments, environment);
        QCOMPARE(result.exitCode, 0);
        // The whole output is compared, which fixes the order of the steps and that each happens
        // once. For --kiosk it is "start --kiosk", "shown fullscreen min=800x600 backend=software"
        // and "finish with-application=yes", the last proving that the QGuiApplication still
        // exists when finish runs.
        const QByteArray expected = "start" + (arguments.isEmpty() ? QByteArray() : " " + arguments.join(u' ').toUtf8())
            + '\n' + shown + "\nfinish with-application=yes\n";
        QCOMPARE(result.out, expected);
    }

    void failsWithAMessage_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("out");

        QTest::newRow("no library") << QString() << QStringList{}
                                    << QByteArray("tarvo_checkin: cannot load the application: ") << QByteArray();
        // The host resolves both entries before it calls start, so the output stays empty although
        // the library was loaded.
        QTest::newRow("no finish") << QStringLiteral(TEST_APP_WITHOUT_FINISH) << QStringList{}
                                   << QByteArray("/data/libapp.so has no tarvo_app_finish") << QByteArray();
        // Here start has run, so finish must follow even without a window.
        QTest::newRow("no window") << QStringLiteral(TEST_APP) << QStringList{QStringLiteral("TARVO_TEST_APP=null")}
                                   << QByteArray("tarvo_checkin: the application made no window")
                                   << QByteArray("start\nfinish with-application=yes\n");
    }

    void failsWithAMessage()
    {
        QFETCH(QString, library);
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, out);
        QTemporaryDir dir;
        const QString program = layOut(dir, library);
        QVERIFY(!program.isEmpty());

        const Run result = run(program, {}, environment);
        QCOMPARE(result.exitCode, 1);
        // Only a part is looked for, since the full message can carry the temporary folder's path
        // or the loader's own wording.
        QVERIFY2(result.err.contains(message), result.err.constData());
        QCOMPARE(result.out, out);
    }

    void keepsTheDisplayAwake_data()
    {
        QTest::addColumn<bool>("service");
        QTest::newRow("the session's screen saver") << true;
        QTest::newRow("no screen saver") << false;
    }

    void keepsTheDisplayAwake()
    {
        QFETCH(bool, service);
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "run this test under dbus-run-session");
        QObject object;
        // Created in both rows, but put on the bus only in the first, so the second can check that
        // nothing was called.
        auto *saver = new FakeScreenSaver(&object);
        if (service) {
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &object));
            QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        }
        QTemporaryDir dir;
        const Run result = run(layOut(dir, QStringLiteral(TEST_APP)), {}, {});
        // The session bus connection outlives this row, so a name left registered would still be
        // found in the "no screen saver" row. This is done before the comparisons, because a
        // failing one returns at once.
        if (service) {
            bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
            bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        }

        QCOMPARE(result.exitCode, 0);
        const QByteArray warning = "cannot keep the display awake";
        if (service) {
            QCOMPARE(saver->calls,
                     (QStringList{QStringLiteral("Inhibit tarvo_checkin (the shift check-in code is on screen)"),
                                  QStringLiteral("UnInhibit 4711")}));
            QVERIFY2(!result.err.contains(warning), result.err.constData());
        } else {
            QVERIFY(saver->calls.isEmpty());
            // Without the service the host warns once and carries on, hence the exit code 0 above.
            QCOMPARE(result.err.count(warning), 1);
        }
    }
};

// No GUI application is needed in this process: the windows belong to the program it starts.
QTEST_GUILESS_MAIN(TestLinuxHost)
#include "tst_linux_host.moc"
