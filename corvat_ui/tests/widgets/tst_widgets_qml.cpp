/*
 * Drives the QML controls in a window the way a user would: each test loads a piece of QML into
 * its own scene, finds items by objectName, sends mouse and key events and reads properties back.
 * What is animated or delivered later is awaited with the QTRY macros; what must hold at once is
 * compared directly. To show that something does not happen, a test first lets time pass and then
 * looks. Theme, motion and text scale are shared by the process, so init puts them back before
 * every run. Open dialogs and sheets hang under the window's content item, not the page, and have
 * lookup helpers of their own.
 */
#include "QmlScene.h"

#include "theme/CorvatMotionState.h"
#include "theme/CorvatTheme.h"
#include "i18n/CorvatLanguage.h"
#include "MemoryStores.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"
#include "widgets/CorvatModals_p.h"
#include "widgets/CorvatRules.h"
#include "widgets/CorvatSharedTexts.h"
#include "widgets/CorvatTextScale.h"

#include <QBuffer>
#include <QQmlContext>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Goes through mapToScene, so the result is right however deeply the item is nested. Mouse events
// for the window take the same coordinates.
QPointF centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// False for an item that does not exist as well as for a hidden one, so its negation holds in both
// cases. Visibility includes the parents': a visible item in a hidden parent counts as hidden.
bool shown(const QmlScene &scene, const char *name)
{
    const QQuickItem *item = scene.find(QString::fromLatin1(name));
    return item && item->isVisible();
}

// Two controls with a gap between them. The second gives the keyboard focus somewhere to start, so
// that Backtab can lead to the first; taps on the first are counted on the root.
const char *const kPressable = R"(
import QtQuick
import Corvat
Item {
    width: 300; height: 200
    property int taps: 0
    CorvatPressable {
        objectName: "pressable"
        x: 50; y: 50; width: 120; height: 60
        borderRadius: 12
        onTap: parent.taps++
        Rectangle { color: "steelblue" }
    }
    CorvatPressable {
        objectName: "other"
        x: 200; y: 50; width: 60; height: 60
        Rectangle { color: "grey" }
    }
}
)";

// A page with a dialog and a sheet whose buttons close them with a value; the page
// keeps what the promise gave in `result` ("pending" until then).
const char *const kModals = R"(
import QtQuick
import Corvat
Rectangle {
    id: page
    color: CorvatTheme.neutrals.canvas
    property var result: "none"
    function openDialog() {
        result = "pending"
        CorvatModals.showCorvatDialog(page, dialog, { title: "Отключить точку?" }).then(v => { page.result = v })
    }
    function openSheet() {
        result = "pending"
        CorvatModals.showCorvatSheet(page, sheet, {}).then(v => { page.result = v })
    }
    Component {
        id: dialog
        CorvatDialogFrame {
            id: frame
            CorvatText { width: parent.width; wrapMode: Text.Wrap; text: "Точка перестанет показывать код." }
            actions: CorvatButtonRow {
                CorvatButton { objectName: "no"; label: "Отмена"; kind: "secondary"; wide: false; onPressed: frame.close(false) }
                CorvatButton { objectName: "yes"; label: "Отключить"; kind: "danger"; wide: false; onPressed: frame.close(true) }
            }
        }
    }
    Component {
        id: sheet
        CorvatSheet {
            id: sheetFrame
            title: "Настройки"
            CorvatNote { text: "Касса 1" }
            action: CorvatButton { objectName: "done"; label: "Готово"; onPressed: sheetFrame.close("done") }
        }
    }
}
)";

// Searches from the window's content item because an open dialog or sheet is not a child of the
// page. Null means that none is open, which the tests use to see that it has gone.
QQuickItem *routeOf(QmlScene &scene, const char *name)
{
    return scene.window().contentItem()->findChild<QQuickItem *>(QString::fromLatin1(name));
}

// Looks inside one route only, so a page item with the same name is not found by mistake. The
// route has to be open.
QQuickItem *inRoute(QmlScene &scene, const char *route, const char *name)
{
    QQuickItem *item = routeOf(scene, route);
    return QmlScene::findIn(item, QString::fromLatin1(name));
}

} // namespace

// Qt Test calls init before each test and before each row of a table, so a row does not see the
// theme, motion or scale that the one before it left.
class TestWidgetsQml : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A QML mistake in a control (an unknown name, a wrong type) only warns: fail on it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc:|file:).*")));
        // Some tests switch on reduced motion or enlarge the text and do not switch back; these
        // three lines undo that for the next one.
        CorvatTheme::instance()->setTheme(corvatTheme(BrandPalette::corvat(), CorvatColors::Brightness::light));
        CorvatMotionState::instance()->setReduced(false);
        CorvatTextScale::instance()->setValue(1.0);
    }

    void pressableRespondsWhenEnabled()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(kPressable), qPrintable(scene.errors()));
        QQuickItem *pressable = scene.find(QStringLiteral("pressable"));
        // The scale is applied to the content and not to the control, so it is read there; the
        // control's own area stays whole while its content shrinks.
        QQuickItem *content = pressable->property("contentItem").value<QQuickItem *>();
        QQuickWindow &window = scene.window();

        // The pointer has to be over the control before the shade can show; pressing comes as a
        // separate step to tell the two effects apart.
        QTest::mouseMove(&window, centreOf(pressable).toPoint());
        QTRY_VERIFY(pressable->property("shaded").toBool());
        QTest::mousePress(&window, Qt::LeftButton, {}, centreOf(pressable).toPoint());
        // The shrinking is animated, so the value is awaited; a direct comparison could catch it
        // between 1 and 0.98.
        QTRY_COMPARE(content->property("currentScale").toReal(), 0.98);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, centreOf(pressable).toPoint());
        // The tap is counted on the release and without delay, so no waiting is needed here,
        // unlike for the scale, which still has to grow back.
        QCOMPARE(scene.root()->property("taps").toInt(), 1);
        QTRY_COMPARE(content->property("currentScale").toReal(), 1.0);

        // The ring shows for keyboard focus; Enter and Space run it.
        scene.find(QStringLiteral("other"))->forceActiveFocus(Qt::TabFocusReason);
        // Backtab from the second control goes to the one before it, so the focus arrives by the
        // keyboard, which is what the ring depends on.
        QTest::keyClick(&window, Qt::Key_Backtab);
        QVERIFY(pressable->hasActiveFocus());
        QVERIFY(pressable->property("ringShown").toBool());
        // Return and Enter are different key codes, the second from the number pad, so both are
        // tried.
        QTest::keyClick(&window, Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_Enter);
        QTest::keyClick(&window, Qt::Key_Space);
        // One tap by the mouse and three by keys make 4.
        QCOMPARE(scene.root()->property("taps").toInt(), 4);
        QVERIFY(scene.savePng(QStringLiteral("pressable-focused"), pressable));
    }

    // The focus ring is a look of its own: a line just inside the control's edge, for the
    // keyboard focus only, never the hover shade or a selected border; a button's hover
    // shade does not stand for its focus. The password field's eye does not take the
    // focus from the field.
    void focusRingIsALookOfItsOwn()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
