/*
 * Checks how the updater's state is turned into what the user sees: the update bar, the covering
 * screen, the required-update screen with its buttons, and the lines of the about box. Each test
 * builds a controller, sets its private fields directly through inside(), and then calls the
 * CorvatUpdateLook functions on it, so no check, download or installation has to run to reach a
 * state. The look functions return plain keys, texts and flags, which are compared with data rows.
 * Expected texts are the Russian ones, so a change of wording in the strings has to be repeated
 * here.
 */
#include "i18n/CorvatStrings.h"
#include "update/CorvatUpdate.h"
#include "update/CorvatUpdate_p.h"
#include "update/CorvatUpdateLook.h"

#include <QTest>

using State = CorvatUpdate::State;
using Look = CorvatUpdateLook;
// Qt Test stores column values by their meta-type, so these enums must be declared before
// addColumn and QFETCH use them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(CorvatInstallSource)
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(UpdateWay)

namespace {

// The controller's inside: its settings, its steps and what it keeps.
CorvatUpdatePrivate *inside(CorvatUpdate &update)
{
    // The pointer leads to the live private object, so a write through it changes what the look
    // functions read next. It is valid only as long as the controller is.
    return CorvatUpdatePrivate::get(&update);
}

// A controller of the Windows build unless told otherwise.
std::unique_ptr<CorvatUpdate> controller(qint64 build = 17, CorvatInstallSource source = CorvatInstallSource::unknown,
                                         const QString &packageId = {}, bool windowsInstallers = true)
{
    // The callback yields no value, and the version is fixed at 0.1.0, which the expected version
    // texts rely on. Build 17 is the default because a build below 1 changes the way of updating.
    auto update = std::make_unique<CorvatUpdate>([] { return std::optional<QString>(); }, QStringLiteral("0.1.0"),
                                                 build, source, packageId, nullptr);
    // Set after construction, so the Windows and the Linux behaviour can both be tested on
    // whichever platform runs the tests.
    inside(*update)->windowsInstallers = windowsInstallers;
    return update;
}

// Folds the progress flag into the key, for example "update-progress+progress", so that one list
// comparison covers the parts, their order and which of them shows progress.
QStringList keysOf(const QList<Look::Part> &parts)
{
    QStringList keys;
    for (const auto &part : parts)
        keys.append(part.key + (part.progress ? "+progress" : ""));
    return keys;
}

} // namespace

class TestUpdateLook : public QObject {
    Q_OBJECT

