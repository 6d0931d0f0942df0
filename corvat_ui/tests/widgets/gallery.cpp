// widget_gallery [OUTDIR]
// Renders WidgetGallery.qml (the shared controls on one page) offscreen, light and dark,
// Russian and Kazakh, wide (1280) and narrow (390), to OUTDIR/gallery-<theme>-<lang>-<width>.png
// (the current folder without one), and prints each file written. Fails when a page does
// not load or QML warns while it is shown.
#include "QmlScene.h"

#include "i18n/CorvatLanguage.h"
#include "MemoryStores.h"
#include "theme/CorvatMotionState.h"
#include "theme/CorvatTheme.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"
#include "widgets/CorvatSharedTexts.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

namespace {
// Read once at the end of main to decide the exit code. It is a global because a Qt message
// handler is a plain function and has no place for a context pointer.
int qmlWarnings = 0;

void countQmlWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug and info messages, such as the output of console.log, do not count. A warning counts
    // only when its text starts with a QML source location; other Qt warnings are printed but do
    // not fail the run.
    if (type != QtDebugMsg && type != QtInfoMsg
        && (message.startsWith(QLatin1String("qrc:")) || message.startsWith(QLatin1String("file:"))))
        ++qmlWarnings;
    // An installed handler replaces Qt's own output, so without this line the messages would be
    // lost.
    QTextStream(stderr) << message << "\n";
}
} // namespace

int main(int argc, char **argv)
{
    // Installed before the application object, so that messages from its start-up pass through the
    // handler too.
    qInstallMessageHandler(countQmlWarnings);
    // QGuiApplication picks its platform plugin while it is constructed, so the variable has to be
    // set before it. It also replaces a value set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(outDir);
    // The path is a string literal defined by the build. A source that cannot be read ends the run
    // with 2; a page that does not load, a failed save or a QML warning ends it with 1.
    QFile file(QStringLiteral(CORVAT_GALLERY_QML));
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << file.fileName() << "\n";
        return 2;
    }
    const QByteArray qml = file.readAll();
    QFile modalsFile(QStringLiteral(CORVAT_GALLERY_MODALS_QML));
    if (!modalsFile.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << modalsFile.fileName() << "\n";
        return 2;
    }
    const QByteArray modalsQml = modalsFile.readAll();
    QFile entryFile(QStringLiteral(CORVAT_GALLERY_ENTRY_QML));
    if (!entryFile.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << entryFile.fileName() << "\n";
        return 2;
    }
    const QByteArray entryQml = entryFile.readAll();

    // With reduced motion a dialog stands in place at once, so the short waits before each grab do
    // not catch it halfway.
    CorvatMotionState::instance()->setReduced(true);
    MemoryPrefsStore prefs;
    SharedPreferencesThemeStore store(&prefs);
    // Keeps a pointer to the store, which in turn keeps one to prefs; the order of declaration
    // destroys them in the reverse order.
    CorvatLanguage language(&store, QStringLiteral("ru"));
    CorvatSharedTexts::instance()->setLanguage(&language);

    int failures = 0;
    // Two themes, two languages and two widths give 8 pages, each followed by 3 surfaces: 32 files
    // when nothing fails.
    for (const bool dark : {false, true}) {
        CorvatTheme::instance()->setTheme(corvatTheme(
            BrandPalette::corvat(), dark ? CorvatColors::Brightness::dark : CorvatColors::Brightness::light));
        for (const QString &code : {QStringLiteral("ru"), QStringLiteral("kk")}) {
            language.pick(code);
            // The theme switch shows the look in force.
            CorvatThemeChoice choice(&store, dark ? CorvatThemeMode::dark : CorvatThemeMode::light);
            for (const int width : {1280, 390}) {
                // A new scene for each width, so that no layout or focus state is carried from one
                // picture to the next.
                QmlScene scene;
                const QVariantMap given{{QStringLiteral("galleryLanguage"), QVariant::fromValue(&language)},
                                        {QStringLiteral("galleryWidth"), width},
                                        {QStringLiteral("galleryThemeChoice"), QVariant::fromValue(&choice)}};
                // The height of 100 is only a start: how tall the page is can be read once it is
                // laid out at this width.
                if (!scene.loadText(qml, QSize(width, 100), given)) {
                    QTextStream(stderr) << scene.errors() << "\n";
                    return 1;
                }
                // Rounded up so that a fractional last row is not cut off: an implicit height of
                // 2410.2 gives 2411.
                const QSize size(width, qCeil(scene.root()->implicitHeight()));
                scene.window().resize(size);
                scene.root()->setSize(size);
                scene.settle(100);
                const QString name = QStringLiteral("%1/gallery-%2-%3-%4.png")
                                         .arg(outDir, dark ? QStringLiteral("dark") : QStringLiteral("light"), code)
                                         .arg(width);
                // A failed save is counted and the run goes on with the next width, leaving out
                // this page's three surfaces. A page that does not load ends the run at once.
                if (!scene.grab().save(name)) {
                    QTextStream(stderr) << "cannot write " << name << "\n";
                    ++failures;
                    continue;
                }
                QTextStream(stdout) << name << "\n";

                // A dialog and a sheet over a page, and the entry layout, at a window's size.
                for (const char *surface : {"Dialog", "Sheet", "Entry"}) {
                    // The view compares the text; comparing two char pointers with == would
                    // compare addresses.
                    const bool entry = surface == QByteArrayView("Entry");
                    QmlScene modals;
                    const QVariantMap entryGiven{{QStringLiteral("language"), QVariant::fromValue(&language)}};
                    if (!modals.loadText(entry ? entryQml : modalsQml,
                                         width > 600 ? QSize(width, 800) : QSize(width, 844),
                                         entry ? entryGiven : QVariantMap())) {
                        QTextStream(stderr) << modals.errors() << "\n";
                        return 1;
                    }
                    // The entry layout is a page in itself; the other two surfaces appear only
                    // after the page is told to open them.
                    if (!entry)
                        QMetaObject::invokeMethod(modals.root(),
                                                  surface == QByteArrayView("Dialog") ? "openDialog" : "openSheet");
                    modals.settle(100);
                    // For a dark Kazakh dialog at 390 this gives gallery-dialog-dark-kk-390.png in
                    // the output folder.
                    const QString shot = QStringLiteral("%1/gallery-%2-%3-%4-%5.png")
                                             .arg(outDir, QString::fromLatin1(surface).toLower(),
                                                  dark ? QStringLiteral("dark") : QStringLiteral("light"), code)
                                             .arg(width);
                    if (!modals.grab().save(shot)) {
                        ++failures;
                        continue;
                    }
                    QTextStream(stdout) << shot << "\n";
                }
            }
        }
    }
    // The shared texts are a singleton that outlives main's locals, so the pointer to the language
    // is taken back before the language is destroyed.
    CorvatSharedTexts::instance()->setLanguage(nullptr);
    return failures == 0 && qmlWarnings == 0 ? 0 : 1;
}
