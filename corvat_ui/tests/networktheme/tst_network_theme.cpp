/*
 * Drives NetworkThemeController through its work: reading a theme, downloading its logo, putting
 * both in force, storing, restoring and resetting them. Fixture joins the controller to a memory
 * store and a test server; a test prepares replies or stored values, awaits a call, and compares
 * the theme in force, the logo bytes, the store and the number of changed() signals. Many cases
 * are table rows that pair a start state with what may be downloaded and announced. The last test
 * puts NetworkThemeBuilder and a fake session on top, where signing in leads to a fetch and
 * signing out to a reset.
 */
#include "CoroTest.h"
#include "FloodServer.h"
#include "MemoryStores.h"
#include "TestServer.h"
#include "net/HttpExchange.h"
#include "net/JsonText.h"
#include "platform/PrefsStore.h"
#include "theme/NetworkTheme.h"
#include "theme/NetworkThemeBuilder.h"
#include "platform/SharedPreferencesThemeStore.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString themeKey = QStringLiteral("corvat.networkTheme.v2");
const QString logoKey = QStringLiteral("corvat.networkTheme.logo.v2");
// The exact text that toJson() has to write, member order included. QJsonObject sorts its keys, so
// comparing parsed objects would not notice a changed order. The quotes in the address and the
// backslash in the version check the escaping: the one backslash of the version appears here as
// two.
const char *const kOrdered = R"({"companyId":"c-1","brandColor":null,"palette":{"color":"#15803D","soft":"#E8F5EC",)"
                             R"("onSoft":"#0E5A2B","darkAccent":"#4ADE80","darkSoft":"#122B1C"},)"
                             R"("logoUrl":"https://cdn.example/a \"b\".png","version":"v\\1"})";
const QString themePath = QStringLiteral("/api/v1/network-theme");

QJsonObject palette(const char *color = "#1D4FA8")
{
    return BrandPalette::compute(QColor(QLatin1String(color))).toJson().toObject();
}

// A theme as the server would send it. A null logoUrl means no logo, and an empty company is read
// by fromJson() as none.
QJsonObject theme(const QString &company, const QString &version, const QJsonValue &logoUrl = QJsonValue::Null,
                  const char *color = "#1D4FA8")
{
    return QJsonObject{{"companyId", company},
                       {"brandColor", color},
                       {"palette", palette(color)},
                       {"logoUrl", logoUrl},
                       {"version", version}};
}

// A controller over a memory store, fetching from a test server that also serves logos.
struct Fixture {
    TestServer server;
    MemoryPrefsStore prefs;
    // The store takes the address of prefs and the controller that of the store, so the order of
    // these members matters both for building and for destroying them.
    SharedPreferencesThemeStore store{&prefs};
    NetworkThemeController controller{&store};
    QNetworkAccessManager client;

    QString logo(const QString &name) const { return server.url(QStringLiteral("/logos/") + name); }
    int downloads() const
    {
        int n = 0;
        for (const auto &request : server.requests())
            n += request.path.startsWith(QLatin1String("/logos/"));
        return n;
    }
    // The fetch of the theme as the point's server answers it.
    NetworkThemeController::Fetch fetch()
    {
        // The returned function works through the this pointer, so the fixture has to outlive it
        // and every coroutine it has started.
        return [this]() -> QCoro::Task<QJsonValue> {
            const HttpResponse response = co_await sendWithTimeouts(
                &client, QNetworkRequest(QUrl(server.url(themePath))), "GET", std::nullopt, 2s, 2s);
            // A refusal reaches refresh() as an exception, while a body that does not decode
            // reaches it as a JSON null.
            if (response.status != 200)
                throw std::runtime_error("the server refused");
            co_return decodeJson(response.body).value_or(QJsonValue());
        };
    }
    // The result of fromJson() is used unchecked, so json has to be a valid theme with a palette
    // and a version.
    void applyJson(const QJsonObject &json) { await(controller.apply(*NetworkTheme::fromJson(json))); }
};

// A session that says changed() like the point controller.
class FakeSession : public QObject {
    Q_OBJECT

public:
    bool signedIn = false;
    QString company = QStringLiteral("c-1");
    void set(bool value)
    {
        // Stored before the signal, so a slot that asks for the state sees the new one. The signal
        // goes out even if the value is the same, which sessionCheck() uses to test repeated
        // announcements.
        signedIn = value;
        emit changed();
    }

signals:
    void changed();
};

} // namespace

