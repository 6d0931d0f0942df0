/*
 * Tests kkCase, which appends a hyphen, a word joiner and a Kazakh ending to a number, a time or
 * an amount in tenge. The ending follows the last word of the text when it is spoken, not its last
 * digit. One table covers the last words with their three endings, the other covers the accepted
 * ways of writing and the texts that must come back unchanged.
 */
#include "i18n/KkCase.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Lets the readings table keep the case as a typed column.
Q_DECLARE_METATYPE(KkCase)

class TestKkCase : public QObject {
    Q_OBJECT

private slots:
    // Every last spoken word with its three endings.
    void endings_data()
    {
        // The row name is the word that decides the endings, and text is a number that ends with
        // that word when read aloud. 2025 ends in бес, for example, and takes ке, тен and те.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dat");
        QTest::addColumn<QString>("abl");
        QTest::addColumn<QString>("loc");

        QTest::newRow("нөл") << u"0"_s << u"ге"_s << u"ден"_s << u"де"_s;
        QTest::newRow("бір") << u"101"_s << u"ге"_s << u"ден"_s << u"де"_s;
        QTest::newRow("екі") << u"12"_s << u"ге"_s << u"ден"_s << u"де"_s;
        QTest::newRow("үш") << u"1 003"_s << u"ке"_s << u"тен"_s << u"те"_s;
        QTest::newRow("төрт") << u"44"_s << u"ке"_s << u"тен"_s << u"те"_s;
        QTest::newRow("бес") << u"2025"_s << u"ке"_s << u"тен"_s << u"те"_s;
        QTest::newRow("алты") << u"16"_s << u"ға"_s << u"дан"_s << u"да"_s;
        QTest::newRow("жеті") << u"7"_s << u"ге"_s << u"ден"_s << u"де"_s;
        QTest::newRow("сегіз") << u"98"_s << u"ге"_s << u"ден"_s << u"де"_s;
        QTest::newRow("тоғыз") << u"19"_s << u"ға"_s << u"дан"_s << u"да"_s;
        // The three endings are not derived from one another: after он the abl ending is нан,
        // while алты and тоғыз, with the same dat and loc, take дан.
        QTest::newRow("он") << u"110"_s << u"ға"_s << u"нан"_s << u"да"_s;
        QTest::newRow("жиырма") << u"1020"_s << u"ға"_s << u"дан"_s << u"да"_s;
        QTest::newRow("отыз") << u"30"_s << u"ға"_s << u"дан"_s << u"да"_s;
        QTest::newRow("қырық") << u"140"_s << u"қа"_s << u"тан"_s << u"та"_s;
        QTest::newRow("елу") << u"50"_s << u"ге"_s << u"ден"_s << u"де"_s;
        QTest::newRow("алпыс") << u"960"_s << u"қа"_s << u"тан"_s << u"та"_s;
        QTest::newRow("жетпіс") << u"70"_s << u"ке"_s << u"тен"_s << u"те"_s;
        QTest::newRow("сексен") << u"180"_s << u"ге"_s << u"нен"_s << u"де"_s;
        QTest::newRow("тоқсан") << u"90"_s << u"ға"_s << u"нан"_s << u"да"_s;
        // Trailing zeros are not spoken as нөл: 1300 ends in жүз, 2004000 in мың and 6000000 in
        // миллион.
        QTest::newRow("жүз") << u"1300"_s << u"ге"_s << u"ден"_s << u"де"_s;
        QTest::newRow("мың") << u"2004000"_s << u"ға"_s << u"нан"_s << u"да"_s;
        QTest::newRow("миллион") << u"6000000"_s << u"ға"_s << u"нан"_s << u"да"_s;
        QTest::newRow("миллиард") << u"7000000000"_s << u"қа"_s << u"тан"_s << u"та"_s;
        // The currency sign is spoken last, so it decides: 25 alone would end in бес and take ке,
        // but with the sign it takes ге.
        QTest::newRow("теңге") << u"25 ₸"_s << u"ге"_s << u"ден"_s << u"де"_s;
    }
    void endings()
    {
        QFETCH(QString, text);
        QFETCH(QString, dat);
        QFETCH(QString, abl);
        QFETCH(QString, loc);
        // The input is repeated unchanged in front of the ending, including grouping spaces as in
        // 1 003 and the sign in 25 ₸.
        QCOMPARE(kkCase(text, KkCase::dat), text + u"-\u2060"_s + dat);
        QCOMPARE(kkCase(text, KkCase::abl), text + u"-\u2060"_s + abl);
        QCOMPARE(kkCase(text, KkCase::loc), text + u"-\u2060"_s + loc);
    }

