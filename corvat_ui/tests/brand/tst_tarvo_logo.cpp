/*
 * Checks the Tarvo logo at two levels: TarvoMark objects made in C++, for colours, texts, box and
 * blinking, and the TarvoLogo QML component loaded into a QmlScene, for loading, accessibility and
 * pixels. Theme and reduced motion live in process-wide singletons, so init() resets both and the
 * tests then change them as they need. The pixel checks turn points of the TarvoDrawing into image
 * coordinates through its bounds and compare the colour found there. The render tests also write
 * PNG pictures to look at.
 */
#include "QmlScene.h"

#include "brand/TarvoDrawing.h"
#include "brand/TarvoLogo.h"
#include "theme/CorvatMotionState.h"
#include "theme/CorvatTheme.h"

#include <QAccessible>
#include <QPainter>
#include <QTest>

namespace {

// Replaces the theme for the whole process, so marks and pages that already exist are expected to
// follow: renderUses() switches to dark while its scene is loaded and then checks the dot in the
// dark colour.
void useTheme(bool dark)
{
    CorvatTheme::instance()->setTheme(
        corvatTheme(BrandPalette::corvat(), dark ? CorvatColors::Brightness::dark : CorvatColors::Brightness::light));
}

// A page in the canvas colour with one logo on it, sized to the logo plus a margin.
const char *const kLogoPage = R"(
import QtQuick
import Corvat
Rectangle {
    id: page
    property alias logo: logo
    width: logo.width + 48
    height: logo.height + 48
    color: CorvatTheme.neutrals.canvas
    TarvoLogo {
        id: logo
        objectName: "logo"
        x: 24; y: 24
        width: implicitWidth; height: implicitHeight
        label: "Tarvo · Отметка"
    }
}
)";

// One row of kUses: `name` becomes part of the picture's file name, while `layout` and `size` are
// written to the QML logo's properties of the same names.
struct Use {
    const char *name;
    TarvoLayout layout;
    double size;
};

// Where the check-in point shows the logo: launch page, sign-in entry, point header.
const Use kUses[] = {{"launch", TarvoLayout::Vertical, 48},
                     {"signin", TarvoLayout::Vertical, 32},
                     {"header", TarvoLayout::Horizontal, 24}};

// The word for a link state in a picture's name. The switch has no default, so a compiler that
// warns about unhandled enumerators can point here when a state is added; the empty string is for
// values outside the enum.
const char *linkName(CorvatLink link)
{
    switch (link) {
    case CorvatLink::Online: return "online";
    case CorvatLink::Syncing: return "syncing";
    case CorvatLink::Offline: return "offline";
    }
    return "";
}

} // namespace

