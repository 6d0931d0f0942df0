#include "QmlScene.h"
#include "QrRead.h"

#include "widgets/CorvatQrCode.h"
#include "widgets/CorvatQrCode_p.h"

#include <QTest>

namespace {

const QColor kInk(0x11, 0x11, 0x11);

QString longText()
{
    QString text;
    for (int i = 0; text.size() < 600; ++i)
        text += QStringLiteral("shift-%1:0123456789abcdef;").arg(i);
    return text;
}

// A page in a dark colour with one code on it at (x, y), so that the grab shows where the
// white box ends.
QByteArray page(int side, qreal x, qreal y, const QString &text, const QString &margin, int radius)
{
    return QStringLiteral(R"(
import QtQuick
import Corvat
Rectangle {
    width: %1 + 40; height: %1 + 40
    color: "#121418"
    CorvatQrCode {
        objectName: "qr"
        x: %2; y: %3
        width: %1; height: %1
        margin: %6
        radius: %4
        text: %5
    }
}
)")
        .arg(side)
        .arg(x)
        .arg(y)
        .arg(radius) // (the texts go in last: they may hold a % of their own)
        .arg(QStringLiteral("\"%1\"").arg(text), margin)
        .toUtf8();
}

// How many pixels of the box are neither the ink nor white, leaving out `edge` pixels
// along its sides (where the grab may catch the page) and the rounded corners.
int blendedPixels(const QImage &shot, int edge, int corner)
{
    int blended = 0;
    const int w = shot.width(), h = shot.height();
    for (int y = edge; y < h - edge; ++y) {
        for (int x = edge; x < w - edge; ++x) {
            const bool inCorner = (x < corner || x >= w - corner) && (y < corner || y >= h - corner);
            const QRgb p = shot.pixel(x, y) | 0xFF000000;
            if (!inCorner && p != kInk.rgb() && p != qRgb(255, 255, 255))
                ++blended;
        }
    }
    return blended;
}

} // namespace

