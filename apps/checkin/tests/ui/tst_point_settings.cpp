// The settings sheet and the disconnect dialog over the point screen, opened by clicks,
// rendered in light and dark, Russian and Kazakh, wide and narrow (to the shots folder,
// to be looked at).

#include "PointFixture.h"
#include "QmlScene.h"
#include "i18n/PointTexts.h"
#include "i18n/Strings.h"
#include "theme/BrandPalette.h"
#include "theme/CorvatMotion.h"
#include "theme/CorvatThemeData.h"
#include "theme/CorvatThemeInForce.h"
#include "widgets/CorvatSharedTexts.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTest>

namespace {

// Each data row loads one PointScreen from inline QML, then walks it with synthetic mouse clicks
// from the settings button through the sheet to an empty confirmation, saving a picture at each
// stage. The order matters, since each click needs an item that the step before it revealed. The
// theme and the shared texts are process-wide singletons, so a row sets both before its scene
// loads.
const char *const kPage = R"(
import QtQuick
import Checkin
PointScreen {
    objectName: "screen"
    controller: pointController
    texts: pointTexts
}
)";

// Waits for the named item, brings it into the window if needed and clicks its centre. A wait that
// times out records the failure and returns from this helper alone, so the calling test runs on to
// its next check.
void click(QmlScene &scene, const QString &name)
{
    QQuickItem *item = nullptr;
    // The lookup repeats on every poll because the item may not exist yet; testing the pointer
    // first keeps isVisible() off a null.
    QTRY_VERIFY((item = QmlScene::findIn(scene.window().contentItem(), name)) && item->isVisible());
    // A sheet taller than the window scrolls: to its end for what lies below.
    if (item->mapToScene(item->boundingRect().bottomLeft()).y() > scene.window().height()) {
        if (QQuickItem *scroll = QmlScene::findIn(scene.window().contentItem(), QStringLiteral("sheetScroll"))) {
            // The furthest scroll offset: content 1000 high in a view of 844 gives 156. Content
            // shorter than the view gives a negative number, which qMax turns into 0.
            const qreal end = scroll->property("contentHeight").toReal() - scroll->height();
            scroll->setProperty("contentY", qMax<qreal>(0, end));
        }
    }
    // Settle before mapping the centre: scrolling moves the item, and a point taken earlier would
    // miss it.
    scene.settle(30);
    QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, item->mapToScene(item->boundingRect().center()).toPoint());
    scene.settle(60);
}

} // namespace

class TestPointSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CorvatMotion::instance()->setReduced(true); }

    void sheetAndDialog_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        // Two themes, two languages and two sizes make eight rows, named like "dark-kk-390".
        for (const bool dark : {false, true})
            for (const char *language : {"ru", "kk"})
                for (const QSize size : {QSize(1920, 1080), QSize(390, 844)})
                    QTest::addRow("%s-%s-%d", dark ? "dark" : "light", language, size.width())
                        << dark << QString::fromLatin1(language) << size;
    }

    void sheetAndDialog()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        CorvatThemeInForce::instance()->setTheme(
            corvatTheme(BrandPalette::corvat(), dark ? CorvatTheme::Brightness::dark : CorvatTheme::Brightness::light));
        PointFixture point;
        point.language.pick(language);
        CorvatSharedTexts::instance()->setLanguage(&point.language);
        PointControllerTest::bind(point.controller, QStringLiteral("https://cloud.example.org/api/v1"), QStringLiteral("tok"));
        PointDevice device;
        device.id = QStringLiteral("dev-1");
        device.restaurantName = QStringLiteral("Абая, 150 — Дастархан");
        device.name = QStringLiteral("Касса у входа");
        PointControllerTest::setDevice(point.controller, device);
        PointControllerTest::notify(point.controller);
        PointTexts texts(&point.language);
        // Declared after point and texts, so it is destroyed before them and the QML never
        // outlives the objects it is bound to.
        QmlScene scene;
        // Both names must be in the context before loadText, whose bindings look them up as the
        // page is created.
        scene.engine().rootContext()->setContextProperty(QStringLiteral("pointController"), &point.controller);
        scene.engine().rootContext()->setContextProperty(QStringLiteral("pointTexts"), &texts);
        QVERIFY2(scene.loadText(kPage, size), qPrintable(scene.errors()));
        scene.root()->setSize(size);
        scene.settle(60);
        // Matches the row name, so no row overwrites another's pictures.
        const QString look = QStringLiteral("%1-%2-%3").arg(dark ? "dark" : "light", language).arg(size.width());

        click(scene, QStringLiteral("settings"));
        QVERIFY(QmlScene::findIn(scene.window().contentItem(), QStringLiteral("pointSettings")));
        QVERIFY(scene.savePng(QStringLiteral("settings-") + look));
        click(scene, QStringLiteral("disconnect"));
        QTRY_VERIFY(QmlScene::findIn(scene.window().contentItem(), QStringLiteral("disconnectDialog")));
        // The sheet closed before the dialog opened.
        QQuickItem *sheet = QmlScene::findIn(scene.window().contentItem(), QStringLiteral("pointSettings"));
        // Either outcome counts as closed: the sheet is gone from the tree, or still there but
        // hidden.
        QVERIFY(!sheet || !sheet->isVisible());
        QVERIFY(scene.savePng(QStringLiteral("disconnect-") + look));

        // Both fields empty: the message, and no request (the controller checks first).
        click(scene, QStringLiteral("disconnectConfirm"));
        QQuickItem *error = nullptr;
        QTRY_VERIFY((error = QmlScene::findIn(scene.window().contentItem(), QStringLiteral("disconnectError")))
                    && error->isVisible());
        // The expected text comes from the controller's own strings, so it follows the row's
        // language.
        QCOMPARE(error->property("text").toString(), point.controller.s().enterLoginPassword());
        QVERIFY(scene.savePng(QStringLiteral("disconnect-empty-") + look));
        // The binding made at the start must survive a refused confirmation.
        QVERIFY(point.controller.bound());
        // The language belongs to this row's fixture, so the singleton must let go of it before
        // the fixture is destroyed.
        CorvatSharedTexts::instance()->setLanguage(nullptr);
    }
};

QTEST_MAIN(TestPointSettings)
#include "tst_point_settings.moc"
