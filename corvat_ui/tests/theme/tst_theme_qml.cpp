/*
 * Loads small QML scenes that import Corvat and checks what the controls draw and how they move,
 * scroll and fade. Each test writes its scene as text, loads it through QmlScene, finds items by
 * objectName, then sends events or changes shared state and reads properties or pixels back. The
 * theme and the reduced motion switch are singletons shared by all the scenes, so init() resets
 * both before each test and each data row. Timing is handled in two ways: one test moves the
 * animation clock by hand, while the others wait in real time with limits.
 */
#include "QmlScene.h"

#include "theme/CorvatFonts.h"
#include "theme/CorvatMotionState.h"
#include "theme/CorvatTheme.h"
#include "theme/CorvatWheelScrollsAcross.h"

#include <QAnimationDriver>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTest>
#include <QWheelEvent>

namespace {

// Changes the theme of the whole process, not of one scene, so it acts on scenes loaded later and
// on bindings in a scene that is already loaded.
void useTheme(bool dark)
{
    CorvatTheme::instance()->setTheme(
        corvatTheme(BrandPalette::corvat(), dark ? CorvatColors::Brightness::dark : CorvatColors::Brightness::light));
}

// A mouse wheel turn (angle in eighths of a degree) or a trackpad swipe (pixels) over a
// point of the window.
void wheel(QQuickWindow &window, QPointF at, QPoint angle, QPoint pixels = {})
{
    // With pixels given the event is marked as synthesized by the system, as a trackpad's would
    // be. Without them it is a plain wheel that reports an angle alone.
    QWheelEvent event(at, window.mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false,
                      pixels.isNull() ? Qt::MouseEventNotSynthesized : Qt::MouseEventSynthesizedBySystem);
    // Delivered directly and not queued, so the handlers have run by the time this returns and
    // callers can check the effect on the next line.
    QGuiApplication::sendEvent(&window, &event);
}

// The result is in scene coordinates, so it stays right for an item nested in moved parents, and
// it can be passed to wheel() as it stands.
QPointF centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// One scene with the controls in the states worth looking at. The objectName values are the keys
// controls() uses to find items. The snack bar is shown for a minute and the tooltip without
// delay, so both are still up when the picture is taken.
const char *const kGallery = R"(
import QtQuick
import Corvat
Rectangle {
    width: 760
    height: column.height + 48
    color: CorvatTheme.neutrals.canvas
    Column {
        id: column
        x: 24; y: 24
        width: 712
        spacing: 16
        CorvatText { text: "Заголовок · Тақырып"; font: CorvatTheme.type.titleLarge.font }
        CorvatText { width: parent.width; wrapMode: Text.Wrap; color: CorvatTheme.neutrals.textSecondary
                     text: "Отсканируйте код приложением сотрудника. Қызметкер қосымшасымен кодты сканерлеңіз." }
        Row {
            spacing: 12
            CorvatStyledButton { objectName: "filled"; text: "Подключить" }
            CorvatStyledButton { objectName: "filledOff"; text: "Подключаем"; enabled: false }
            CorvatStyledButton { objectName: "outlined"; text: "Назад"; buttonStyle: CorvatTheme.outlinedButton }
            CorvatStyledButton { text: "Отключить"; backgroundColor: "#B42318"; foregroundColor: "white" }
            CorvatStyledButton { text: "Забыли пароль?"; buttonStyle: CorvatTheme.textButton }
        }
        Row {
            spacing: 12
            CorvatTextField { objectName: "hint"; width: 230; placeholderText: "Номер телефона" }
            CorvatTextField { objectName: "typed"; width: 230; text: "+7 707 123 45 67"; helperText: "Например, 192.168.1.5" }
            CorvatTextField { objectName: "error"; width: 230; text: "12345"; errorText: "Неверный код. Попробуйте ещё раз" }
        }
        Row {
            spacing: 12
            CorvatTextField { objectName: "focused"; width: 230; text: "Касса 1" }
            CorvatTextField { objectName: "disabled"; width: 230; text: "Касса 2"; enabled: false }
            CorvatSwitch { objectName: "switchOn"; checked: true; text: "Вкл" }
            CorvatSwitch { checked: false; text: "Выкл" }
        }
        CorvatProgressBar { objectName: "progress"; width: 300; thickness: 6; value: 0.6 }
        CorvatProgressBar { width: 300; indeterminate: true }
        CorvatDivider { width: parent.width }
        Row {
            spacing: 24
            CorvatTabularText { objectName: "clock"; text: "11:11"; font: CorvatTheme.font(64, 800); color: CorvatTheme.neutrals.textSecondary }
            CorvatTabularText { objectName: "clock2"; text: "00:08"; font: CorvatTheme.font(64, 800); color: CorvatTheme.neutrals.textSecondary }
            CorvatTabularText { anchors.bottom: parent.bottom; text: "Обновится через 7 секунд"; font: CorvatTheme.font(16); color: CorvatTheme.neutrals.textMuted }
        }
        Item {
            width: parent.width; height: 60
            Rectangle { id: tipAnchor; width: 10; height: 10; y: 44; x: 60; color: "transparent"
                CorvatToolTip { objectName: "tip"; text: "Показать пароль"; visible: true; delay: 0 } }
        }
        Item {
            width: parent.width; height: 70
            CorvatSnackBar { id: snack; objectName: "snack" }
            Component.onCompleted: snack.show("Скопировано", 60000)
        }
    }
}
)";

} // namespace

