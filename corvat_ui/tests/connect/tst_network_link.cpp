/*
 * Checks how a NetworkLink is validated, written and read back as JSON text, and how NetworkJoin
 * keeps one in memory and in the preferences. The code and address rules are tested alone first,
 * then as part of fromJsonText, which gives no link at all when a field breaks them. The
 * NetworkJoin tests pass callbacks into a MemoryPrefsStore, which logs writes and can be told to
 * fail. No network request is made.
 */
#include "MemoryStores.h"
#include "CoroTest.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "connect/NetworkLink.h"
#include "platform/PrefsStore.h"

#include <QSignalSpy>
#include <QTest>

using OptionalText = std::optional<QString>;
// Needed to pass these types through QVariant as test data columns.
Q_DECLARE_METATYPE(OptionalText)
Q_DECLARE_METATYPE(std::optional<NetworkLink>)

// Readable failures: a link is shown as its stored text.
char *toString(const std::optional<NetworkLink> &link)
{
    // QCOMPARE takes ownership of the returned buffer and releases it, so it has to come from
    // QTest::toString.
    return QTest::toString(link ? link->toJsonText() : QStringLiteral("<none>"));
}
char *toString(const OptionalText &text)
{
    // The quotes make an empty text distinguishable from a missing one in a failure message.
    return QTest::toString(text ? "\"" + *text + "\"" : QStringLiteral("<none>"));
}

namespace {

// Fills all six fields, so a round trip would reveal a lost one. The name is not ASCII, and the
// logo starts with a byte that is invalid as UTF-8, which shows up any handling of the image as
// text.
const NetworkLink sample{QStringLiteral("K7M4PX"),
                         QStringLiteral("net-1"),
                         QStringLiteral("Кофейня «Тау»"),
                         QStringLiteral("https://tau.example.kz/api/v1"),
                         QStringLiteral("https://cdn.example/t.png"),
                         QByteArray("\x89PNG\r\n\x1a\n", 8)};

} // namespace

class TestNetworkLink : public QObject {
    Q_OBJECT

private slots:
    void networkCode_data();
    void networkCode();
    void serverUrl_data();
    void serverUrl();
    void fromJsonText_data();
    void fromJsonText();
    void toJsonTextOrderAndNull();
    void roundTrip();
    void joinRestore();
    void joinWritesThrough();
    void joinKeepsMemoryWhenTheWriteFails();
};

void TestNetworkLink::networkCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalText>("code");
    const OptionalText k7m4px = QStringLiteral("K7M4PX");
    // Separators are removed and letters raised to upper case: "k7m-4px" becomes "K7M4PX".
    QTest::newRow("lower case with hyphen") << "k7m-4px" << k7m4px;
    // The letters here are Cyrillic and are replaced by the Latin ones of the same shape: К, М, Р,
    // Х become K, M, P, X.
    QTest::newRow("Cyrillic look-alikes, blanks") << QStringLiteral("  К7М 4РХ ") << k7m4px;
    QTest::newRow("Cyrillic lower case") << QStringLiteral("к7м-4рх") << k7m4px;
    // Tabs and no-break spaces count as blanks too, as in a code pasted from formatted text.
    QTest::newRow("tab, no-break space, hyphens") << QStringLiteral("K7M\t-\u00a0-4PX") << k7m4px;
    // Mapping goes by shape, not by sound: В becomes B and Н becomes H.
    QTest::newRow("every look-alike") << QStringLiteral("АВЕКМН") << OptionalText("ABEKMH");
    QTest::newRow("more look-alikes") << QStringLiteral("РСТХУ2") << OptionalText("PCTXY2");
    // The characters 0, 1, I, L and O are refused, not swapped for a similar one, so a misread
    // code never turns silently into another.
    QTest::newRow("zero") << "K7M40X" << OptionalText();
    QTest::newRow("one") << "K7M41X" << OptionalText();
    QTest::newRow("letter I") << "K7MIPX" << OptionalText();
    QTest::newRow("letter L") << "K7MLPX" << OptionalText();
    QTest::newRow("letter O") << "K7MOPX" << OptionalText();
    // Length is counted after separators are removed, and it must be exactly six.
    QTest::newRow("five symbols") << "K7M4P" << OptionalText();
    QTest::newRow("seven symbols") << "K7M4PXY" << OptionalText();
    // Ж has no Latin look-alike, so nothing replaces it and the code is refused.
    QTest::newRow("other Cyrillic") << QStringLiteral("K7M4PЖ") << OptionalText();
    QTest::newRow("underscore is not a separator") << "K7M_4PX" << OptionalText();
    QTest::newRow("empty") << "" << OptionalText();
}

