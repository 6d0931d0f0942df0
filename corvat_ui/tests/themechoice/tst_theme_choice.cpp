/*
 * Follows a theme choice from stored text to the resulting look and back again. An in-memory
 * preferences store sits at the bottom, the text store wraps it, and the choice object works on
 * top of the text store. Tests either fill the bottom layer and look at the top, or choose at the
 * top and look at what was written below. The memory store is shared by the tests, so it is reset
 * before each test function and each data row.
 */
#include "MemoryStores.h"
#include "platform/PrefsStore.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"

#include "CoroTest.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// QTest keeps table cells by metatype, so both types must be known to it before addColumn and
// QFETCH can use them.
Q_DECLARE_METATYPE(CorvatThemeMode)
Q_DECLARE_METATYPE(std::optional<CorvatThemeMode>)

class TestThemeChoice : public QObject {
    Q_OBJECT

    MemoryPrefsStore prefs;
    // Holds a pointer to prefs, so prefs has to stay declared above it: members are built in order
    // and destroyed in reverse.
    SharedPreferencesThemeStore store{&prefs};

private slots:
    void init()
    {
        prefs.values.clear();
        prefs.writes.clear();
        prefs.failReads = false;
        prefs.failWrites = false;
    }

    // The text store under the choice turns every store failure into nothing.
    void textStore()
    {
        QCOMPARE(await(store.read(u"corvat.theme"_s)), std::nullopt);
        await(store.write(u"corvat.theme"_s, u"light"_s));
        QCOMPARE(await(store.read(u"corvat.theme"_s)), std::optional(u"light"_s));

        // The text "light" is still stored here, so an empty result can come only from the failed
        // read and not from a missing key.
        prefs.failReads = true;
        QCOMPARE(await(store.read(u"corvat.theme"_s)), std::nullopt);
        prefs.failWrites = true;
        await(store.write(u"corvat.theme"_s, u"dark"_s)); // dropped, does not throw
        // Looks into the map directly because reads through the store still fail at this point.
        QCOMPARE(prefs.values.value(u"corvat.theme"_s), u"light"_s);

        prefs.failWrites = false;
        // Writing no value removes the key instead of storing an empty text.
        await(store.write(u"corvat.theme"_s, std::nullopt));
        QVERIFY(!prefs.values.contains(u"corvat.theme"_s));
    }

    void restore_data()
    {
        QTest::addColumn<QString>("stored"); // "<none>": nothing stored
        QTest::addColumn<bool>("failRead");
        QTest::addColumn<std::optional<CorvatThemeMode>>("value");
        QTest::addColumn<CorvatThemeMode>("mode");

        const std::optional<CorvatThemeMode> none;
        QTest::newRow("nothing stored") << "<none>" << false << none << CorvatThemeMode::dark;
        QTest::newRow("light") << "light" << false << std::optional(CorvatThemeMode::light) << CorvatThemeMode::light;
        QTest::newRow("dark") << "dark" << false << std::optional(CorvatThemeMode::dark) << CorvatThemeMode::dark;
        QTest::newRow("system") << "system" << false << std::optional(CorvatThemeMode::system)
                                << CorvatThemeMode::system;
        // For the unknown texts the mode is dark, the same as for a real choice of dark; the empty
        // value column is what tells them apart.
        QTest::newRow("another letter case") << "Dark" << false << none << CorvatThemeMode::dark;
        QTest::newRow("another word") << "night" << false << none << CorvatThemeMode::dark;
        QTest::newRow("blank around") << " light" << false << none << CorvatThemeMode::dark;
        QTest::newRow("empty") << "" << false << none << CorvatThemeMode::dark;
        // The stored word is valid, so falling back to dark here proves that the read failure was
        // met.
        QTest::newRow("failing read") << "light" << true << none << CorvatThemeMode::dark;
    }
    void restore()
    {
        QFETCH(QString, stored);
        QFETCH(bool, failRead);
        QFETCH(std::optional<CorvatThemeMode>, value);
        QFETCH(CorvatThemeMode, mode);

        // Leaves the key out altogether, which differs from the "empty" row, where the key exists
        // with an empty text.
        if (stored != u"<none>")
            prefs.values.insert(u"corvat.theme"_s, stored);
        prefs.failReads = failRead;
        // Parent of the restored choice, which is therefore deleted with it when the row ends.
        QObject owner;
        CorvatThemeChoice *choice = await(CorvatThemeChoice::restore(&store, &owner));

        QCOMPARE(choice->parent(), &owner);
        QCOMPARE(choice->value(), value);
        QCOMPARE(choice->mode(), mode);
        QCOMPARE(choice->chosen(), value.has_value());
        QCOMPARE(prefs.writes, QStringList()); // nothing written back
    }