// Qt Quick's animation clock, moved by the test alone.
class SteppedAnimationDriver : public QAnimationDriver {
public:
    // Gives the animation clock back to Qt, so later tests run on real time again even if this one
    // stopped at a failed check.
    ~SteppedAnimationDriver() override { uninstall(); }
    // The time is moved first, because advance() makes the running animations read elapsed().
    void step(int ms)
    {
        m_elapsed += ms;
        advance();
    }
    // Replaces the driver's own time: without a step() no time passes for the animations, however
    // long the test takes.
    qint64 elapsed() const override { return m_elapsed; }

private:
    // Milliseconds stepped so far, counted from the construction of the driver.
    qint64 m_elapsed = 0;
};

// Tests change the shared theme and motion state freely and rely on init() for the next one. A new
// test should therefore set what it needs after init() and assume light colours with motion on.
class TestThemeQml : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each of its data rows. A failed check
    // returns from a test early, so resetting here is more reliable than restoring at the end of
    // each test.
    void init()
    {
        useTheme(false);
        CorvatMotionState::instance()->setReduced(false);
    }

    void interIsTheFont()
    {
        // A scene could still show text in a substitute font if loading failed, so the result is
        // checked before looking at any item.
        QVERIFY(corvatLoadFonts());
        QmlScene scene;
        QVERIFY2(scene.loadText("import QtQuick\nimport Corvat\nCorvatText { objectName: \"t\"; text: \"Отметка\" }"),
                 qPrintable(scene.errors()));
        const QFont font = scene.find(QStringLiteral("t"))->property("font").value<QFont>();
        // QFontInfo reports the font that is really used, while QFont::family() would repeat the
        // requested name even when another font had been substituted.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Inter"));
        QCOMPARE(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("Inter"));
        // Asks for each weight separately, since a missing face would be replaced by the nearest
        // one and QFontInfo would then report that weight.
        for (int weight : {400, 500, 600, 700, 800}) {
            QFont w = corvatFont(20, weight);
            QCOMPARE(QFontInfo(w).family(), QStringLiteral("Inter"));
            QCOMPARE(QFontInfo(w).weight(), weight);
        }
    }

    // The controls light and dark: shots/controls-light.png, controls-dark.png.
    void controls()
    {
        // With motion reduced, the picture and the pixel checks do not depend on how far an
        // animation has got.
        CorvatMotionState::instance()->setReduced(true);
        for (bool dark : {false, true}) {
            useTheme(dark);
            QmlScene scene;
            QVERIFY2(scene.loadText(kGallery), qPrintable(scene.errors()));
            // Focus has to be asked for explicitly, as the focused border is one of the colours
            // checked below.
            scene.find(QStringLiteral("focused"))->forceActiveFocus();
            // Gives the scene time to lay itself out and draw the focus before the first grab.
            scene.settle(100);
            QVERIFY(scene.savePng(dark ? QStringLiteral("controls-dark") : QStringLiteral("controls-light")));

            const CorvatThemeData &t = CorvatTheme::instance()->theme();
            // Grabs the named item alone, so the point counts from that item's own top left corner
            // and the checks hold if the gallery is rearranged. rgb() makes both sides opaque, so
            // only the three colour channels are compared.
            auto colourAt = [&](const char *name, QPointF at) {
                const QQuickItem *item = scene.find(QString::fromLatin1(name));
                return scene.grab(item).pixelColor(at.toPoint()).rgb();
            };
            // Fill in the middle of the left edge, clear of the label; borders at the top.
            QCOMPARE(colourAt("filled", {6, 26}), t.corvat.action().rgb());
            // The button's minimum height is 52, so y 26 is its middle, and x 6 lies inside the 20
            // pixels of side padding.
            QCOMPARE(colourAt("filledOff", {6, 26}), t.filledButton.disabledBackground.rgb());
            QCOMPARE(colourAt("outlined", {6, 26}), t.outlinedButton.background.rgb());
            QCOMPARE(colourAt("typed", {30, 0}), t.textField.borderColor.rgb());
            QCOMPARE(colourAt("error", {30, 0}), t.textField.errorBorderColor.rgb());
            QCOMPARE(colourAt("focused", {30, 0}), t.textField.focusedBorderColor.rgb());
            // The bar is 300 wide at value 0.6, so it is filled up to 180: x 3 lies in the filled
            // part and x 297 in the track. y 3 is the middle of its 6 pixels.
            QCOMPARE(colourAt("progress", {3, 3}), t.progress.color.rgb());
            QCOMPARE(colourAt("progress", {297, 3}), t.progress.linearTrack.rgb());
            QCOMPARE(colourAt("switchOn", {20, 24}), t.switches.selectedTrack.rgb());
            QVERIFY(scene.find(QStringLiteral("snackBar"))->isVisible());

            // The digits of a clock sit in cells of one width: 11:11 is as wide as 00:08.
            QCOMPARE(scene.find(QStringLiteral("clock"))->implicitWidth(),
                     scene.find(QStringLiteral("clock2"))->implicitWidth());
        }
    }

    // Measures the room a field takes: 56 without a line beneath it, and more with an error that
    // wraps.
    void helperAndErrorLines()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