void TestNetworkLink::networkCode()
{
    QFETCH(QString, text);
    QFETCH(OptionalText, code);
    QCOMPARE(normalizeNetworkCode(text), code);
}

void TestNetworkLink::serverUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://tau.example.kz/api/v1" << true;
    QTest::newRow("https, IPv6") << "https://[2001:db8::1]:8443/api/v1" << true;
    // Over https the host is not restricted, so a LAN address is fine; over http it is.
    QTest::newRow("https, LAN") << "https://192.168.0.10/api/v1" << true;
    QTest::newRow("http localhost") << "http://localhost:8080/api/v1" << true;
    QTest::newRow("http 127.0.0.1") << "http://127.0.0.1/api/v1" << true;
    // Accepted for a network's server, whereas the address of the NetworkDirectory itself may not
    // use this host over http.
    QTest::newRow("http emulator host") << "http://10.0.2.2:3000/api/v1" << true;
    QTest::newRow("http LAN") << "http://192.168.0.10/api/v1" << false;
    QTest::newRow("http other host") << "http://tau.example.kz/api/v1" << false;
    // The host must match as a whole; comparing only its beginning would let this address through.
    QTest::newRow("http localhost look-alike") << "http://localhost.example.kz/" << false;
    QTest::newRow("ftp") << "ftp://tau.example.kz/" << false;
    QTest::newRow("no host") << "https:///api/v1" << false;
    QTest::newRow("not an address") << "tau.example.kz" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank inside") << "https://tau example.kz/" << false;
}

void TestNetworkLink::serverUrl()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(isCorvatServerUrl(text), accepted);
}

