/*
 * Covers how a published release description is read, compared, written back as JSON and turned
 * into a local file name. A helper builds one valid entry and can change or remove a single
 * member, so that a rejected entry points at that member. Parsing answers bad input with an empty
 * optional, and the manifest lookup is held to the same result as parsing the entry directly. The
 * tests share no changing state, so they do not depend on their order.
 */
#include "CoroTest.h"
#include "update/AppVersion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Has 64 hex digits in lower case. The letters matter: they make the upper-case row differ from
// this text.
const QString digest = QStringLiteral("ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12");

// A valid entry with one member changed (or removed, for an undefined value).
QJsonObject entry(const QString &key = {}, const QJsonValue &value = QJsonValue::Undefined)
{
    // The build is 18, one above the 17 that thisBuild() expects of the running program.
    QJsonObject object{
        {"version", "0.2.0"}, {"build", 18},      {"url", "https://download.example.kz/tarvo/tarvo-checkin-0.2.0.exe"},
        {"size", 1048576},    {"sha256", digest}, {"date", "2026-12-01T09:30:00.000Z"}};
    // With no key the entry comes back unchanged; with a key alone, as in entry("build"), that
    // member is taken out.
    if (!key.isEmpty()) {
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
    }
    return object;
}

// Sets the address after parsing, so fileName() can be tried with addresses whether or not
// fromJson() would accept them. The dereference relies on entry() being valid.
AppVersion release(const QString &url)
{
    AppVersion version = *AppVersion::fromJson(entry());
    version.url = QUrl(url);
    return version;
}

} // namespace