Column {
    width: 300
    CorvatTextField { objectName: "plain"; width: 300 }
    CorvatTextField { objectName: "long"; width: 300; helperText: "x"
        errorText: "Очень длинная ошибка, которая не помещается в одну строку и переносится, переносится, переносится, переносится, переносится, переносится дальше и дальше" }
})"),
                 qPrintable(scene.errors()));
        QQuickItem *plain = scene.find(QStringLiteral("plain"));
        QQuickItem *longError = scene.find(QStringLiteral("long"));
        // With neither helper nor error text the field must not reserve an empty line below.
        QCOMPARE(plain->height(), 56.0);
        // The error replaces the helper and stops at four lines.
        const double lineHeight = QFontMetricsF(CorvatTheme::instance()->theme().textField.error.font()).height();
        // The bounds stand on either side of four lines: more than three lines above the bare 56,
        // and at most four lines with 6 pixels of gap and 2 of tolerance. A helper line shown as
        // well, or a fifth error line, would exceed the upper one.
        QVERIFY(longError->height() > 56 + 3 * lineHeight);
        QVERIFY2(longError->height() < 56 + 6 + 4 * lineHeight + 2, qPrintable(QString::number(longError->height())));
    }

    // The item is loaded once and the switch is changed afterwards, so the value can follow only
    // if the binding is evaluated again. 220 becomes 0 and then returns to 220.
    void motionBindingsFollowReducedMotion()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(
                     "import QtQuick\nimport Corvat\nItem { objectName: \"i\"; property int d: CorvatMotion.of(220) }"),
                 qPrintable(scene.errors()));
        QQuickItem *item = scene.find(QStringLiteral("i"));
        QCOMPARE(item->property("d").toInt(), 220);
        CorvatMotionState::instance()->setReduced(true);
        QCOMPARE(item->property("d").toInt(), 0);
        CorvatMotionState::instance()->setReduced(false);
        QCOMPARE(item->property("d").toInt(), 220);
    }

    // Both rows use the same scene; only the motion switch set before loading differs.
    void fadeSlideIn_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("with motion") << false;
        QTest::newRow("reduced motion: shown at once") << true;
    }
    void fadeSlideIn()
    {
        QFETCH(bool, reduced);
        CorvatMotionState::instance()->setReduced(reduced);
        // The animations move only when the test moves their clock, not with the real
        // time a loaded machine takes to show the scene.
        SteppedAnimationDriver driver;
        // Installed before the scene is loaded, so its animations start on this clock. The driver
        // is also declared before the scene, which means the scene is destroyed first.
        driver.install();
        QmlScene scene;
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
Item {
    width: 300; height: 100
    property alias box: box
    CorvatFadeSlideIn { id: box; objectName: "box"; width: 300
        Rectangle { objectName: "child"; implicitHeight: 40; color: "red" } }
})"),
                 qPrintable(scene.errors()));
        QQuickItem *box = scene.find(QStringLiteral("box"));
        QQuickItem *child = scene.find(QStringLiteral("child"));
        // The wrapper takes its height from the child's implicit 40, and the child, which sets no
        // width, is stretched to the wrapper's 300.
        QCOMPARE(box->height(), 40.0);
        QCOMPARE(child->width(), 300.0);
        if (reduced) {
            // With reduced motion the end state is there at once, although the clock has not been
            // stepped.
            QCOMPARE(box->property("progress").toDouble(), 1.0);
        } else {
            QCOMPARE(box->property("progress").toDouble(), 0.0);
            driver.step(110); // half of its 220 ms
            // Half the time need not be half the progress, as that depends on the easing curve, so
            // any value strictly between 0 and 1 will do.
            const double early = box->property("progress").toDouble();
            QVERIFY2(early > 0 && early < 1, qPrintable(QString::number(early)));
            // The two steps add up to 110 + 110 = 220 ms, the full length, so progress must be
            // exactly at its end.
            driver.step(110);
            QCOMPARE(box->property("progress").toDouble(), 1.0);
        }
        // Done is done: reduced motion switching on or off does not replay it.
        CorvatMotionState::instance()->setReduced(!reduced);
        // Lets events be handled, so that a replay started by the switch would have a chance to
        // show in the next check.
        scene.settle(30);
        QCOMPARE(box->property("progress").toDouble(), 1.0);
    }

    // Both rows push the same page; the difference is whether it arrives moving or is already in
    // place.
    void pageTransition_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("with motion") << false;
        QTest::newRow("reduced motion: no transition") << true;
    }
    void pageTransition()
    {
        QFETCH(bool, reduced);
        CorvatMotionState::instance()->setReduced(reduced);
        QmlScene scene;
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
CorvatStackView {
    objectName: "stack"
    width: 300; height: 200
    initialItem: Rectangle { objectName: "first"; color: "blue" }
    function pushSecond() { push(second) }
    Component { id: second; Rectangle { objectName: "second"; color: "green" } }
})"),
                 qPrintable(scene.errors()));
        QQuickItem *stack = scene.root();
        QQuickItem *first = scene.find(QStringLiteral("first"));
        // The page component is known by its id only inside the QML document, so the push goes
        // through a function of the root item.
        QMetaObject::invokeMethod(stack, "pushSecond");
        // Long enough for a transition to begin and short enough to catch it under way, which the
        // checks on opacity and y below need.
        QTest::qWait(40);
        // Taken from the stack, since the second page does not exist until it has been pushed.
        QQuickItem *second = stack->property("currentItem").value<QQuickItem *>();
        QVERIFY(second);
        if (reduced) {
            // With reduced motion the page must already be opaque and in place, with no first
            // frame in between.
            QCOMPARE(second->opacity(), 1.0);
            QCOMPARE(second->y(), 0.0);
        } else {
            QVERIFY2(second->opacity() < 1.0 && second->y() > 0, qPrintable(QString::number(second->y())));
            // The page underneath stays where it is, fully shown, while the new one comes in.
            QCOMPARE(first->opacity(), 1.0);
            QCOMPARE(first->y(), 0.0);
            QVERIFY(first->isVisible());
            // Waits for the end instead of assuming a length, with one second as the limit. The
            // position is then checked once, as it must have arrived together with the opacity.
            QTRY_COMPARE_WITH_TIMEOUT(second->opacity(), 1.0, 1000);
            QCOMPARE(second->y(), 0.0);
        }
    }

    // The target is offset + dy held within 0 and 500: 100 + 60 = 160, and 480 + 60 = 540 becomes
    // 500. There is no target when the movement has a sideways part, has no vertical part, or
    // would push past an end already reached.
    void wheelAcrossTarget_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("target"); // -1: not taken
        QTest::newRow("down moves right") << 0.0 << 60.0 << 100.0 << 160.0;
        QTest::newRow("up moves left") << 0.0 << -60.0 << 100.0 << 40.0;
        QTest::newRow("clamped at the end") << 0.0 << 60.0 << 480.0 << 500.0;
        QTest::newRow("clamped at the start") << 0.0 << -60.0 << 20.0 << 0.0;
        QTest::newRow("at the end: left alone") << 0.0 << 60.0 << 500.0 << -1.0;
        QTest::newRow("at the start: left alone") << 0.0 << -60.0 << 0.0 << -1.0;
        QTest::newRow("sideways part: left alone") << 5.0 << 60.0 << 100.0 << -1.0;
        QTest::newRow("no vertical part") << 30.0 << 0.0 << 100.0 << -1.0;
    }
    void wheelAcrossTarget()
    {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, offset);
        QFETCH(double, target);
        const auto got = corvatWheelAcrossTarget(dx, dy, offset, 0, 500);
        // The range starts at 0, so -1 cannot be a real target and can stand for an empty result.
        QCOMPARE(got.value_or(-1.0), target);
    }

    // A horizontal list inside a vertical page, where both could use the wheel. Ten delegates of
    // 100 make the list 1000 wide in a view of 400, so it scrolls from 0 to 600; the page has 900
    // - 300 = 600 of its own.
    void wheelScrollsHorizontalLists()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
