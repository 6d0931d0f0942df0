#pragma once

#include <QByteArray>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

// One QML scene for a test: an engine that knows the Corvat module, a window of a given
// size (offscreen, software rendering) and the item loaded into it.
//
//   QmlScene scene;
//   QVERIFY2(scene.loadText("import Corvat\nTarvoLogo { objectName: \"logo\" }", {400, 200}),
//            qPrintable(scene.errors()));
//   auto *logo = scene.find("logo");
//   scene.savePng("logo-light", logo);   // <test folder>/shots/logo-light.png
class QmlScene {
public:
    QmlScene();
    ~QmlScene();
    QmlScene(const QmlScene &) = delete;
    QmlScene &operator=(const QmlScene &) = delete;

    // Loads a file (qrc:/qt/qml/Corvat/File.qml, say) or a QML text as the root item and
    // shows it in a window of the size given (the root item's own size when empty).
    // False with errors() set when it does not load. A QML text's root gets `properties`
    // as it is made (its required properties, say).
    bool load(const QUrl &url, QSize windowSize = {});
    bool loadText(const QByteArray &qml, QSize windowSize = {}, const QVariantMap &properties = {});

    QQmlEngine &engine() { return m_engine; }
    QQuickWindow &window() { return *m_window; }
    QQuickItem *root() const { return m_root; }
    QString errors() const { return m_errors; }

    // The item of that objectName under the root (the root itself included), or null;
    // items that a Repeater or a view made are found too.
    QQuickItem *find(const QString &objectName) const;
    // The same under any item (a dialog's route over the window, say).
    static QQuickItem *findIn(QQuickItem *item, const QString &objectName);
    template<typename T>
    T *find(const QString &objectName) const
    {
        return qobject_cast<T *>(find(objectName));
    }

    // Lets pending bindings, animations and rendering run for a while, and the layouts
    // place their items.
    void settle(int milliseconds = 50);
    // What the window shows, cut to the item (the whole window without one).
    QImage grab(const QQuickItem *item = nullptr);
    // Writes grab(item) to shotDir()/name.png; false when it could not be written.
    bool savePng(const QString &name, const QQuickItem *item = nullptr);

    // $CORVAT_SHOTS, or "shots" beside the test program.
    static QString shotDir();

private:
    bool show(QQmlComponent &component, QSize windowSize, const QVariantMap &properties = {});

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_root = nullptr;
    QString m_errors;
};
