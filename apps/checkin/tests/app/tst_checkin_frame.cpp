#include "PointFixture.h"
#include "app/CheckinFrame.h"
#include "app/CheckinFrame_p.h"
#include "theme/CorvatTheme.h"
#include "theme/NetworkTheme.h"
#include "widgets/CorvatTextScale.h"

#include "CoroTest.h"
#include "TestServer.h"

#include <QJsonObject>

#include <QSignalSpy>
#include <QTest>

namespace {

const BrandPalette &otherPalette()
{
    static const BrandPalette palette = BrandPalette::compute(QColor(0x1D, 0x4E, 0xD8));
    return palette;
}

} // namespace

class TestCheckinFrame : public QObject {
    Q_OBJECT

private slots:
    // Two themes at most, for the latest palette: light and dark are built once each and
    // then reused; another palette clears both.
    void themeCache()
    {
        const int built = CheckinThemes::builtCount();
        const CorvatThemeData light = CheckinThemes::themeOf(BrandPalette::corvat(), CorvatColors::Brightness::light);
        const CorvatThemeData dark = CheckinThemes::themeOf(BrandPalette::corvat(), CorvatColors::Brightness::dark);
        QVERIFY(!light.corvat.dark());
        QVERIFY(dark.corvat.dark());
        CheckinThemes::themeOf(BrandPalette::corvat(), CorvatColors::Brightness::light);
        CheckinThemes::themeOf(BrandPalette::compute(QColor(0x15, 0x80, 0x3D)),
                               CorvatColors::Brightness::dark); // equal palette
        QCOMPARE(CheckinThemes::cachedCount(), 2);
        QCOMPARE(CheckinThemes::builtCount(), built + 2);

        const CorvatThemeData other = CheckinThemes::themeOf(otherPalette(), CorvatColors::Brightness::light);
        QCOMPARE(CheckinThemes::cachedCount(), 1);
        QCOMPARE(other.corvat.palette(), otherPalette());
        QCOMPARE(CheckinThemes::builtCount(), built + 3);
        CheckinThemes::themeOf(BrandPalette::corvat(), CorvatColors::Brightness::light);
        QCOMPARE(CheckinThemes::cachedCount(), 1);
        QCOMPARE(CheckinThemes::builtCount(), built + 4);
    }

    // The title follows the language; the look follows the choice, and "system" the
    // platform's setting; nothing chosen is dark.
    void titleAndLook()
    {
        PointFixture point;
        CheckinFrame frame(&point.controller, nullptr);
        QCOMPARE(frame.title(), QStringLiteral("Tarvo · Отметка"));
        QCOMPARE(QLocale().language(), QLocale::Russian);
        QVERIFY(frame.dark());
        QVERIFY(CorvatTheme::instance()->dark());

        QSignalSpy title(&frame, &CheckinFrame::titleChanged);
        await(point.language.choose(QStringLiteral("kk")));
        QCOMPARE(title.size(), 1);
        QCOMPARE(frame.title(), QStringLiteral("Tarvo · Белгілеу"));
        QCOMPARE(QLocale().language(), QLocale::Kazakh);

        QSignalSpy look(&frame, &CheckinFrame::lookChanged);
        await(point.themeChoice.choose(CorvatThemeMode::system));
        QCOMPARE(look.size(), 1);
        QVERIFY(!frame.dark());
        frame.setPlatformDark(true);
        QCOMPARE(look.size(), 2);
        QVERIFY(frame.dark());
        // The theme in force changes when the frame applies it, after its picture of
        // the old look.
        await(point.themeChoice.choose(CorvatThemeMode::light));
        QVERIFY(CorvatTheme::instance()->dark());
        frame.applyTheme();
        QVERIFY(!CorvatTheme::instance()->dark());
    }

    // Every page runs under the system bars' theme: with a text scale of 2 a text-field
    // label of 14 is set at 14 x 1.3 / 2.
    void labelsCappedUnderLargeText()
    {
        PointFixture point;
        CheckinFrame frame(&point.controller, nullptr);
        QCOMPARE(CorvatTheme::instance()->theme().textField.label.size, 14.0);
        CorvatTextScale::instance()->setValue(2.0);
        QVERIFY(qAbs(CorvatTheme::instance()->theme().textField.label.size - 9.1) < 1e-9);
        CorvatTextScale::instance()->setValue(1.0);
        QCOMPARE(CorvatTheme::instance()->theme().textField.label.size, 14.0);
    }

    // The frame's network-theme scope follows the point's session: the network's palette
    // goes into the theme in force while the point is bound, the built-in one after.
    void networkTheme()
    {
        TestServer cloud;
        QJsonObject palette = otherPalette().toJson().toObject();
        const QJsonObject served{{"companyId", "co-1"},
                                 {"brandColor", "#1D4ED8"},
                                 {"palette", palette},
                                 {"logoUrl", QJsonValue()},
                                 {"version", "v7"}};
        cloud.on("GET", QStringLiteral("/api/v1/network-theme"), TestServer::Reply::json(200, served));
        PointFixture point;
        PointControllerPrivate::bind(point.controller, cloud.url(QStringLiteral("/api/v1")), QStringLiteral("tok"));
        PointDevice device;
        device.id = QStringLiteral("dev-1");
        device.companyId = QStringLiteral("co-1");
        PointControllerPrivate::setDevice(point.controller, device);

        MemoryPrefsStore prefs;
        SharedPreferencesThemeStore store(&prefs);
        NetworkThemeController theme(&store);
        CheckinFrame frame(&point.controller, &theme);
        QCOMPARE(CorvatTheme::instance()->palette().color(), BrandPalette::corvat().color());
        frame.start(); // signed in: the scope fetches the network's theme
        QTRY_COMPARE(CorvatTheme::instance()->palette().color(), otherPalette().color());
        QCOMPARE(frame.palette(), otherPalette());

        // The session ends: back to the built-in look.
        PointControllerPrivate::setDevice(point.controller, std::nullopt);
        PointControllerPrivate::notify(point.controller);
        QTRY_COMPARE(frame.palette(), BrandPalette::corvat());
        QCOMPARE(CorvatTheme::instance()->palette().color(), BrandPalette::corvat().color());
    }
};

QTEST_MAIN(TestCheckinFrame)
#include "tst_checkin_frame.moc"
