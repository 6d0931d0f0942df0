/*
 * Drives the update interface from a controller whose state is written directly, then checks which
 * items a loaded QML scene shows, where they sit and what they say. The usual path is: a fresh
 * controller from init(), load() to bind it into the scene, set() to put it in a state, settle(),
 * then lookups by objectName. One test skips QML and counts the view-model's signals instead.
 * Language, theme, text scale and reduced motion live in process-wide singletons, so init() and
 * cleanup() put back what a test may change. Several tests also save pictures for a person to look
 * at.
 */
#include "MemoryStores.h"
#include "QmlScene.h"

#include "i18n/CorvatLanguage.h"
#include "theme/CorvatMotionState.h"
#include "theme/CorvatTheme.h"
#include "platform/SharedPreferencesThemeStore.h"
#include "update/CorvatUpdate.h"
#include "update/CorvatUpdate_p.h"
#include "update/CorvatUpdateViewModel.h"
#include "widgets/CorvatModals.h"
#include "widgets/CorvatSharedTexts.h"
#include "widgets/CorvatTextScale.h"

#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

using State = CorvatUpdate::State;

namespace {

// The controller's inside: its settings, its steps and what it keeps.
CorvatUpdatePrivate *inside(CorvatUpdate &update)
{
    // Gives the tests the private setters, so a state such as failed or installing is written
    // straight in, with no check or download run to reach it.
    return CorvatUpdatePrivate::get(&update);
}

// A window with the scope around a screen that has a text field, a button and a
// component for a sheet.
const char *const kScope = R"(
import QtQuick
import Corvat
Rectangle {
    id: page
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    color: CorvatTheme.neutrals.canvas
    property alias sheet: sheetComponent
    CorvatUpdateScope {
        objectName: "scope"
        anchors.fill: parent
        update: theUpdate
        Rectangle {
            objectName: "screen"
            anchors.fill: parent
            color: CorvatTheme.neutrals.canvas
            Column {
                x: 24; y: 24; spacing: 12
                CorvatTextField { objectName: "field"; width: 300; text: "Касса 1" }
                CorvatButton { objectName: "screenButton"; label: "Настройки"; wide: false }
                CorvatAboutCard {
                    objectName: "about"
                    width: 420
                    title: CorvatSharedTexts.t.aboutTitle
                    rows: [[CorvatSharedTexts.t.aboutBranch, " Абая 12 "], [CorvatSharedTexts.t.aboutDevice, "Касса 1"],
                           ["Сервер", "  "]]
                }
            }
        }
    }
    Component {
        id: sheetComponent
        CorvatDeviceAccountDeletionSheet {}
    }
}
)";

bool visibleItem(const QmlScene &scene, const QString &name)
{
    // False both for an item that does not exist and for one that is hidden, itself or through a
    // parent. A negated check therefore passes whether the QML unloads the item or only hides it;
    // tests that care about the difference use find() itself.
    const QQuickItem *item = scene.find(name);
    return item && item->isVisible();
}