    void readings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<KkCase>("kase");
        QTest::addColumn<QString>("result");

        QTest::newRow("10 abl") << u"10"_s << KkCase::abl << u"10-\u2060нан"_s;
        QTest::newRow("128 dat") << u"128"_s << KkCase::dat << u"128-\u2060ге"_s;
        // Minutes decide when they are not zero: 30 is отыз, which takes ға. With 00 the hours
        // decide, so 14:00 ends in төрт and takes те, and 0:00 falls to нөл and ge-type ending ге.
        QTest::newRow("14:30, the minutes") << u"14:30"_s << KkCase::dat << u"14:30-\u2060ға"_s;
        QTest::newRow("14:00, the hours") << u"14:00"_s << KkCase::loc << u"14:00-\u2060те"_s;
        QTest::newRow("0:00") << u"0:00"_s << KkCase::dat << u"0:00-\u2060ге"_s;
        QTest::newRow("9:05") << u"9:05"_s << KkCase::abl << u"9:05-\u2060тен"_s;
        QTest::newRow("amount in tenge") << u"1 500 ₸"_s << KkCase::abl << u"1 500 ₸-\u2060ден"_s;
        QTest::newRow("two million") << u"2 000 000"_s << KkCase::dat << u"2 000 000-\u2060ға"_s;
        // Grouping may use a plain, a narrow no-break or a no-break space; the number is read
        // without it, but the result keeps the same character.
        QTest::newRow("narrow no-break spaces") << u"1\u202F000"_s << KkCase::dat << u"1\u202F000-\u2060ға"_s;
        QTest::newRow("no-break spaces") << u"12\u00A0000"_s << KkCase::loc << u"12\u00A0000-\u2060да"_s;
        // Read as миллиард, hence қа; a reading that stopped at миллион would give ға.
        QTest::newRow("thousand million") << u"1000000000"_s << KkCase::dat << u"1000000000-\u2060қа"_s;
        QTest::newRow("leading zeros") << u"007"_s << KkCase::dat << u"007-\u2060ге"_s;
        // Blanks are skipped for reading but not removed, so the hyphen comes after the trailing
        // blank.
        QTest::newRow("blanks around are kept") << u" 10 "_s << KkCase::abl << u" 10 -\u2060нан"_s;
        QTest::newRow("a word") << u"жоқ"_s << KkCase::dat << u"жоқ"_s;
        QTest::newRow("empty") << u""_s << KkCase::dat << u""_s;
        QTest::newRow("blanks only") << u"   "_s << KkCase::loc << u"   "_s;
        // From here the text only resembles a time or a number. A time needs two minute digits and
        // at most two hour digits, and a sign, a decimal point, a letter or digits outside ASCII
        // also leave the text as it was.
        QTest::newRow("one minute digit") << u"7:5"_s << KkCase::dat << u"7:5"_s;
        QTest::newRow("three hour digits") << u"123:45"_s << KkCase::dat << u"123:45"_s;
        QTest::newRow("minus sign") << u"-5"_s << KkCase::dat << u"-5"_s;
        QTest::newRow("decimal point") << u"1.5"_s << KkCase::dat << u"1.5"_s;
        QTest::newRow("digits and a letter") << u"12a"_s << KkCase::dat << u"12a"_s;
        QTest::newRow("non-ASCII digits") << u"\u0661\u0662"_s << KkCase::dat << u"\u0661\u0662"_s;
        // Too long for 64 bits: not read rather than read wrong.
        QTest::newRow("twenty digits") << u"99999999999999999999"_s << KkCase::dat << u"99999999999999999999"_s;
    }
    void readings()
    {
        QFETCH(QString, text);
        QFETCH(KkCase, kase);
        QFETCH(QString, result);
        QCOMPARE(kkCase(text, kase), result);
    }
};

QTEST_GUILESS_MAIN(TestKkCase)
#include "tst_kk_case.moc"
