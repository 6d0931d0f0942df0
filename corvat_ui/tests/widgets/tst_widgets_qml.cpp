#include "QmlScene.h"

#include "theme/CorvatMotion.h"
#include "theme/CorvatThemeInForce.h"
#include "widgets/CorvatTextScale.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QPointF centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

bool shown(const QmlScene &scene, const char *name)
{
    const QQuickItem *item = scene.find(QString::fromLatin1(name));
    return item && item->isVisible();
}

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

} // namespace

class TestWidgetsQml : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        CorvatThemeInForce::instance()->setTheme(corvatTheme(BrandPalette::corvat(), CorvatTheme::Brightness::light));
        CorvatMotion::instance()->setReduced(false);
        CorvatTextScale::instance()->setValue(1.0);
    }

    void pressableRespondsWhenEnabled()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(kPressable), qPrintable(scene.errors()));
        QQuickItem *pressable = scene.find(QStringLiteral("pressable"));
        QQuickItem *content = pressable->property("contentItem").value<QQuickItem *>();
        QQuickWindow &window = scene.window();

        QTest::mouseMove(&window, centreOf(pressable).toPoint());
        QTRY_VERIFY(pressable->property("shaded").toBool());
        QTest::mousePress(&window, Qt::LeftButton, {}, centreOf(pressable).toPoint());
        QTRY_COMPARE(content->property("currentScale").toReal(), 0.98);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, centreOf(pressable).toPoint());
        QCOMPARE(scene.root()->property("taps").toInt(), 1);
        QTRY_COMPARE(content->property("currentScale").toReal(), 1.0);

        // The ring shows for keyboard focus; Enter and Space run it.
        scene.find(QStringLiteral("other"))->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&window, Qt::Key_Backtab);
        QVERIFY(pressable->hasActiveFocus());
        QVERIFY(pressable->property("ringShown").toBool());
        QTest::keyClick(&window, Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_Enter);
        QTest::keyClick(&window, Qt::Key_Space);
        QCOMPARE(scene.root()->property("taps").toInt(), 4);
        QVERIFY(scene.savePng(QStringLiteral("pressable-focused"), pressable));
    }

    void disabledPressableIgnoresEverything()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(kPressable), qPrintable(scene.errors()));
        QQuickItem *pressable = scene.find(QStringLiteral("pressable"));
        QQuickItem *content = pressable->property("contentItem").value<QQuickItem *>();
        QQuickWindow &window = scene.window();
        pressable->setEnabled(false);

        QTest::mouseMove(&window, centreOf(pressable).toPoint());
        scene.settle();
        QVERIFY(!pressable->property("shaded").toBool());
        QVERIFY(!shown(scene, "pressableShade"));
        pressable->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(!pressable->hasActiveFocus());
        QVERIFY(!shown(scene, "pressableRing"));
        QTest::keyClick(&window, Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_Space);
        QTest::mousePress(&window, Qt::LeftButton, {}, centreOf(pressable).toPoint());
        scene.settle(150);
        QCOMPARE(content->property("currentScale").toReal(), 1.0);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, centreOf(pressable).toPoint());
        QCOMPARE(scene.root()->property("taps").toInt(), 0);
        QCOMPARE(pressable->cursor().shape(), Qt::ArrowCursor);
    }

    // Disabled while pressed: the release still clears the press.
    void disabledWhilePressedLetsGo()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(kPressable), qPrintable(scene.errors()));
        QQuickItem *pressable = scene.find(QStringLiteral("pressable"));
        QQuickWindow &window = scene.window();
        QTest::mousePress(&window, Qt::LeftButton, {}, centreOf(pressable).toPoint());
        QVERIFY(pressable->property("pressed").toBool());
        pressable->setEnabled(false);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, centreOf(pressable).toPoint());
        QVERIFY(!pressable->property("pressed").toBool());
        QCOMPARE(scene.root()->property("taps").toInt(), 0);
    }

    void reducedMotionNeverScales()
    {
        CorvatMotion::instance()->setReduced(true);
        QmlScene scene;
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
Column {
    width: 300
    CorvatPressable { objectName: "pressable"; width: 120; height: 60; Rectangle { color: "steelblue" } }
    CorvatButton { objectName: "button"; label: "Подключить" }
}
)"), qPrintable(scene.errors()));
        QQuickWindow &window = scene.window();
        for (const char *name : {"pressable", "button"}) {
            QQuickItem *item = scene.find(QString::fromLatin1(name));
            QTest::mousePress(&window, Qt::LeftButton, {}, centreOf(item).toPoint());
            for (int i = 0; i < 6; ++i) {
                scene.settle(20);
                const QList<QQuickItem *> scalers = item->findChildren<QQuickItem *>();
                for (const QQuickItem *child : scalers)
                    QCOMPARE(child->scale(), 1.0);
            }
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
)"), qPrintable(scene.errors()));
        QQuickItem *main = scene.find(QStringLiteral("main"));
        QCOMPARE(main->width(), 64.0);
        QCOMPARE(main->height(), 54.0);
        QCOMPARE(scene.find(QStringLiteral("wide"))->width(), 400.0);
        QQuickItem *compact = scene.find(QStringLiteral("compact"));
        QCOMPARE(compact->height(), 40.0);
        QVERIFY(compact->width() >= 48 && compact->width() < 100);

        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(main).toPoint());
        QCOMPARE(scene.root()->property("pressedCount").toInt(), 1);
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(scene.find(QStringLiteral("off"))).toPoint());
        QCOMPARE(scene.root()->property("pressedCount").toInt(), 1);
    }

    // Cancel then confirm: confirm at the right in a wide window, on top in a narrow one.
    void buttonRowTurnsIntoAColumn_data()
    {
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
)").arg(width).toUtf8()), qPrintable(scene.errors()));
        QQuickItem *cancel = scene.find(QStringLiteral("cancel"));
        QQuickItem *confirm = scene.find(QStringLiteral("confirm"));
        QCOMPARE(scene.find(QStringLiteral("row"))->property("isRow").toBool(), row);
        if (row) {
            QCOMPARE(cancel->y(), confirm->y());
            QVERIFY(cancel->x() < confirm->x());
            QCOMPARE(confirm->x() + confirm->width(), double(width));
            QCOMPARE(confirm->x() - (cancel->x() + cancel->width()), 10.0);
            QVERIFY(cancel->width() < width / 2.0);
        } else {
            QCOMPARE(confirm->y(), 0.0);
            QCOMPARE(cancel->y(), confirm->height() + 8);
            QCOMPARE(cancel->width(), double(width));
            QCOMPARE(confirm->width(), double(width));
        }
    }
};

QTEST_MAIN(TestWidgetsQml)

#include "tst_widgets_qml.moc"
