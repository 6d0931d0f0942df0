#include "api/ServerAddress.h"

#include <QTest>

Q_DECLARE_METATYPE(ServerAddressProblem)

class TestServerAddress : public QObject {
    Q_OBJECT

private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("base");
        QTest::newRow("LAN address with spaces") << " 192.168.1.20 "
                                                 << "http://192.168.1.20:3000/api/v1";
        QTest::newRow("single label") << "server-pc"
                                      << "http://server-pc:3000/api/v1";
        QTest::newRow("lan suffix, trailing slash") << "edge.lan/"
                                                    << "http://edge.lan:3000/api/v1";
        QTest::newRow("public name") << "core.example.org"
                                     << "https://core.example.org/api/v1";
        QTest::newRow("typed http keeps no port") << "http://10.1.2.3"
                                                  << "http://10.1.2.3/api/v1";
        QTest::newRow("port kept, http") << "192.168.1.20:8080"
                                         << "http://192.168.1.20:8080/api/v1";
        QTest::newRow("path kept, slash dropped") << "https://edge.lan:8443/x/"
                                                  << "https://edge.lan:8443/x";
        QTest::newRow("default port is no port") << "edge.lan:80"
                                                 << "http://edge.lan:3000/api/v1";
        QTest::newRow("https default port dropped") << "https://core.example.org:443"
                                                    << "https://core.example.org/api/v1";
        QTest::newRow("many trailing slashes") << "core.example.org///"
                                               << "https://core.example.org/api/v1";
        QTest::newRow("IPv6 literal") << "[fd00::5]:8080"
                                      << "http://[fd00::5]:8080/api/v1";
        QTest::newRow("upper-case host") << "Edge.LAN"
                                         << "http://edge.lan:3000/api/v1";
    }
    void normalize()
    {
        QFETCH(QString, typed);
        QFETCH(QString, base);
        QCOMPARE(normalizeServerUrl(typed), base);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<ServerAddressProblem>("problem");
        QTest::newRow("cleartext to a public host") << "http://core.example.org" << ServerAddressProblem::cleartext;
        QTest::newRow("other scheme") << "ftp://edge.lan" << ServerAddressProblem::malformed;
        QTest::newRow("only spaces") << "   " << ServerAddressProblem::empty;
        QTest::newRow("only slashes") << "///" << ServerAddressProblem::empty;
        QTest::newRow("no host") << "http://:8080" << ServerAddressProblem::malformed;
        QTest::newRow("broken literal") << "http://[zz::1]" << ServerAddressProblem::malformed;
        QTest::newRow("query") << "https://core.example.org/api/v1?x=1" << ServerAddressProblem::malformed;
        QTest::newRow("empty query") << "edge.lan?" << ServerAddressProblem::malformed;
        QTest::newRow("fragment") << "https://core.example.org#top" << ServerAddressProblem::malformed;
        QTest::newRow("fragment before trailing slashes") << "core.example.org/#/" << ServerAddressProblem::malformed;
        QTest::newRow("user and password")
            << "https://admin:secret@core.example.org" << ServerAddressProblem::malformed;
        QTest::newRow("user, no scheme") << "admin@edge.lan:8080" << ServerAddressProblem::malformed;
        QTest::newRow("empty user information") << "https://@core.example.org" << ServerAddressProblem::malformed;
    }
    void refused()
    {
        QFETCH(QString, typed);
        QFETCH(ServerAddressProblem, problem);
        try {
            normalizeServerUrl(typed);
            QFAIL("accepted");
        } catch (const FormatError &error) {
            const auto *address = dynamic_cast<const ServerAddressError *>(&error);
            QVERIFY(address);
            QCOMPARE(address->problem, problem);
            QCOMPARE(address->message(), QStringLiteral("bad server address"));
        }
    }

    void localHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("local");
        QTest::newRow("link-local with zone") << "[fe80::1%eth0]" << true;
        QTest::newRow("unique local") << "[fd00::5]" << true;
        QTest::newRow("loopback v6") << "[::1]" << true;
        QTest::newRow("loopback v6 bare") << "::1" << true;
        QTest::newRow("documentation v6") << "[2001:db8::1]" << false;
        QTest::newRow("unspecified v6") << "[::]" << false;
        QTest::newRow("unparsable v6") << "[fe80::zz]" << false;
        QTest::newRow("172.15") << "172.15.0.1" << false;
        QTest::newRow("172.32") << "172.32.0.1" << false;
        QTest::newRow("172.16") << "172.16.0.1" << true;
        QTest::newRow("172.31 top") << "172.31.255.255" << true;
        QTest::newRow("CGNAT low") << "100.64.0.1" << true;
        QTest::newRow("CGNAT high") << "100.127.0.1" << true;
        QTest::newRow("past CGNAT") << "100.128.0.1" << false;
        QTest::newRow("link-local v4") << "169.254.10.10" << true;
        QTest::newRow("10/8") << "10.0.0.1" << true;
        QTest::newRow("loopback v4") << "127.0.0.1" << true;
        QTest::newRow("public v4") << "8.8.8.8" << false;
        QTest::newRow("LOCALHOST with dot") << "LOCALHOST." << true;
        QTest::newRow("home.arpa") << "nas.home.arpa" << true;
        QTest::newRow("internal") << "edge.corp.internal" << true;
        QTest::newRow("local") << "printer.local" << true;
        QTest::newRow("public name") << "core.example.org" << false;
    }
    void localHosts()
    {
        QFETCH(QString, host);
        QFETCH(bool, local);
        QCOMPARE(isLocalHost(host), local);
    }
};

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_server_address.moc"