    void choose_data()
    {
        QTest::addColumn<std::optional<CorvatThemeMode>>("before");
        QTest::addColumn<CorvatThemeMode>("chosen");
        QTest::addColumn<int>("notified");
        QTest::addColumn<QString>("write");

        const std::optional<CorvatThemeMode> none;
        // The look stays dark, but the value changes from none.
        QTest::newRow("dark from nothing chosen") << none << CorvatThemeMode::dark << 1 << "corvat.theme=dark";
        QTest::newRow("light from dark") << std::optional(CorvatThemeMode::dark) << CorvatThemeMode::light << 1
                                         << "corvat.theme=light";
        // Choosing the current value again sends no signal, yet the value is still written.
        QTest::newRow("system again") << std::optional(CorvatThemeMode::system) << CorvatThemeMode::system << 0
                                      << "corvat.theme=system";
    }
    void choose()
    {
        QFETCH(std::optional<CorvatThemeMode>, before);
        QFETCH(CorvatThemeMode, chosen);
        QFETCH(int, notified);
        QFETCH(QString, write);

        // Built with the earlier value directly, without storing it, so the one write expected
        // below comes from choose().
        CorvatThemeChoice choice(&store, before);
        QSignalSpy changed(&choice, &CorvatThemeChoice::valueChanged);
        QStringList writesWhenNotified;
        // Copies the writes made so far at the moment of the signal. An empty copy means listeners
        // hear of the change before it is stored; in the "system again" row the lambda does not
        // run and the list just stays empty.
        connect(&choice, &CorvatThemeChoice::valueChanged, this, [&] { writesWhenNotified = prefs.writes; });

        await(choice.choose(chosen));

        QCOMPARE(changed.count(), notified);
        QCOMPARE(choice.value(), std::optional(chosen));
        QCOMPARE(writesWhenNotified, QStringList()); // notified before storing
        QCOMPARE(prefs.writes, QStringList{write});
    }

    void keepWithNothingChosenRemovesTheKey()
    {
        // Stored beforehand so that the removal has something to remove.
        prefs.values.insert(u"corvat.theme"_s, u"light"_s);
        CorvatThemeChoice choice(&store, std::nullopt);
        await(choice.keep());
        QCOMPARE(prefs.writes, QStringList{u"corvat.theme=<none>"_s});
        QVERIFY(!prefs.values.contains(u"corvat.theme"_s));
    }

    void chooseWithFailingStore()
    {
        prefs.failWrites = true;
        CorvatThemeChoice choice(&store, std::nullopt);
        await(choice.choose(CorvatThemeMode::light)); // does not throw
        // The choice holds in memory even though it could not be stored.
        QCOMPARE(choice.mode(), CorvatThemeMode::light);
    }

    void pickFromQml()
    {
        CorvatThemeChoice choice(&store, std::nullopt);
        QSignalSpy changed(&choice, &CorvatThemeChoice::valueChanged);

        // Words are matched by exact letter case, so this one changes nothing.
        choice.pick(u"Light"_s);
        QCOMPARE(changed.count(), 0);
        choice.pick(u"light"_s);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(choice.property("mode").toString(), u"light"_s);
        // pick() gives nothing to await, so the write may land later and the check polls for it.
        // The list must hold exactly one entry, so a write caused by "Light" would also show up
        // here.
        QTRY_COMPARE(prefs.writes, QStringList{u"corvat.theme=light"_s});
    }

    void darkLook_data()
    {
        QTest::addColumn<std::optional<CorvatThemeMode>>("value");
        QTest::addColumn<bool>("platformDark");
        QTest::addColumn<bool>("dark");
        const std::optional<CorvatThemeMode> none;
        // The platform's look counts only when "system" is chosen; with nothing chosen the look is
        // dark even on a light platform.
        QTest::newRow("nothing chosen, light platform") << none << false << true;
        QTest::newRow("light, dark platform") << std::optional(CorvatThemeMode::light) << true << false;
        QTest::newRow("dark, light platform") << std::optional(CorvatThemeMode::dark) << false << true;
        QTest::newRow("system, light platform") << std::optional(CorvatThemeMode::system) << false << false;
        QTest::newRow("system, dark platform") << std::optional(CorvatThemeMode::system) << true << true;
    }
    void darkLook()
    {
        QFETCH(std::optional<CorvatThemeMode>, value);
        QFETCH(bool, platformDark);
        QFETCH(bool, dark);
        QCOMPARE(CorvatThemeChoice(&store, value).isDark(platformDark), dark);
    }
};

// Runs with a QCoreApplication, which supplies an event loop without needing a display.
QTEST_GUILESS_MAIN(TestThemeChoice)
#include "tst_theme_choice.moc"
