/*
 * Tests the public functions of TlsCert through a TLS connection over loopback, through Qt's own
 * certificate parser and through files in a temporary folder. QtTest runs each private slot as a
 * test, and handshake once per row of handshake_data. The tests make fresh identities and share
 * only the constant host list, so their order does not matter.
 */
#include "TlsCert.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslCertificateExtension>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One address and one DNS name, so both kinds of subjectAltName entry are covered; the address
// comes first and so also becomes the common name.
const QStringList localHosts{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")};

// Qt parses this extension into a map with the key "ca". Without the extension the map is empty,
// and looking up "ca" gives false.
QVariantMap basicConstraints(const QSslCertificate &certificate)
{
    for (const QSslCertificateExtension &extension : certificate.extensions()) {
        if (extension.name() == QLatin1String("basicConstraints"))
            return extension.value().toMap();
    }
    return {};
}

} // namespace

class TestTlsCert : public QObject {
    Q_OBJECT

private slots:
    void handshake_data();
    void handshake();
    void leafNamesItsHosts();
    void fingerprintIsLowerHexSha256();
    void pemRoundTrip();
    void loadRefusesWhatIsNotAPair();
};

void TestTlsCert::handshake_data()
{
    QTest::addColumn<bool>("signedByAuthority");
    QTest::addColumn<QString>("peerName");
    QTest::addColumn<QList<QSslError::SslError>>("errors");

    using Errors = QList<QSslError::SslError>;
    QTest::newRow("authority, by name") << true << "localhost" << Errors{};
    QTest::newRow("authority, by IP") << true << "127.0.0.1" << Errors{};
    QTest::newRow("authority, other name") << true << "example.org" << Errors{QSslError::HostNameMismatch};
    QTest::newRow("self-signed") << false << "127.0.0.1" << Errors{QSslError::SelfSignedCertificate};
}

// A real handshake: the client trusts the authority only, and checks the name.
void TestTlsCert::handshake()
{
    QFETCH(bool, signedByAuthority);
    QFETCH(QString, peerName);
    QFETCH(QList<QSslError::SslError>, errors);

    const TlsCert::Identity authority = TlsCert::makeAuthority(QStringLiteral("Test authority"));
    const TlsCert::Identity leaf =
        signedByAuthority ? TlsCert::makeSigned(authority, localHosts) : TlsCert::makeSelfSigned(localHosts);

    QSslServer server;
    QSslConfiguration serverConfig = QSslConfiguration::defaultConfiguration();
    serverConfig.setLocalCertificate(leaf.certificate);
    serverConfig.setPrivateKey(leaf.key);
    server.setSslConfiguration(serverConfig);
    QVERIFY(server.listen(QHostAddress::LocalHost));

    QSslSocket client;
    QSslConfiguration clientConfig = QSslConfiguration::defaultConfiguration();
    // Replaces the system's root certificates, so the outcome does not depend on the machine.
    clientConfig.setCaCertificates({authority.certificate});
    client.setSslConfiguration(clientConfig);
    QList<QSslError::SslError> seen;
    connect(&client, &QSslSocket::sslErrors, this, [&](const QList<QSslError> &list) {
        for (const QSslError &error : list)
            seen << error.error();
        // Without this call, made while the signal is being handled, the socket would drop the
        // connection and `encrypted` would not come in the rows that expect errors.
        client.ignoreSslErrors();
    });
    QSignalSpy encrypted(&client, &QSslSocket::encrypted);
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.serverPort(), peerName);
    // Runs the event loop, which client and server both need as they live in this thread.
    // sslErrors comes before encrypted, so `seen` is complete afterwards.
    QTRY_COMPARE(encrypted.size(), 1);
    QCOMPARE(seen, errors);
    QCOMPARE(client.peerCertificate(), leaf.certificate);
}