Column {
    width: 400; height: 400
    spacing: 16
    CorvatButton { objectName: "button"; label: "Далее"; wide: false }
    CorvatChoiceTile { objectName: "tile"; label: "Абая"; selected: true }
    CorvatPasswordField { objectName: "field"; width: 300 }
}
)"),
                 qPrintable(scene.errors()));
        QQuickWindow &window = scene.window();
        // The button and the tile hand the focus to an inner item named after them with a suffix,
        // so that item, not the outer one, is focused and measured.
        QQuickItem *button = scene.find(QStringLiteral("button.button"));
        QQuickItem *tile = scene.find(QStringLiteral("tile.pressable"));
        QQuickItem *field = scene.find(QStringLiteral("field"));
        // False when the ring is missing or hidden, so the negated checks below hold in either
        // case. Otherwise it is true only for a ring that lies within the control.
        auto ringAround = [](QQuickItem *control, const char *name) {
            QQuickItem *ring = QmlScene::findIn(control, QString::fromLatin1(name));
            if (!ring || !ring->isVisible())
                return false;
            // Both rectangles are taken to scene coordinates, as the ring's own are relative to
            // its parent. In a control 100 wide, the ring may reach from 2.5 to 97.5; a line drawn
            // on the edge itself does not pass.
            const QRectF outer = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
            const QRectF inner = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
            // Inside the edge, with a gap: not on it, where a selected border goes.
            return inner.adjusted(2.5, 2.5, -2.5, -2.5).contains(outer) && outer.width() < inner.width() - 4;
        };

        // Hovered but not focused: the shade may show, the ring may not.
        QTest::mouseMove(&window, centreOf(button).toPoint());
        scene.settle();
        QVERIFY(!ringAround(button, "buttonFocusRing"));
        // The pointer goes to an empty corner first, so that what is seen next comes from the
        // focus alone.
        QTest::mouseMove(&window, QPoint(390, 390));
        button->forceActiveFocus(Qt::TabFocusReason);
        scene.settle();
        QVERIFY(ringAround(button, "buttonFocusRing"));
        // The tile is selected as well as focused, so the check that follows shows the ring beside
        // the selected border and not in place of it.
        QTest::keyClick(&window, Qt::Key_Tab);
        QVERIFY(tile->hasActiveFocus());
        scene.settle();
        QVERIFY(!ringAround(button, "buttonFocusRing"));
        QVERIFY(ringAround(tile, "pressableRing"));

        // The eye flips the field and leaves the focus and the caret in it.
        QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(field).toPoint());
        QVERIFY(field->hasActiveFocus());
        // The eye is looked up after the field has the focus, and its visibility is checked
        // because a click on a hidden item would go to whatever lies below.
        QQuickItem *eye = scene.find(QStringLiteral("showField"));
        QVERIFY(eye && eye->isVisible());
        QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(eye).toPoint());
        QVERIFY(field->hasActiveFocus());
        QVERIFY(!eye->hasActiveFocus());
        // The eye is no stop for the Tab key either, so the keyboard passes from the field
        // straight on.
        QTest::keyClick(&window, Qt::Key_Tab);
        QVERIFY(!eye->hasActiveFocus());
    }

    void disabledPressableIgnoresEverything()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(kPressable), qPrintable(scene.errors()));
        QQuickItem *pressable = scene.find(QStringLiteral("pressable"));
        QQuickItem *content = pressable->property("contentItem").value<QQuickItem *>();
        QQuickWindow &window = scene.window();
        // Disabled before any event arrives; the test after this one disables the control in the
        // middle of a press.
        pressable->setEnabled(false);

        QTest::mouseMove(&window, centreOf(pressable).toPoint());
        // Time passes before the check: the shade is absent at the start, so looking at once would
        // prove nothing.
        scene.settle();
        QVERIFY(!pressable->property("shaded").toBool());
        QVERIFY(!shown(scene, "pressableShade"));
        // Asking for the focus directly must fail too, not only reaching the control with Tab.
        pressable->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(!pressable->hasActiveFocus());
        QVERIFY(!shown(scene, "pressableRing"));
        QTest::keyClick(&window, Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_Space);
        // The press is held for 150 ms so that a shrinking animation, had it started, would be
        // seen in the scale.
        QTest::mousePress(&window, Qt::LeftButton, {}, centreOf(pressable).toPoint());
        scene.settle(150);
        QCOMPARE(content->property("currentScale").toReal(), 1.0);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, centreOf(pressable).toPoint());
        QCOMPARE(scene.root()->property("taps").toInt(), 0);
        // The pointer keeps its ordinary shape, so nothing invites a click.
        QCOMPARE(pressable->cursor().shape(), Qt::ArrowCursor);
    }

    // Disabled while pressed: the release still clears the press.
    void disabledWhilePressedLetsGo()
    {
        // A control that missed the release would stay pressed and look so when enabled again. The
        // press itself is checked first, as otherwise there would be nothing to clear.
        QmlScene scene;
        QVERIFY2(scene.loadText(kPressable), qPrintable(scene.errors()));
        QQuickItem *pressable = scene.find(QStringLiteral("pressable"));
        QQuickWindow &window = scene.window();
        QTest::mousePress(&window, Qt::LeftButton, {}, centreOf(pressable).toPoint());
        QVERIFY(pressable->property("pressed").toBool());
        pressable->setEnabled(false);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, centreOf(pressable).toPoint());
        QVERIFY(!pressable->property("pressed").toBool());
        // Letting go of a control that has been disabled meanwhile clears the press but does not
        // count as a tap.
        QCOMPARE(scene.root()->property("taps").toInt(), 0);
    }

    void reducedMotionNeverScales()
    {
        // Comes after init, which switched it off, and is undone by the next init.
        CorvatMotionState::instance()->setReduced(true);
        QmlScene scene;
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
Column {
    width: 300
    CorvatPressable { objectName: "pressable"; width: 120; height: 60; Rectangle { color: "steelblue" } }
    CorvatButton { objectName: "button"; label: "Подключить" }
}
)"),
                 qPrintable(scene.errors()));
        QQuickWindow &window = scene.window();
        for (const char *name : {"pressable", "button"}) {
            QQuickItem *item = scene.find(QString::fromLatin1(name));
            QTest::mousePress(&window, Qt::LeftButton, {}, centreOf(item).toPoint());
            // Six looks 20 ms apart cover the first 120 ms of the press, so that a brief change of
            // scale is caught and not only its end.
            for (int i = 0; i < 6; ++i) {
                scene.settle(20);
                // Every item below the control is checked, since the scaled one is an inner part
                // and differs between the two controls.
                const QList<QQuickItem *> scalers = item->findChildren<QQuickItem *>();
                for (const QQuickItem *child : scalers)
                    QCOMPARE(child->scale(), 1.0);
            }
            // Released before the next control is pressed, so that each starts from an unpressed
            // pointer.
            QTest::mouseRelease(&window, Qt::LeftButton, {}, centreOf(item).toPoint());
        }
    }

    void buttonSizes()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