// Each private slot is a test, apart from init() and the slots ending in _data. Those fill the
// table for the slot of the same name, which then runs once per row and reads the row with QFETCH.
class TestTarvoLogo : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so a dark
    // theme or reduced motion left behind by one run does not reach the next.
    void init()
    {
        useTheme(false);
        CorvatMotionState::instance()->setReduced(false);
    }

    void dotColour_data()
    {
        // Syncing has the same two colours as online; what sets it apart is the blink checked in
        // syncingBreathes(). Only offline turns amber.
        QTest::addColumn<CorvatLink>("link");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("offline, light") << CorvatLink::Offline << false << QColor("#D97706");
        QTest::newRow("offline, dark") << CorvatLink::Offline << true << QColor("#F59E0B");
        QTest::newRow("online, light") << CorvatLink::Online << false << QColor("#15803D");
        QTest::newRow("online, dark") << CorvatLink::Online << true << QColor("#22C55E");
        QTest::newRow("syncing, light") << CorvatLink::Syncing << false << QColor("#15803D");
        QTest::newRow("syncing, dark") << CorvatLink::Syncing << true << QColor("#22C55E");
    }
    void dotColour()
    {
        QFETCH(CorvatLink, link);
        QFETCH(bool, dark);
        QFETCH(QColor, colour);
        // The static function takes the brightness as an argument, so these rows need neither a
        // mark nor a change of theme.
        QCOMPARE(TarvoMark::dotColor(link, dark), colour);
    }

    void texts_data()
    {
        // The caption follows the language, but the announced name keeps the label exactly as it
        // was set and translates only the link state. So "kk offline" shows "Белгілеу" while the
        // name is still "Tarvo · Отметка" followed by the Kazakh words for the state.
        QTest::addColumn<QString>("language");
        QTest::addColumn<CorvatLink>("link");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("announced");
        QTest::newRow("ru online") << "ru" << CorvatLink::Online << "Отметка"
                                   << "Tarvo · Отметка, В сети";
        QTest::newRow("ru syncing") << "ru" << CorvatLink::Syncing << "Отметка"
                                    << "Tarvo · Отметка, Синхронизация";
        QTest::newRow("ru offline") << "ru" << CorvatLink::Offline << "Отметка"
                                    << "Tarvo · Отметка, Нет связи";
        QTest::newRow("kk online") << "kk" << CorvatLink::Online << "Белгілеу"
                                   << "Tarvo · Отметка, Желіде";
        QTest::newRow("kk syncing") << "kk" << CorvatLink::Syncing << "Белгілеу"
                                    << "Tarvo · Отметка, Синхрондау";
        QTest::newRow("kk offline") << "kk" << CorvatLink::Offline << "Белгілеу"
                                    << "Tarvo · Отметка, Байланыс жоқ";
    }
    void texts()
    {
        QFETCH(QString, language);
        QFETCH(CorvatLink, link);
        QFETCH(QString, caption);
        QFETCH(QString, announced);
        TarvoMark mark;
        mark.setLabel(QStringLiteral("Tarvo · Отметка"));
        mark.setLanguage(language);
        mark.setLink(link);
        // The check-in point has no ready-drawn wordmark: the caption in both layouts.
        for (TarvoLayout layout : {TarvoLayout::Vertical, TarvoLayout::Horizontal}) {
            mark.setLayout(layout);
            QCOMPARE(mark.caption(), caption);
            // Compares addresses, not contents: the mark has to hand out the shared drawing
            // itself. The argument `false` picks the light drawing, which matches the theme set by
            // init().
            QCOMPARE(&mark.drawing(), &tarvoWordmark(false));
        }
        QCOMPARE(mark.accessibleName(), announced);
    }

    void boxFollowsTheSize()
    {
        TarvoMark mark;
        // The size is the height, and the width keeps the ratio 2540.2 : 765.9. At 48 that gives
        // 48 × 2540.2 / 765.9, about 159.2, left unrounded.
        mark.setSize(765.9);
        QCOMPARE(mark.implicitHeight(), 765.9);
        QCOMPARE(mark.implicitWidth(), 2540.2);
        mark.setSize(48);
        QVERIFY(qAbs(mark.implicitWidth() - 48 * 2540.2 / 765.9) < 1e-9);
        QCOMPARE(mark.implicitHeight(), 48.0);
    }

    void syncingBreathes()
    {
        TarvoMark mark;
        // A fresh mark is steady; only the syncing state set next starts the animation.
        QCOMPARE(mark.dotOpacity(), 1.0);
        mark.setLink(CorvatLink::Syncing);
        QVERIFY(mark.blinking());
        // Half a cycle in, the dot is at its faintest; the whole cycle takes 1.6 s.
        double lowest = 1.0, highest = 0.0;
        // Samples the opacity for 1700 ms, one whole cycle of 1.6 s and a little more, so both the
        // faintest and the fullest moment fall inside wherever the blink begins. qWait runs the
        // event loop, without which the animation would not advance.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1700) {
            QTest::qWait(20);
            lowest = qMin(lowest, mark.dotOpacity());
            highest = qMax(highest, mark.dotOpacity());
        }
        // The faintest opacity is 0.45. A sample every 20 ms or so may miss that exact moment, so
        // anything below 0.47 will do, while the lower bound, less a rounding margin, shows that
        // the dot never went fainter in any sample.
        QVERIFY2(lowest < 0.47 && lowest >= 0.45 - 1e-9, qPrintable(QString::number(lowest)));
        QVERIFY2(highest > 0.98, qPrintable(QString::number(highest)));

        // Back online: steady and full at once.
        mark.setLink(CorvatLink::Online);
        // Read without returning to the event loop: setLink() itself has to stop the animation and
        // restore the full opacity, wherever in the cycle it was.
        QVERIFY(!mark.blinking());
        QCOMPARE(mark.dotOpacity(), 1.0);
        // Syncing again starts the blink again.
        mark.setLink(CorvatLink::Syncing);
        QVERIFY(mark.blinking());
    }

    void reducedMotionHoldsTheDotSteady()
    {
        // Set before the mark exists, to cover a mark that starts under reduced motion; the second
        // half of the test changes the setting under a living mark.
        CorvatMotionState::instance()->setReduced(true);
        TarvoMark mark;
        mark.setLink(CorvatLink::Syncing);
        QVERIFY(!mark.blinking());
        // 300 ms is enough for a running blink to leave full opacity, as the same wait further
        // down shows, so still reading 1.0 here means that nothing is moving.
        QTest::qWait(300);
        QCOMPARE(mark.dotOpacity(), 1.0);
        QCOMPARE(mark.dotColor(), QColor("#15803D"));

        // Motion comes back while syncing: the blink starts; reduced again: it stops.
        CorvatMotionState::instance()->setReduced(false);
        QVERIFY(mark.blinking());
        QTest::qWait(300);
        QVERIFY(mark.dotOpacity() < 1.0);
        CorvatMotionState::instance()->setReduced(true);
        QVERIFY(!mark.blinking());
        QCOMPARE(mark.dotOpacity(), 1.0);
    }

    void darkModePaintsWhiteWithAnAmberOfflineDot()
    {
        useTheme(true);
        TarvoMark mark;
        mark.setLink(CorvatLink::Offline);
        QVERIFY(mark.dark());
        QCOMPARE(mark.dotColor(), QColor("#F59E0B"));

        // Paint the drawing large on black and look at the letter dot and the status dot.
        const TarvoDrawing &d = mark.drawing();
        // About half of 2540.2 × 765.9, the box checked in boxFollowsTheSize(), so the proportions
        // are kept and one scale, k, serves both axes.
        QImage image(QSize(1270, 383), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        // An offline dot does not blink, so it is painted at full opacity and its colour can be
        // read back without any of the black behind it mixed in.
        paintTarvoDrawing(painter, image.size(), d, mark.dotColor(), mark.dotOpacity());
        painter.end();
        const double k = image.height() / d.bounds.height();
        // From drawing units to a pixel: the bounds need not begin at 0, so their top left corner
        // is taken off before scaling. With k = 0.5, a point 100 units to the right of the left
        // bound lands at x = 50.
        auto at = [&](QPointF unit) { return image.pixelColor(((unit - d.bounds.topLeft()) * k).toPoint()); };
        QCOMPARE(at(QPointF(760.4, 116.1)), QColor(Qt::white));
        QCOMPARE(at(d.dotCentre), QColor("#F59E0B"));
        // A point with no ink: the background has to show through, so the drawing paints no
        // backdrop of its own.
        QCOMPARE(at(QPointF(2000, 60)), QColor(Qt::black));
    }

    void loadsFromTheModuleResources()
    {
        QmlScene scene;
        // Loads the component by its resource address instead of through an import, so this fails
        // if the QML file is not built into the module.
        QVERIFY2(scene.load(QUrl(QStringLiteral("qrc:/qt/qml/Corvat/TarvoLogo.qml"))), qPrintable(scene.errors()));
        auto *mark = scene.find<TarvoMark>(QStringLiteral("tarvoMark"));
        QVERIFY(mark);
        // No property of the logo was set, so the height of 48 and the Russian caption are the
        // component's defaults.
        QCOMPARE(mark->height(), 48.0);
        QCOMPARE(scene.find(QStringLiteral("tarvoCaption"))->property("text").toString(), QStringLiteral("Отметка"));
        QVERIFY(scene.root()->width() > mark->width() - 1);
    }

    void qmlLogoIsOneImageForAssistiveTechnology()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(kLogoPage), qPrintable(scene.errors()));
        QQuickItem *logo = scene.find(QStringLiteral("logo"));
        QVERIFY(logo);
        // The enum is passed as its integer value, as renderUses() does too. Link and language
        // change after loading, so the name read below also shows that the accessible text follows
        // the properties.
        logo->setProperty("link", int(CorvatLink::Offline));
        logo->setProperty("language", QStringLiteral("kk"));
        QAccessibleInterface *image = QAccessible::queryAccessibleInterface(logo);
        QVERIFY(image);
        QCOMPARE(image->role(), QAccessible::Graphic);
        QCOMPARE(image->text(QAccessible::Name), QStringLiteral("Tarvo · Отметка, Байланыс жоқ"));
        // Without children, a screen reader meets one graphic with one name and does not read the
        // visible caption out as a second item.
        QCOMPARE(image->childCount(), 0);
    }

    // Renders the three uses, online, syncing and offline, light and dark, into
    // shots/logo-<use>-<link>-<light|dark>.png, and checks the dot's colour in each.
    void renderUses()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(kLogoPage), qPrintable(scene.errors()));
        QQuickItem *page = scene.root();
        QQuickItem *logo = scene.find(QStringLiteral("logo"));
        auto *mark = scene.find<TarvoMark>(QStringLiteral("tarvoMark"));
        QVERIFY(logo && mark);
        CorvatMotionState::instance()->setReduced(true); // a steady dot for the pictures

        // All of them on one sheet as well: a column per brightness, a row per picture.
        QList<QImage> column[2];
        // One scene serves all 18 pictures: 2 brightnesses × 3 uses × 3 link states. `dark` also
        // serves as the index into `column`, so light pictures go to 0 and dark ones to 1.
        for (bool dark : {false, true}) {
            useTheme(dark);
            for (const Use &use : kUses) {
                logo->setProperty("layout", int(use.layout));
                logo->setProperty("size", use.size);
                for (CorvatLink link : {CorvatLink::Online, CorvatLink::Syncing, CorvatLink::Offline}) {
                    logo->setProperty("link", int(link));
                    // The page takes its size from the logo, which has just changed, so the window
                    // has to follow before anything is grabbed. Rounding up keeps a fraction of a
                    // pixel at the edge from being cut off.
                    scene.window().resize(qCeil(page->width()), qCeil(page->height()));
                    scene.settle(30);
                    const QString name = QStringLiteral("logo-%1-%2-%3")
                                             .arg(QLatin1String(use.name), QLatin1String(linkName(link)),
                                                  dark ? QStringLiteral("dark") : QStringLiteral("light"));
                    QVERIFY(scene.savePng(name, page));
                    column[dark].append(scene.grab(page));

                    // Grabs the mark alone, so its top left corner is pixel (0, 0) and the dot's
                    // place follows from the drawing's bounds and the mark's height, with no
                    // offset for the page margin or the caption.
                    const QImage shot = scene.grab(mark);
                    const TarvoDrawing &d = mark->drawing();
                    const double k = mark->height() / d.bounds.height();
                    const QPoint dot = ((d.dotCentre - d.bounds.topLeft()) * k).toPoint();
                    // rgb() leaves transparency out of the comparison. The colour is exact only
                    // because reduced motion holds the syncing dot at full opacity.
                    QCOMPARE(shot.pixelColor(dot).rgb(), TarvoMark::dotColor(link, dark).rgb());
                }
            }
        }
        // Only the light column is measured: the dark one holds the same nine combinations in the
        // same order. The sheet is as wide as two of the widest picture and as high as all nine
        // stacked; grey shows beside the narrower ones.
        int width = 0, height = 0;
        for (const QImage &image : column[0]) {
            width = qMax(width, image.width());
            height += image.height();
        }
        QImage sheet(2 * width, height, QImage::Format_RGB32);
        sheet.fill(Qt::gray);
        QPainter painter(&sheet);
        for (int c = 0; c < 2; ++c) {
            int y = 0;
            for (const QImage &image : column[c]) {
                painter.drawImage(c * width, y, image);
                y += image.height();
            }
        }
        // Ends the painting before the image is written, so the painter no longer holds the sheet
        // when it is saved.
        painter.end();
        QVERIFY(sheet.save(QmlScene::shotDir() + QStringLiteral("/logo-uses.png")));
    }

    // The letter dot is the round end of the T's bar: along the bar's middle, from the
    // stem to the dot's centre, there is ink all the way at every size the logo is shown
    // (a dot apart from the bar reads as an umlaut over the a).
    void letterDotEndsTheBar_data()
    {
        // One row per height in pixels. The test reads the painted drawing directly, so it needs
        // no scene and no theme.
        QTest::addColumn<double>("size");
        for (double size : {20.0, 24.0, 28.0, 32.0, 40.0, 48.0})
            QTest::addRow("%g px", size) << size;
    }
    void letterDotEndsTheBar()
    {
        QFETCH(double, size);
        const TarvoDrawing &d = tarvoWordmark(false);
        const double k = size / TarvoMark::kUnitsHigh;
        // The image needs whole pixels and is rounded up, but the drawing is painted at its exact
        // fractional size. Painting it to the image's size would stretch it slightly, and the
        // positions computed with k would no longer match.
        QImage image(qCeil(d.bounds.width() * k), qCeil(d.bounds.height() * k), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block destroys the painter before the pixels are read.
            QPainter painter(&image);
            paintTarvoDrawing(painter, QSizeF(d.bounds.width() * k, d.bounds.height() * k), d, Qt::green, 1.0);
        }
        // Relies on the order of the shapes: index 0 is the outline and index 1 the letter dot.
        // The dot's `centre` is dereferenced below, so the shape at this place must have one.
        const TarvoShape &dot = d.shapes.at(1);
        // Rounding down gives the pixel row that contains the dot's centre, which is also the
        // middle of the bar.
        const int y = qFloor((dot.centre->y() - d.bounds.top()) * k);
        const int from = qRound((440 - d.bounds.left()) * k), to = qRound((dot.centre->x() - d.bounds.left()) * k);
        // Runs up to and including the dot's centre, so the joint between bar and dot is covered.
        // On the transparent image alpha measures the ink; 200 of 255 allows for softened edges at
        // small sizes, while a gap would fall well below it.
        for (int x = from; x <= to; ++x)
            QVERIFY2(qAlpha(image.pixel(x, y)) >= 200, qPrintable(QStringLiteral("a gap at x = %1").arg(x)));
    }

    // The wordmark at the sizes it is shown, 20 to 48 pixels high, on one sheet per
    // brightness: shots/logo-sizes-<light|dark>.png.
    void renderSizes()
    {
        // The first five logos set no language and so show the default one; the last two add the
        // vertical layout, one of them in Kazakh.
        const QByteArray sheet = R"(
import QtQuick
import Corvat
Rectangle {
    width: column.width + 48
    height: column.height + 48
    color: CorvatTheme.neutrals.canvas
    Column {
        id: column
        x: 24; y: 24
        spacing: 20
        Repeater {
            model: [20, 24, 30, 32, 48]
            TarvoLogo {
                required property int modelData
                layout: TarvoLayout.Horizontal
                size: modelData
                link: CorvatLink.Online
            }
        }
        TarvoLogo { layout: TarvoLayout.Vertical; size: 32; link: CorvatLink.Offline; language: "kk" }
        TarvoLogo { layout: TarvoLayout.Vertical; size: 48; link: CorvatLink.Syncing }
    }
}
)";
        // Holds the dot of the syncing logo at full opacity, so the picture does not depend on the
        // moment it is taken.
        CorvatMotionState::instance()->setReduced(true);
        for (bool dark : {false, true}) {
            useTheme(dark);
            // A new scene for each brightness, made after the theme is set, so the page is built
            // under that theme from the start.
            QmlScene scene;
            QVERIFY2(scene.loadText(sheet), qPrintable(scene.errors()));
            QVERIFY(scene.savePng(dark ? QStringLiteral("logo-sizes-dark") : QStringLiteral("logo-sizes-light")));
        }
    }
};

// The tests load Qt Quick scenes, so they need the full application object that QTEST_MAIN
// creates. The moc output is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TestTarvoLogo)
#include "tst_tarvo_logo.moc"
