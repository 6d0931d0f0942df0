#include "CoroTest.h"
#include "PointFixture.h"
#include "QmlScene.h"
#include "QrRead.h"

#include "i18n/PointTexts.h"
#include "i18n/Strings.h"
#include "theme/CorvatMotionState.h"
#include "theme/CorvatTheme.h"
#include "ui/PointLayout.h"
#include "widgets/CorvatQrCode_p.h"
#include "widgets/CorvatSharedTexts.h"

#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(CheckinPlugin)

using namespace std::chrono_literals;

namespace {

const QString kRotating = QStringLiteral("TARVO-SHIFT:1:br-abaya:59012345:q7Zk2mV9xYpL0aBcDeFgHw");
const QString kNext = QStringLiteral("TARVO-SHIFT:1:br-abaya:59012346:Lm4Rt8Wq2Zx6Cv0Bn3Jk5Hg");
const QString kStatic = QStringLiteral("TARVO-SHIFT:1:br-dostyk:S:Jx3n8Pq1rT5uW7yZ9bCdEf");

// The states the screen shows, one per row of what it shows by state.
enum class State { waiting, online, byEdge, offlineInGrace, offlinePast, printed };

const char *stateName(State state)
{
    switch (state) {
    case State::waiting: return "waiting";
    case State::online: return "online";
    case State::byEdge: return "byedge";
    case State::offlineInGrace: return "offline-grace";
    case State::offlinePast: return "offline-past";
    case State::printed: return "static";
    }
    return "";
}

const QList<State> kStates = {State::waiting,        State::online,      State::byEdge,
                              State::offlineInGrace, State::offlinePast, State::printed};
const QList<QSize> kSizes = {{1920, 1080}, {1280, 800}, {800, 1280}, {360, 640}, {700, 600}};

const char *const kPage = R"(
import QtQuick
import Checkin
PointScreen {
    objectName: "screen"
    controller: pointController
    texts: pointTexts
}
)";

void useTheme(bool dark)
{
    CorvatTheme::instance()->setTheme(
        corvatTheme(BrandPalette::corvat(), dark ? CorvatColors::Brightness::dark : CorvatColors::Brightness::light));
}

// A bound point at 14:07:42 local time, in the given state.
void putInState(PointFixture &point, State state)
{
    point.now = QDateTime(QDate(2026, 12, 21), QTime(14, 7, 42, 300), Qt::LocalTime).toUTC();
    PointControllerPrivate::bind(point.controller, QStringLiteral("https://cloud.example.org/api/v1"),
                                 QStringLiteral("tok"));
    PointDevice device;
    device.id = QStringLiteral("dev-1");
    device.companyId = QStringLiteral("co-1");
    device.restaurantName = QStringLiteral("Абая, 150 — Дастархан");
    device.name = QStringLiteral("Касса у входа");
    PointControllerPrivate::setDevice(point.controller, device);

    PointCode code;
    code.qr = kRotating;
    code.refreshAt = point.now.addMSecs(17'600); // 18 seconds left
    std::optional<PointCode> held;
    PointLink link = PointLink::Online;
    switch (state) {
    case State::waiting: break;
    case State::online: held = code; break;
    case State::byEdge:
        held = code;
        link = PointLink::ByEdge;
        break;
    case State::offlineInGrace:
        // Renewal passed 10 s ago; the code stays for the grace period, at 0 seconds.
        code.refreshAt = point.now.addSecs(-10);
        held = code;
        link = PointLink::Offline;
        break;
    case State::offlinePast: link = PointLink::Offline; break;
    case State::printed:
        code.qr = kStatic;
        code.isStatic = true;
        held = code;
        break;
    }
    PointControllerPrivate::setCode(point.controller, held);
    PointControllerPrivate::setLink(point.controller, link);
    PointControllerPrivate::notify(point.controller);
}

// The point screen of `point` in `scene`, in a window of `size`, settled for `settle` ms;
// false when it does not load (scene.errors() tells why).
bool showPoint(QmlScene &scene, PointFixture &point, PointTexts &texts, QSize size, int settle)
{
    scene.engine().rootContext()->setContextProperty(QStringLiteral("pointController"), &point.controller);
    scene.engine().rootContext()->setContextProperty(QStringLiteral("pointTexts"), &texts);
    if (!scene.loadText(kPage, size))
        return false;
    scene.root()->setSize(size);
    scene.settle(settle);
    return true;
}

QString textOf(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

bool shown(const QQuickItem *item)
{
    return item && item->isVisible();
}

// The first column, from the left of the window, where an item's rows hold a pixel
// that differs clearly from the window's background at the left edge.
int firstInk(const QImage &shot, const QQuickItem *item)
{
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QColor background = shot.pixelColor(1, int(area.center().y()));
    for (int x = 0; x < shot.width(); ++x) {
        for (int y = std::max(0, int(area.top())); y < std::min(shot.height(), int(area.bottom())); ++y) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 120)
                return x;
        }
    }
    return -1;
}

} // namespace