CorvatFlickable {
    objectName: "page"
    width: 400; height: 300
    contentWidth: 400; contentHeight: 900
    CorvatListView {
        objectName: "row"
        y: 100; width: 400; height: 80
        orientation: ListView.Horizontal
        model: 10
        delegate: Rectangle { width: 100; height: 80; color: index % 2 ? "#ccc" : "#eee" }
    }
})"),
                 qPrintable(scene.errors()));
        QQuickItem *page = scene.root();
        QQuickItem *row = scene.find(QStringLiteral("row"));
        // The row does not move within the page until the wheel is passed on, so one point, worked
        // out once, serves the turns that follow.
        const QPointF overRow = centreOf(row);

        // One notch down moves the list right by three lines of 20 pixels; the page stays.
        wheel(scene.window(), overRow, QPoint(0, -120));
        // Checked straight after the event, without waiting: the list jumps to its target and does
        // not glide there.
        QCOMPARE(row->property("contentX").toDouble(), 60.0);
        // A page that had also taken the wheel might move a little later, so it is given time
        // before it is checked.
        scene.settle(50);
        QCOMPARE(page->property("contentY").toDouble(), 0.0);

        // At the end of the list the wheel is left for the page.
        row->setProperty("contentX", 600.0);
        wheel(scene.window(), overRow, QPoint(0, -120));
        QCOMPARE(row->property("contentX").toDouble(), 600.0);
        // The page may scroll smoothly, so the test waits for it to start moving and does not
        // expect a given distance.
        QTRY_VERIFY(page->property("contentY").toDouble() > 0);

        // A trackpad swipe with a sideways part is the list's own business.
        row->setProperty("contentX", 300.0);
        // Comes with pixel deltas and a horizontal part, so the sideways handling has to refuse it
        // and leave it to the list.
        wheel(scene.window(), overRow, QPoint(30, -30), QPoint(20, -20));
        scene.settle(50);
        // (Taken here it would have jumped by the vertical 20 pixels, to 320.)
        QVERIFY(row->property("contentX").toDouble() != 320.0);
    }

    // Drags with a mouse and not with touch, which must move the list just as a finger would.
    void anyPointerDrags()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