bool insideOf(const QQuickItem *item, const QQuickItem *ancestor)
{
    // Climbs the visual parents, starting with the item itself, so an item counts as inside
    // itself. A null item gives false, which lets the focus checks pass when nothing in the window
    // has focus.
    for (; item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, not just every test function, so each
// row gets its own controller. Scenes are locals of the test functions and are gone before
// cleanup() deletes the controller they point to.
class TestUpdateQml : public QObject {
    Q_OBJECT

    MemoryPrefsStore prefs;
    // Keeps a pointer to prefs, so it has to stay declared after it: members are destroyed in
    // reverse order, and the language and controller below go before both.
    SharedPreferencesThemeStore store{&prefs};
    std::unique_ptr<CorvatLanguage> language;
    std::unique_ptr<CorvatUpdate> update;

    void useLanguage(const QString &code)
    {
        // The new language is handed to the shared texts while the old one is still alive, and
        // only then does the assignment delete the old one. The other way round would leave the
        // singleton holding a deleted object for a moment. The singleton gets a raw pointer; the
        // fixture stays the owner.
        auto next = std::make_unique<CorvatLanguage>(&store, code);
        CorvatSharedTexts::instance()->setLanguage(next.get());
        language = std::move(next);
    }
    static void useTheme(bool dark)
    {
        CorvatTheme::instance()->setTheme(corvatTheme(
            BrandPalette::corvat(), dark ? CorvatColors::Brightness::dark : CorvatColors::Brightness::light));
    }
    void set(State state, bool dismissed = false, bool launching = false)
    {
        // State goes last, so whatever reacts to its change already finds the two flags settled.
        // The defaults also matter: a plain set(State::ready) clears dismissed and launching, so a
        // test that wants to keep a dismissal must pass it again. The required version and the
        // server environment are left as they were.
        inside(*update)->setDismissed(dismissed);
        inside(*update)->setLaunching(launching);
        inside(*update)->setState(state);
    }
    bool load(QmlScene &scene, QSize size = {1280, 800})
    {
        // Must come before loadText(): the QML binds its scope to theUpdate while it is being
        // created. The context holds a bare pointer, so the controller has to outlive the scene.
        scene.engine().rootContext()->setContextProperty(QStringLiteral("theUpdate"), update.get());
        return scene.loadText(kScope, size);
    }

private slots:
    void initTestCase()
    {
        // Set once for the whole run, as no test turns motion back on. Russian is the base
        // language here, because expected messages and some object names are written in it.
        CorvatMotionState::instance()->setReduced(true);
        useLanguage(QStringLiteral("ru"));
    }
    void init()
    {
        // Version 0.1.0 and build 17 are the values the tests later look for in the texts, as in
        // "0.1.0, сборка 17". Changing them here means changing those strings too.
        update = std::make_unique<CorvatUpdate>([] { return std::optional<QString>(); }, QStringLiteral("0.1.0"), 17,
                                                CorvatInstallSource::unknown, QString(), nullptr);
        // The renders test switches this off for one picture and back on again; the other tests
        // run with it on.
        inside(*update)->windowsInstallers = true;
        // Theme and text scale are shared by the process, so a dark render row or a test at scale
        // 2 would otherwise leak into the next one.
        useTheme(false);
        CorvatTextScale::instance()->setValue(1.0);
    }
    void cleanup()
    {
        // Runs even when a check failed halfway, so a test that stopped in Kazakh does not upset
        // later comparisons with Russian text. The reset below does nothing if the test has
        // already deleted the controller.
        useLanguage(QStringLiteral("ru"));
        update.reset();
    }

    void bar_data()
    {
        // An empty message means that no bar is expected at all; an empty button means that none
        // of the three action buttons may show. The installing row has a message but no button,
        // and the dismissed row has neither.
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("later");
        QTest::addColumn<QString>("message");
        QTest::newRow("ready") << State::ready << false << "update-now" << true << "Есть обновление";
        QTest::newRow("failed") << State::failed << false << "update-retry" << true
                                << "Не получилось обновить. Попробуйте позже";
        QTest::newRow("available") << State::available << false << "update-download" << true << "Есть обновление";
        QTest::newRow("installing") << State::installing << false << "" << false << "Обновляем";
        QTest::newRow("after later") << State::ready << true << "" << false << "";
    }
    void bar()
    {
        QFETCH(State, state);
        QFETCH(bool, dismissed);
        QFETCH(QString, button);
        QFETCH(bool, later);
        QFETCH(QString, message);
        QmlScene scene;
        QVERIFY2(load(scene), qPrintable(scene.errors()));
        // A new controller shows no bar, so whatever appears later comes from the state set below.
        QVERIFY(!visibleItem(scene, "update-bar"));
        set(state, dismissed);
        scene.settle();
        QCOMPARE(visibleItem(scene, "update-bar"), !message.isEmpty());
        if (message.isEmpty()) {
            // Being hidden is not enough: the bar must also give up its height, or an empty strip
            // would stay above the screens.
            QCOMPARE(scene.find("update-bar")->height(), 0.0);
            return;
        }
        QCOMPARE(scene.find("update-message")->property("text").toString(), message);
        // Checks all three buttons, not only the expected one. For the ready row update-now must
        // be visible and the other two not; for installing the empty name matches none, so all
        // three must be hidden.
        for (const QString name : {"update-now", "update-retry", "update-download"})
            QCOMPARE(visibleItem(scene, name), name == button);
        QCOMPARE(visibleItem(scene, "update-later"), later);
        QCOMPARE(visibleItem(scene, "update-bar-progress"), state == State::installing);
        // The screens take the height the bar leaves.
        const QQuickItem *barItem = scene.find("update-bar");
        const QQuickItem *content = scene.find("update-scope-content");
        // The content starts exactly where the bar ends, so a bar laid over the screens would fail
        // here with a top of 0.
        QCOMPARE(content->mapToScene({0, 0}).y(), barItem->height());
    }

    void laterHidesTheBarForTheRun()
    {
        QmlScene scene;
        QVERIFY2(load(scene), qPrintable(scene.errors()));
        set(State::ready);
        scene.settle();
        QQuickItem *laterButton = scene.find("update-later");
        // A real click at the button's centre, converted to window coordinates, so it also proves
        // that nothing lies over the button.
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {},
                          laterButton->mapToScene({laterButton->width() / 2, laterButton->height() / 2}).toPoint());
        QTRY_VERIFY(update->dismissed());
        QTRY_VERIFY(!visibleItem(scene, "update-bar"));
        // A newer download later, or a failure, does not bring it back.
        set(State::failed, true);
        // The failure was set with dismissed passed as true, since the default argument of set()
        // would have cleared the dismissal the click made.
        scene.settle();
        QVERIFY(!visibleItem(scene, "update-bar"));
        // The required screen still comes.
        inside(*update)->setRequiredVersion(QStringLiteral("0.2.0"));
        // The dismissal is still in force at this point: it silences the bar but must not hold
        // back the required screen.
        QTRY_VERIFY(visibleItem(scene, "update-required"));
    }

    void barTakesTwoLinesWhenNarrow_data()
    {
        // The two widths stand on either side of the point where the layout changes at scale 2: at
        // 1040 message and button share a line, at 1000 the button drops below. A change to the
        // bar's paddings or texts can move that point out of the range.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("twoLines");
        QTest::newRow("1040 at scale 2") << 1040 << false;
        QTest::newRow("1000 at scale 2") << 1000 << true;
    }
    void barTakesTwoLinesWhenNarrow()
    {
        QFETCH(int, width);
        QFETCH(bool, twoLines);
        // Set before the scene loads, so the first layout is already made at the large scale.
        // init() returns it to 1.0 for the next row.
        CorvatTextScale::instance()->setValue(2.0);
        QmlScene scene;
        QVERIFY2(load(scene, {width, 700}), qPrintable(scene.errors()));
        set(State::ready);
        scene.settle();
        QVERIFY(scene.savePng(QStringLiteral("update-bar-scale2-%1").arg(width), scene.find("update-bar")));
        const QQuickItem *message = scene.find("update-message");
        const QQuickItem *now = scene.find("update-now");
        const double messageBottom = message->mapToScene({0, message->height()}).y();
        const double buttonTop = now->mapToScene({0, 0}).y();
        // On one line the button's top lies above the message's bottom edge, so the comparison is
        // false; on two lines it starts at or below that edge.
        QCOMPARE(buttonTop >= messageBottom, twoLines);
        // The right edge of the later button must be within 20 pixels of the window's: past 980 in
        // a window 1000 wide.
        if (twoLines) // aligned to the end
            QVERIFY(scene.find("update-later")->mapToScene({scene.find("update-later")->width(), 0}).x() > width - 20);
    }

    void coverKeepsTheScreensButNothingReachesThem()
    {
        QmlScene scene;
        QVERIFY2(load(scene), qPrintable(scene.errors()));
        QQuickItem *field = scene.find("field");
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());
        // Differs from the "Касса 1" written in the QML, so a screen that was destroyed and built
        // again under the cover would show the old text and fail the check at the end.
        field->setProperty("text", QStringLiteral("Касса 2"));
        // A sheet open over the screens.
        QQuickItem *route =
            CorvatModals::openSheet(scene.root(), qvariant_cast<QQmlComponent *>(scene.root()->property("sheet")));
        QVERIFY(route);
        scene.settle(100);
        QVERIFY(visibleItem(scene, "deleteAccountClose") || route->isVisible());

        set(State::installing, false, true);
        scene.settle();
        QQuickItem *cover = scene.find("update-launch");
        QVERIFY(cover && cover->isVisible());
        // The sheet is hidden but must stay alive: the same pointer is read again once the cover
        // has gone.
        QVERIFY(!route->isVisible());
        QVERIFY(!scene.find("screen")->isVisible());
        // Keyboard focus cannot reach the screens or the sheet under the cover.
        for (int i = 0; i < 8; ++i) {
            // Checked after each of eight presses, so that focus passing through a covered item on
            // its way round is caught too, not just where it ends up.
            QTest::keyClick(&scene.window(), Qt::Key_Tab);
            const QQuickItem *focused = scene.window().activeFocusItem();
            QVERIFY(!insideOf(focused, scene.find("screen")));
            QVERIFY(!insideOf(focused, route));
        }
        QVERIFY(!field->hasActiveFocus());
        QVERIFY(scene.savePng(QStringLiteral("update-launch-cover")));

        // The cover goes: the screens and the sheet are back as they were.
        inside(*update)->setLaunching(false);
        set(State::ready);
        scene.settle();
        QVERIFY(scene.find("screen")->isVisible());
        QVERIFY(route->isVisible());
        QCOMPARE(field->property("text").toString(), QStringLiteral("Касса 2"));
        // Here the cover must be gone from the scene, not merely invisible, while the screens and
        // the sheet were only hidden and come back.
        QVERIFY(!scene.find("update-launch"));
    }

    void requiredScreenWhileDownloading()
    {
        QmlScene scene;
        QVERIFY2(load(scene), qPrintable(scene.errors()));
        inside(*update)->setRequiredVersion(QStringLiteral("0.2.0"));
        set(State::downloading);
        scene.settle();
        auto *required = QmlScene::findIn(scene.window().contentItem(), "update-required");
        QVERIFY(required && required->isVisible());
        // The text joins the running version, given to the controller in init(), with the required
        // one set above.
        QCOMPARE(QmlScene::findIn(scene.window().contentItem(), "update-versions")->property("text").toString(),
                 QStringLiteral("Сейчас версия 0.1.0, нужна 0.2.0 или новее"));
        QVERIFY(QmlScene::findIn(scene.window().contentItem(), "update-progress")->isVisible());
        // While the download runs the screen stays up with its progress, but neither installing
        // nor a new check can be started from it.
        QVERIFY(!QmlScene::findIn(scene.window().contentItem(), "update-install")->isEnabled());
        QVERIFY(!QmlScene::findIn(scene.window().contentItem(), "update-check")->isEnabled());

        // The block lifted by a check: it goes.
        inside(*update)->setRequiredVersion(std::nullopt);
        set(State::none);
        // An absent required version, not an empty string, is what lifts the block.
        scene.settle();
        QVERIFY(!QmlScene::findIn(scene.window().contentItem(), "update-required"));
        QVERIFY(scene.find("screen")->isVisible());
    }

    // The view-model announces a group only when what it gives changes: the bar's
    // bindings are not woken by the test-server word, nor the cover's by the bar, and a
    // value set again wakes nothing.
    void viewModelAnnouncesOnlyWhatChanged()
    {
        CorvatUpdateViewModel look;
        // One spy for each notify signal of the view-model, so a binding woken without need shows
        // up as an extra count.
        QSignalSpy cover(&look, &CorvatUpdateViewModel::coverChanged);
        QSignalSpy testServer(&look, &CorvatUpdateViewModel::testServerChanged);
        QSignalSpy bar(&look, &CorvatUpdateViewModel::barChanged);
        QSignalSpy required(&look, &CorvatUpdateViewModel::requiredChanged);
        QSignalSpy version(&look, &CorvatUpdateViewModel::versionLineChanged);
        // The order of this list is the key to the expected lists below: cover, test server, bar,
        // required, version line. {1, 0, 0, 1, 0} thus means one cover signal and one required
        // signal. Counts add up until reset().
        const auto counts = [&] {
            return QList<qsizetype>{cover.count(), testServer.count(), bar.count(), required.count(), version.count()};
        };
        const auto reset = [&] {
            for (QSignalSpy *spy : {&cover, &testServer, &bar, &required, &version})
                spy->clear();
        };

        // Attaching the controller may itself announce groups, so the counts are cleared before
        // the first measured change.
        look.setUpdate(update.get());
        QCOMPARE(look.versionLine().value("value").toString(), QStringLiteral("0.1.0, сборка 17"));
        QCOMPARE(look.cover(), QString());
        reset();

        inside(*update)->setServerEnvironment(QStringLiteral("staging"));
        QVERIFY(look.testServer());
        QCOMPARE(counts(), (QList<qsizetype>{0, 1, 0, 0, 0}));
        // The counts are not cleared in between, so the 1 is still the one from staging. Both
        // words mean a test server, the answer stays true and no second signal may come.
        inside(*update)->setServerEnvironment(QStringLiteral("development"));
        QCOMPARE(counts(), (QList<qsizetype>{0, 1, 0, 0, 0}));
        reset();

        inside(*update)->setState(State::ready);
        QVERIFY(look.barShown());
        QCOMPARE(look.barAction(), QStringLiteral("now"));
        QCOMPARE(counts(), (QList<qsizetype>{0, 0, 1, 0, 0}));
        reset();

        // The state is still ready from the step above, yet the bar's count must stay at 0: only
        // the cover and the required group change.
        inside(*update)->setRequiredVersion(QStringLiteral("0.2.0"));
        QCOMPARE(look.cover(), QStringLiteral("required"));
        // value(1) on a list that is too short gives an empty QVariant, so a missing part fails
        // the comparison instead of crashing.
        QCOMPARE(look.requiredParts().value(1).toMap().value("text").toString(),
                 QStringLiteral("Сейчас версия 0.1.0, нужна 0.2.0 или новее"));
        QCOMPARE(counts(), (QList<qsizetype>{1, 0, 0, 1, 0}));
        reset();
        inside(*update)->setRequiredVersion(QStringLiteral("0.2.0"));
        QCOMPARE(counts(), (QList<qsizetype>{0, 0, 0, 0, 0}));

        // Another language: the texts, not the cover nor the bar's keys.
        useLanguage(QStringLiteral("kk"));
        // Only the groups that carry translated text are announced. The cover and the bar give
        // language-free keys, such as "required" and "now", so their bindings sleep through the
        // change.
        QCOMPARE(counts(), (QList<qsizetype>{0, 0, 0, 1, 1}));
        QCOMPARE(look.versionLine().value("label").toString(), CorvatSharedTexts::instance()->strings().aboutVersion());
        reset();

        // The controller gone: nothing to show.
        update.reset();
        // The view-model outlives its controller here and must fall back to empty values. Every
        // group had something to lose, namely the required cover, the development server, the
        // ready bar, the required parts and the version line, so each signal comes exactly once.
        QCOMPARE(look.cover(), QString());
        QVERIFY(!look.barShown() && !look.testServer());
        QVERIFY(look.requiredParts().isEmpty() && look.versionLine().isEmpty());
        QCOMPARE(counts(), (QList<qsizetype>{1, 1, 1, 1, 1}));
    }

    void testServerBar()
    {
        QmlScene scene;
        QVERIFY2(load(scene), qPrintable(scene.errors()));
        QVERIFY(!visibleItem(scene, "test-server-bar"));
        inside(*update)->setServerEnvironment(QStringLiteral("staging"));
        set(State::ready);
        scene.settle();
        QVERIFY(visibleItem(scene, "test-server-bar"));
        // Above the update bar.
        QVERIFY(scene.find("test-server-bar")->mapToScene({0, 0}).y()
                < scene.find("update-bar")->mapToScene({0, 0}).y());
        // Production counts as no test server, the opposite of the staging and development words.
        inside(*update)->setServerEnvironment(QStringLiteral("production"));
        scene.settle();
        QVERIFY(!visibleItem(scene, "test-server-bar"));
    }

    void aboutCard()
    {
        QmlScene scene;
        QVERIFY2(load(scene), qPrintable(scene.errors()));
        // This row is not among those given in the QML; it comes from the controller of the scope
        // around the card. Object names are "about-" plus the row's label, so these lookups work
        // only in Russian.
        QCOMPARE(scene.find("about-Версия")->property("text").toString(), QStringLiteral("0.1.0, сборка 17"));
        // The QML passes this value with a space at each end, and the card must trim it. The
        // "Сервер" row has only spaces for its value, so it is left out altogether.
        QCOMPARE(scene.find("about-Филиал")->property("text").toString(), QStringLiteral("Абая 12"));
        QVERIFY(!scene.find("about-Сервер"));

        // Without a scope above: only the given rows.
        QmlScene alone;
        QVERIFY2(alone.loadText(R"(
import QtQuick
import Corvat
CorvatAboutCard { width: 420; title: "О точке"; rows: [["Филиал", "Абая 12"]] }
)"),
                 qPrintable(alone.errors()));
        QVERIFY(alone.find("about-Филиал"));
        QVERIFY(!alone.find("about-Версия"));
    }

    void aboutCardStacksWhenNarrow_data()
    {
        // As with the bar, the widths bracket the change of layout: at text scale 1.5 a card 510
        // wide keeps label and value side by side, and one 500 wide stacks them.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("510 at 1.5") << 510 << false;
        QTest::newRow("500 at 1.5") << 500 << true;
    }
    void aboutCardStacksWhenNarrow()
    {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        CorvatTextScale::instance()->setValue(1.5);
        QmlScene scene;
        QVERIFY2(scene.loadText(QStringLiteral(R"(
import QtQuick
import Corvat
CorvatAboutCard { width: %1; title: "О точке"; rows: [["Филиал", "Абая 12"], ["Точка", "Касса 1"]] }
)")
                                    .arg(width)
                                    .toUtf8()),
                 qPrintable(scene.errors()));
        const QQuickItem *value = scene.find("about-Филиал");
        // Relies on the card's structure: the label must be the first visual child of the item
        // that holds the value. Rearranging that row in the QML means adapting this lookup.
        const QQuickItem *label = value->parentItem()->childItems().first();
        QCOMPARE(value->mapToScene({0, 0}).y() > label->mapToScene({0, 0}).y(), stacked);
        QVERIFY(scene.savePng(QStringLiteral("about-card-scale1.5-%1").arg(width)));
    }

    void deletionSheet()
    {
        QmlScene scene;
        QVERIFY2(load(scene), qPrintable(scene.errors()));
        QQuickItem *route =
            CorvatModals::openSheet(scene.root(), qvariant_cast<QQmlComponent *>(scene.root()->property("sheet")));
        QVERIFY(route);
        // The signal is named by string because QQuickItem, the type known here, does not declare
        // it; it is looked up at run time. The spy has to exist before the click, or the signal
        // would be missed.
        QSignalSpy closed(route, SIGNAL(closed(QVariant)));
        scene.settle(300);
        auto *text = route->findChild<QQuickItem *>("deleteAccountDevice");
        // The sheet's text must name the «Удалить аккаунт» item in Russian, so this holds only
        // under the base language.
        QVERIFY(text && text->property("text").toString().contains("«Удалить аккаунт»"));
        QVERIFY(scene.savePng(QStringLiteral("account-deletion-sheet")));
        auto *close = route->findChild<QQuickItem *>("deleteAccountClose");
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {},
                          close->mapToScene({close->width() / 2, close->height() / 2}).toPoint());
        QTRY_COMPARE(closed.count(), 1);
    }

    // Renders to look at: the bar in each state, both covers and the about card, light
    // and dark, Russian and Kazakh, wide and narrow.
    void renders_data()
    {
        // Four rows at two window sizes, with nine pictures each: four bars, the about card, the
        // launch cover and three required screens, 72 files in all. The row's tag and the form are
        // part of each name, as in update-bar-ready-light-ru-wide.png, so no picture overwrites
        // another.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("lang");
        QTest::newRow("light-ru") << false << "ru";
        QTest::newRow("dark-ru") << true << "ru";
        QTest::newRow("light-kk") << false << "kk";
        QTest::newRow("dark-kk") << true << "kk";
    }
    void renders()
    {
        QFETCH(bool, dark);
        QFETCH(QString, lang);
        useTheme(dark);
        useLanguage(lang);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Both sizes use the same controller, since init() runs once for a row. What one pass
        // changes must therefore be undone before the next.
        for (const QSize size : {QSize(1280, 800), QSize(420, 860)}) {
            const QString form = size.width() > 1000 ? "wide" : "tall";
            QmlScene scene;
            QVERIFY2(load(scene, size), qPrintable(scene.errors()));
            const QList<std::pair<QString, State>> states{{"ready", State::ready},
                                                          {"available", State::available},
                                                          {"installing", State::installing},
                                                          {"failed", State::failed}};
            inside(*update)->setServerEnvironment(QStringLiteral("staging"));
            for (const auto &[name, state] : states) {
                set(state);
                scene.settle();
                QQuickItem *bars = scene.find("update-bar");
                // Cuts the window down to the strip from its top edge to 4 pixels below the update
                // bar. The staging environment is set, so the test-server bar above it is in the
                // picture as well.
                const QImage shot =
                    scene.grab().copy(0, 0, size.width(), int(bars->mapToScene({0, bars->height()}).y()) + 4);
                // save() reports failure by returning false, for instance when the directory does
                // not exist, so it is checked rather than ignored.
                QVERIFY(
                    shot.save(QmlScene::shotDir() + QStringLiteral("/update-bar-%1-%2-%3.png").arg(name, tag, form)));
            }
            inside(*update)->setServerEnvironment(std::nullopt);
            set(State::none);
            QVERIFY(scene.savePng(QStringLiteral("about-card-%1-%2").arg(tag, form), scene.find("about")));

            set(State::installing, false, true);
            scene.settle();
            QVERIFY(scene.savePng(QStringLiteral("update-launch-%1-%2").arg(tag, form)));

            inside(*update)->setLaunching(false);
            inside(*update)->setRequiredVersion(QStringLiteral("0.2.0"));
            set(State::failed);
            scene.settle();
            QVERIFY(scene.savePng(QStringLiteral("update-required-failed-%1-%2").arg(tag, form)));
            set(State::downloading);
            scene.settle();
            QVERIFY(scene.savePng(QStringLiteral("update-required-downloading-%1-%2").arg(tag, form)));
            // The Linux program: the package is the way out.
            inside(*update)->windowsInstallers = false;
            set(State::none);
            // windowsInstallers is a plain field and its assignment announces nothing; the change
            // of state from downloading to none comes after it, so what reacts to that change
            // already reads the new value.
            scene.settle();
            QVERIFY(QmlScene::findIn(scene.window().contentItem(), "update-how"));
            QVERIFY(scene.savePng(QStringLiteral("update-required-package-%1-%2").arg(tag, form)));
            // Put back for the second window size, which would otherwise start with the package
            // variant and a required version still set.
            inside(*update)->windowsInstallers = true;
            inside(*update)->setRequiredVersion(std::nullopt);
            set(State::none);
        }
    }
};

// Supplies main() with the application object and runs the private slots. The moc include after it
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestUpdateQml)
#include "tst_update_qml.moc"
