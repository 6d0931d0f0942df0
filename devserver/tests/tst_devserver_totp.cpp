/*
 * Checks the one-time codes against a fixed key and fixed instants, so no result depends on the
 * machine's clock. Codes are computed for a given time and then matched back to the step they came
 * from. The key is turned into its typed form and back, and ends up in the link that carries it to
 * an authenticator. The tests share no state and can run in any order.
 */
#include "Totp.h"

#include <QTest>

using namespace devserver;

class TestTotp : public QObject {
    Q_OBJECT

private slots:
    // RFC 6238, appendix B, the SHA-1 rows (key "12345678901234567890", eight digits).
    void rfcVectors_data()
    {
        QTest::addColumn<qint64>("unixTime");
        QTest::addColumn<QString>("code");
        QTest::newRow("59") << qint64(59) << "94287082";
        // Two seconds after the row above, yet in the next step: 1111111109 / 30 rounds down to
        // 37037036, while 1111111110 is exactly 37037037 * 30.
        QTest::newRow("1111111109") << qint64(1111111109) << "07081804";
        QTest::newRow("1111111111") << qint64(1111111111) << "14050471";
        QTest::newRow("1234567890") << qint64(1234567890) << "89005924";
        QTest::newRow("2000000000") << qint64(2000000000) << "69279037";
        // Past the 32-bit range (4294967295), so the seconds must stay 64-bit all the way through.
        QTest::newRow("20000000000") << qint64(20000000000) << "65353130";
    }
    void rfcVectors()
    {
        QFETCH(qint64, unixTime);
        QFETCH(QString, code);
        const QByteArray key("12345678901234567890");
        const QDateTime time = QDateTime::fromSecsSinceEpoch(unixTime, Qt::UTC);
        QCOMPARE(Totp::codeAt(key, time, 8), code);
        // The six-digit code an authenticator shows is the same number's last six digits.
        QCOMPARE(Totp::codeAt(key, time), code.right(6));
    }

    void base32()
    {
        const QByteArray key("12345678901234567890");
        QCOMPARE(Totp::base32(key), QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"));
        // Typed keys come back in lower case and with spaces; both must decode to the same bytes.
        QCOMPARE(Totp::fromBase32(QStringLiteral("gezd gnbv gy3t qojq gezd gnbv gy3t qojq")).value_or(QByteArray()),
                 key);
        QCOMPARE(Totp::groupedKey(key), QStringLiteral("GEZD GNBV GY3T QOJQ GEZD GNBV GY3T QOJQ"));
        // The digit 1 is not in the Base32 alphabet, so the whole key is refused rather than the
        // character skipped.
        QVERIFY(!Totp::fromBase32(QStringLiteral("GEZD1")));
        // Three bytes are 24 bits, no multiple of five, so the last character is only partly
        // filled; the 20-byte key above fills its 32 characters exactly.
        const QByteArray odd("\x01\xfe\x7f", 3);
        QCOMPARE(Totp::fromBase32(Totp::base32(odd)).value_or(QByteArray()), odd);
    }

    // A code is good in its own 30-second window and in the one after it (typed just as
    // it changed), and nowhere else.
    void window()
    {
        const QByteArray key("12345678901234567890");
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1111111110, Qt::UTC); // a step begins here
        const qint64 step = Totp::stepAt(start);
        const QString code = Totp::codeAt(key, start);

        QCOMPARE(Totp::matchingStep(key, code, start.addSecs(29)), std::optional<qint64>(step));
        // The step returned is the code's own, not the current one, so one code gives the same
        // step in both windows.
        QCOMPARE(Totp::matchingStep(key, code, start.addSecs(30)), std::optional<qint64>(step));
        QCOMPARE(Totp::matchingStep(key, code, start.addSecs(59)), std::optional<qint64>(step));
        QVERIFY(!Totp::matchingStep(key, code, start.addSecs(60)));
        QVERIFY(!Totp::matchingStep(key, code, start.addSecs(-1)));
        QVERIFY(!Totp::matchingStep(key, QStringLiteral("12345"), start));
        QCOMPARE(Totp::secondsLeft(start), 30);
        // With 0.999 seconds left the answer is rounded up to 1.
        QCOMPARE(Totp::secondsLeft(start.addMSecs(29001)), 1);
    }

    void otpauthUri()
    {
        const QString uri = Totp::otpauthUri(QByteArray("12345678901234567890"), QStringLiteral("Samal Sushi"),
                                             QStringLiteral("+77001000002"));
        // The plus sign must be written %2B and a space %20, while the colon between issuer and
        // account stays as it is.
        QCOMPARE(uri,
                 QStringLiteral("otpauth://totp/Samal%20Sushi:%2B77001000002?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"
                                "&issuer=Samal%20Sushi&algorithm=SHA1&digits=6&period=30"));
    }
};

QTEST_APPLESS_MAIN(TestTotp)
#include "tst_devserver_totp.moc"