    const CorvatStrings ru;

private slots:
    // Message, action and the later button are checked even in rows where the bar is hidden. They
    // depend on the state alone, so state none still gives "updateAvailable" with an empty action.
    void bar_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<bool>("launching");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("later");
        QTest::newRow("ready") << State::ready << false << false << true << "updateAvailable"
                               << "now" << true;
        QTest::newRow("available") << State::available << false << false << true << "updateAvailable"
                                   << "download" << true;
        QTest::newRow("failed") << State::failed << false << false << true << "updateFailed"
                                << "retry" << true;
        // While installing there is nothing to press: the action is empty and later is false,
        // although the bar is shown.
        QTest::newRow("installing: no button") << State::installing << false << false << true << "updating"
                                               << "" << false;
        QTest::newRow("none") << State::none << false << false << false << "updateAvailable"
                              << "" << true;
        QTest::newRow("downloading") << State::downloading << false << false << false << "updateAvailable"
                                     << "" << true;
        // Dismissing only hides the bar. The message and the "now" action are the same as in the
        // first row.
        QTest::newRow("after later") << State::ready << true << false << false << "updateAvailable"
                                     << "now" << true;
        // Same state as the installing row, but the launch flag hides the bar, because the cover
        // already tells the user about the update.
        QTest::newRow("under the launch cover") << State::installing << false << true << false << "updating"
                                                << "" << false;
    }
    void bar()
    {
        QFETCH(State, state);
        QFETCH(bool, dismissed);
        QFETCH(bool, launching);
        auto update = controller();
        inside(*update)->state = state;
        inside(*update)->dismissed = dismissed;
        inside(*update)->launching = launching;
        // QTEST compares the result with the named column of the current row, so the column's type
        // must be the function's return type.
        QTEST(Look::barShown(*update), "shown");
        QTEST(Look::barMessageKey(*update), "message");
        QTEST(Look::barAction(*update), "action");
        QTEST(Look::barLater(*update), "later");
    }

    // The limit is 520 times the scale, and the limit itself still counts as a row. At scale 2,
    // 1040 is a row while 1039, one unit short, is not; at 1.5 the limit is 780.
    void barIsRow_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("row");
        QTest::newRow("520 at 1") << 520.0 << 1.0 << true;
        QTest::newRow("519 at 1") << 519.0 << 1.0 << false;
        QTest::newRow("1040 at 2") << 1040.0 << 2.0 << true;
        QTest::newRow("1039 at 2") << 1039.0 << 2.0 << false;
        QTest::newRow("780 at 1.5") << 780.0 << 1.5 << true;
    }
    void barIsRow()
    {
        QFETCH(double, width);
        QFETCH(double, scale);
        QTEST(Look::barIsRow(width, scale), "row");
    }

    // The steps build on each other: no cover at first, then "required" once a required version is
    // set.
    void cover()
    {
        auto update = controller();
        QCOMPARE(Look::coverOf(update.get()), QString());
        inside(*update)->requiredVersion = "0.1.1";
        QCOMPARE(Look::coverOf(update.get()), QStringLiteral("required"));
        // The required version is still set here, so this shows that the launch cover wins when
        // both apply.
        inside(*update)->launching = true;
        QCOMPARE(Look::coverOf(update.get()), QStringLiteral("launch"));
        // A null controller is accepted and means no cover.
        QCOMPARE(Look::coverOf(nullptr), QString());
    }

    // With an unknown source, the build number is looked at before the platform flag: build 0
    // gives ask with the flag on or off, and only from build 1 does the flag choose between
    // install and package.
    void wayOf_data()
    {
        QTest::addColumn<CorvatInstallSource>("source");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<QString>("packageId");
        QTest::addColumn<UpdateWay>("way");
        QTest::addColumn<bool>("windowsInstallers");
        QTest::newRow("the Windows build")
            << CorvatInstallSource::unknown << qint64(17) << "" << UpdateWay::install << true;
        QTest::newRow("the Linux build") << CorvatInstallSource::unknown << qint64(17) << "" << UpdateWay::package
                                         << false;
        QTest::newRow("Linux, build below 1")
            << CorvatInstallSource::unknown << qint64(0) << "" << UpdateWay::ask << false;
        QTest::newRow("build below 1") << CorvatInstallSource::unknown << qint64(0) << "" << UpdateWay::ask << true;
        QTest::newRow("Google Play") << CorvatInstallSource::googlePlay << qint64(17) << "kz.tarvo" << UpdateWay::play
                                     << true;
        // Without a package id there is no store page to name, so the source is passed over and
        // the Windows flag decides, giving install.
        QTest::newRow("Google Play without a package")
            << CorvatInstallSource::googlePlay << qint64(17) << "" << UpdateWay::install << true;
        QTest::newRow("App Store") << CorvatInstallSource::appStore << qint64(17) << "" << UpdateWay::appStore << true;
        QTest::newRow("TestFlight") << CorvatInstallSource::testFlight << qint64(17) << "" << UpdateWay::testFlight
                                    << true;
        QTest::newRow("App Tester") << CorvatInstallSource::appTester << qint64(17) << "" << UpdateWay::android << true;
        QTest::newRow("by hand") << CorvatInstallSource::server << qint64(17) << "" << UpdateWay::server << true;
        // A build below 1 overrides the server source as well: the same source gives server at
        // build 17.
        QTest::newRow("by hand, build 0") << CorvatInstallSource::server << qint64(0) << "" << UpdateWay::ask << true;
    }
    void wayOf()
    {
        QFETCH(CorvatInstallSource, source);
        QFETCH(qint64, build);
        QFETCH(QString, packageId);
        QFETCH(bool, windowsInstallers);
        auto update = controller(build, source, packageId, windowsInstallers);
        QTEST(Look::wayOf(*update), "way");
    }

    // The first two parts are the same in every row. The state can add a third one after them, and
    // the two enabled flags follow from the state and the check in progress.
    void requiredOnWindows_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<bool>("installEnabled");
        QTest::addColumn<bool>("checkEnabled");
        const QStringList base{"update-required-text", "update-versions"};
        QTest::newRow("idle") << State::none << false << base << true << true;
        QTest::newRow("ready") << State::ready << false << base << true << true;
        // Both buttons are off while a download runs, so the user can't start a second one or a
        // new check over it.
        QTest::newRow("downloading disables both")
            << State::downloading << false << (base + QStringList{"update-progress+progress"}) << false << false;
        QTest::newRow("installing") << State::installing << false << (base + QStringList{"update-progress+progress"})
                                    << false << false;
        // A failure adds its text but leaves both buttons on, so the user can try again from the
        // same screen.
        QTest::newRow("after a failure") << State::failed << false << (base + QStringList{"update-download-failed"})
                                         << true << true;
        // A running check disables only the check button. Installing stays possible, and no extra
        // part appears.
        QTest::newRow("checking") << State::none << true << base << true << false;
    }
    void requiredOnWindows()
    {
        QFETCH(State, state);
        QFETCH(bool, checking);
        QFETCH(QStringList, parts);
        QFETCH(bool, installEnabled);
        QFETCH(bool, checkEnabled);
        auto update = controller();
        inside(*update)->requiredVersion = "0.2.0";
        inside(*update)->state = state;
        inside(*update)->checking = checking;
        const QList<Look::Part> made = Look::requiredParts(*update, ru);
        QCOMPARE(keysOf(made), parts);
        // Indexing is in bounds because a failed key comparison above would already have left the
        // function. The text combines the controller's own version with the required one set here.
        QCOMPARE(made.at(1).text, QStringLiteral("Сейчас версия 0.1.0, нужна 0.2.0 или новее"));
        // Downloading and installing share one part key, so only the text tells them apart. The
        // part is the last one in both states.
        if (state == State::downloading)
            QCOMPARE(made.last().text, QStringLiteral("Скачиваем новую версию"));
        if (state == State::installing)
            QCOMPARE(made.last().text, QStringLiteral("Обновляем"));
        const QList<Look::Action> actions = Look::requiredActions(*update, ru);
        QCOMPARE(actions.size(), 2);
        // The expected action is wrapped in parentheses because the preprocessor would otherwise
        // split the braces at their commas into separate macro arguments. The size check before
        // this keeps both at() calls in range.
        QCOMPARE(actions.at(0), (Look::Action{"update-install", "Обновить", "main", installEnabled, "install"}));
        QCOMPARE(actions.at(1),
                 (Look::Action{"update-check", "Проверить ещё раз", "secondary", checkEnabled, "checkAgain"}));
    }

    // Here the second part tells the user how to update instead of listing versions. The check
    // button is the main one only when there is nothing else to press; next to a download or store
    // button it becomes secondary.
    void requiredOtherWays_data()
    {
        QTest::addColumn<CorvatInstallSource>("source");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<bool>("storeFailed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("lastPart");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("windowsInstallers");
        QTest::newRow("ask") << CorvatInstallSource::unknown << qint64(0) << false
                             << "Попросите администратора поставить новую версию"
                             << "update-how" << QStringList{"update-check:main"} << true;
        // The only difference from the Windows case is the flag: build 17 and an unknown source,
        // but with Windows installers off, so the text names the package and no install button is
        // offered.
        QTest::newRow("the Linux package")
            << CorvatInstallSource::unknown << qint64(17) << false
            << "Новая версия ставится пакетом tarvo-checkin. Попросите администратора обновить пакет на этом компьютере"
            << "update-how" << QStringList{"update-check:main"} << false;
        QTest::newRow("by hand") << CorvatInstallSource::server << qint64(17) << false
                                 << "Скачайте новую версию и установите её. Потом вернитесь сюда"
                                 << "update-how" << QStringList{"update-download:main", "update-check:secondary"}
                                 << true;
        // The failure text is added after the instructions rather than replacing them, and the
        // store button stays so that opening can be tried again.
        QTest::newRow("TestFlight, failed to open")
            << CorvatInstallSource::testFlight << qint64(17) << true
            << "Откройте приложение TestFlight и обновите это приложение там. "
               "Потом вернитесь сюда"
            << "update-store-failed" << QStringList{"update-store:main", "update-check:secondary"} << true;
        // storeFailed is set here too, but this way has no store button, so the flag must not add
        // a failure part and the instructions remain last.
        QTest::newRow("App Tester") << CorvatInstallSource::appTester << qint64(17) << true
                                    << "Откройте приложение App Tester и обновите это приложение там. Потом "
                                       "вернитесь сюда"
                                    << "update-how" << QStringList{"update-check:main"} << true;
    }
    void requiredOtherWays()
    {
        QFETCH(CorvatInstallSource, source);
        QFETCH(qint64, build);
        QFETCH(bool, storeFailed);
        QFETCH(QString, how);
        QFETCH(QString, lastPart);
        QFETCH(QStringList, actions);
        QFETCH(bool, windowsInstallers);
        // The package id stays empty, so a Google Play row could not reach the play way through
        // this test.
        auto update = controller(build, source, {}, windowsInstallers);
        inside(*update)->storeFailed = storeFailed;
        const QList<Look::Part> parts = Look::requiredParts(*update, ru);
        QCOMPARE(parts.first().key, QStringLiteral("update-required-text"));
        QCOMPARE(parts.at(1), (Look::Part{"update-how", how}));
        QCOMPARE(parts.last().key, lastPart);
        // The expected text names TestFlight, so a row for a failed opening of another store would
        // need its own text here.
        if (lastPart == "update-store-failed")
            QCOMPARE(parts.last().text,
                     QStringLiteral("Не получилось открыть TestFlight. Откройте его сами и обновите приложение там"));
        QStringList made;
        // Only key and kind are compared, for example "update-check:main". Labels and enabled
        // flags of these buttons are not covered by this test.
        for (const auto &action : Look::requiredActions(*update, ru))
            made.append(action.key + ":" + action.kind);
        QCOMPARE(made, actions);
    }

    // The version line comes last. It names the build only from 1 up, and it is left out
    // altogether when there is no controller.
    void aboutLines_data()
    {
        QTest::addColumn<qint64>("build");
        QTest::addColumn<bool>("inScope");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("with the scope") << qint64(17) << true
                                        << QStringList{"Филиал=Абая 12", "Точка=Касса 1", "Версия=0.1.0, сборка 17"};
        QTest::newRow("build below 1") << qint64(0) << true
                                       << QStringList{"Филиал=Абая 12", "Точка=Касса 1", "Версия=0.1.0"};
        // 123456789012 is larger than the 4294967295 that 32 bits can hold, so narrowing the build
        // anywhere on the way to the text would change its digits.
        QTest::newRow("build past 32 bits")
            << qint64(123456789012) << true
            << QStringList{"Филиал=Абая 12", "Точка=Касса 1", "Версия=0.1.0, сборка 123456789012"};
        QTest::newRow("without a scope") << qint64(17) << false << QStringList{"Филиал=Абая 12", "Точка=Касса 1"};
    }
    void aboutLines()
    {
        QFETCH(qint64, build);
        QFETCH(bool, inScope);
        QFETCH(QStringList, lines);
        auto update = controller(build);
        // Four rows go in and two come out: the value without content and the one of only blanks
        // and a tab are dropped, while "  Абая 12 " is trimmed to "Абая 12". The order of the
        // remaining rows is kept.
        const QList<Look::Row> rows{{"Филиал", QStringLiteral("  Абая 12 ")},
                                    {"Сервер", std::nullopt},
                                    {"Сеть", QStringLiteral(" \t ")},
                                    {"Точка", QStringLiteral("Касса 1")}};
        QStringList made;
        // The null pointer stands for an about box shown with no updater around it, which has to
        // work without a version line.
        for (const auto &[label, value] : Look::aboutLines(rows, inScope ? update.get() : nullptr, ru))
            made.append(label + "=" + value);
        QCOMPARE(made, lines);
    }

    // The limit is 340 times the scale, and the limit itself is not stacked. At 1.5 that is 510,
    // so 509 stacks. The result has the opposite sense of barIsRow: true means the narrow layout.
    void aboutStacked_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("340 at 1") << 340.0 << 1.0 << false;
        QTest::newRow("339 at 1") << 339.0 << 1.0 << true;
        QTest::newRow("510 at 1.5") << 510.0 << 1.5 << false;
        QTest::newRow("509 at 1.5") << 509.0 << 1.5 << true;
    }
    void aboutStacked()
    {
        QFETCH(double, width);
        QFETCH(double, scale);
        QTEST(Look::aboutStacked(width, scale), "stacked");
    }
};

QTEST_GUILESS_MAIN(TestUpdateLook)
#include "tst_update_look.moc"
