/*
 * Checks how the desktop's dark preference is read: first the two parsers on plain values, then
 * PlatformDark against a changed environment and a portal faked on the session bus. The parsers
 * return an optional, and the tests write a missing answer as -1. Slots run in the order of
 * declaration, and withoutPortalGtkDecides needs a bus where nobody owns the portal's name, so it
 * stands before portalAndItsChanges, which takes the name and gives it back at its end.
 */
#include "platform/PlatformDark.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");

// The settings portal as a desktop offers it, on a connection and a thread of its own
// (the point reads it with a blocking call).
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Atomic because the test's thread sets it while Read runs on the portal's thread.
    std::atomic<uint> scheme{1};

public slots:
    // The value goes inside a variant inside a variant, the shape that the "wrapped twice" row of
    // portalValue_data covers. Any other setting is answered with an empty text, not with an
    // error.
    QDBusVariant Read(const QString &ns, const QString &key)
    {
        if (ns == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme.load()))));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(QString()))));
    }
};

} // namespace

class TestPlatformDark : public QObject {
    Q_OBJECT

private slots:
    void portalValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("dark"); // -1: none
        const auto wrap = [](const QVariant &v) { return QVariant::fromValue(QDBusVariant(v)); };
        QTest::newRow("prefer dark") << QVariant(1u) << 1;
        QTest::newRow("no preference") << QVariant(0u) << 0;
        QTest::newRow("prefer light") << QVariant(2u) << 0;
        QTest::newRow("wrapped twice, as Read answers") << wrap(wrap(QVariant(1u))) << 1;
        QTest::newRow("unknown number") << QVariant(7u) << -1;
        // The number must be unsigned: a signed 1 gives no answer, although 1u means dark.
        QTest::newRow("signed number") << QVariant(1) << -1;
        QTest::newRow("text") << wrap(QVariant(QStringLiteral("dark"))) << -1;
    }
    void portalValue()
    {
        QFETCH(QVariant, value);
        QFETCH(int, dark);
        const auto result = portalSchemeIsDark(value);
        QCOMPARE(result ? int(*result) : -1, dark);
    }

    // The quotes belong to the expected output and a newline at the end is optional. Empty or
    // unquoted text gives no answer, which is different from "not dark".
    void gnomeValue_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<int>("dark");
        QTest::newRow("prefer-dark") << "'prefer-dark'\n" << 1;
        QTest::newRow("default") << "'default'\n" << 0;
        QTest::newRow("prefer-light") << "'prefer-light'" << 0;
        QTest::newRow("no such key") << "" << -1;
        QTest::newRow("unquoted") << "prefer-dark" << -1;
    }
    void gnomeValue()
    {
        QFETCH(QString, printed);
        QFETCH(int, dark);
        const auto result = gnomeSchemeIsDark(printed);
        QCOMPARE(result ? int(*result) : -1, dark);
    }

    // No portal on the bus and no gsettings: GTK's own setting.
    void withoutPortalGtkDecides()
    {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("gtk-3.0")));
        QFile ini(home.filePath(QStringLiteral("gtk-3.0/settings.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\ngtk-application-prefer-dark-theme=true\n");
        ini.close();
        const QByteArray path = qgetenv("PATH"), config = qgetenv("XDG_CONFIG_HOME");
        // With PATH set to the temporary folder no gsettings program can be found, and the GTK
        // settings are looked up in the same folder.
        qputenv("PATH", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        const bool dark = PlatformDark().dark();
        ini.remove();
        const bool light = PlatformDark().dark();
        // Restored before the checks, because a failed QVERIFY leaves the function at once and
        // later tests would run with the changed environment.
        qputenv("PATH", path);
        qputenv("XDG_CONFIG_HOME", config);
        QVERIFY(dark);
        QVERIFY(!light);
    }

    // The portal's answer at start, and its change while running.
    void portalAndItsChanges()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
        QThread thread;
        FakePortal portal;
        portal.moveToThread(&thread);
        thread.start();
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        // The object is registered before the name is taken, so whoever finds the name finds the
        // object too.
        QVERIFY(bus.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

        PlatformDark platform;
        QVERIFY(platform.dark());
        QSignalSpy changed(&platform, &PlatformDark::changed);

        auto announce = [&](const QString &ns, const QString &key, uint value) {
            QDBusMessage signal = QDBusMessage::createSignal(portalPath, settings, QStringLiteral("SettingChanged"));
            signal << ns << key << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
            QVERIFY(bus.send(signal));
        };
        // portal.scheme is still 1, so the answer can turn to light only if the value is taken
        // from the signal itself.
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2);
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(!platform.dark());
        // Another setting, and the same value again, change nothing.
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1);
        // Going from 2 to 0 is a new number but the same answer, not dark, so changed must stay
        // silent.
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0);
        // An absent signal cannot be waited for, so the two messages get a fixed time to arrive.
        QTest::qWait(200);
        QCOMPARE(changed.count(), 1);
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(platform.dark());

        portal.scheme = 2;
        QVERIFY(!PlatformDark().dark());

        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus.unregisterObject(portalPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        // The thread has to end before the function does: destroying a running QThread aborts the
        // program.
        thread.quit();
        thread.wait();
    }
};

QTEST_MAIN(TestPlatformDark)
#include "tst_platform_dark.moc"