void TestTlsCert::leafNamesItsHosts()
{
    const TlsCert::Identity authority = TlsCert::makeAuthority(QStringLiteral("Test authority"));
    QVERIFY(authority.certificate.isSelfSigned());
    QCOMPARE(basicConstraints(authority.certificate).value(QStringLiteral("ca")).toBool(), true);
    QCOMPARE(authority.certificate.subjectInfo(QSslCertificate::CommonName), QStringList{"Test authority"});

    for (const auto &leaf : {TlsCert::makeSelfSigned(localHosts), TlsCert::makeSigned(authority, localHosts)}) {
        const auto names = leaf.certificate.subjectAlternativeNames();
        QCOMPARE(names.values(QSsl::IpAddressEntry), QStringList{"127.0.0.1"});
        QCOMPARE(names.values(QSsl::DnsEntry), QStringList{"localhost"});
        QCOMPARE(basicConstraints(leaf.certificate).value(QStringLiteral("ca")).toBool(), false);
        QCOMPARE(leaf.key.algorithm(), QSsl::Ec);
        QVERIFY(leaf.certificate.effectiveDate() <= QDateTime::currentDateTimeUtc());
        // The default is 825 days, so 800 leaves room; the 10-day certificate below must likewise
        // end before day 11.
        QVERIFY(leaf.certificate.expiryDate() > QDateTime::currentDateTimeUtc().addDays(800));
    }
    const auto issued = TlsCert::makeSigned(authority, localHosts, 10);
    QCOMPARE(issued.certificate.issuerInfo(QSslCertificate::CommonName), QStringList{"Test authority"});
    QVERIFY(issued.certificate.expiryDate() < QDateTime::currentDateTimeUtc().addDays(11));
    // Two leaves of the same hosts are different certificates.
    QVERIFY(TlsCert::makeSelfSigned(localHosts).certificate != TlsCert::makeSelfSigned(localHosts).certificate);
}

void TestTlsCert::fingerprintIsLowerHexSha256()
{
    const QSslCertificate certificate = TlsCert::makeSelfSigned(localHosts).certificate;
    const QString print = TlsCert::fingerprint(certificate);
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(print).hasMatch(), qPrintable(print));
    // Qt's digest hashes the same DER bytes separately, so this checks the value and not just its
    // form.
    QCOMPARE(print, QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex()));
}

void TestTlsCert::pemRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString certPath = dir.filePath(QStringLiteral("server.crt"));
    const QString keyPath = dir.filePath(QStringLiteral("server.key"));
    const TlsCert::Identity identity = TlsCert::makeSelfSigned(localHosts);

    TlsCert::save(identity, certPath, keyPath);
    // Qt reports the current user's rights next to the owner's, so mode 0600 gives both Owner and
    // User bits. The mask removes the User ones; a group or other bit would stay and fail the
    // comparison.
    QCOMPARE(QFile::permissions(keyPath) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const std::optional<TlsCert::Identity> loaded = TlsCert::load(certPath, keyPath);
    QVERIFY(loaded);
    QCOMPARE(loaded->certificate, identity.certificate);
    QCOMPARE(loaded->key.toPem(), identity.key.toPem());

    // Saving again replaces the files.
    const TlsCert::Identity other = TlsCert::makeSelfSigned(localHosts);
    TlsCert::save(other, certPath, keyPath);
    QCOMPARE(TlsCert::load(certPath, keyPath)->certificate, other.certificate);
}

void TestTlsCert::loadRefusesWhatIsNotAPair()
{
    QTemporaryDir dir;
    const QString certPath = dir.filePath(QStringLiteral("a.crt"));
    const QString keyPath = dir.filePath(QStringLiteral("a.key"));
    QVERIFY(!TlsCert::load(certPath, keyPath));

    const TlsCert::Identity first = TlsCert::makeSelfSigned(localHosts);
    const TlsCert::Identity second = TlsCert::makeSelfSigned(localHosts);
    // Both halves are valid on their own, so it takes the comparison of key and certificate in
    // load to refuse them.
    TlsCert::save({first.certificate, second.key}, certPath, keyPath);
    QVERIFY(!TlsCert::load(certPath, keyPath));

    // The certificate file stays intact, so the refusal comes from parsing the key. Closing
    // flushes the text before load reads it.
    QFile garbage(keyPath);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a key");
    garbage.close();
    QVERIFY(!TlsCert::load(certPath, keyPath));
}

// The sockets need an application object with an event loop, but no display. The moc output is
// included because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestTlsCert)
#include "tst_tlscert.moc"
