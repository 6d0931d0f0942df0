/*
 * Checks how the Checkin QML module presents the point controller to a screen. One test builds a
 * real PointController over in-memory stores, hands it to a small component compiled from text,
 * and reads the component's bindings back through QObject properties before and after the
 * controller's start. The other shows that QML cannot create the type itself. Both tests share one
 * engine, and init gives it the import path before a component is compiled.
 */
#include "CoroTest.h"
#include "MemoryStores.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "state/PointController.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QTest>

#include <memory>

// Both QML plugins are static, so they have to be named here to be linked in; without this `import
// Checkin` would find no types.
Q_IMPORT_QML_PLUGIN(CorvatPlugin)
Q_IMPORT_QML_PLUGIN(CheckinPlugin)

// The application's QML module as a screen sees it: the controller is a typed property
// the screen is given, its link state an enumeration QML names by key.
class TestCheckinQml : public QObject {
    Q_OBJECT

private slots:
    void init() { m_engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }

    void controllerIsATypedRequiredProperty()
    {
        MemoryPrefsStore prefs;
        SharedPreferencesThemeStore store(&prefs);
        CorvatLanguage language(&store, QStringLiteral("ru"));
        CorvatThemeChoice themeChoice(&store, std::nullopt);
        NetworkDirectory directory{QString()};
        // The lambda writes through prefs by reference, so prefs has to be declared before join
        // and outlive it.
        NetworkJoin join(
            &directory, [&prefs](QString key, std::optional<QString> value) { return prefs.write(key, value); },
            std::nullopt);
        PointControllerOptions options;
        options.secure = std::make_unique<MemorySecureStore>();
        // The controller gets plain pointers to the locals above. Being declared after them it is
        // destroyed before them, and the screen below goes before the controller.
        PointController controller(&language, &join, &prefs, &themeChoice, std::move(options));

        QQmlComponent component(&m_engine);
        component.setData(R"(
            import QtQml
            import Checkin
            QtObject {
                required property PointController controller
                readonly property bool loading: controller.loading
                readonly property bool online: controller.link === PointLink.Online
                readonly property var keys: [PointLink.Online, PointLink.ByEdge, PointLink.Offline]
            })",
                          QUrl(QStringLiteral("qrc:/test/Screen.qml")));
        // The controller has to come in with the creation: plain create() would fail, because a
        // required property must be set by then.
        std::unique_ptr<QObject> screen(
            component.createWithInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(&controller)}}));
        QVERIFY2(screen, qPrintable(component.errorString()));
        QVERIFY(screen->property("online").toBool());
        // Enumeration values reach a QML var list as plain integers, hence the casts.
        QCOMPARE(screen->property("keys").toList(),
                 (QVariantList{int(PointLink::Online), int(PointLink::ByEdge), int(PointLink::Offline)}));
        // The property is a binding, so it can turn false after start() only if the controller
        // signals the change.
        QVERIFY(screen->property("loading").toBool());
        await(controller.start());
        QVERIFY(!screen->property("loading").toBool());
    }

    void controllerIsNotMadeInQml()
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQml\nimport Checkin\nPointController {}\n",
                          QUrl(QStringLiteral("qrc:/test/Made.qml")));
        std::unique_ptr<QObject> made(component.create());
        QVERIFY(!made);
        // The reason is checked too, since a mistyped import or property would also leave the
        // object unmade.
        QVERIFY2(component.errorString().contains(QStringLiteral("made at start-up")),
                 qPrintable(component.errorString()));
    }

private:
    QQmlEngine m_engine;
};

QTEST_GUILESS_MAIN(TestCheckinQml)
#include "tst_checkin_qml.moc"