Column {
    width: 400
    spacing: 8
    property int pressedCount: 0
    CorvatButton { objectName: "main"; label: "OK"; wide: false; onPressed: parent.pressedCount++ }
    CorvatButton { objectName: "wide"; label: "Подключить"; icon: "refresh" }
    CorvatButton { objectName: "compact"; label: "OK"; compact: true; wide: false; kind: "row" }
    CorvatButton { objectName: "off"; label: "Подключить"; enabled: false }
}
)"),
                 qPrintable(scene.errors()));
        QQuickItem *main = scene.find(QStringLiteral("main"));
        // The short label would need less; 64 is the least width of a button that is not wide.
        QCOMPARE(main->width(), 64.0);
        QCOMPARE(main->height(), 54.0);
        // A button is wide unless told otherwise and fills the column's 400.
        QCOMPARE(scene.find(QStringLiteral("wide"))->width(), 400.0);
        QQuickItem *compact = scene.find(QStringLiteral("compact"));
        QCOMPARE(compact->height(), 40.0);
        // A compact button has a smaller minimum of 48; the upper limit shows that it follows its
        // label and does not stretch.
        QVERIFY(compact->width() >= 48 && compact->width() < 100);

        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(main).toPoint());
        QCOMPARE(scene.root()->property("pressedCount").toInt(), 1);
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(scene.find(QStringLiteral("off"))).toPoint());
        QCOMPARE(scene.root()->property("pressedCount").toInt(), 1);
    }

    // Cancel then confirm: confirm at the right in a wide window, on top in a narrow one.
    void buttonRowTurnsIntoAColumn_data()
    {
        // The same limits as for the plain rule, 440 × scale, checked here through the control and
        // the positions it gives its buttons.
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("row");
        QTest::newRow("1.0, 440") << 1.0 << 440 << true;
        QTest::newRow("1.0, 439") << 1.0 << 439 << false;
        QTest::newRow("1.5, 660") << 1.5 << 660 << true;
        QTest::newRow("1.5, 659") << 1.5 << 659 << false;
    }
    void buttonRowTurnsIntoAColumn()
    {
        QFETCH(double, scale);
        QFETCH(int, width);
        QFETCH(bool, row);
        // Set before the scene is loaded, so the first layout is already made with this scale.
        CorvatTextScale::instance()->setValue(scale);
        QmlScene scene;
        QVERIFY2(scene.loadText(QStringLiteral(R"(
import QtQuick
import Corvat
Item {
    width: %1; height: 300
    CorvatButtonRow {
        objectName: "row"
        width: parent.width
        breakpoint: 440
        CorvatButton { objectName: "cancel"; label: "Отмена"; kind: "secondary"; wide: false }
        CorvatButton { objectName: "confirm"; label: "Отключить"; kind: "danger"; wide: false }
    }
}
)")
                                    .arg(width)
                                    .toUtf8()),
                 qPrintable(scene.errors()));
        QQuickItem *cancel = scene.find(QStringLiteral("cancel"));
        QQuickItem *confirm = scene.find(QStringLiteral("confirm"));
        // The control's own verdict is compared first; the positions below then show that the
        // layout follows it.
        QCOMPARE(scene.find(QStringLiteral("row"))->property("isRow").toBool(), row);
        if (row) {
            QCOMPARE(cancel->y(), confirm->y());
            QVERIFY(cancel->x() < confirm->x());
            // The row is pushed to the right: the confirming button ends at the edge, with a gap
            // of 10 before it, and neither button is stretched.
            QCOMPARE(confirm->x() + confirm->width(), double(width));
            QCOMPARE(confirm->x() - (cancel->x() + cancel->width()), 10.0);
            QVERIFY(cancel->width() < width / 2.0);
        } else {
            // In a column the order is turned round: the button declared last comes first, with
            // the other 8 below it. Both take the full width although they are declared as not
            // wide.
            QCOMPARE(confirm->y(), 0.0);
            QCOMPARE(cancel->y(), confirm->height() + 8);
            QCOMPARE(cancel->width(), double(width));
            QCOMPARE(confirm->width(), double(width));
        }
    }

    // A dialog answers with the value its content closes it with; the barrier does not
    // close it; the card keeps below the top reserve on a phone.
    void dialogAnswers()
    {
        // The safe area is shared by all scenes and init does not reset it, so it is set here
        // before the dialog opens and cleared at the end.
        CorvatModalsPrivate::setSafeArea(QMarginsF(0, 47, 0, 34));
        QmlScene scene;
        QVERIFY2(scene.loadText(kModals, QSize(390, 844)), qPrintable(scene.errors()));
        QMetaObject::invokeMethod(scene.root(), "openDialog");
        QQuickItem *card = inRoute(scene, "corvatDialogRoute", "corvatDialogCard");
        QVERIFY(card);
        // The sizes and positions below are those of the finished state, so the opening animation
        // has to end first.
        QTRY_COMPARE(routeOf(scene, "corvatDialogRoute")->property("progress").toReal(), 1.0);
        // The inset of 47 leaves 48 − 47 = 1 of the reserve.
        QCOMPARE(routeOf(scene, "corvatDialogRoute")->property("layout").toMap().value("topReserve").toDouble(), 1.0);
        // The page is 390 − 32 = 358 wide, less than the 560 a card may take.
        QCOMPARE(card->width(), 358.0);
        QVERIFY(card->y() >= 1.0);
        QVERIFY(scene.savePng(QStringLiteral("dialog-phone")));

        // The keyboard stays within the dialog.
        QQuickItem *route = routeOf(scene, "corvatDialogRoute");
        // Two steps forward and one back, repeated, so that the focus passes the ends of the tab
        // order in a short dialog. After each key it must be on the route or on something inside
        // it, not on the page below.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(&scene.window(), i % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab);
            QQuickItem *focused = scene.window().activeFocusItem();
            QVERIFY(focused);
            QVERIFY(focused == route || route->isAncestorOf(focused));
        }
        // After the first key the focus belongs to a control; were it still on the route, the loop
        // would have passed without moving anything.
        QVERIFY(scene.window().activeFocusItem() != route);

        // The point lies above the card's page, which starts at 63, so the click lands on the
        // barrier.
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, QPoint(195, 20));
        // Long enough for a closing dialog to go away; the dialog still being there then means
        // that the click did nothing.
        scene.settle(300);
        QVERIFY(routeOf(scene, "corvatDialogRoute"));
        QCOMPARE(scene.root()->property("result").toString(), QStringLiteral("pending"));

        // The narrow foot puts the confirming button on top.
        QQuickItem *yes = inRoute(scene, "corvatDialogRoute", "yes");
        QQuickItem *no = inRoute(scene, "corvatDialogRoute", "no");
        // Compared in scene coordinates, because the y of an item is relative to its own parent.
        QVERIFY(yes->mapToScene({0, 0}).y() < no->mapToScene({0, 0}).y());
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(yes).toPoint());
        QTRY_COMPARE(scene.root()->property("result").toBool(), true);
        // The answer and the end of the route are awaited separately, as the route may stay for
        // its closing animation.
        QTRY_VERIFY(!routeOf(scene, "corvatDialogRoute"));

        // The close button closes it with nothing.
        QMetaObject::invokeMethod(scene.root(), "openDialog");
        QQuickItem *close = inRoute(scene, "corvatDialogRoute", "corvatClose");
        // The close button moves with the card while the dialog opens, so its centre is taken only
        // after the animation.
        QTRY_COMPARE(routeOf(scene, "corvatDialogRoute")->property("progress").toReal(), 1.0);
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(close).toPoint());
        // Waits for any answer first, then looks at what it is. Closing without a value gives
        // undefined in QML, which arrives here as an invalid QVariant.
        QTRY_VERIFY(scene.root()->property("result").toString() != QStringLiteral("pending"));
        QVERIFY(!scene.root()->property("result").isValid());
        // Without this the tests that follow would lay out their dialogs and sheets with a phone's
        // insets.
        CorvatModalsPrivate::setSafeArea({});
    }

    void sheetForms_data()
    {
        // Both sides of the limit of 1024, as in the plain rule for the sheet's form.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("side");
        QTest::newRow("1024: side panel") << 1024 << true;
        QTest::newRow("1023: bottom sheet") << 1023 << false;
    }
    void sheetForms()
    {
        QFETCH(int, width);
        QFETCH(bool, side);
        QmlScene scene;
        QVERIFY2(scene.loadText(kModals, QSize(width, 700)), qPrintable(scene.errors()));
        QMetaObject::invokeMethod(scene.root(), "openSheet");
        QQuickItem *route = routeOf(scene, "corvatSheetRoute");
        QVERIFY(route);
        // The form is known as soon as the sheet opens, so it is compared without waiting; only
        // the movement is awaited.
        QCOMPARE(route->property("side").toBool(), side);
        QTRY_COMPARE(route->property("progress").toReal(), 1.0);
        QQuickItem *panel = inRoute(scene, "corvatSheetRoute", side ? "corvatSideSheet" : "corvatBottomSheet");
        QVERIFY(panel);
        if (side) {
            // The side panel floats 12 away from the right, the top and the bottom: it ends at
            // 1024 − 12 = 1012 and is 700 − 24 = 676 high.
            QCOMPARE(panel->width(), 440.0);
            QCOMPARE(panel->x() + panel->width(), width - 12.0);
            QCOMPARE(panel->height(), 700 - 24.0);
        } else {
            // The bottom sheet stops at 520 however wide the window is and stands on the window's
            // lower edge.
            QCOMPARE(panel->width(), 520.0);
            QCOMPARE(panel->y() + panel->height(), 700.0);
        }
        // A tap outside closes only the bottom sheet, with nothing.
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, QPoint(10, 10));
        // For the side panel the click must do nothing, so the test waits, sees the answer still
        // pending and then closes the panel with its button. The bottom sheet closes by the click
        // itself.
        if (side) {
            scene.settle(300);
            QCOMPARE(scene.root()->property("result").toString(), QStringLiteral("pending"));
            QTest::mouseClick(&scene.window(), Qt::LeftButton, {},
                              centreOf(inRoute(scene, "corvatSheetRoute", "done")).toPoint());
            QTRY_COMPARE(scene.root()->property("result").toString(), QStringLiteral("done"));
        } else {
            QTRY_VERIFY(scene.root()->property("result").toString() != QStringLiteral("pending"));
            QVERIFY(!scene.root()->property("result").isValid());
        }
        // Whichever way the sheet was closed, its route has to be gone in the end and not just
        // hidden.
        QTRY_VERIFY(!routeOf(scene, "corvatSheetRoute"));
    }

    // Dragging the bottom sheet down closes it; a short drag lets it settle back.
    void bottomSheetDragsAway()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(kModals, QSize(390, 844)), qPrintable(scene.errors()));
        QMetaObject::invokeMethod(scene.root(), "openSheet");
        QQuickItem *route = routeOf(scene, "corvatSheetRoute");
        // The handle stands at its final place only when the sheet has finished opening; a press
        // on an earlier position could miss it.
        QTRY_COMPARE(route->property("progress").toReal(), 1.0);
        QQuickItem *handle = inRoute(scene, "corvatSheetRoute", "corvatSheetHandle");
        QPoint at = centreOf(handle).toPoint();
        QTest::mousePress(&scene.window(), Qt::LeftButton, {}, at);
        // 20 moves of 8 points, 16 ms apart, make 160 points in about a third of a second: a
        // steady drag that passes through every step instead of one jump.
        for (int i = 1; i <= 20; ++i)
            QTest::mouseMove(&scene.window(), at + QPoint(0, i * 8), 16);
        QTest::mouseRelease(&scene.window(), Qt::LeftButton, {}, at + QPoint(0, 160), 16);
        // A sheet dragged away answers as one that was closed with nothing.
        QTRY_VERIFY(scene.root()->property("result").toString() != QStringLiteral("pending"));
        QVERIFY(!scene.root()->property("result").isValid());
    }

    // With reduced motion the dialog and the side sheet come and go at once. At a text
    // scale of 2.0 the dialog's title grows only to 1.25 times; the sheet's fully.
    void reducedMotionModals()
    {
        CorvatMotionState::instance()->setReduced(true);
        CorvatTextScale::instance()->setValue(2.0);
        QmlScene scene;
        QVERIFY2(scene.loadText(kModals, QSize(1280, 700)), qPrintable(scene.errors()));
        QMetaObject::invokeMethod(scene.root(), "openDialog");
        QQuickItem *route = routeOf(scene, "corvatDialogRoute");
        // Compared straight after opening, without a wait: with reduced motion there is no
        // animation to wait for.
        QCOMPARE(route->property("progress").toReal(), 1.0);
        QQuickItem *card = inRoute(scene, "corvatDialogRoute", "corvatDialogCard");
        QCOMPARE(card->opacity(), 1.0);
        // Not anchored on a short desktop window: centred in the page.
        QCOMPARE(card->y(), (700 - 32 - card->height()) / 2);
        // A title of 24 is capped at 24 × 1.25 = 30, where the full scale of 2.0 would give 48.
        QCOMPARE(inRoute(scene, "corvatDialogRoute", "dialogTitle")->property("font").value<QFont>().pixelSize(), 30);
        // Closed through the route itself with a number, which also shows that the answer may be
        // of any type.
        QMetaObject::invokeMethod(route, "close", Q_ARG(QVariant, QVariant(7)));
        // The handlers of a promise do not run inside the call that settles it, so the events are
        // processed once before the result is read.
        QCoreApplication::processEvents();
        QCOMPARE(scene.root()->property("result").toInt(), 7);

        QMetaObject::invokeMethod(scene.root(), "openSheet");
        QQuickItem *sheet = routeOf(scene, "corvatSheetRoute");
        QCOMPARE(sheet->property("progress").toReal(), 1.0);
        QQuickItem *panel = inRoute(scene, "corvatSheetRoute", "corvatSideSheet");
        // The panel stands at its final place at once: 1280 − 12 − 440 = 828.
        QCOMPARE(panel->x(), 1280 - 12 - 440.0);
        QCOMPARE(panel->opacity(), 1.0);
        // The sheet's title has no cap and grows by the full scale: 22 × 2.0 = 44.
        QCOMPARE(inRoute(scene, "corvatSheetRoute", "sheetTitle")->property("font").value<QFont>().pixelSize(), 44);
    }

    void problemBoxAndQuietLink()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