class TestNetworkTheme : public QObject {
    Q_OBJECT

private slots:
    void fromJson_data()
    {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("companyId"); // "-" for none
        QTest::addColumn<QString>("brandColor");
        QTest::addColumn<QString>("logoUrl");
        const QJsonObject full = theme("c-1", "7", "https://cdn.example/l.png");
        QTest::newRow("full") << QJsonValue(full) << true << "c-1"
                              << "#1D4FA8"
                              << "https://cdn.example/l.png";
        // An empty text counts as none for the company and the logo address, but an empty
        // brandColor stays, so its cell expects the empty text and not "-".
        QJsonObject empties = full;
        empties["companyId"] = "";
        empties["logoUrl"] = "";
        empties["brandColor"] = "";
        QTest::newRow("empty company and logo are none, empty colour is text") << QJsonValue(empties) << true << "-"
                                                                               << ""
                                                                               << "-";
        // A wrong type in an optional member costs just that member; a wrong version or palette,
        // in the rows below, costs the whole theme.
        QJsonObject wrongTypes = full;
        wrongTypes["companyId"] = 5;
        wrongTypes["brandColor"] = true;
        wrongTypes["logoUrl"] = QJsonObject{};
        QTest::newRow("other types are none") << QJsonValue(wrongTypes) << true << "-"
                                              << "-"
                                              << "-";
        QJsonObject noVersion = full;
        noVersion.remove("version");
        QTest::newRow("no version") << QJsonValue(noVersion) << false << ""
                                    << ""
                                    << "";
        QJsonObject numberVersion = full;
        numberVersion["version"] = 7;
        QTest::newRow("version not text") << QJsonValue(numberVersion) << false << ""
                                          << ""
                                          << "";
        QJsonObject badPalette = full;
        badPalette["palette"] = QJsonObject{{"color", "#123456"}};
        QTest::newRow("palette incomplete") << QJsonValue(badPalette) << false << ""
                                            << ""
                                            << "";
        QTest::newRow("not an object") << QJsonValue(QJsonArray{full}) << false << ""
                                       << ""
                                       << "";
    }
    void fromJson()
    {
        QFETCH(QJsonValue, json);
        QFETCH(bool, valid);
        const auto theme = NetworkTheme::fromJson(json);
        QCOMPARE(theme.has_value(), valid);
        if (!valid)
            return;
        // Turns none into "-", so that a missing value and an empty text stay distinguishable in
        // the table.
        auto text = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("-")); };
        QTEST(text(theme->companyId), "companyId");
        QTEST(text(theme->brandColor), "brandColor");
        QTEST(text(theme->logoUrl), "logoUrl");
    }

    void toJsonKeepsOrder()
    {
        const NetworkTheme t{QStringLiteral("c-1"), std::nullopt,
                             BrandPalette(QColor(0x15, 0x80, 0x3D), QColor(0xE8, 0xF5, 0xEC), QColor(0x0E, 0x5A, 0x2B),
                                          QColor(0x4A, 0xDE, 0x80), QColor(0x12, 0x2B, 0x1C)),
                             QStringLiteral("https://cdn.example/a \"b\".png"), QStringLiteral("v\\1")};
        QCOMPARE(t.toJson(), QString::fromUtf8(kOrdered));
        QCOMPARE(NetworkTheme::fromJson(*decodeJson(t.toJson().toUtf8())), std::optional(t));
        QCOMPARE(NetworkTheme::corvat().version, QStringLiteral("corvat|no-logo"));
        // Any text reads back the same: control characters, a lone surrogate, a pair.
        NetworkTheme odd = t;
        // U+D800 is half of a surrogate pair, and the b after it leaves it alone. UTF-8 cannot
        // carry it, so it survives toUtf8() only if toJson() writes it as an escape.
        odd.version = QStringLiteral("a\u0001\n\t") + QChar(0xD800) + QStringLiteral("b😀«»");
        QCOMPARE(NetworkTheme::fromJson(*decodeJson(odd.toJson().toUtf8())), std::optional(odd));
    }

    // One refresh after a start state, as the point's server and the logo host answer.
    void refresh_data()
    {
        QTest::addColumn<QJsonValue>("before"); // applied first; null: the built-in theme
        QTest::addColumn<QJsonValue>("answer"); // what the server sends; null: an error
        QTest::addColumn<QString>("company");   // the bound device's company; empty: none
        QTest::addColumn<int>("downloads");     // logo requests during the refresh
        QTest::addColumn<int>("notified");
        QTest::addColumn<QString>("version"); // in force afterwards
        QTest::addColumn<bool>("logo");       // logo bytes held afterwards

        // The logo host: a.png and b.png answer, missing.png fails, empty.png is an empty 200.
        const QString a = QStringLiteral("@a.png"), b = QStringLiteral("@b.png");
        const QJsonValue none = QJsonValue::Null;
        QTest::newRow("same theme twice: no download, no notification")
            << QJsonValue(theme("c-1", "7", a)) << QJsonValue(theme("c-1", "7", a)) << "c-1" << 0 << 0 << "7" << true;
        // The version is the same in both; the address alone decides that the logo is fetched
        // again.
        QTest::newRow("new logo address: download and notify")
            << QJsonValue(theme("c-1", "7", a)) << QJsonValue(theme("c-1", "7", b)) << "c-1" << 1 << 1 << "7" << true;
        // Neither address nor version differs here. The first download, while the start state is
        // applied, gets the queued 503, so it is the missing logo that makes refresh() ask again;
        // the new bytes are then announced.
        QTest::newRow("failed logo is downloaded again")
            << QJsonValue(theme("c-1", "7", QStringLiteral("@flaky.png")))
            << QJsonValue(theme("c-1", "7", QStringLiteral("@flaky.png"))) << "c-1" << 1 << 1 << "7" << true;
        QTest::newRow("another company's theme is not applied")
            << none << QJsonValue(theme("c-2", "9", a)) << "c-1" << 0 << 0 << "corvat|no-logo" << false;
        QTest::newRow("a theme without company is not applied to a bound point")
            << none << QJsonValue(theme("", "9", a)) << "c-1" << 0 << 0 << "corvat|no-logo" << false;
        // Two signals: the first for the reset to the built-in theme, the second for the theme of
        // c-1, which names no logo and so needs no download.
        QTest::newRow("the theme of the company before is reset first")
            << QJsonValue(theme("c-2", "3", a)) << QJsonValue(theme("c-1", "9", none)) << "c-1" << 0 << 2 << "9"
            << false;
        QTest::newRow("an empty 200 logo is no logo")
            << none << QJsonValue(theme("c-1", "9", QStringLiteral("@empty.png"))) << "c-1" << 1 << 1 << "9" << false;
        // Version, palette and logo bytes are what they were, so there is nothing to redraw, yet
        // the new address still has to be in the store.
        QTest::newRow("a new logo address that fails, no logo before: stored, not notified")
            << QJsonValue(theme("c-1", "7", none)) << QJsonValue(theme("c-1", "7", QStringLiteral("@missing.png")))
            << "c-1" << 1 << 0 << "7" << false;
        // The palette is made from the same colour as before; just the text beside it lacks the #
        // and the capital letters.
        QJsonObject otherColourText = theme("c-1", "7", a);
        otherColourText["brandColor"] = "1d4fa8";
        QTest::newRow("only the brand colour text differs: stored, not notified")
            << QJsonValue(theme("c-1", "7", a)) << QJsonValue(otherColourText) << "c-1" << 0 << 0 << "7" << true;
        QTest::newRow("new version: notified")
            << QJsonValue(theme("c-1", "7", a)) << QJsonValue(theme("c-1", "8", a)) << "c-1" << 0 << 1 << "8" << true;
        QTest::newRow("new palette: notified")
            << QJsonValue(theme("c-1", "7", a)) << QJsonValue(theme("c-1", "7", a, "#B42318")) << "c-1" << 0 << 1 << "7"
            << true;
        QJsonObject noVersion = theme("c-1", "8", a);
        noVersion.remove("version");
        QTest::newRow("answer without version: nothing changes")
            << QJsonValue(theme("c-1", "7", a)) << QJsonValue(noVersion) << "c-1" << 0 << 0 << "7" << true;
        QTest::newRow("server error: nothing changes")
            << QJsonValue(theme("c-1", "7", a)) << none << "c-1" << 0 << 0 << "7" << true;
        QTest::newRow("no company known: any theme applies")
            << none << QJsonValue(theme("c-5", "1", none)) << "" << 0 << 1 << "1" << false;
    }
    void refresh()
    {
        QFETCH(QJsonValue, before);
        QFETCH(QJsonValue, answer);
        QFETCH(QString, company);
        Fixture f;
        f.server.on("GET", "/logos/a.png", TestServer::Reply::text(200, "PNG-a", "image/png"));
        f.server.on("GET", "/logos/b.png", TestServer::Reply::text(200, "PNG-b", "image/png"));
        f.server.on("GET", "/logos/empty.png", TestServer::Reply::empty(200));
        f.server.queue("GET", "/logos/flaky.png", TestServer::Reply::empty(503));
        f.server.on("GET", "/logos/flaky.png", TestServer::Reply::text(200, "PNG-f", "image/png"));
        // "@name" stands for the address of that logo on the test server.
        auto resolve = [&](QJsonValue value) {
            if (!value.isObject())
                return value;
            // Takes "@a.png" to the server's address of /logos/a.png. This is done here because
            // the table is built before the row's server exists.
            QJsonObject o = value.toObject();
            if (o.value("logoUrl").toString().startsWith('@'))
                o["logoUrl"] = f.logo(o.value("logoUrl").toString().mid(1));
            return QJsonValue(o);
        };
        // Applied through the controller itself, so the start state is in the store and its logo
        // has been asked for before the counting begins.
        if (before.isObject())
            f.applyJson(resolve(before).toObject());
        if (answer.isObject())
            f.server.on("GET", themePath, TestServer::Reply::json(200, resolve(answer)));
        else
            f.server.on("GET", themePath, TestServer::Reply::error(500, "INTERNAL", "x"));
        const int downloadsBefore = f.downloads();
        const NetworkThemeController::Logo logoBefore = f.controller.logo();
        f.prefs.writes.clear();

        QSignalSpy changed(&f.controller, &NetworkThemeController::changed);
        await(f.controller.refresh(f.fetch(), company.isEmpty() ? std::nullopt : std::optional(company)));

        QTEST(f.downloads() - downloadsBefore, "downloads");
        QTEST(int(changed.count()), "notified");
        QTEST(f.controller.theme().version, "version");
        QTEST(f.controller.hasLogo(), "logo");
        // What is in force is what is stored.
        const auto stored = f.prefs.values.value(themeKey);
        // Only a theme with a company is compared with the store. The logo is kept as Base64, and
        // a missing key reads as an empty text, so having no logo matches an absent entry as well
        // as an empty one.
        if (f.controller.theme().companyId) {
            QCOMPARE(stored, f.controller.theme().toJson());
            QCOMPARE(f.prefs.values.value(logoKey),
                     f.controller.hasLogo() ? QString::fromLatin1(f.controller.logoBytes().toBase64()) : QString());
        }
        QFETCH(int, notified);
        QFETCH(int, downloads);
        if (notified == 0 && downloads == 0)
            QCOMPARE(f.controller.logo(), logoBefore); // the very same bytes
    }

    void restore_data()
    {
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<QString>("logo");   // empty: nothing stored
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("notified");
        const QString withLogo = NetworkTheme::fromJson(theme("c-1", "7", "https://cdn.example/l.png"))->toJson();
        const QString withoutLogo = NetworkTheme::fromJson(theme("c-1", "7"))->toJson();
        QJsonObject emptyCompany = theme("", "7");
        QTest::newRow("nothing stored") << ""
                                        << ""
                                        << "corvat|no-logo" << QByteArray() << 0;
        // UE5HLWE= is PNG-a in Base64: PNG gives UE5H, and -a gives LWE with one = to fill the
        // group of four.
        QTest::newRow("theme and logo") << withLogo << "UE5HLWE="
                                        << "7" << QByteArray("PNG-a") << 1;
        QTest::newRow("theme whose logo is not stored") << withLogo << ""
                                                        << "7" << QByteArray() << 1;
        // The theme has no logoUrl, so the bytes left under the logo key belong to no logo of this
        // theme.
        QTest::newRow("a logo without an address is not read") << withoutLogo << "UE5HLWE="
                                                               << "7" << QByteArray() << 1;
        QTest::newRow("companyId empty: ignored") << QString::fromUtf8(QJsonDocument(emptyCompany).toJson()) << ""
                                                  << "corvat|no-logo" << QByteArray() << 0;
        QTest::newRow("malformed JSON: ignored") << "{\"companyId\":"
                                                 << ""
                                                 << "corvat|no-logo" << QByteArray() << 0;
        // The stored theme still takes effect, but the failed decoding keeps the signal back:
        // version 7 with a count of 0.
        QTest::newRow("malformed Base64: theme stays, no notification") << withLogo << "%%%"
                                                                        << "7" << QByteArray() << 0;
        // The limit counts the decoded bytes, not the longer Base64 text.
        QTest::newRow("a logo at the limit")
            << withLogo << QString::fromLatin1(QByteArray(maxLogoBytes, 'P').toBase64()) << "7"
            << QByteArray(maxLogoBytes, 'P') << 1;
        QTest::newRow("a logo past the limit is not used")
            << withLogo << QString::fromLatin1(QByteArray(maxLogoBytes + 1, 'P').toBase64()) << "7" << QByteArray()
            << 1;
    }
    void restore()
    {
        QFETCH(QString, stored);
        QFETCH(QString, logo);
        Fixture f;
        if (!stored.isEmpty())
            f.prefs.values.insert(themeKey, stored);
        if (!logo.isEmpty())
            f.prefs.values.insert(logoKey, logo);
        QSignalSpy changed(&f.controller, &NetworkThemeController::changed);
        await(f.controller.restore());
        QTEST(f.controller.theme().version, "version");
        QTEST(f.controller.logoBytes(), "bytes");
        QTEST(int(changed.count()), "notified");
        QVERIFY(f.prefs.writes.isEmpty());
    }

    void storeFailureSkipsTheRest()
    {
        Fixture f;
        f.server.on("GET", "/logos/a.png", TestServer::Reply::text(200, "PNG-a", "image/png"));
        // Makes the store's writes fail. apply() has to keep the failure to itself, or the await
        // in applyJson() would throw and end the test.
        f.prefs.failWrites = true;
        QSignalSpy changed(&f.controller, &NetworkThemeController::changed);
        f.applyJson(theme("c-1", "7", f.logo("a.png")));
        // In force for the run, announced, and nothing written after the first failure.
        QCOMPARE(f.controller.theme().version, QStringLiteral("7"));
        QCOMPARE(f.controller.logoBytes(), QByteArray("PNG-a"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.prefs.writes.size(), 0);
        f.prefs.failWrites = false;
        await(f.controller.reset());
        // The store notes a removal too, so the list shows that reset() clears both entries, the
        // theme first.
        QCOMPARE(f.prefs.writes, (QStringList{themeKey + "=<none>", logoKey + "=<none>"}));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(f.controller.theme(), NetworkTheme::corvat());
    }

    // A plain GET: none of the point's own headers, and at most the time-out for the
    // whole answer.
    void download_data()
    {
        QTest::addColumn<TestServer::Reply>("reply");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("200") << TestServer::Reply::text(200, "\x89PNG\r\n", "image/png") << QByteArray("\x89PNG\r\n");
        // No logo and a logo of zero bytes are both written as empty bytes here; the refresh table
        // shows that an empty 200 leaves no logo.
        QTest::newRow("200 empty") << TestServer::Reply::empty(200) << QByteArray();
        QTest::newRow("404") << TestServer::Reply::text(404, "no") << QByteArray();
        QTest::newRow("no answer") << TestServer::Reply::hang() << QByteArray();
        // The time-out has to run on after the head has arrived; one that stopped there would wait
        // for the body without end.
        QTest::newRow("head, then no body") << TestServer::Reply::headThenStall(200, "PNG-long") << QByteArray();
        QTest::newRow("slow body within the whole wait")
            << TestServer::Reply::text(200, "PNG").withDelay(150ms) << QByteArray("PNG");
    }
    void download()
    {
        QFETCH(TestServer::Reply, reply);
        Fixture f;
        // Short, so the rows that never finish end quickly. The 1500 ms checked below leave room
        // for a slow machine and still show a time-out that does not work.
        f.controller.downloadTimeout = 400ms;
        f.server.on("GET", "/logos/x.png", reply);
        QElapsedTimer clock;
        clock.start();
        const NetworkThemeController::Logo logo = await(f.controller._download(f.logo("x.png")));
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QTEST(logo ? *logo : QByteArray(), "bytes");
        QCOMPARE(f.server.requests().size(), 1);
        const auto &request = f.server.requests().constFirst();
        // The logo's address can name another host, which must not receive the point's sign-in or
        // its other own headers.
        for (const char *header : {"Authorization", "X-Client", "X-Corvat-Route", "Idempotency-Key"})
            QVERIFY2(!request.hasHeader(header), header);
        QVERIFY(!await(f.controller._download(QStringLiteral("not an address"))));
    }

    // A logo is no larger than the directory's: one past the limit, or a flood of a
    // logo, told in the head or not, is a failed download (no logo, nothing stored),
    // memory stays flat and the screens' thread keeps turning.
    void logoPastTheLimit_data()
    {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<bool>("toldInTheHead");
        QTest::newRow("at the limit") << maxLogoBytes << false;
        // Nothing in the head tells the size here, so the bytes have to be counted as they come.
        QTest::newRow("one byte past") << maxLogoBytes + 1 << false;
        QTest::newRow("one byte past, told") << maxLogoBytes + 1 << true;
        QTest::newRow("a flood of 512 MiB") << qint64(512) * 1024 * 1024 << false;
    }
    void logoPastTheLimit()
    {
        QFETCH(qint64, sent);
        QFETCH(bool, toldInTheHead);
        Fixture f;
        // Long enough that the size, and not the clock, is meant to end the download.
        f.controller.downloadTimeout = 20s;
        const FloodServer flood(sent, "\x89PNG", toldInTheHead, "image/png");
        LoopWatch watch;
        f.applyJson(theme("c-1", "7", flood.url("/logo.png")));
        const QString problems = watch.afterAttack(flood, 32 * 1024 * 1024);
        const bool fits = sent <= maxLogoBytes;
        QCOMPARE(f.controller.hasLogo(), fits);
        // All or nothing: a logo past the limit leaves no first part of it behind.
        QCOMPARE(f.controller.logoBytes().size(), fits ? sent : 0);
        QCOMPARE(f.prefs.values.contains(logoKey), fits);
        QCOMPARE(f.controller.theme().version, QStringLiteral("7"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // The session check: one fetch per signed-in session, a reset when it ends, and the
    // stored theme kept for a point that starts signed out.
    void sessionCheck()
    {
        Fixture f;
        f.server.on("GET", themePath, TestServer::Reply::json(200, theme("c-1", "7")));
        // The store holds version 6 and the server answers 7, so the version tells which of the
        // two is in force.
        f.prefs.values.insert(themeKey, NetworkTheme::fromJson(theme("c-1", "6"))->toJson());
        await(f.controller.restore());
        FakeSession session;
        // The three functions answer whether someone is signed in, how to fetch and which company
        // is bound. They refer to session and f, which are declared earlier and so outlive the
        // builder.
        NetworkThemeBuilder builder(
            &f.controller, &session,
            {[&] { return session.signedIn; }, f.fetch(), [&] { return std::optional(session.company); }});
        QSignalSpy rebuilds(&builder, &NetworkThemeBuilder::rebuild);
        builder.start();
        // An absence cannot be waited for, so the test gives an unwanted fetch 100 ms to show
        // itself.
        QTest::qWait(100);
        // Being signed out at the start is not the end of a session, so the restored theme stays.
        QCOMPARE(f.controller.theme().version, QStringLiteral("6"));
        QVERIFY(f.server.requestsTo("GET", themePath).isEmpty());

        session.set(true);
        QTRY_COMPARE(f.controller.theme().version, QStringLiteral("7"));
        QCOMPARE(rebuilds.count(), 1);
        session.set(true);
        session.set(true);
        QTest::qWait(100);
        QCOMPARE(f.server.requestsTo("GET", themePath).size(), 1);

        session.set(false);
        QTRY_COMPARE(f.controller.theme(), NetworkTheme::corvat());
        // The end of the session also clears the store, so the next start does not bring the old
        // company's theme back.
        QVERIFY(!f.prefs.values.contains(themeKey));
        QCOMPARE(rebuilds.count(), 2);

        // Off screen: no checks and no rebuilds.
        builder.stop();
        // A true change, from signed out to signed in, which the stopped builder has to ignore.
        session.set(true);
        QTest::qWait(100);
        QCOMPARE(f.server.requestsTo("GET", themePath).size(), 1);
        // Back on screen, the change it missed is seen.
        builder.start();
        // No signal is sent after start(), so the builder has to read the state by itself. The
        // count of 2 is over the whole test: one fetch for each of the two signed-in sessions.
        QTRY_COMPARE(f.server.requestsTo("GET", themePath).size(), 2);
        QTRY_COMPARE(f.controller.theme().version, QStringLiteral("7"));
    }
};

QTEST_MAIN(TestNetworkTheme)
#include "tst_network_theme.moc"
