/*
 * Checks the Russian and Kazakh editions of the interface texts: which edition a language code
 * selects, that no fixed text is empty or left untranslated, and how texts with inserted values
 * read. Rows that need arguments carry a small function instead of a finished text, so one row
 * runs against both editions. The last test guards invisible characters in the Kazakh password
 * texts that a reader of the strings would not notice missing.
 */
#include "i18n/CorvatStrings.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

using Build = std::function<QString(const CorvatStrings &)>;
// Qt Test keeps column values by their meta type, so this is what allows a data column to hold a
// callable and QFETCH to take it out again.
Q_DECLARE_METATYPE(Build)

namespace {
const CorvatStrings &ru()
{
    return corvatStringsFor(u"ru"_s);
}
const CorvatStrings &kk()
{
    return corvatStringsFor(u"kk"_s);
}
} // namespace

class TestCorvatStrings : public QObject {
    Q_OBJECT

private slots:
    // Only the exact code "kk" selects Kazakh. Any other code, the upper-case and the empty one
    // included, gets the Russian edition rather than an error.
    void editionFor_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("kazakh");
        QTest::newRow("kk") << "kk" << true;
        QTest::newRow("ru") << "ru" << false;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("upper case") << "KK" << false;
    }
    void editionFor()
    {
        QFETCH(QString, code);
        QFETCH(bool, kazakh);
        const CorvatStrings &strings = corvatStringsFor(code);
        QCOMPARE(dynamic_cast<const CorvatStringsKk *>(&strings) != nullptr, kazakh);
        // Compares addresses, not contents: repeated calls for an edition have to return the same
        // object, so callers can hold on to the reference.
        QCOMPARE(&strings, kazakh ? &kk() : &ru());
        QCOMPARE(strings.signIn(), kazakh ? u"Кіру"_s : u"Войти"_s);
    }

    // A member that the Kazakh edition forgets to give shows up as a Russian text.
    void everyTextInBothLanguages()
    {
        // Texts that are meant to be equal in both languages. A new one of that kind has to be
        // added here, or the loop below reports it as untranslated.
        const QStringList same{u"aboutBranch"_s, u"codeLabel"_s, u"phoneHint"_s};
        // Each entry pairs a key with a pointer to a member function, so the same text can be
        // asked of both editions and the key can name it in a failure.
        for (const auto &[key, text] : CorvatStrings::fixedTexts()) {
            const QString russian = (ru().*text)();
            const QString kazakh = (kk().*text)();
            QVERIFY2(!russian.isEmpty() && !kazakh.isEmpty(), qPrintable(key));
            // Works in both directions. For a key in the list equal texts give true == true and
            // pass; for another key they give true == false and fail. A listed text that begins to
            // differ fails too.
            QVERIFY2((russian == kazakh) == same.contains(key), qPrintable(key + u": "_s + kazakh));
        }
    }

    void withParameters_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("kazakh");

        QTest::newRow("network") << Build([](const CorvatStrings &s) { return s.network(u"Кофе"_s); })
                                 << u"Сеть «Кофе»"_s << u"«Кофе» желісі"_s;
        // Inserted texts stay as they are, even when they look like placeholders.
        QTest::newRow("network named like a placeholder")
            << Build([](const CorvatStrings &s) { return s.network(u"%1 {name}"_s); }) << u"Сеть «%1 {name}»"_s
            << u"«%1 {name}» желісі"_s;
        QTest::newRow("totpAccount") << Build([](const CorvatStrings &s) {
            return s.totpAccount(u"Tarvo:+77071234567"_s);
        }) << u"Запись в приложении: Tarvo:+77071234567"_s
                                     << u"Қосымшадағы жазба: Tarvo:+77071234567"_s;
        QTest::newRow("bindSignedInAs") << Build([](const CorvatStrings &s) { return s.bindSignedInAs(u"Айгерим"_s); })
                                        << u"Вы вошли как Айгерим"_s << u"Сіз Айгерим ретінде кірдіңіз"_s;
        QTest::newRow("versionAndBuild") << Build([](const CorvatStrings &s) {
            return s.versionAndBuild(u"0.1.0"_s, 17);
        }) << u"0.1.0, сборка 17"_s << u"0.1.0, 17 құрастыру"_s;
        // The largest unsigned 32-bit number is 4294967295, so a build number narrowed on the way
        // would come out as a different figure.
        QTest::newRow("versionAndBuild past 32 bits")
            << Build([](const CorvatStrings &s) { return s.versionAndBuild(u"0.1.0"_s, 123456789012); })
            << u"0.1.0, сборка 123456789012"_s << u"0.1.0, 123456789012 құрастыру"_s;
        QTest::newRow("updateOpenFailed")
            << Build([](const CorvatStrings &s) { return s.updateOpenFailed(u"App Store"_s); })
            << u"Не получилось открыть App Store. Откройте его сами и обновите приложение там"_s
            << u"App Store ашылмады. Оны өзіңіз ашып, қосымшаны сол жерде жаңартыңыз"_s;
        QTest::newRow("updateVersions") << Build([](const CorvatStrings &s) {
            return s.updateVersions(u"0.1.0"_s, u"0.2.0"_s);
        }) << u"Сейчас версия 0.1.0, нужна 0.2.0 или новее"_s
                                        << u"Қазір 0.1.0 нұсқасы, 0.2.0 немесе жаңарағы керек"_s;
        QTest::newRow("newPasswordLength")
            << Build([](const CorvatStrings &s) { return s.newPasswordLength(); })
            << u"Новый пароль: от 10 до 128 символов"_s << u"Жаңа құпиясөз: 10-\u2060нан 128-\u2060ге дейін таңба"_s;
        QTest::newRow("newPasswordRules")
            << Build([](const CorvatStrings &s) { return s.newPasswordRules(); })
            << u"От 10 до 128 символов, не совпадает с временным паролем и логином"_s
            << u"10-\u2060нан 128-\u2060ге дейін таңба, уақытша құпиясөзбен және пайдаланушы атымен бірдей болмауы керек"_s;
    }
    void withParameters()
    {
        QFETCH(Build, build);
        QFETCH(QString, russian);
        QFETCH(QString, kazakh);
        QCOMPARE(build(ru()), russian);
        QCOMPARE(build(kk()), kazakh);
    }

    // The Kazakh password texts carry one word joiner after each hyphen, so that the
    // numbers never part from their endings; the Russian ones carry none.
    void passwordTextsKeepNumbersWithEndings_data()
    {
        QTest::addColumn<Build>("build");
        QTest::newRow("newPasswordLength") << Build([](const CorvatStrings &s) { return s.newPasswordLength(); });
        QTest::newRow("newPasswordRules") << Build([](const CorvatStrings &s) { return s.newPasswordRules(); });
    }
    void passwordTextsKeepNumbersWithEndings()
    {
        QFETCH(Build, build);
        const QString kazakh = build(kk());
        QCOMPARE(kazakh.count(u'\u2060'), 2);
        // Together the two counts tie each joiner to a hyphen: an extra joiner elsewhere would
        // raise the first count to 3, and a misplaced one would lower the second to 1.
        QCOMPARE(kazakh.count(u"-\u2060"_s), 2);
        QVERIFY(kazakh.contains(u"10-\u2060нан 128-\u2060ге дейін"_s));
        QCOMPARE(build(ru()).count(u'\u2060'), 0);
    }
};

QTEST_GUILESS_MAIN(TestCorvatStrings)
#include "tst_corvat_strings.moc"
