#include "connect/Phone.h"

#include <QTest>

class TestPhone : public QObject {
    Q_OBJECT

private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("phone"); // empty: not a phone number

        const QString kz = QStringLiteral("+77071234567");
        QTest::newRow("8 and ten digits") << "8 707 123 45 67" << kz;
        QTest::newRow("7 and ten digits") << "7 707 123 45 67" << kz;
        QTest::newRow("ten digits") << "707 123 45 67" << kz;
        QTest::newRow("+7 with brackets and hyphens") << "+7 (707) 123-45-67" << kz;
        QTest::newRow("dots, blanks around") << "  8.707.123.45.67\t" << kz;
        QTest::newRow("no-break spaces") << QStringLiteral("8\u00A0707\u00A0123\u00A045\u00A067") << kz;
        QTest::newRow("ten digits beginning with 7") << "7 707 123 45 6" << "+77707123456";
        QTest::newRow("eleven digits beginning with 9") << "9 707 123 45 67" << "";
        QTest::newRow("nine digits") << "707 123 45 6" << "";
        QTest::newRow("twelve digits") << "8 707 123 45 678" << "";
        QTest::newRow("foreign number") << "+44 20 7946 0958" << "+442079460958";
        QTest::newRow("+ and 0") << "+0 123 456 789" << "";
        QTest::newRow("+ and seven digits") << "+1234567" << "";
        QTest::newRow("+ and eight digits") << "+12345678" << "+12345678";
        QTest::newRow("+ and fifteen digits") << "+123456789012345" << "+123456789012345";
        QTest::newRow("+ and sixteen digits") << "+1234567890123456" << "";
        QTest::newRow("+ after the first position") << "7+707 123 45 67" << "";
        QTest::newRow("two +") << "++7 707 123 45 67" << "";
        QTest::newRow("letters") << "admin" << "";
        QTest::newRow("digits and a letter") << "8 707 123 45 6x" << "";
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0668\u0667\u0660\u0667\u0661\u0662\u0663\u0664\u0665\u0666\u0667") << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("punctuation only") << "(-)" << "";
    }
    void normalize()
    {
        QFETCH(QString, typed);
        QFETCH(QString, phone);
        const auto normalized = normalizePhone(typed);
        if (phone.isEmpty())
            QVERIFY2(!normalized, qPrintable(normalized.value_or(QString())));
        else
            QCOMPARE(normalized.value_or(QStringLiteral("<none>")), phone);
    }

    void loginOf_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("login");
        QTest::newRow("name with blanks") << "  admin  " << "admin";
        QTest::newRow("phone") << "8 707 123 45 67" << "+77071234567";
        QTest::newRow("not quite a phone stays as typed") << " 8 707 12 " << "8 707 12";
    }
    void loginOf()
    {
        QFETCH(QString, typed);
        QFETCH(QString, login);
        QCOMPARE(corvatLoginOf(typed), login);
    }
};

QTEST_APPLESS_MAIN(TestPhone)
#include "tst_phone.moc"
