#include "CoroTest.h"
#include "PointFixture.h"
#include "QmlScene.h"

#include "app/CheckinFrame.h"
#include "i18n/PointTexts.h"
#include "theme/CorvatMotionState.h"
#include "theme/CorvatTheme.h"
#include "update/CorvatUpdate.h"
#include "update/CorvatUpdate_p.h"

#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(CheckinPlugin)

namespace {

// The controller's inside: its settings, its steps and what it keeps.
CorvatUpdatePrivate *inside(CorvatUpdate &update)
{
    return CorvatUpdatePrivate::get(&update);
}

// The page the home shows: the loader's item's objectName, or the point screen's root.
QString pageOf(QQuickWindow &window)
{
    auto *home = window.findChild<QQuickItem *>(QStringLiteral("home"));
    if (!home)
        return {};
    for (QQuickItem *item : home->childItems()) {
        if (auto *page = item->property("item").value<QQuickItem *>()) {
            // A page loaded by its name sits in a loader of its own.
            while (auto *loaded = page->property("item").value<QQuickItem *>())
                page = loaded;
            return page->objectName().isEmpty() ? QString::fromLatin1(page->metaObject()->className())
                                                : page->objectName();
        }
    }
    return {};
}

// The root with an update controller, in a 1280 × 800 window, its start ended unbound.
struct AppWithUpdate {
    PointFixture point;
    PointTexts texts{&point.language};
    CheckinFrame frame{&point.controller, nullptr};
    CorvatUpdate update{[] { return std::optional<QString>(); },
                        QStringLiteral("0.1.0"),
                        17,
                        CorvatInstallSource::unknown,
                        QString(),
                        nullptr};
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QString error;

    bool open()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.reset(createCheckinApp(engine, &point.controller, &frame, &texts, &error, &update));
        if (!window)
            return false;
        window->resize(1280, 800);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            error = QStringLiteral("the window was not shown");
            return false;
        }
        PointControllerPrivate::setLoading(point.controller, false);
        PointControllerPrivate::notify(point.controller);
        return true;
    }
};

} // namespace

