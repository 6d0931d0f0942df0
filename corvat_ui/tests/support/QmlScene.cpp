/*
 * Loads a piece of QML into a real window and lets a test look up its items and take pictures of
 * them. Both loading calls end in show(), which replaces the former root, sizes the window, waits
 * until it is exposed and lets the layouts settle. Engine and window are kept from one load to the
 * next, while the root item is not, so item pointers from an earlier load must not be used after a
 * new one.
 */
#include "QmlScene.h"

#include "theme/CorvatFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlExtensionPlugin>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQuickTest/quicktest.h>

// Pulls in the statically linked plugin; without this reference "import Corvat" may find no types.
Q_IMPORT_QML_PLUGIN(CorvatPlugin)

QmlScene::QmlScene()
{
    // Rendering in software makes the grabs the same on every machine (set once, before
    // the first window).
    static const bool software = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(software);
    corvatLoadFonts();
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

QmlScene::~QmlScene()
{
    // setParentItem only sets the visual parent and gives no ownership, so the root is deleted by
    // hand, while its window and engine still exist.
    delete m_root;
    m_window.reset();
}

bool QmlScene::load(const QUrl &url, QSize windowSize)
{
    QQmlComponent component(&m_engine, url);
    return show(component, windowSize);
}

bool QmlScene::loadText(const QByteArray &qml, QSize windowSize, const QVariantMap &properties)
{
    QQmlComponent component(&m_engine);
    // Nothing is read from this URL; it is the base for relative paths in the text and the name
    // shown in errors.
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    return show(component, windowSize, properties);
}

bool QmlScene::show(QQmlComponent &component, QSize windowSize, const QVariantMap &properties)
{
    delete m_root;
    // Cleared at once, so that a failed load leaves root() null and not dangling.
    m_root = nullptr;
    m_errors.clear();
    QObject *object = component.createWithInitialProperties(properties);
    if (!object) {
        m_errors = component.errorString();
        return false;
    }
    m_root = qobject_cast<QQuickItem *>(object);
    if (!m_root) {
        m_errors = QStringLiteral("the root is not an item");
        // The object was created without an owner, so a root of another type has to be freed here.
        delete object;
        return false;
    }
    // Created on the first load that gets this far; window() dereferences the pointer and must not
    // be called earlier.
    if (!m_window)
        m_window = std::make_unique<QQuickWindow>();
    // QSize counts as empty if either side is zero or less, so {400, 0} also takes the root's
    // size. Fractions round up: 184.2 becomes 185.
    if (windowSize.isEmpty())
        windowSize = QSize(qMax(1, qCeil(m_root->width() > 0 ? m_root->width() : m_root->implicitWidth())),
                           qMax(1, qCeil(m_root->height() > 0 ? m_root->height() : m_root->implicitHeight())));
    m_window->resize(windowSize);
    m_root->setParentItem(m_window->contentItem());
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        m_errors = QStringLiteral("the window was not shown");
        return false;
    }
    settle();
    return true;
}

namespace {
// Items a Repeater or a view made are not QObject children of their item parent.
QQuickItem *findInItems(QQuickItem *item, const QString &objectName)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = findInItems(child, objectName))
            return found;
    }
    return nullptr;
}
} // namespace

QQuickItem *QmlScene::find(const QString &objectName) const
{
    if (!m_root)
        return nullptr;
    if (m_root->objectName() == objectName)
        return m_root;
    // The QObject tree is searched first and the visual tree second, so with duplicate names the
    // former wins.
    if (QQuickItem *found = m_root->findChild<QQuickItem *>(objectName))
        return found;
    return findInItems(m_root, objectName);
}

QQuickItem *QmlScene::findIn(QQuickItem *item, const QString &objectName)
{
    if (!item)
        return nullptr;
    if (QQuickItem *found = item->findChild<QQuickItem *>(objectName))
        return found;
    return findInItems(item, objectName);
}

void QmlScene::settle(int milliseconds)
{
    QTest::qWait(milliseconds);
    // Layouts place their items when the window polishes them, at its next frame, which
    // a loaded machine may not have drawn yet.
    if (m_window)
        (void)QQuickTest::qWaitForPolish(m_window.get());
}

QImage QmlScene::grab(const QQuickItem *item)
{
    if (!m_window)
        return {};
    const QImage whole = m_window->grabWindow();
    if (!item)
        return whole;
    // The software renderer's grab is in device pixels but does not always say so.
    const qreal dpr = m_window->width() > 0 ? qreal(whole.width()) / m_window->width() : whole.devicePixelRatio();
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // The origin rounds down and the size up: at ratio 1 an item at x 20.4, 100 wide, gives
    // columns 20 to 119, the first of which may show some background.
    const QRect pixels(qFloor(box.x() * dpr), qFloor(box.y() * dpr), qCeil(box.width() * dpr),
                       qCeil(box.height() * dpr));
    // Parts of the rectangle outside the window come out as zero pixels; the picture is not made
    // smaller.
    return whole.copy(pixels);
}

bool QmlScene::savePng(const QString &name, const QQuickItem *item)
{
    const QString dir = shotDir();
    if (!QDir().mkpath(dir))
        return false;
    // Without a window grab() returns a null image, which save() refuses, so that case gives false
    // too.
    return grab(item).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString QmlScene::shotDir()
{
    const QString fromEnvironment = qEnvironmentVariable("CORVAT_SHOTS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/shots");
}