class TestCorvatQr : public QObject {
    Q_OBJECT

private slots:
    // Every render is read back as a phone would read it, and the edges of its modules
    // are hard at whatever side and position the box takes.
    void readsBack_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("x");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<int>("radius");
        const QString point = QStringLiteral("0.064 * width");
        const QString url = QStringLiteral("https://checkin.tarvo.example/s/8F3A0C2B?t=1734780000&r=br-abaya");
        const QString cyrillic = QStringLiteral("Смена · Абая, 12 — Қазақстан «точка №3»");
        QTest::newRow("short, 160") << 160 << 20.0 << QStringLiteral("A1") << point << 10;
        QTest::newRow("url, 240") << 240 << 20.0 << url << point << 15;
        QTest::newRow("url, 333 off the pixel grid") << 333 << 20.4 << url << point << 21;
        QTest::newRow("cyrillic, 240") << 240 << 20.0 << cyrillic << point << 0;
        QTest::newRow("cyrillic, 520") << 520 << 20.5 << cyrillic << point << 33;
        QTest::newRow("long, 621") << 621 << 20.0 << longText() << point << 40;
        // The authenticator's enrolment: 184 square, 12 of margin, corners of 12.
        QTest::newRow("authenticator, 184")
            << 184 << 20.0
            << QStringLiteral(
                   "otpauth://totp/Tarvo:%2B77001000002?secret=JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP&issuer=Tarvo")
            << QStringLiteral("12") << 12;
    }
    void readsBack()
    {
        QFETCH(int, side);
        QFETCH(qreal, x);
        QFETCH(QString, text);
        QFETCH(QString, margin);
        QFETCH(int, radius);
        QmlScene scene;
        QVERIFY2(scene.loadText(page(side, x, 20, text, margin, radius)), qPrintable(scene.errors()));
        auto *qr = scene.find<CorvatQrCode>(QStringLiteral("qr"));
        QVERIFY(qr);
        QVERIFY(qr->modules() > 0);
        const QImage shot = scene.grab(qr);
        scene.savePng(QStringLiteral("qr-%1-%2")
                          .arg(side)
                          .arg(QTest::currentDataTag())
                          .replace(' ', '_')
                          .remove(QLatin1Char(',')),
                      qr);
        const qreal dpr = scene.window().effectiveDevicePixelRatio();
        // Nothing is blended but the rounded corners.
        QCOMPARE(blendedPixels(shot, 1, qCeil((radius + 1) * dpr)), 0);
        QCOMPARE(readQr(shot), std::optional<QString>(text));
    }

    // Level L, never raised to a higher level when the text would fit one: the format
    // information next to the top left finder says L for a one-letter text.
    void levelLow()
    {
        const auto modules = encodeQr(QStringLiteral("A"));
        QVERIFY(modules);
        QCOMPARE(modules->side, 21);
        // The two level bits of the masked format information: both dark for L.
        QVERIFY(modules->at(0, 8));
        QVERIFY(modules->at(1, 8));
        // 17 bytes fit version 1 only at level L.
        QCOMPARE(encodeQr(QStringLiteral("abcdefghijklmnopq"))->side, 21);
        QCOMPARE(encodeQr(QStringLiteral("abcdefghijklmnopqr"))->side, 25);
        QVERIFY(!encodeQr(QString()));
        QVERIFY(!encodeQr(QString(3000, QLatin1Char('x'))));
    }

    // The last text's modules are kept for the drawing that follows a code's check; texts
    // in turn, and one that does not fit between two that do, each get their own.
    void keepsOnlyTheLastText()
    {
        const QString first = QStringLiteral("https://checkin.tarvo.example/s/8F3A0C2B");
        const QString second = QStringLiteral("https://checkin.tarvo.example/s/77AB10C4");
        const auto a = encodeQr(first);
        const auto b = encodeQr(second);
        QVERIFY(a && b);
        QCOMPARE(a->side, b->side);
        QVERIFY(a->dark != b->dark);
        QVERIFY(!encodeQr(QString(3000, QLatin1Char('x'))));
        const auto again = encodeQr(first);
        QVERIFY(again);
        QVERIFY(again->dark == a->dark);
        QVERIFY(encodeQr(second)->dark == b->dark);
    }

    // Whole device pixels per module, the symbol centred in what the margin leaves.
    void placement_data()
    {
        QTest::addColumn<int>("modules");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("modulePixels");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("exact") << 25 << QSize(220, 220) << 10 << 8 << 10 << 10;
        QTest::newRow("left over split") << 25 << QSize(240, 240) << 15 << 8 << 20 << 20;
        QTest::newRow("odd left over") << 21 << QSize(100, 100) << 6 << 4 << 8 << 8;
        QTest::newRow("not square") << 21 << QSize(120, 100) << 6 << 4 << 18 << 8;
        QTest::newRow("smaller than a pixel a module") << 57 << QSize(40, 40) << 2 << 1 << -8 << -8;
    }
    void placement()
    {
        QFETCH(int, modules);
        QFETCH(QSize, box);
        QFETCH(int, margin);
        const QrPlacement p = placeQr(modules, box, margin);
        QTEST(p.modulePixels, "modulePixels");
        QTEST(p.left, "left");
        QTEST(p.top, "top");
    }

    // The picture is made when the text or a colour changes, not when the window draws
    // again for something else (the clock beside it, once a second) nor for a new side.
    void paintsOnlyOnChange()
    {
        QmlScene scene;
        QVERIFY2(scene.loadText(R"(
import QtQuick
import Corvat
Rectangle {
    width: 400; height: 300
    property int tick: 0
    Text { objectName: "clock"; text: "12:0" + tick; x: 300 }
    Rectangle { objectName: "bar"; y: 260; height: 6; width: 30 * tick; color: "green" }
    CorvatQrCode { objectName: "qr"; width: 240; height: 240; margin: 15; text: "first" }
}
)"),
                 qPrintable(scene.errors()));
        auto *qr = scene.find<CorvatQrCode>(QStringLiteral("qr"));
        QVERIFY(qr);
        scene.settle();
        const int first = CorvatQrCodePrivate::paints(*qr);
        QCOMPARE(first, 1);
        for (int tick = 1; tick <= 8; ++tick) {
            scene.root()->setProperty("tick", tick);
            qr->setText(QStringLiteral("first"));
            scene.grab();
        }
        QCOMPARE(CorvatQrCodePrivate::paints(*qr), first);

        qr->setText(QStringLiteral("second"));
        scene.grab();
        QCOMPARE(CorvatQrCodePrivate::paints(*qr), first + 1);
        // A new side places the same picture anew, at more pixels a module.
        qr->setSize(QSizeF(280, 280));
        scene.grab();
        QCOMPARE(CorvatQrCodePrivate::paints(*qr), first + 1);
        qr->setColor(QColor(Qt::black));
        scene.grab();
        QCOMPARE(CorvatQrCodePrivate::paints(*qr), first + 2);
        qr->setPosition(QPointF(10.5, 3));
        scene.grab();
        QCOMPARE(CorvatQrCodePrivate::paints(*qr), first + 2);
        QCOMPARE(readQr(scene.grab(qr)), std::optional<QString>(QStringLiteral("second")));
    }
};

QTEST_MAIN(TestCorvatQr)
#include "tst_corvat_qr.moc"