Column {
    width: 400
    property int retries: 0
    property int links: 0
    CorvatEntryProblem { objectName: "plain"; text: "Неверный номер или пароль" }
    CorvatEntryProblem { objectName: "again"; text: "Нет связи"; retryable: true; onRetry: parent.retries++ }
    CorvatQuietLink { objectName: "off"; text: "Это не моя сеть"; enabled: false; onPressed: parent.links++ }
    CorvatQuietLink { objectName: "on"; text: "Это не моя сеть"; centred: false; onPressed: parent.links++ }
}
)"),
                 qPrintable(scene.errors()));
        // The retry button exists in either box and is only hidden where no retry is offered, so
        // its visibility is checked and not its presence.
        QVERIFY(!QmlScene::findIn(scene.find(QStringLiteral("plain")), QStringLiteral("retry"))->isVisible());
        QQuickItem *retry = QmlScene::findIn(scene.find(QStringLiteral("again")), QStringLiteral("retry"));
        QVERIFY(retry->isVisible());
        // Well below the column's 400, so the button keeps to the width of its label.
        QVERIFY(retry->width() < 200);
        QCOMPARE(QmlScene::findIn(scene.find(QStringLiteral("again")), QStringLiteral("errorText"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("Нет связи"));
        // The box unfolds when it appears and moves what is in it and below it; clicking earlier
        // could miss the button.
        QTRY_COMPARE(scene.find(QStringLiteral("again"))->property("progress").toReal(), 1.0);
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(retry).toPoint());
        QCOMPARE(scene.root()->property("retries").toInt(), 1);
        // The disabled link has the same handler as the enabled one, so a click that got through
        // would be counted.
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(scene.find(QStringLiteral("off"))).toPoint());
        QCOMPARE(scene.root()->property("links").toInt(), 0);
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(scene.find(QStringLiteral("on"))).toPoint());
        QCOMPARE(scene.root()->property("links").toInt(), 1);
        // A link is one line of text, but the area that takes the tap is at least 44 high.
        QVERIFY(scene.find(QStringLiteral("on"))->height() >= 44);
    }

    // Row or column by the labels' fit; the keys tell which.
    void segmentedLayout_data()
    {
        // The width and the labels are pieces of QML source, pasted into the snippet as they
        // stand; hence the quotes inside the label lists and the word Infinity for a width.
        QTest::addColumn<QByteArray>("width");
        QTest::addColumn<QByteArray>("labels");
        QTest::addColumn<bool>("expand");
        QTest::addColumn<double>("scale");
        QTest::newRow("language, 200, expanded")
            << QByteArray("200") << QByteArray(R"("Русский", "Қазақша")") << true << 1.0;
        QTest::newRow("language, 200, expanded, text 2.0")
            << QByteArray("200") << QByteArray(R"("Русский", "Қазақша")") << true << 2.0;
        QTest::newRow("theme, 300") << QByteArray("300") << QByteArray(R"("Светлая", "Тёмная", "Как в системе")")
                                    << false << 1.0;
        QTest::newRow("theme, 420") << QByteArray("420") << QByteArray(R"("Светлая", "Тёмная", "Как в системе")")
                                    << false << 1.0;
        // A text scale of 3.0 makes the labels very wide, and without a bound on the width they
        // still stay in a row.
        QTest::newRow("theme, unbounded")
            << QByteArray("Infinity") << QByteArray(R"("Светлая", "Тёмная", "Как в системе")") << false << 3.0;
    }
    void segmentedLayout()
    {
        QFETCH(QByteArray, width);
        QFETCH(QByteArray, labels);
        QFETCH(bool, expand);
        QFETCH(double, scale);
        // The labels are measured with this scale, so it is set before the control is loaded.
        CorvatTextScale::instance()->setValue(scale);
        QmlScene scene;
        QVERIFY2(scene.loadText(QByteArray(R"(
import QtQuick
import Corvat
Item {
    width: 600; height: 400
    property var got: []
    CorvatSegmented {
        objectName: "seg"
        availableWidth: )") + width
                                + R"(
        expand: )" + (expand ? "true" : "false")
                                + R"(
        segments: [)" + labels + R"(].map((l, i) => ({ value: i, label: l, key: "seg." + i }))
        selected: 0
        onActivated: (v) => parent.got = parent.got.concat([v])
    }
}
)"),
                 qPrintable(scene.errors()));
        QQuickItem *seg = scene.find(QStringLiteral("seg"));
        const QStringList list = seg->property("labels").toStringList();
        // The expected form comes from the rule itself, with the labels read back from the
        // control, so the test does not depend on how wide the font makes them. The QML word
        // Infinity is turned into a number by hand.
        const bool fits =
            CorvatRules::_fitsInRow(width == "Infinity" ? qInf() : width.toDouble(), list, false, expand, scale);
        QCOMPARE(seg->property("fits").toBool(), fits);
        // One of the two containers exists and the other does not, so no hidden copy of the
        // segments can answer to the same keys.
        QCOMPARE(scene.find(QStringLiteral("corvatSegmented.row")) != nullptr, fits);
        QCOMPARE(scene.find(QStringLiteral("corvatSegmented.column")) != nullptr, !fits);
        QQuickItem *first = scene.find(QStringLiteral("seg.0"));
        QQuickItem *second = scene.find(QStringLiteral("seg.1"));
        if (fits)
            QCOMPARE(first->y(), second->y());
        else
            QVERIFY(second->y() > first->y());
        // Equal widths are promised only for an expanded row; otherwise each segment follows its
        // own label.
        if (fits && expand)
            QCOMPARE(first->width(), second->width());
        QVERIFY(first->height() >= 48);

        // The selected segment reports itself when tapped again.
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(first).toPoint());
        // The first click falls on the segment already selected, the second on the other; the list
        // 0, 1 shows that both were reported, in this order.
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(second).toPoint());
        QCOMPARE(scene.root()->property("got").toList(), (QVariantList{0, 1}));
        // The row's name becomes part of a file name, so commas and spaces are replaced:
        // "language, 200, expanded" gives language__200__expanded.
        const QString tag = QString::fromLatin1(QTest::currentDataTag())
                                .replace(QLatin1Char(','), QLatin1Char('_'))
                                .replace(QLatin1Char(' '), QLatin1Char('_'));
        QVERIFY(scene.savePng(QStringLiteral("segmented-") + tag, seg));
    }

    // The language switch picks through the language object; the selected one too.
    void languageSwitch()
    {
        // The stores and the language are declared before the scene, so the scene, whose bindings
        // use them, is destroyed first.
        MemoryPrefsStore prefs;
        SharedPreferencesThemeStore store(&prefs);
        CorvatLanguage language(&store, QStringLiteral("ru"));
        QmlScene scene;
        // Set before loading, because the bindings look the name up while the page is created.
        scene.engine().rootContext()->setContextProperty(QStringLiteral("lang"), &language);
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
Column {
    width: 400
    spacing: 8
    CorvatLanguageSwitch { language: lang; large: true }
    CorvatLanguageSwitch { objectName: "compact"; language: lang }
}
)"),
                 qPrintable(scene.errors()));
        // The first switch sets no name and is found by its default one; the second replaces it,
        // so the two can be told apart.
        QQuickItem *large = scene.find(QStringLiteral("languageSwitch"));
        QCOMPARE(large->width(), 400.0);
        QQuickItem *compact = scene.find(QStringLiteral("compact"));
        QVERIFY(compact->width() < 400);
        // Segments of 48 with 4 above and below them.
        QVERIFY(compact->height() >= 48 + 8);

        QQuickItem *ru = QmlScene::findIn(large, QStringLiteral("language.ru"));
        QQuickItem *kk = QmlScene::findIn(large, QStringLiteral("language.kk"));
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(ru).toPoint());
        // Russian was in force already, yet the tap is stored: a language picked by the user
        // differs from one that was only a default. The language is written first, then the mark
        // that it is pending.
        QTRY_COMPARE(prefs.writes,
                     (QStringList{QStringLiteral("corvat.lang=ru"), QStringLiteral("corvat.lang.pending=1")}));
        QCOMPARE(language.value(), QStringLiteral("ru"));
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(kk).toPoint());
        QTRY_COMPARE(language.value(), QStringLiteral("kk"));
        QCOMPARE(kk->property("isSelected").toBool(), true);
        // The click was on the large switch; the other follows because both read the same language
        // object.
        QCOMPARE(QmlScene::findIn(compact, QStringLiteral("language.kk"))->property("isSelected").toBool(), true);
    }

    // Nothing chosen: dark is shown selected and nothing is stored until a choice.
    void themeSwitch()
    {
        MemoryPrefsStore prefs;
        SharedPreferencesThemeStore store(&prefs);
        // nullopt stands for a user who has not chosen yet, which is not the same as having chosen
        // dark.
        CorvatThemeChoice choice(&store, std::nullopt);
        QSignalSpy changed(&choice, &CorvatThemeChoice::valueChanged);
        QmlScene scene;
        scene.engine().rootContext()->setContextProperty(QStringLiteral("themeChoice"), &choice);
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
Item { width: 420; height: 100; CorvatThemeSwitch { choice: themeChoice } }
)"),
                 qPrintable(scene.errors()));
        QQuickItem *dark = scene.find(QStringLiteral("theme.dark"));
        QVERIFY(dark->property("isSelected").toBool());
        QVERIFY(!scene.find(QStringLiteral("theme.light"))->property("isSelected").toBool());
        // Showing a default must not turn it into a stored choice.
        QVERIFY(prefs.writes.isEmpty());
        // Dark looks selected already, but the tap makes it a real choice: one write and one
        // change signal, although the picture stays the same.
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(dark).toPoint());
        QTRY_COMPARE(prefs.writes, QStringList{QStringLiteral("corvat.theme=dark")});
        QCOMPARE(changed.count(), 1);
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {},
                          centreOf(scene.find(QStringLiteral("theme.system"))).toPoint());
        QTRY_COMPARE(choice.modeName(), QStringLiteral("system"));
        QVERIFY(scene.find(QStringLiteral("theme.system"))->property("isSelected").toBool());
    }

    // The border grows from 1 to 2 points; the label stays where it was.
    void choiceTileKeepsItsLabel()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
