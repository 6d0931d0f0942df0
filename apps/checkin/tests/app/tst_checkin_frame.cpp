#include "app/CheckinFrame.h"
#include "i18n/CorvatLanguage.h"
#include "MemoryStores.h"
#include "theme/CorvatThemeChoice.h"
#include "theme/CorvatThemeInForce.h"
#include "theme/SharedPreferencesThemeStore.h"

#include "CoroTest.h"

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
        const int built = _builtThemeCount();
        const CorvatThemeData light = _themeOf(BrandPalette::corvat(), CorvatTheme::Brightness::light);
        const CorvatThemeData dark = _themeOf(BrandPalette::corvat(), CorvatTheme::Brightness::dark);
        QVERIFY(!light.corvat.dark());
        QVERIFY(dark.corvat.dark());
        _themeOf(BrandPalette::corvat(), CorvatTheme::Brightness::light);
        _themeOf(BrandPalette::compute(QColor(0x15, 0x80, 0x3D)), CorvatTheme::Brightness::dark); // equal palette
        QCOMPARE(_cachedThemeCount(), 2);
        QCOMPARE(_builtThemeCount(), built + 2);

        const CorvatThemeData other = _themeOf(otherPalette(), CorvatTheme::Brightness::light);
        QCOMPARE(_cachedThemeCount(), 1);
        QCOMPARE(other.corvat.palette(), otherPalette());
        QCOMPARE(_builtThemeCount(), built + 3);
        _themeOf(BrandPalette::corvat(), CorvatTheme::Brightness::light);
        QCOMPARE(_cachedThemeCount(), 1);
        QCOMPARE(_builtThemeCount(), built + 4);
    }

    // The title follows the language; the look follows the choice, and "system" the
    // platform's setting; nothing chosen is dark.
    void titleAndLook()
    {
        MemoryPrefsStore prefs;
        SharedPreferencesThemeStore store(&prefs);
        CorvatLanguage language(&store, QStringLiteral("ru"));
        CorvatThemeChoice choice(&store, std::nullopt);
        CheckinFrame frame(&language, &choice);
        QCOMPARE(frame.title(), QStringLiteral("Tarvo · Отметка"));
        QVERIFY(frame.dark());
        QVERIFY(CorvatThemeInForce::instance()->dark());

        QSignalSpy title(&frame, &CheckinFrame::titleChanged);
        await(language.choose(QStringLiteral("kk")));
        QCOMPARE(title.size(), 1);
        QCOMPARE(frame.title(), QStringLiteral("Tarvo · Белгілеу"));

        QSignalSpy look(&frame, &CheckinFrame::lookChanged);
        await(choice.choose(CorvatThemeMode::system));
        QCOMPARE(look.size(), 1);
        QVERIFY(!frame.dark());
        frame.setPlatformDark(true);
        QCOMPARE(look.size(), 2);
        QVERIFY(frame.dark());
        // The theme in force changes when the frame applies it (after its picture of the
        // old look), with the network palette.
        await(choice.choose(CorvatThemeMode::light));
        QVERIFY(CorvatThemeInForce::instance()->dark());
        frame.setPalette(otherPalette());
        QVERIFY(!CorvatThemeInForce::instance()->dark());
        QCOMPARE(CorvatThemeInForce::instance()->palette(), otherPalette());
    }
};

QTEST_MAIN(TestCheckinFrame)
#include "tst_checkin_frame.moc"