class TestPointScreen : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Any warning from the screens' QML fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc:|file:).*")));
    }

    void initTestCase() { CorvatMotionState::instance()->setReduced(true); }

    // Every size in every state, each size in both looks and both languages: what shows
    // matches the state, the sizes are those of the layout, and every code on screen
    // reads back from the picture as the code's exact text.
    void renders_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        for (qsizetype s = 0; s < kSizes.size(); ++s) {
            for (qsizetype t = 0; t < kStates.size(); ++t) {
                // Each size and each state meets every pairing of look and language.
                const qsizetype pairing = (s + t) % 4;
                const bool dark = pairing & 1;
                const QString language = pairing & 2 ? QStringLiteral("kk") : QStringLiteral("ru");
                const QSize size = kSizes[s];
                QTest::addRow("%dx%d-%s-%s-%s", size.width(), size.height(), stateName(kStates[t]),
                              dark ? "dark" : "light", qPrintable(language))
                    << size << kStates[t] << dark << language;
            }
        }
    }
    void renders()
    {
        QFETCH(QSize, size);
        QFETCH(State, state);
        QFETCH(bool, dark);
        QFETCH(QString, language);

        PointFixture point;
        await(point.language.choose(language));
        CorvatSharedTexts::instance()->setLanguage(&point.language);
        PointTexts texts(&point.language);
        const Strings &s = stringsFor(language);
        useTheme(dark);
        putInState(point, state);

        QmlScene scene;
        scene.engine().rootContext()->setContextProperty(QStringLiteral("pointController"), &point.controller);
        scene.engine().rootContext()->setContextProperty(QStringLiteral("pointTexts"), &texts);
        QVERIFY2(scene.loadText(QByteArray(kPage) + QByteArray("\n"), size), qPrintable(scene.errors()));
        QQuickItem *screen = scene.root();
        screen->setSize(size);
        scene.settle(100);
        const PointLayout layout = pointLayout(size.width(), size.height());

        // The header.
        QQuickItem *linkState = scene.find(QStringLiteral("linkState"));
        QCOMPARE(shown(linkState), size.width() >= 600);
        const QString linkText = state == State::byEdge                     ? s.linkByEdge()
            : state == State::offlineInGrace || state == State::offlinePast ? s.linkOffline()
                                                                            : s.linkOnline();
        QCOMPARE(textOf(linkState), linkText);
        QVERIFY(shown(scene.find(QStringLiteral("settings"))));
        QCOMPARE(textOf(scene.find(QStringLiteral("branch"))), QStringLiteral("Абая, 150 — Дастархан"));
        QQuickItem *clock = scene.find(QStringLiteral("clock"));
        QCOMPARE(textOf(clock), QStringLiteral("14:07"));
        // The clock is never wider than its column (shrunk when it would be), never enlarged.
        const double column =
            layout.wide ? layout.contentWidth - layout.columnGap - layout.qrSide : layout.contentWidth;
        QVERIFY(clock->scale() <= 1.0);
        QVERIFY2(clock->width() * clock->scale() <= column + 0.5,
                 qPrintable(QStringLiteral("%1 x %2 in %3").arg(clock->width()).arg(clock->scale()).arg(column)));
        if (layout.wide) {
            // The clock's ink starts on the column's edge, like the branch's and the title's.
            const QImage shot = scene.grab();
            const int branchInk = firstInk(shot, scene.find(QStringLiteral("branch")));
            const int clockInk = firstInk(shot, clock);
            const int titleInk = firstInk(shot, scene.find(QStringLiteral("title")));
            QVERIFY2(std::abs(clockInk - branchInk) <= 3 && std::abs(clockInk - titleInk) <= 3,
                     qPrintable(QStringLiteral("ink at %1 (clock), %2 (branch), %3 (title)")
                                    .arg(clockInk)
                                    .arg(branchInk)
                                    .arg(titleInk)));
        }

        // The square and what is under it.
        const bool hasCode = state != State::waiting && state != State::offlinePast;
        const bool rotating = hasCode && state != State::printed;
        QQuickItem *qr = scene.find(QStringLiteral("qr"));
        QVERIFY(qr);
        QCOMPARE(qr->isVisible(), hasCode);
        QCOMPARE(shown(scene.find(QStringLiteral("refreshBar"))), rotating);
        QQuickItem *refreshIn = scene.find(QStringLiteral("refreshIn"));
        QCOMPARE(shown(refreshIn), hasCode);
        if (hasCode) {
            const QString expected = state == State::printed ? s.printed()
                : state == State::offlineInGrace             ? s.refreshIn(0)
                                                             : s.refreshIn(18);
            QCOMPARE(textOf(refreshIn), expected);
        }
        QQuickItem *note = scene.find(QStringLiteral("linkNote"));
        const QString noteText = state == State::byEdge                     ? s.byEdgeNote()
            : state == State::offlineInGrace || state == State::offlinePast ? s.offlineNote()
                                                                            : QString();
        QCOMPARE(shown(note), !noteText.isEmpty());
        if (!noteText.isEmpty())
            QCOMPARE(textOf(note), noteText);

        // The square's side: fixed when wide, at least 240 and at most 520 when tall.
        const double side = qr->width();
        if (layout.wide)
            QCOMPARE(side, layout.qrSide);
        else
            QVERIFY2(side >= 240 - 1e-9 && side <= layout.maxSide + 1e-9, qPrintable(QString::number(side)));
        // The whole square lies inside the window, across.
        const QRectF box = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height()));
        QVERIFY2(box.left() >= 0 && box.right() <= size.width(),
                 qPrintable(QStringLiteral("%1..%2").arg(box.left()).arg(box.right())));

        const QString name = QStringLiteral("point-%1x%2-%3-%4-%5")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(QLatin1String(stateName(state)),
                                      dark ? QStringLiteral("dark") : QStringLiteral("light"), language);
        QVERIFY(scene.savePng(name));
        if (hasCode) {
            // Read from the whole window, as a phone held to the screen would.
            const auto read = readQr(scene.grab());
            QVERIFY2(read, "no QR code found in the picture");
            QCOMPARE(*read, state == State::printed ? kStatic : kRotating);
        }
    }

    // On a phone-sized window the page scrolls rather than shrinking the square below 240.
    void smallWindowScrolls()
    {
        PointFixture point;
        PointTexts texts(&point.language);
        useTheme(false);
        putInState(point, State::byEdge);
        QmlScene scene;
        QVERIFY2(showPoint(scene, point, texts, {360, 640}, 100), qPrintable(scene.errors()));
        QQuickItem *qr = scene.find(QStringLiteral("qr"));
        QCOMPARE(qr->width(), 240.0);
        // The page is taller than the window: the steps are reached by scrolling.
        QQuickItem *scroll = scene.find(QStringLiteral("scroll"));
        QVERIFY(scroll);
        QVERIFY2(scroll->property("contentHeight").toDouble() > scroll->height(),
                 qPrintable(QString::number(scroll->property("contentHeight").toDouble())));
    }

    // The countdown shows 1 for the last second before the next code (which comes 300 ms
    // after the renewal), also while that code is on its way; the next code and the
    // countdown's restart are in the same frame.
    void countdownMeetsTheNextCode()
    {
        PointFixture point;
        PointTexts texts(&point.language);
        useTheme(false);
        putInState(point, State::online);
        QmlScene scene;
        QVERIFY2(showPoint(scene, point, texts, {1280, 800}, 50), qPrintable(scene.errors()));
        const Strings &s = stringsFor(QStringLiteral("ru"));
        QQuickItem *line = scene.find(QStringLiteral("refreshIn"));
        QQuickItem *bar = scene.find(QStringLiteral("refreshBar"));
        const QDateTime renewal = point.controller.code()->refreshAt;

        // The last second before the next code: 0.7 s to the renewal, then the renewal
        // passed with the refresh under way.
        point.now = renewal.addMSecs(-700);
        PointControllerPrivate::notify(point.controller);
        QCOMPARE(textOf(line), s.refreshIn(1));
        point.now = renewal.addMSecs(250);
        PointControllerPrivate::setRefreshing(point.controller, true);
        PointControllerPrivate::notify(point.controller);
        QCOMPARE(textOf(line), s.refreshIn(1));
        QCOMPARE(bar->property("value").toDouble(), 1 / 30.0);

        // The next code, 310 ms after the renewal: the frame that shows it shows 30.
        PointCode next = *point.controller.code();
        next.qr = kNext;
        next.refreshAt = renewal.addSecs(30);
        point.now = renewal.addMSecs(310);
        PointControllerPrivate::setCode(point.controller, next);
        PointControllerPrivate::setRefreshing(point.controller, false);
        PointControllerPrivate::notify(point.controller);
        const QImage frame = scene.grab();
        QCOMPARE(textOf(line), s.refreshIn(30));
        QCOMPARE(bar->property("value").toDouble(), 1.0);
        const auto read = readQr(frame);
        QVERIFY2(read, "no QR code found in the picture");
        QCOMPARE(*read, kNext);

        // Offline after a renewal, with no next code on its way: 0.
        point.now = renewal.addSecs(30).addMSecs(250);
        PointControllerPrivate::setLink(point.controller, PointLink::Offline);
        PointControllerPrivate::notify(point.controller);
        QCOMPARE(textOf(line), s.refreshIn(0));
    }

    // The countdown's words are in place as soon as the tick changes them, before any
    // frame (a frame laying them out would move them and so ask for a second frame), and
    // the first of them never moves: the line begins where its widest form, centred,
    // begins, so that only the number and what follows it are drawn again.
    void countdownWordsPlacedAtTheTick()
    {
        PointFixture point;
        PointTexts texts(&point.language);
        putInState(point, State::online);
        QmlScene scene;
        QVERIFY2(showPoint(scene, point, texts, {1280, 800}, 50), qPrintable(scene.errors()));
        QQuickItem *line = scene.find(QStringLiteral("refreshIn"));
        QQuickItem *before = scene.find(QStringLiteral("refreshInBefore"));
        QQuickItem *number = scene.find(QStringLiteral("refreshInNumber"));
        QQuickItem *after = scene.find(QStringLiteral("refreshInAfter"));
        QVERIFY(line && before && number && after);
        const QDateTime renewal = point.controller.code()->refreshAt;
        const Strings &s = stringsFor(QStringLiteral("ru"));
        const qreal start = before->x();
        QVERIFY(start > 0);
        qreal widest = 0;
        // Every second of a code: two digits and one, and each plural word.
        for (int left = 30; left >= 1; --left) {
            point.now = renewal.addMSecs(-1000 * left + 200);
            PointControllerPrivate::notify(point.controller);
            QCOMPARE(textOf(line), s.refreshIn(left));
            QCOMPARE(textOf(number), s.refreshInParts(left).value(1));
            const qreal gap1 = number->x() - (before->x() + before->implicitWidth());
            const qreal gap2 = after->x() - (number->x() + number->implicitWidth());
            QVERIFY2(gap1 > 0 && qAbs(gap1 - gap2) < 0.01, qPrintable(QStringLiteral("%1 %2").arg(gap1).arg(gap2)));
            QCOMPARE(before->x(), start);
            const qreal end = after->x() + after->implicitWidth();
            QVERIFY2(
                end <= line->width() - start + 0.5,
                qPrintable(QStringLiteral("%1 s: %2 .. %3 in %4").arg(left).arg(start).arg(end).arg(line->width())));
            widest = std::max(widest, end);
        }
        // The widest of them is centred.
        QVERIFY2(qAbs(widest - (line->width() - start)) < 1,
                 qPrintable(QStringLiteral("%1 .. %2 in %3").arg(start).arg(widest).arg(line->width())));
    }

    // The clock and the countdown change on the tick; the code is not drawn again.
    void tickRedrawsOnlyTheTexts()
    {
        PointFixture point;
        PointTexts texts(&point.language);
        putInState(point, State::online);
        QmlScene scene;
        QVERIFY2(showPoint(scene, point, texts, {1280, 800}, 100), qPrintable(scene.errors()));
        auto *qr = scene.find<CorvatQrCode>(QStringLiteral("qr"));
        QVERIFY(qr);
        const int paints = CorvatQrCodePrivate::paints(*qr);
        QVERIFY(paints >= 1);
        QQuickItem *line = scene.find(QStringLiteral("refreshIn"));
        const QRectF lineBefore(line->mapToScene(QPointF()), line->size());
        // The clock's texts, each digit and the colon, which the turn of the minute keeps.
        QList<QPointer<QQuickItem>> clockParts;
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                clockParts.append(child);
                collect(child);
            }
        };
        collect(scene.find(QStringLiteral("clock")));
        QVERIFY(clockParts.size() >= 5);
        point.now = point.now.addSecs(20); // 14:08:02, 0 seconds left
        QTRY_COMPARE_WITH_TIMEOUT(textOf(scene.find(QStringLiteral("clock"))), QStringLiteral("14:08"), 1500);
        QCOMPARE(textOf(line), stringsFor(QStringLiteral("ru")).refreshIn(0));
        scene.settle(50);
        QCOMPARE(CorvatQrCodePrivate::paints(*qr), paints);
        for (const QPointer<QQuickItem> &part : clockParts)
            QVERIFY2(part, "a text of the clock was made again for the new minute");
        // The countdown line, now of another length, keeps its place and size: nothing
        // around it is laid out again (which would cost a second frame each second).
        QCOMPARE(QRectF(line->mapToScene(QPointF()), line->size()), lineBefore);
    }
};

QTEST_MAIN(TestPointScreen)
#include "tst_point_screen.moc"