void TestNetworkLink::fromJsonText_data()
{
    QTest::addColumn<OptionalText>("text");
    QTest::addColumn<std::optional<NetworkLink>>("link");

    using Link = std::optional<NetworkLink>;
    const QString server = QStringLiteral("https://tau.example.kz/api/v1");
    // Keys that are absent leave their fields unset, and the code is stored in its normalised
    // form, not as written.
    QTest::newRow("code is normalised")
        << OptionalText(R"({"code":"k7m 4px","name":"Тау","serverUrl":"https://tau.example.kz/api/v1"})")
        << Link(NetworkLink{QStringLiteral("K7M4PX"), {}, QStringLiteral("Тау"), server, {}, {}});
    // An explicit null means the same as an absent key. The name must be present but may be empty.
    QTest::newRow("networkId only, nulls, empty name") << OptionalText(
        R"({"code":null,"networkId":"n1","name":"","serverUrl":"https://tau.example.kz/api/v1","logoUrl":null,"logo":null})")
                                                       << Link(NetworkLink{
                                                              {}, QStringLiteral("n1"), QString(), server, {}, {}});
    // "AAEC/w==" decodes to the bytes 00 01 02 FF. The length 4 is given explicitly because the
    // first byte is zero and would otherwise end the text.
    QTest::newRow("logo and logo address") << OptionalText(
        R"({"networkId":"n1","name":"T","serverUrl":"https://tau.example.kz/api/v1","logoUrl":"https://cdn/x.png","logo":"AAEC/w=="})")
                                           << Link(NetworkLink{{},
                                                               QStringLiteral("n1"),
                                                               QStringLiteral("T"),
                                                               server,
                                                               QStringLiteral("https://cdn/x.png"),
                                                               QByteArray("\x00\x01\x02\xff", 4)});
    // An empty text is valid Base64 for zero bytes, so the link is kept with an empty logo.
    QTest::newRow("empty logo") << OptionalText(
        R"({"networkId":"n1","name":"T","serverUrl":"http://10.0.2.2/api/v1","logo":""})")
                                << Link(NetworkLink{{},
                                                    QStringLiteral("n1"),
                                                    QStringLiteral("T"),
                                                    QStringLiteral("http://10.0.2.2/api/v1"),
                                                    {},
                                                    QByteArray("")});
    QTest::newRow("unknown keys are ignored")
        << OptionalText(R"({"networkId":"n1","name":"T","serverUrl":"https://tau.example.kz/api/v1","extra":5})")
        << Link(NetworkLink{{}, QStringLiteral("n1"), QStringLiteral("T"), server, {}, {}});

    QTest::newRow("none") << OptionalText() << Link();
    // The "0" makes the code invalid, and that rejects the whole link although networkId alone
    // would have been enough.
    QTest::newRow("code that does not normalise")
        << OptionalText(R"({"code":"K7M40X","networkId":"n1","name":"T","serverUrl":"https://tau.example.kz/api/v1"})")
        << Link();
    // At least one of the two must identify the network.
    QTest::newRow("neither code nor networkId")
        << OptionalText(R"({"name":"T","serverUrl":"https://tau.example.kz/api/v1"})") << Link();
    QTest::newRow("http to a LAN address")
        << OptionalText(R"({"networkId":"n1","name":"T","serverUrl":"http://192.168.0.10/api/v1"})") << Link();
    QTest::newRow("no serverUrl") << OptionalText(R"({"networkId":"n1","name":"T"})") << Link();
    QTest::newRow("no name") << OptionalText(R"({"networkId":"n1","serverUrl":"https://tau.example.kz/api/v1"})")
                             << Link();
    QTest::newRow("name of another type")
        << OptionalText(R"({"networkId":"n1","name":5,"serverUrl":"https://tau.example.kz/api/v1"})") << Link();
    // Optional fields are still checked for type: null is accepted for logoUrl, an object is not.
    QTest::newRow("logoUrl of another type")
        << OptionalText(R"({"networkId":"n1","name":"T","serverUrl":"https://tau.example.kz/api/v1","logoUrl":{}})")
        << Link();
    // Decoding is strict. A lenient decoder would skip "*" and return a damaged image.
    QTest::newRow("invalid Base64") << OptionalText(
        R"({"networkId":"n1","name":"T","serverUrl":"https://tau.example.kz/api/v1","logo":"AA*C"})")
                                    << Link();
    // Without the blank this is the valid logo from above, so the blank alone causes the refusal.
    QTest::newRow("Base64 with a blank") << OptionalText(
        R"({"networkId":"n1","name":"T","serverUrl":"https://tau.example.kz/api/v1","logo":"AAEC /w=="})")
                                         << Link();
    QTest::newRow("not JSON") << OptionalText("{networkId:") << Link();
    QTest::newRow("an array") << OptionalText(R"([{"networkId":"n1"}])") << Link();
    QTest::newRow("empty text") << OptionalText("") << Link();
}

void TestNetworkLink::fromJsonText()
{
    QFETCH(OptionalText, text);
    QFETCH(std::optional<NetworkLink>, link);
    QCOMPARE(NetworkLink::fromJsonText(text), link);
}

void TestNetworkLink::toJsonTextOrderAndNull()
{
    const NetworkLink link{
        {}, QStringLiteral("n1"), QStringLiteral("Tau \"1\""), QStringLiteral("https://tau.example.kz/api/v1"), {}, {}};
    // Comparing the exact text fixes the key order and the written nulls. QJsonObject sorts its
    // keys, so writing one out directly would give another order.
    QCOMPARE(
        link.toJsonText(),
        QStringLiteral(
            R"({"code":null,"networkId":"n1","name":"Tau \"1\"","serverUrl":"https://tau.example.kz/api/v1","logoUrl":null,"logo":null})"));
    QCOMPARE(NetworkLink::fromJsonText(link.toJsonText()), std::optional<NetworkLink>(link));

    // Padded standard Base64 (with "+" and "/").
    NetworkLink withLogo = link;
    // The bytes FB FF split into the six-bit values 62, 63 and 60, which are "+", "/" and "8", and
    // one "=" pads the group. The URL variant of Base64 would write "-" and "_" instead.
    withLogo.logo = QByteArray("\xfb\xff", 2);
    QVERIFY(withLogo.toJsonText().endsWith(QStringLiteral(R"("logo":"+/8="})")));
}

void TestNetworkLink::roundTrip()
{
    QCOMPARE(NetworkLink::fromJsonText(sample.toJsonText()), std::optional<NetworkLink>(sample));
    // Texts that a careless writer would break: placeholders, quotes, control characters.
    NetworkLink tricky = sample;
    // "%1" would be replaced if the text were assembled with chained arg() calls; the backslash,
    // quote, newline and tab need escaping in JSON.
    tricky.name = QStringLiteral("%1 %2 \\ \"\n\t\u2060»");
    QCOMPARE(NetworkLink::fromJsonText(tricky.toJsonText()), std::optional<NetworkLink>(tricky));
}

void TestNetworkLink::joinRestore()
{
    MemoryPrefsStore prefs;
    auto read = [&prefs](QString key) { return prefs.read(key); };
    QCOMPARE(await(NetworkJoin::restore(read)), std::optional<NetworkLink>());

    // Put straight into the values, so the log of writes stays empty for the check at the end.
    prefs.values.insert(QStringLiteral("corvat.networkLink"), sample.toJsonText());
    QCOMPARE(await(NetworkJoin::restore(read)), std::optional<NetworkLink>(sample));

    prefs.failReads = true;
    // A failed read counts as having no link, so start-up goes on; a failed write, in contrast, is
    // thrown to the caller.
    QCOMPARE(await(NetworkJoin::restore(read)), std::optional<NetworkLink>());

    // An invalid stored text counts as absent and stays where it is.
    prefs.failReads = false;
    // Valid JSON, but without serverUrl and without code or networkId, so fromJsonText rejects it.
    prefs.values.insert(QStringLiteral("corvat.networkLink"), QStringLiteral(R"({"name":"old shape"})"));
    QCOMPARE(await(NetworkJoin::restore(read)), std::optional<NetworkLink>());
    QVERIFY(prefs.values.contains(QStringLiteral("corvat.networkLink")));
    // Restoring only reads: it neither deletes nor rewrites what it could not use.
    QVERIFY(prefs.writes.isEmpty());
}

void TestNetworkLink::joinWritesThrough()
{
    MemoryPrefsStore prefs;
    // Declared before the join, which keeps a pointer to it, so that it is destroyed later.
    NetworkDirectory directory{QString()};
    // The callback receives no value when the key is to be removed. The last argument is the link
    // to start with, here none.
    NetworkJoin join(
        &directory, [&prefs](QString key, std::optional<QString> value) { return prefs.write(key, value); },
        std::nullopt);
    QSignalSpy changed(&join, &NetworkJoin::linkChanged);
    QCOMPARE(join.directory(), &directory);

    await(join.joined(sample));
    QCOMPARE(join.link(), std::optional<NetworkLink>(sample));
    // The store logs a write as key=text, so this checks the key, the content and that there was a
    // single write.
    QCOMPARE(prefs.writes, QStringList{"corvat.networkLink=" + sample.toJsonText()});

    // Switching to manual drops the link in memory and removes the stored key, so a later restore
    // finds none.
    await(join.manual());
    QCOMPARE(join.link(), std::optional<NetworkLink>());
    QCOMPARE(prefs.writes.last(), QStringLiteral("corvat.networkLink=<none>"));
    QVERIFY(!prefs.values.contains(QStringLiteral("corvat.networkLink")));
    // One signal for each of the two changes, joined and manual.
    QCOMPARE(changed.size(), 2);

    // Forgetting in memory does not write.
    NetworkJoin restored(
        &directory, [&prefs](QString key, std::optional<QString> value) { return prefs.write(key, value); }, sample);
    restored.clear();
    QCOMPARE(restored.link(), std::optional<NetworkLink>());
    // Still the two writes of the first join: neither starting with a link nor clearing it touched
    // the store.
    QCOMPARE(prefs.writes.size(), 2);
}

void TestNetworkLink::joinKeepsMemoryWhenTheWriteFails()
{
    MemoryPrefsStore prefs;
    prefs.failWrites = true;
    NetworkDirectory directory{QString()};
    NetworkJoin join(
        &directory, [&prefs](QString key, std::optional<QString> value) { return prefs.write(key, value); },
        std::nullopt);
    // The error reaches the caller, yet the link is already in memory and stays there. The network
    // can be used now, but it would be missing after a restart.
    QVERIFY_THROWS_EXCEPTION(PrefsStoreError, await(join.joined(sample)));
    QCOMPARE(join.link(), std::optional<NetworkLink>(sample));
    // The same holds for forgetting: memory is cleared even though the removal could not be
    // stored.
    QVERIFY_THROWS_EXCEPTION(PrefsStoreError, await(join.manual()));
    QCOMPARE(join.link(), std::optional<NetworkLink>());
}

QTEST_GUILESS_MAIN(TestNetworkLink)
#include "tst_network_link.moc"