class TestCheckinApp : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Any warning from the root's QML fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc:|file:).*")));
    }

    void initTestCase()
    {
        CorvatMotionState::instance()->setReduced(true);
        QmlScene prepare; // fonts and the software renderer of the scenes
        QVERIFY(QDir().mkpath(QmlScene::shotDir()));
    }

    // The root shows the loading page until start ends, then the unbound page or the
    // point screen, chosen again on every notification; the back action changes nothing;
    // the title follows the language.
    void rootChoice()
    {
        PointFixture point;
        PointTexts texts(&point.language);
        CheckinFrame frame(&point.controller, nullptr);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QString error;
        std::unique_ptr<QQuickWindow> made(createCheckinApp(engine, &point.controller, &frame, &texts, &error));
        QVERIFY2(made, qPrintable(error));
        QQuickWindow *window = made.get();
        QVERIFY(!window->isVisible()); // the host shows it
        QCOMPARE(window->title(), QStringLiteral("Tarvo · Отметка"));
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QCOMPARE(pageOf(*window), QStringLiteral("loadingPage"));
        QVERIFY(window->grabWindow().save(QmlScene::shotDir() + QStringLiteral("/app-loading-dark.png")));

        // Start ended without a binding.
        PointControllerPrivate::setLoading(point.controller, false);
        PointControllerPrivate::notify(point.controller);
        QTRY_COMPARE(pageOf(*window), QStringLiteral("bindScreen"));
        QVERIFY(window->grabWindow().save(QmlScene::shotDir() + QStringLiteral("/app-unbound-dark.png")));

        // Bound: the point screen.
        PointControllerPrivate::bind(point.controller, QStringLiteral("https://cloud.example.org/api/v1"),
                                     QStringLiteral("tok"));
        PointControllerPrivate::notify(point.controller);
        QTRY_VERIFY(pageOf(*window).startsWith(QStringLiteral("PointScreen")));

        // Back at the root does nothing.
        QTest::keyClick(window, Qt::Key_Back);
        QVERIFY(pageOf(*window).startsWith(QStringLiteral("PointScreen")));

        await(point.language.choose(QStringLiteral("kk")));
        QCOMPARE(window->title(), QStringLiteral("Tarvo · Белгілеу"));

        // Forgotten: the unbound page again, in the light look this time.
        await(point.themeChoice.choose(CorvatThemeMode::light));
        QTRY_VERIFY(!CorvatTheme::instance()->dark());
        PointControllerPrivate::unbind(point.controller);
        PointControllerPrivate::notify(point.controller);
        QTRY_COMPARE(pageOf(*window), QStringLiteral("bindScreen"));
        QTest::qWait(50);
        QVERIFY(window->grabWindow().save(QmlScene::shotDir() + QStringLiteral("/app-unbound-light-kk.png")));
    }

    // The update scope wraps every page: the bar above the page, the cover over all.
    void updateScopeWrapsThePages()
    {
        AppWithUpdate app;
        QVERIFY2(app.open(), qPrintable(app.error));
        QQuickWindow *window = app.window.get();
        CorvatUpdate &update = app.update;
        auto *home = window->findChild<QQuickItem *>(QStringLiteral("home"));
        QTRY_COMPARE(pageOf(*window), QStringLiteral("bindScreen"));
        QCOMPARE(home->mapToScene({0, 0}).y(), 0.0);

        inside(update)->setState(CorvatUpdate::State::ready);
        auto *bar = window->findChild<QQuickItem *>(QStringLiteral("update-bar"));
        QTRY_VERIFY(bar && bar->isVisible() && bar->height() > 0);
        QTRY_COMPARE(home->mapToScene({0, 0}).y(), bar->height());
        QVERIFY(window->grabWindow().save(QmlScene::shotDir() + QStringLiteral("/app-update-bar.png")));

        inside(update)->setRequiredVersion(QStringLiteral("0.2.0"));
        QTRY_VERIFY(QmlScene::findIn(window->contentItem(), QStringLiteral("update-required")));
        QVERIFY(!home->isVisible());
        QVERIFY(window->grabWindow().save(QmlScene::shotDir() + QStringLiteral("/app-update-required.png")));
        inside(update)->setRequiredVersion(std::nullopt);
        QTRY_VERIFY(home->isVisible());
        QCOMPARE(pageOf(*window), QStringLiteral("bindScreen"));
    }

    // The connection settings page opens inside the update scope like every screen: under
    // the test-server bar, and hidden under a required-version cover.
    void connectionSettingsInsideTheScope()
    {
        AppWithUpdate app;
        inside(app.update)->serverEnvironment = QStringLiteral("staging");
        QVERIFY2(app.open(), qPrintable(app.error));
        QQuickWindow *window = app.window.get();
        CorvatUpdate &update = app.update;
        QTRY_COMPARE(pageOf(*window), QStringLiteral("bindScreen"));
        auto *bar = window->findChild<QQuickItem *>(QStringLiteral("test-server-bar"));
        QTRY_VERIFY(bar && bar->isVisible() && bar->height() > 0);

        QQuickItem *bind = QmlScene::findIn(window->contentItem(), QStringLiteral("bindScreen"));
        QVERIFY(QMetaObject::invokeMethod(bind, "openConnectionSettings"));
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = QmlScene::findIn(window->contentItem(), QStringLiteral("connectionSettingsScreen"))));
        QTRY_VERIFY(page->isVisible());
        QCOMPARE(page->mapToScene({0, 0}).y(), bar->height());
        QCOMPARE(page->mapToScene({0, page->height()}).y(), double(window->height()));
        QVERIFY(bar->isVisible());
        QVERIFY(window->grabWindow().save(QmlScene::shotDir()
                                          + QStringLiteral("/app-connection-settings-test-server.png")));

        inside(update)->setRequiredVersion(QStringLiteral("0.2.0"));
        QTRY_VERIFY(QmlScene::findIn(window->contentItem(), QStringLiteral("update-required")));
        QVERIFY(!page->isVisible());
        inside(update)->setRequiredVersion(std::nullopt);
        QTRY_VERIFY(page->isVisible());
    }

    // Switching the theme choice fades over 200 ms from a picture of the old look.
    void themeChangeIsAnimated()
    {
        CorvatMotionState::instance()->setReduced(false);
        PointFixture point;
        PointTexts texts(&point.language);
        CheckinFrame frame(&point.controller, nullptr);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QString error;
        std::unique_ptr<QQuickWindow> made(createCheckinApp(engine, &point.controller, &frame, &texts, &error));
        QVERIFY2(made, qPrintable(error));
        QQuickWindow *window = made.get();
        window->resize(800, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(CorvatTheme::instance()->dark());
        const QColor dark = CorvatTheme::instance()->neutrals().canvas;

        auto *fade = window->findChild<QObject *>(QStringLiteral("lookFade"));
        QVERIFY(fade);
        QCOMPARE(fade->property("duration").toInt(), 200);
        await(point.themeChoice.choose(CorvatThemeMode::light));
        QTRY_VERIFY(!CorvatTheme::instance()->dark());
        QTRY_VERIFY_WITH_TIMEOUT(fade->property("running").toBool(), 1000);
        // Held on the way, the page still shows the picture of the old, dark look over
        // the new light one; at the end only the new look.
        fade->setProperty("paused", true);
        const QColor light = CorvatTheme::instance()->neutrals().canvas;
        const QColor between = window->grabWindow().pixelColor(4, 4);
        fade->setProperty("paused", false);
        QVERIFY2(between.lightness() < light.lightness() - 20, qPrintable(between.name()));
        QVERIFY(dark.lightness() < light.lightness());
        QTRY_VERIFY_WITH_TIMEOUT(!fade->property("running").toBool(), 1000);
        QCOMPARE(window->grabWindow().pixelColor(4, 4), light);
        CorvatMotionState::instance()->setReduced(true);
    }
};

QTEST_MAIN(TestCheckinApp)
#include "tst_checkin_app.moc"
