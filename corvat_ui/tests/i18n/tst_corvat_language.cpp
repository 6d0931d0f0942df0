/*
 * Checks how the interface language is chosen, announced and stored, with an in-memory preference
 * store in place of the device's. A language object comes either from restore(), which weighs the
 * stored code against the device's language, or straight from the constructor with a known code.
 * The choosing tests then watch the change signal and the recorded writes, since the order of the
 * two is part of what is promised. The store and its records are shared by all test functions and
 * reset before each.
 */
#include "MemoryStores.h"
#include "i18n/CorvatLanguage.h"
#include "platform/PrefsStore.h"
#include "platform/SharedPreferencesThemeStore.h"

#include "CoroTest.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCorvatLanguage : public QObject {
    Q_OBJECT

    MemoryPrefsStore prefs;
    // Keeps a pointer to prefs, so prefs has to be declared, and thereby constructed, before it.
    SharedPreferencesThemeStore store{&prefs};

private slots:
    // Qt Test runs this before each test function and each data row. Without it the failWrites set
    // in chooseWithFailingStore() or a code stored by one row would carry over into the next.
    void init()
    {
        prefs.values.clear();
        prefs.writes.clear();
        prefs.failReads = false;
        prefs.failWrites = false;
    }

    // A stored code counts only if it is exactly "ru" or "kk". Otherwise the device decides, and
    // there only "kk" gives Kazakh; anything else ends in Russian. The header for Kazakh also
    // names Russian at a lower weight, while Russian stands alone.
    void restore_data()
    {
        QTest::addColumn<QString>("stored"); // "<none>": nothing stored
        QTest::addColumn<bool>("failRead");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("header");

        QTest::newRow("nothing stored, Kazakh device") << "<none>" << false << "kk"
                                                       << "kk"
                                                       << "kk, ru;q=0.5";
        QTest::newRow("nothing stored, English device") << "<none>" << false << "en"
                                                        << "ru"
                                                        << "ru";
        QTest::newRow("nothing stored, Russian device") << "<none>" << false << "ru"
                                                        << "ru"
                                                        << "ru";
        QTest::newRow("stored kk, Russian device") << "kk" << false << "ru"
                                                   << "kk"
                                                   << "kk, ru;q=0.5";
        QTest::newRow("stored ru, Kazakh device") << "ru" << false << "kk"
                                                  << "ru"
                                                  << "ru";
        QTest::newRow("stored en, Kazakh device") << "en" << false << "kk"
                                                  << "kk"
                                                  << "kk, ru;q=0.5";
        QTest::newRow("stored en, English device") << "en" << false << "en"
                                                   << "ru"
                                                   << "ru";
        QTest::newRow("stored KK, English device") << "KK" << false << "en"
                                                   << "ru"
                                                   << "ru";
        QTest::newRow("failing read, Kazakh device") << "kk" << true << "kk"
                                                     << "kk"
                                                     << "kk, ru;q=0.5";
        // This row proves that the stored "kk" was not used: the result is "ru", the fallback for
        // an English device. On a Kazakh device both ways lead to "kk".
        QTest::newRow("failing read, English device") << "kk" << true << "en"
                                                      << "ru"
                                                      << "ru";
    }
    void restore()
    {
        QFETCH(QString, stored);
        QFETCH(bool, failRead);
        QFETCH(QString, device);
        QFETCH(QString, value);
        QFETCH(QString, header);

        if (stored != u"<none>")
            prefs.values.insert(u"corvat.lang"_s, stored);
        prefs.failReads = failRead;
        QObject owner;
        // The device language is passed in as a function, so the rows do not depend on the
        // machine. The result becomes a child of owner and goes with it; the test must not delete
        // it.
        CorvatLanguage *language = await(CorvatLanguage::restore(&store, &owner, [device] { return device; }));

        QCOMPARE(language->parent(), &owner);
        QCOMPARE(language->value(), value);
        QCOMPARE(language->acceptLanguage(), header);
        // Nothing is written back, whatever was stored.
        QCOMPARE(prefs.writes, QStringList());
        if (stored != u"<none>")
            QCOMPARE(prefs.values.value(u"corvat.lang"_s), stored);
    }

    void chooseAnotherLanguage()
    {
        CorvatLanguage language(&store, u"ru"_s);
        QSignalSpy changed(&language, &CorvatLanguage::valueChanged);
        QStringList writesWhenNotified;
        // Copies the writes at the moment of the signal. Once choose() has been awaited the list
        // holds both entries and could no longer show which came first.
        connect(&language, &CorvatLanguage::valueChanged, this, [&] { writesWhenNotified = prefs.writes; });

        await(language.choose(u"kk"_s));

        QCOMPARE(changed.count(), 1);
        QCOMPARE(language.value(), u"kk"_s);
        QCOMPARE(language.acceptLanguage(), u"kk, ru;q=0.5"_s);
        // Screens switch before anything is stored.
        QCOMPARE(writesWhenNotified, QStringList());
        QCOMPARE(prefs.writes, QStringList({u"corvat.lang=kk"_s, u"corvat.lang.pending=1"_s}));
    }

    // There is no change to announce, yet the choice is written. restore() can arrive at "kk" from
    // the device alone with nothing stored, so picking it still has something to record.
    void chooseTheCurrentLanguage()
    {
        CorvatLanguage language(&store, u"kk"_s);
        QSignalSpy changed(&language, &CorvatLanguage::valueChanged);

        await(language.choose(u"kk"_s));

        QCOMPARE(changed.count(), 0);
        QCOMPARE(prefs.writes, QStringList({u"corvat.lang=kk"_s, u"corvat.lang.pending=1"_s}));
    }

    // Codes are matched exactly, so "KK" is refused just like "en". A refused code causes no
    // signal, no change and no write.
    void chooseUnsupported_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("en") << "en";
        QTest::newRow("upper case") << "KK";
        QTest::newRow("empty") << "";
    }
    void chooseUnsupported()
    {
        QFETCH(QString, code);
        CorvatLanguage language(&store, u"ru"_s);
        QSignalSpy changed(&language, &CorvatLanguage::valueChanged);

        await(language.choose(code));

        QCOMPARE(changed.count(), 0);
        QCOMPARE(language.value(), u"ru"_s);
        QCOMPARE(prefs.writes, QStringList());
    }

    void chooseWithFailingStore()
    {
        prefs.failWrites = true;
        CorvatLanguage language(&store, u"ru"_s);
        QSignalSpy changed(&language, &CorvatLanguage::valueChanged);

        await(language.choose(u"kk"_s)); // does not throw

        // The switch comes before the writes, so a store that fails cannot undo it: the language
        // holds for this object even though nothing was saved.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(language.value(), u"kk"_s);
    }

    void pickFromQml()
    {
        CorvatLanguage language(&store, u"ru"_s);
        QSignalSpy changed(&language, &CorvatLanguage::valueChanged);

        // Calls by name through the meta-object, as QML does, so it fails if pick() is not
        // invokable. The signal has to arrive within the call itself, while the writes may follow
        // later and are therefore polled for.
        QVERIFY(QMetaObject::invokeMethod(&language, "pick", Q_ARG(QString, u"kk"_s)));

        QCOMPARE(changed.count(), 1);
        QTRY_COMPARE(prefs.writes, QStringList({u"corvat.lang=kk"_s, u"corvat.lang.pending=1"_s}));
    }

    void locale_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QLocale::Language>("language");
        QTest::newRow("kk") << "kk" << QLocale::Kazakh;
        QTest::newRow("ru") << "ru" << QLocale::Russian;
    }
    void locale()
    {
        QFETCH(QString, code);
        QFETCH(QLocale::Language, language);
        const QLocale locale = CorvatLanguage(&store, code).locale();
        QCOMPARE(locale.language(), language);
        QCOMPARE(QLocale::languageToCode(locale.language()), code);
        // The language alone: no script, no country beyond the language's own.
        QCOMPARE(locale.bcp47Name(), code);
    }

    // The same fallback as in restore(), without a store: "KK" and an empty code give Russian
    // because only the exact "kk" is recognised.
    void defaultFor_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("language");
        QTest::newRow("kk") << "kk"
                            << "kk";
        QTest::newRow("ru") << "ru"
                            << "ru";
        QTest::newRow("en") << "en"
                            << "ru";
        QTest::newRow("upper case") << "KK"
                                    << "ru";
        QTest::newRow("empty") << ""
                               << "ru";
    }
    void defaultFor()
    {
        QFETCH(QString, device);
        QFETCH(QString, language);
        QCOMPARE(CorvatLanguage::defaultFor(device), language);
    }

    // The comparison includes the order, Russian first.
    void supported() { QCOMPARE(CorvatLanguage::supported(), QStringList({u"ru"_s, u"kk"_s})); }

    // Run again by CTest with a Kazakh system locale in the environment.
    void deviceLanguageFromSystem()
    {
        // Unset and empty look the same here. In both cases the test is skipped, because the
        // system locale to expect is not known.
        const QString expected = qEnvironmentVariable("TARVO_DEVICE_LANGUAGE");
        if (expected.isEmpty())
            QSKIP("needs TARVO_DEVICE_LANGUAGE and a matching system locale");
        QCOMPARE(CorvatLanguage::deviceLanguageCode(), expected);
        QObject owner;
        // Without the third argument restore() asks the system itself. init() has left nothing
        // stored, so the device language alone decides.
        CorvatLanguage *language = await(CorvatLanguage::restore(&store, &owner));
        QCOMPARE(language->value(), CorvatLanguage::defaultFor(expected));
    }
};

QTEST_GUILESS_MAIN(TestCorvatLanguage)
#include "tst_corvat_language.moc"
