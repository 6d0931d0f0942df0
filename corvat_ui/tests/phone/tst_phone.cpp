/*
 * Checks how typed text becomes a phone number and how a text field shows it while being edited. A
 * number has two forms here: the normalised one, a + and digits alone (+77071234567), and the
 * display one with blanks (+7 707 123 45 67). The normalising rows settle which texts count as
 * numbers at all; the login and display rows build on that form. The editing tests then feed old
 * text, new text and caret position through the formatter, directly and by way of its QML wrapper.
 */
#include "connect/Phone.h"
#include "connect/PhoneQml.h"

#include <QTest>

// QTest runs a slot once for each row that the slot of the same name plus _data adds. Renaming one
// of a pair, or a column without its QFETCH, breaks the link at run time, not when compiling.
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
        // Only ten digits here, so the leading 7 belongs to the number and is not the country
        // code: +7 goes in front of 7707123456.
        QTest::newRow("ten digits beginning with 7") << "7 707 123 45 6"
                                                     << "+77707123456";
        // With eleven digits the first must be a 7 or 8 that +7 can replace; a 9 is not simply
        // dropped.
        QTest::newRow("eleven digits beginning with 9") << "9 707 123 45 67"
                                                        << "";
        QTest::newRow("nine digits") << "707 123 45 6"
                                     << "";
        QTest::newRow("twelve digits") << "8 707 123 45 678"
                                       << "";
        QTest::newRow("foreign number") << "+44 20 7946 0958"
                                        << "+442079460958";
        // Ten digits would be an acceptable length after a +, so it is the leading 0 that rules
        // this one out.
        QTest::newRow("+ and 0") << "+0 123 456 789"
                                 << "";
        // This row and the next three pin both ends of the length allowed after a +: 8 and 15
        // digits pass, 7 and 16 do not.
        QTest::newRow("+ and seven digits") << "+1234567"
                                            << "";
        QTest::newRow("+ and eight digits") << "+12345678"
                                            << "+12345678";
        QTest::newRow("+ and fifteen digits") << "+123456789012345"
                                              << "+123456789012345";
        QTest::newRow("+ and sixteen digits") << "+1234567890123456"
                                              << "";
        // Without the + these would be eleven good digits beginning with 7, so stripping a
        // misplaced + as punctuation would wrongly accept the text.
        QTest::newRow("+ after the first position") << "7+707 123 45 67"
                                                    << "";
        QTest::newRow("two +") << "++7 707 123 45 67"
                               << "";
        QTest::newRow("letters") << "admin"
                                 << "";
        QTest::newRow("digits and a letter") << "8 707 123 45 6x"
                                             << "";
        // The same eleven digits as in the first row, in another script. QChar::isDigit says yes
        // to them, so a check built on it would let them through; only 0 to 9 may count.
        QTest::newRow("Arabic-Indic digits")
            << QStringLiteral("\u0668\u0667\u0660\u0667\u0661\u0662\u0663\u0664\u0665\u0666\u0667") << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("punctuation only") << "(-)"
                                          << "";
    }
    void normalize()
    {
        QFETCH(QString, typed);
        QFETCH(QString, phone);
        const auto normalized = normalizePhone(typed);
        // An empty expectation means no value at all, not an empty string; on failure the message
        // shows what was wrongly accepted.
        if (phone.isEmpty())
            QVERIFY2(!normalized, qPrintable(normalized.value_or(QString())));
        else
            QCOMPARE(normalized.value_or(QStringLiteral("<none>")), phone);
    }

    void loginOf_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("login");
        QTest::newRow("name with blanks") << "  admin  "
                                          << "admin";
        QTest::newRow("phone") << "8 707 123 45 67"
                               << "+77071234567";
        // Only the outer blanks go; the inner ones stay, since a login that is no phone must not
        // be altered.
        QTest::newRow("not quite a phone stays as typed") << " 8 707 12 "
                                                          << "8 707 12";
    }
    void loginOf()
    {
        QFETCH(QString, typed);
        QFETCH(QString, login);
        QCOMPARE(corvatLoginOf(typed), login);
    }

    void shown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The input comes from the normaliser itself, which ties the two functions together; the
        // dereference relies on this text being accepted.
        QTest::newRow("+7 number") << *normalizePhone("8 707 123 45 67") << "+7 707 123 45 67";
        QTest::newRow("foreign number") << "+442079460958"
                                        << "+442079460958";
        // Display formatting does not normalise: without the leading + the text comes back
        // untouched.
        QTest::newRow("not normalised") << "87071234567"
                                        << "87071234567";
    }
    void shown()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(shownPhone(text), shown);
    }

    // Typing digit by digit at the end of the field: what the field shows after each one.
    void typing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");   // after the last key
        QTest::addColumn<int>("formattedAt"); // the key (1-based) that first reformats, 0: none
        QTest::newRow("8 and ten digits") << "87071234567"
                                          << "+7 707 123 45 67" << 11;
        // One key later than the row above because of the +. The shorter beginnings, such as
        // +77071234 with its eight digits, must stay as typed.
        QTest::newRow("+7 and ten digits") << "+77071234567"
                                           << "+7 707 123 45 67" << 12;
        // Ten digits already normalise to a number, yet the field leaves them alone: 7707123456
        // may still be on its way to 77071234567.
        QTest::newRow("ten digits stay") << "7071234567"
                                         << "7071234567" << 0;
        QTest::newRow("foreign stays") << "+442079460958"
                                       << "+442079460958" << 0;
        QTest::newRow("letters stay") << "admin"
                                      << "admin" << 0;
    }
    void typing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, formattedAt);
        QString text;
        int firstFormatted = 0;
        for (int i = 0; i < typed.size(); ++i) {
            // Each key is added to what the formatter returned last, not to the raw input, so a
            // rewrite carries over into the following steps as it would in a real field.
            const QString next = text + typed[i];
            const CorvatPhoneEdit edit = formatPhoneEdit(text, next, int(next.size()));
            if (edit.text != next && firstFormatted == 0)
                firstFormatted = i + 1;
            // Typing at the end must leave the caret at the end, also when the eleventh key makes
            // the text grow from 11 to 16 characters.
            QCOMPARE(edit.caret, int(edit.text.size()));
            text = edit.text;
        }
        QCOMPARE(text, shown);
        QCOMPARE(firstFormatted, formattedAt);
    }

    void forQml()
    {
        CorvatPhoneFormatter rules;
        QVariantMap edit;
        // Calling by name goes through the meta-object, as QML does, so this fails if the method
        // stops being invokable or its argument or return types change.
        QVERIFY(QMetaObject::invokeMethod(&rules, "formatEditUpdate", Q_RETURN_ARG(QVariantMap, edit),
                                          Q_ARG(QString, "8707123456"), Q_ARG(QString, "87071234567"), Q_ARG(int, 11)));
        QCOMPARE(edit.value("text").toString(), QStringLiteral("+7 707 123 45 67"));
        QCOMPARE(edit.value("caret").toInt(), 16);
        // The wrapper returns a plain string, so here "not a number" is an empty string instead of
        // an empty optional.
        QCOMPARE(rules.normalizePhone("admin"), QString());
    }

    void editInsideKeepsTheCaret()
    {
        // Deleting a digit in the middle of a shown number: not complete any more, kept as edited.
        const CorvatPhoneEdit edit = formatPhoneEdit("+7 707 123 45 67", "+7 707 13 45 67", 8);
        // Caret 8 is just behind "+7 707 1", where the 2 was removed; a jump to the end would
        // misplace the next key.
        QCOMPARE(edit, (CorvatPhoneEdit{"+7 707 13 45 67", 8}));
        // A complete number typed in another form is shown in the display form, caret at the end.
        QCOMPARE(formatPhoneEdit("", "8 (707) 123-45-67", 3), (CorvatPhoneEdit{"+7 707 123 45 67", 16}));
        // Already shown: nothing changes, the caret stays where it is.
        QCOMPARE(formatPhoneEdit("+7 707 123 45 6", "+7 707 123 45 67", 5), (CorvatPhoneEdit{"+7 707 123 45 67", 5}));
    }
};

// No application object is created, so tests added here cannot rely on an event loop or on
// windows. The .moc include below is needed because the Q_OBJECT class is defined in a .cpp.
QTEST_APPLESS_MAIN(TestPhone)
#include "tst_phone.moc"