class TestAppVersion : public QObject {
    Q_OBJECT

private slots:
    void thisBuild()
    {
        // The expected version and build are literals, so raising either number in the program
        // means changing it here too.
        const CorvatAppInfo info = await(CorvatAppInfo::load());
        QCOMPARE(info.version, QStringLiteral("0.1.0"));
        QCOMPARE(info.build, 17);
        QCOMPARE(info.source, CorvatInstallSource::unknown);
        QCOMPARE(currentInstallSource(), CorvatInstallSource::unknown);
        QVERIFY(info.packageId.isEmpty());
    }

    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("missing component is 0") << "1.2"
                                                << "1.2.0" << 0;
        QTest::newRow("0.1.0 and 0.1") << "0.1.0"
                                       << "0.1" << 0;
        QTest::newRow("major wins") << "2.0"
                                    << "1.99.99" << 1;
        // Components compare as numbers: 10 is above 9, while as text "1.10" would sort before
        // "1.9".
        QTest::newRow("numbers, not text") << "1.10"
                                           << "1.9" << 1;
        QTest::newRow("lower") << "1.9"
                               << "1.10" << -1;
        QTest::newRow("patch") << "0.1.0"
                               << "0.1.1" << -1;
        QTest::newRow("not a number counts as 0") << "1.x"
                                                  << "1.0" << 0;
        // Together with the row above, this pins "x" to exactly 0: "1.x" equals "1.0" and lies
        // below "1.1".
        QTest::newRow("not a number below 1") << "1.x"
                                              << "1.1" << -1;
    }
    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // The result must be exactly -1, 0 or 1, not just any number of the right sign.
        QCOMPARE(compareAppVersions(a, b), order);
        // Swapping the arguments must flip the sign, so each row also tests the opposite
        // direction.
        QCOMPARE(compareAppVersions(b, a), -order);
    }

    void isNewerThan_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<QString>("running");
        QTest::addColumn<qint64>("runningBuild");
        QTest::addColumn<bool>("newer");
        // The version decides first and the build only breaks a tie: "1.2" equals "1.2.0", so 18
        // against 17 makes this newer. In the last row build 99 does not help, since 0.0.9 is
        // below 0.1.0. The qint64 casts are needed because QTest insists that a cell has its
        // column's exact type.
        QTest::newRow("equal version, higher build") << "1.2" << qint64(18) << "1.2.0" << qint64(17) << true;
        QTest::newRow("equal version, same build") << "1.2" << qint64(17) << "1.2.0" << qint64(17) << false;
        QTest::newRow("higher version, lower build") << "0.1.1" << qint64(1) << "0.1.0" << qint64(17) << true;
        QTest::newRow("lower version, higher build") << "0.0.9" << qint64(99) << "0.1.0" << qint64(17) << false;
    }
    void isNewerThan()
    {
        QFETCH(QString, version);
        QFETCH(qint64, build);
        QFETCH(QString, running);
        QFETCH(qint64, runningBuild);
        QFETCH(bool, newer);
        // Starts from a valid entry and overwrites the two fields that matter for the comparison.
        AppVersion release = *AppVersion::fromJson(entry());
        release.version = version;
        release.build = build;
        QCOMPARE(release.isNewerThan(running, runningBuild), newer);
    }

    void fromJsonRejects_data()
    {
        QTest::addColumn<QJsonValue>("value");
        // The array holds a valid entry, so it is refused for its outer shape alone.
        QTest::newRow("not a map") << QJsonValue(QJsonArray{entry()});
        QTest::newRow("text") << QJsonValue("0.2.0");
        QTest::newRow("version 1") << QJsonValue(entry("version", "1"));
        QTest::newRow("version 1.2.3.4") << QJsonValue(entry("version", "1.2.3.4"));
        QTest::newRow("version 1.x") << QJsonValue(entry("version", "1.x"));
        // In a regular expression "$" also matches just before a final line break, so a pattern
        // ended that way would let this text through. The digest has the same case below.
        QTest::newRow("version with a line break") << QJsonValue(entry("version", "1.2\n"));
        QTest::newRow("version a number") << QJsonValue(entry("version", 1.2));
        // JSON has a single number type, so a fraction has to be refused explicitly rather than
        // cut down to 17.
        QTest::newRow("build 17.5") << QJsonValue(entry("build", 17.5));
        QTest::newRow("build as text") << QJsonValue(entry("build", "18"));
        QTest::newRow("no build") << QJsonValue(entry("build"));
        QTest::newRow("size 0") << QJsonValue(entry("size", 0));
        QTest::newRow("size negative") << QJsonValue(entry("size", -5));
        QTest::newRow("size with fraction") << QJsonValue(entry("size", 10.5));
        QTest::newRow("relative url") << QJsonValue(entry("url", "/tarvo/setup.exe"));
        QTest::newRow("url with fragment") << QJsonValue(entry("url", "https://h.kz/setup.exe#part"));
        QTest::newRow("url not text") << QJsonValue(entry("url", 5));
        // One digit short of the required 64.
        QTest::newRow("sha256 short") << QJsonValue(entry("sha256", digest.left(63)));
        // Keeps the length at 64 and swaps the first digit for "g", so only the hex check can
        // refuse it.
        QTest::newRow("sha256 not hex") << QJsonValue(entry("sha256", QString(digest).replace(0, 1, "g")));
        QTest::newRow("sha256 with a line break") << QJsonValue(entry("sha256", digest + "\n"));
        QTest::newRow("no sha256") << QJsonValue(entry("sha256"));
    }
    void fromJsonRejects()
    {
        QFETCH(QJsonValue, value);
        QVERIFY(!AppVersion::fromJson(value));
    }

    void fromJsonReads_data()
    {
        QTest::addColumn<QJsonObject>("value");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("date");
        QTest::newRow("as published") << entry() << digest << "2026-12-01T09:30:00.000Z";
        // A digest in upper case is accepted and comes out in lower case, which lets later
        // comparisons be plain text comparisons.
        QTest::newRow("upper-case digest") << entry("sha256", digest.toUpper()) << digest << "2026-12-01T09:30:00.000Z";
        // 14:30 at five hours ahead of UTC is 09:30 UTC, the same moment as in the first row.
        QTest::newRow("date in another zone")
            << entry("date", "2026-12-01T14:30:00+05:00") << digest << "2026-12-01T09:30:00.000Z";
        // The date is the lenient member: when missing, of the wrong type or unreadable it becomes
        // the start of 1970, whereas a missing build or digest rejects the entire entry.
        QTest::newRow("no date") << entry("date") << digest << "1970-01-01T00:00:00.000Z";
        QTest::newRow("date not text") << entry("date", 5) << digest << "1970-01-01T00:00:00.000Z";
        QTest::newRow("date unreadable") << entry("date", "yesterday") << digest << "1970-01-01T00:00:00.000Z";
        // Members that are not known are skipped, so a publisher can add some without breaking
        // programs already installed.
        QJsonObject more = entry("version", "1.2");
        more.insert("notes", "ignored");
        QTest::newRow("two-part version, other members") << more << digest << "2026-12-01T09:30:00.000Z";
    }
    void fromJsonReads()
    {
        QFETCH(QJsonObject, value);
        QFETCH(QString, sha256);
        QFETCH(QString, date);
        const std::optional<AppVersion> release = AppVersion::fromJson(value);
        QVERIFY(release);
        QCOMPARE(release->sha256, sha256);
        // Goes through toJson() so that the row checks the written form as well: UTC, with
        // milliseconds and a final Z.
        QCOMPARE(release->toJson().value("date").toString(), date);
        QCOMPARE(release->date.timeSpec(), Qt::UTC);
    }

    void toJsonText()
    {
        // The members in their fixed order, the date with milliseconds and Z.
        const AppVersion release = *AppVersion::fromJson(entry("date"));
        // Compares exact bytes. QJsonObject sorts its keys, which would put "build" before
        // "version", so this order has to be produced on purpose. The extra members passed in
        // follow after the date.
        QCOMPARE(release.toJsonText({{"tried", false}}),
                 QByteArray("{\"version\":\"0.2.0\",\"build\":18,"
                            "\"url\":\"https://download.example.kz/tarvo/tarvo-checkin-0.2.0.exe\",\"size\":1048576,"
                            "\"sha256\":\"")
                     + digest.toLatin1() + "\",\"date\":\"1970-01-01T00:00:00.000Z\",\"tried\":false}");
        // Reading the written form back gives an equal release, including the 1970 date that stood
        // in for the missing one.
        QCOMPARE(AppVersion::fromJson(release.toJson()), release);
    }

    void latestOf_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("listKey");
        QTest::addColumn<bool>("found");
        const QByteArray latest = QJsonDocument(entry()).toJson();
        // The lookup goes from "apps" to the list key to "latest". Neighbours of an unexpected
        // type, such as "other" being a number, do not disturb it.
        QTest::newRow("found") << "{\"apps\":{\"checkin\":{\"latest\":" + latest + "},\"other\":1},\"x\":[]}"
                               << "checkin" << true;
        QTest::newRow("the android list") << "{\"apps\":{\"checkin-android\":{\"latest\":" + latest + "}}}"
                                          << "checkin-android" << true;
        // Another platform's list is not used as a substitute when the requested one is absent.
        QTest::newRow("no such list") << "{\"apps\":{\"checkin-android\":{\"latest\":" + latest + "}}}"
                                      << "checkin" << false;
        QTest::newRow("list without latest")
            << QByteArray("{\"apps\":{\"checkin\":{\"previous\":{}}}}") << "checkin" << false;
        // The entry is found but lacks required members, so it counts as no release at all.
        QTest::newRow("latest not valid")
            << QByteArray("{\"apps\":{\"checkin\":{\"latest\":{\"version\":\"1\"}}}}") << "checkin" << false;
        QTest::newRow("apps not a map") << QByteArray("{\"apps\":[]}") << "checkin" << false;
        QTest::newRow("list not a map") << QByteArray("{\"apps\":{\"checkin\":[]}}") << "checkin" << false;
        QTest::newRow("top level not a map") << QByteArray("[{\"apps\":{}}]") << "checkin" << false;
        // A server's error page in place of the manifest gives no release, just like an empty
        // body.
        QTest::newRow("not JSON") << QByteArray("<html>502</html>") << "checkin" << false;
        QTest::newRow("empty") << QByteArray() << "checkin" << false;
    }
    void latestOf()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, listKey);
        QFETCH(bool, found);
        const std::optional<AppVersion> release = AppVersion::latestOf(manifest, listKey);
        QCOMPARE(release.has_value(), found);
        // The release is dereferenced only in rows that expect one, because it is empty in the
        // others.
        if (found)
            QCOMPARE(*release, *AppVersion::fromJson(entry()));
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("last segment") << "https://h.kz/tarvo/Setup.EXE"
                                      << "Setup.EXE";
        QTest::newRow("query is not part of it") << "https://h.kz/a/setup-2.exe?x=1"
                                                 << "setup-2.exe";
        // The name is taken in decoded form, so "%20" becomes a real blank.
        QTest::newRow("decoded blank") << "https://h.kz/a/tarvo%20setup.exe"
                                       << "tarvo setup.exe";
        // An address without a last path segment offers no name, so the fixed "setup.exe" is used,
        // as it is for names that are refused below.
        QTest::newRow("host only") << "https://h.kz"
                                   << "setup.exe";
        QTest::newRow("root") << "https://h.kz/"
                              << "setup.exe";
        QTest::newRow("ends in a slash") << "https://h.kz/tarvo/"
                                         << "setup.exe";
        QTest::newRow("dot dot") << "https://h.kz/tarvo/.."
                                 << "setup.exe";
        QTest::newRow("encoded dot dot") << "https://h.kz/tarvo/%2E%2E"
                                         << "setup.exe";
        QTest::newRow("encoded dot") << "https://h.kz/tarvo/%2e"
                                     << "setup.exe";
        // Splitting the encoded path at "/" leaves this as one segment, which decodes to
        // "../../evil.exe". The separators must therefore be looked for after decoding, or the
        // name could lead out of its folder.
        QTest::newRow("encoded slash") << "https://h.kz/tarvo/..%2F..%2Fevil.exe"
                                       << "setup.exe";
        QTest::newRow("encoded lower slash") << "https://h.kz/tarvo/..%2f..%2fevil.exe"
                                             << "setup.exe";
        QTest::newRow("encoded backslash") << "https://h.kz/tarvo/..%5C..%5Cevil.exe"
                                           << "setup.exe";
        // Windows treats a backslash as a separator too, though in an address it is an ordinary
        // character.
        QTest::newRow("backslash") << "https://h.kz/tarvo/a\\evil.exe"
                                   << "setup.exe";
        // "%3A" decodes to a colon, which on Windows would make "C:" a drive prefix.
        QTest::newRow("drive") << "https://h.kz/tarvo/C%3Aevil.exe"
                               << "setup.exe";
        QTest::newRow("control character") << "https://h.kz/tarvo/a%0Ab.exe"
                                           << "setup.exe";
        QTest::newRow("nul byte") << "https://h.kz/tarvo/a%00.exe"
                                  << "setup.exe";
        // Windows reserves such names for devices, in any letter case and even with an extension,
        // so a file could not simply be created under them.
        QTest::newRow("device name") << "https://h.kz/tarvo/CON"
                                     << "setup.exe";
        QTest::newRow("device name with extension") << "https://h.kz/tarvo/nul.exe"
                                                    << "setup.exe";
        QTest::newRow("port device") << "https://h.kz/tarvo/Com1.exe"
                                     << "setup.exe";
        QTest::newRow("printer device") << "https://h.kz/tarvo/lpt9"
                                        << "setup.exe";
        // The reserved port names carry a single digit, so "com10" is an ordinary name. This row
        // and the next keep the check from matching on a mere beginning.
        QTest::newRow("not a device") << "https://h.kz/tarvo/com10.exe"
                                      << "com10.exe";
        QTest::newRow("device word inside") << "https://h.kz/tarvo/console.exe"
                                            << "console.exe";
        // The name is taken by the description that is kept, so a setup file must not be given it.
        QTest::newRow("the kept description") << "https://h.kz/tarvo/update.json"
                                              << "setup.exe";
        QTest::newRow("the kept description, other case") << "https://h.kz/tarvo/Update.JSON"
                                                          << "setup.exe";
        // Windows drops trailing dots and blanks from file names, so "update.json." would end up
        // as the same file as "update.json".
        QTest::newRow("the kept description, trailing dot") << "https://h.kz/tarvo/update.json."
                                                            << "setup.exe";
        QTest::newRow("the kept description, trailing blank") << "https://h.kz/tarvo/update.json%20"
                                                              << "setup.exe";
        // The whole name has to match, so a longer name that merely begins with "update.json" is
        // left as it is.
        QTest::newRow("longer than the description") << "https://h.kz/tarvo/update.json.exe"
                                                     << "update.json.exe";
    }
    void fileName()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(release(url).fileName(), name);
    }
};

// Needs no display, since a QCoreApplication is enough for these tests.
QTEST_GUILESS_MAIN(TestAppVersion)
#include "tst_app_version.moc"
