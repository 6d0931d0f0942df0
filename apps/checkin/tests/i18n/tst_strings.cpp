/*
 * Checks the texts of the check-in point in Russian and Kazakh, first on the plain editions that
 * stringsFor hands out and then through a PointTexts tied to a language. The edition cases compare
 * addresses as well as words, so they need stringsFor to return the same object each time for one
 * language. The last case follows a change from end to end: a choice made in CorvatLanguage must
 * make the point's texts and the shared ones each signal once, and both must then answer in the
 * new language.
 */
#include "MemoryStores.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/CorvatStrings.h"
#include "i18n/PointTexts.h"
#include "i18n/Strings.h"
#include "platform/PrefsStore.h"
#include "platform/SharedPreferencesThemeStore.h"

#include "CoroTest.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const Strings &ru()
{
    return stringsFor(u"ru"_s);
}
const Strings &kk()
{
    return stringsFor(u"kk"_s);
}
} // namespace

class TestStrings : public QObject {
    Q_OBJECT

private slots:
    void refreshIn_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("kazakh");

        // Russian picks the word by the number: 1 and 21 take "секунду", 2 to 4 and 22 "секунды",
        // the others "секунд". The Kazakh sentence is the same for every n.
        const auto row = [](int n, const QString &word) {
            QTest::addRow("%d", n) << n << u"Код обновится через %1 "_s.arg(n) + word
                                   << u"Код %1 секундтан кейін жаңарады"_s.arg(n);
        };
        row(0, u"секунд"_s);
        row(1, u"секунду"_s);
        row(2, u"секунды"_s);
        row(3, u"секунды"_s);
        row(4, u"секунды"_s);
        row(5, u"секунд"_s);
        // 11 to 14 end in 1 to 4 like the rows above, yet take "секунд"; a rule that looked at the
        // last digit alone would fail here.
        row(11, u"секунд"_s);
        row(12, u"секунд"_s);
        row(13, u"секунд"_s);
        row(14, u"секунд"_s);
        row(21, u"секунду"_s);
        row(22, u"секунды"_s);
        row(25, u"секунд"_s);
        row(30, u"секунд"_s);
    }
    void refreshIn()
    {
        QFETCH(int, n);
        QFETCH(QString, russian);
        QFETCH(QString, kazakh);
        QCOMPARE(ru().refreshIn(n), russian);
        QCOMPARE(kk().refreshIn(n), kazakh);
    }

    void editionFor_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("kazakh");
        QTest::newRow("kk") << "kk" << true;
        QTest::newRow("ru") << "ru" << false;
        // A code with no edition of its own, and an empty one, give the Russian edition.
        QTest::newRow("en") << "en" << false;
        QTest::newRow("empty") << "" << false;
    }
    void editionFor()
    {
        QFETCH(QString, code);
        QFETCH(bool, kazakh);
        const Strings &strings = stringsFor(code);
        QCOMPARE(&strings, kazakh ? &kk() : &ru());
        QCOMPARE(strings.appTitle(), kazakh ? u"Tarvo · Белгілеу"_s : u"Tarvo · Отметка"_s);
        // The shared texts come in the same language.
        QCOMPARE(&strings.common(), &corvatStringsFor(kazakh ? u"kk"_s : u"ru"_s));
        QCOMPARE(strings.addressCleartext(), strings.common().addressCleartext());
    }

    // A text that the Kazakh edition forgets to give shows up in Russian.
    void everyTextInBothLanguages()
    {
        // Each entry pairs a key with a pointer to a member function, called on both editions. A
        // new text whose wording is the same in both languages would fail here too.
        for (const auto &[key, text] : Strings::fixedTexts()) {
            const QString russian = (ru().*text)();
            const QString kazakh = (kk().*text)();
            QVERIFY2(!russian.isEmpty() && !kazakh.isEmpty(), qPrintable(key));
            QVERIFY2(russian != kazakh, qPrintable(key));
        }
    }

    void textsFollowTheLanguage()
    {
        MemoryPrefsStore prefs;
        SharedPreferencesThemeStore store(&prefs);
        CorvatLanguage language(&store, u"ru"_s);
        PointTexts texts(&language);
        QSignalSpy changed(&texts, &CorvatTextsBase::textsChanged);
        QSignalSpy commonChanged(texts.common(), &CorvatTextsBase::textsChanged);
        QCOMPARE(texts.text(u"appTitle"_s), u"Tarvo · Отметка"_s);
        QCOMPARE(texts.common()->text(u"signIn"_s), u"Войти"_s);

        await(language.choose(u"kk"_s));

        QCOMPARE(changed.count(), 1);
        QCOMPARE(commonChanged.count(), 1);
        QCOMPARE(texts.text(u"appTitle"_s), u"Tarvo · Белгілеу"_s);
        QCOMPARE(texts.text(u"addressCleartext"_s), corvatStringsFor(u"kk"_s).addressCleartext());
        QCOMPARE(texts.refreshIn(5), u"Код 5 секундтан кейін жаңарады"_s);
        QCOMPARE(texts.common()->text(u"signIn"_s), u"Кіру"_s);

        // Without a language the texts go back to Russian, although Kazakh was chosen just before,
        // and the shared texts lose their language along with them.
        texts.setLanguage(nullptr);
        QCOMPARE(texts.common()->language(), nullptr);
        QCOMPARE(texts.refreshIn(1), u"Код обновится через 1 секунду"_s);
        QCOMPARE(texts.common()->text(u"signIn"_s), u"Войти"_s);
    }
};

QTEST_GUILESS_MAIN(TestStrings)
#include "tst_strings.moc"