Column {
    width: 360
    property int taps: 0
    CorvatChoiceTile { objectName: "tile"; label: "Абая, 10"; onTap: { selected = !selected; parent.taps++ } }
}
)"),
                 qPrintable(scene.errors()));
        QQuickItem *tile = scene.find(QStringLiteral("tile"));
        QQuickItem *label = scene.find(QStringLiteral("choiceLabel"));
        // Taken before the tap, in scene coordinates, so that a shift of any parent of the label
        // would show as well.
        const QPointF before = label->mapToScene({0, 0});
        QVERIFY(tile->height() >= 52);
        // The tile does not select itself here: the handler in the snippet flips the property, and
        // the count shows that it ran once.
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(tile).toPoint());
        QCOMPARE(scene.root()->property("taps").toInt(), 1);
        QVERIFY(tile->property("selected").toBool());
        QCOMPARE(label->mapToScene({0, 0}), before);
        // The border of a QML rectangle is an object with properties of its own, so its width is
        // read in two steps. A selected mark has a thick ring of 6.
        QCOMPARE(
            scene.find(QStringLiteral("radioMark"))->property("border").value<QObject *>()->property("width").toReal(),
            6.0);
    }

    void networkMark()
    {
        // A picture made in memory and encoded as PNG, so the test needs no file. One plain colour
        // makes a single pixel enough to recognise it.
        QImage picture(80, 40, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");

        QmlScene scene;
        scene.engine().rootContext()->setContextProperty(QStringLiteral("png"), png);
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
Row {
    spacing: 8
    CorvatNetworkMark { objectName: "cafe"; name: "  кофейня" }
    CorvatNetworkMark { objectName: "blank"; name: "   " }
    CorvatNetworkMark { objectName: "picture"; name: "Жулдыз"; logo: png }
    CorvatNetworkMark { objectName: "junk"; name: "Жулдыз"; logo: "not a picture" }
}
)"),
                 qPrintable(scene.errors()));
        auto textOf = [&](const char *mark) {
            return QmlScene::findIn(scene.find(QString::fromLatin1(mark)), QStringLiteral("networkInitialText"))
                ->property("text")
                .toString();
        };
        // The blanks before the word are skipped and the letter is in upper case; a name of blanks
        // falls back to C, as in the plain rule.
        QCOMPARE(textOf("cafe"), QStringLiteral("К"));
        QCOMPARE(textOf("blank"), QStringLiteral("C"));
        QQuickItem *cafe = scene.find(QStringLiteral("cafe"));
        QCOMPARE(cafe->width(), 40.0);
        // White on the built-in green: readableOn decides, and the square is the brand colour.
        const QImage shot = scene.grab(cafe);
        // The pixel is in the middle of the top edge of the 40-point square, above the letter, so
        // it shows the background and not the glyph.
        QCOMPARE(shot.pixelColor(20, 2).rgb(), CorvatTheme::instance()->palette().color().rgb());

        QQuickItem *picturePart =
            QmlScene::findIn(scene.find(QStringLiteral("picture")), QStringLiteral("networkLogoImage"));
        QVERIFY(picturePart->property("decoded").toBool());
        QVERIFY(picturePart->isVisible());
        // PNG loses nothing, so the centre has exactly the red that was painted.
        QCOMPARE(scene.grab(scene.find(QStringLiteral("picture"))).pixelColor(20, 20).rgb(), QColor(Qt::red).rgb());

        QQuickItem *junk = scene.find(QStringLiteral("junk"));
        // Bytes that are no picture must leave the mark readable: the image stays undecoded and
        // the network's full name takes its place.
        QVERIFY(!QmlScene::findIn(junk, QStringLiteral("networkLogoImage"))->property("decoded").toBool());
        QQuickItem *name = QmlScene::findIn(junk, QStringLiteral("networkLogoName"));
        QVERIFY(name->isVisible());
        QCOMPARE(name->property("text").toString(), QStringLiteral("Жулдыз"));
    }

    // A tall window centres the content with the link at the foot; a short one scrolls
    // and the link follows the content. Five taps on the logo ask for the settings.
    void entryLayout_data()
    {
        // The two windows stand for the two forms of the page: one with free height to share out
        // and one too short for the content.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("tall");
        QTest::newRow("tall 1280x800") << QSize(1280, 800) << true;
        QTest::newRow("short 390x400") << QSize(390, 400) << false;
    }
    void entryLayout()
    {
        QFETCH(QSize, window);
        QFETCH(bool, tall);
        MemoryPrefsStore prefs;
        SharedPreferencesThemeStore store(&prefs);
        CorvatLanguage language(&store, QStringLiteral("ru"));
        QmlScene scene;
        scene.engine().rootContext()->setContextProperty(QStringLiteral("lang"), &language);
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
CorvatEntryLayout {
    objectName: "entry"
    anchors.fill: parent
    language: lang
    caption: "Отметка"
    settingsEnabled: true
    property int asked: 0
    onSettings: asked++
    bottomLink: CorvatQuietLink { objectName: "link"; text: "Это не моя сеть" }
    Rectangle { objectName: "body"; width: parent.width; height: 200; color: "steelblue" }
}
)",
                                window),
                 qPrintable(scene.errors()));
        QQuickItem *entry = scene.root();
        QQuickItem *body = scene.find(QStringLiteral("body"));
        QQuickItem *link = scene.find(QStringLiteral("link"));
        QQuickItem *logo = scene.find(QStringLiteral("entryLogo"));
        auto *flick = scene.find(QStringLiteral("entryScroll"));
        // The content stops at 400 in a wide window and is centred, so the same check of the
        // middle holds for both windows.
        QVERIFY(body->width() <= 400);
        QCOMPARE(centreOf(body).x(), window.width() / 2.0);
        // The lower edge is mapped and not computed from y, as the link sits in parents of its
        // own.
        const double linkBottom = link->mapToScene({0, link->height()}).y();
        if (tall) {
            // The content is lower than the view, so there is nothing to scroll, and the link ends
            // 16 + 16 = 32 above the window's foot.
            QCOMPARE(flick->property("contentHeight").toReal(), flick->height() - 16);
            QCOMPARE(linkBottom, window.height() - 16.0 - 16.0);
            // The free height is shared equally above the logo and below the content.
            const double above = logo->mapToScene({0, 0}).y() - 24 - flick->mapToScene({0, 0}).y();
            // The fixed distances, 24 above the logo and 32 below the content, are taken off on
            // both sides, so that only the free height is compared.
            const double below = link->mapToScene({0, 0}).y() - (body->mapToScene({0, body->height()}).y() + 32);
            // Less than one point apart allows for rounding. The check that follows makes sure
            // there is free height at all, since two zeros would be equal too.
            QVERIFY(qAbs(above - below) < 1);
            QVERIFY(above > 50);
        } else {
            // Taller than the view, so the page scrolls. The link's place is measured from the
            // body, which gives the same result however far the page is scrolled.
            QVERIFY(flick->property("contentHeight").toReal() > flick->height());
            QCOMPARE(link->mapToItem(body, {0, 0}).y(), body->height() + 32);
        }
        QVERIFY(QmlScene::findIn(scene.find(QStringLiteral("entryTopRow")), QStringLiteral("languageSwitch")));

        QQuickItem *taps = scene.find(QStringLiteral("serviceLogo"));
        // Five clicks 10 ms apart, far within the 3 seconds allowed; the settings are asked for
        // once, not once for each click.
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(taps).toPoint(), 10);
        QCOMPARE(entry->property("asked").toInt(), 1);
        // The part of the row's name before the first blank goes into the file name: entry-tall or
        // entry-short.
        QVERIFY(scene.savePng(QStringLiteral("entry-")
                              + QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 0)));
    }
};

QTEST_MAIN(TestWidgetsQml)

#include "tst_widgets_qml.moc"