CorvatListView {
    width: 300; height: 300
    model: 40
    delegate: Rectangle { width: 300; height: 50; color: index % 2 ? "#ccc" : "#eee" }
})"),
                 qPrintable(scene.errors()));
        QQuickItem *list = scene.root();
        // The pointer goes from y 250 up to 60 in steps of 20 after the first, with a pause
        // between them, so the list sees a gesture and not one jump.
        QTest::mousePress(&scene.window(), Qt::LeftButton, {}, QPoint(150, 250));
        for (int y = 240; y >= 60; y -= 20)
            QTest::mouseMove(&scene.window(), QPoint(150, y), 10);
        QTest::mouseRelease(&scene.window(), Qt::LeftButton, {}, QPoint(150, 60), 10);
        // The pointer travels 190 pixels, but part of that goes into recognising the drag, so the
        // check asks for more than 100 and not for an exact distance.
        QVERIFY2(list->property("contentY").toDouble() > 100, qPrintable(list->property("contentY").toString()));
    }

    // Both rows scroll the same list; they differ in how the thumb goes away once the list has
    // stopped.
    void scrollbarShowsOnlyWhileScrolling_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("fades 700 ms after stopping") << false;
        QTest::newRow("reduced motion: goes at once") << true;
    }
    void scrollbarShowsOnlyWhileScrolling()
    {
        QFETCH(bool, reduced);
        CorvatMotionState::instance()->setReduced(reduced);
        QmlScene scene;
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
CorvatListView {
    width: 300; height: 300
    model: 40
    delegate: Rectangle { width: 300; height: 50; color: "#eee" }
})"),
                 qPrintable(scene.errors()));
        QQuickItem *list = scene.root();
        QQuickItem *thumb = scene.find(QStringLiteral("verticalThumb"));
        QVERIFY(thumb);
        // A list that has not been scrolled shows no thumb, though its 40 rows of 50 pixels are
        // far taller than the view.
        QCOMPARE(thumb->opacity(), 0.0);
        QCOMPARE(thumb->width(), 4.0);

        // One notch downwards over the middle of the list, enough to make it scroll and bring the
        // thumb up.
        wheel(scene.window(), QPointF(150, 150), QPoint(0, -120));
        QTRY_COMPARE_WITH_TIMEOUT(thumb->opacity(), 1.0, 500);
        // The delay counts from the moment the list stops, not from the wheel turn, so the timer
        // below is started only after movement has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!list->property("moving").toBool(), 3000);
        QElapsedTimer stopped;
        stopped.start();
        if (reduced) {
            // The limit of 100 ms is far below the 700 ms delay, so a thumb that still waited
            // would fail here.
            QTRY_COMPARE_WITH_TIMEOUT(thumb->opacity(), 0.0, 100);
        } else {
            // 500 ms is well inside the 700 ms of rest, so the thumb must still be fully shown.
            QTest::qWait(500);
            QCOMPARE(thumb->opacity(), 1.0);
            QTRY_COMPARE_WITH_TIMEOUT(thumb->opacity(), 0.0, 1500);
            // The upper limit alone would accept a thumb that vanished too early. 900 ms is the
            // 700 ms of rest plus 200 ms in which it fades.
            QVERIFY2(stopped.elapsed() >= 900, qPrintable(QString::number(stopped.elapsed())));
        }
    }
};

// The scenes need windows, fonts and events, so the tests run under a GUI application.
QTEST_MAIN(TestThemeQml)
#include "tst_theme_qml.moc"
