/*
 * Checks how a whole palette is worked out from one brand colour, and the colour arithmetic under
 * it: hex parsing and printing, luminance, contrast and the choice of readable text. Most tests
 * are table driven: a slot ending in _data fills the rows and the slot of the same name runs once
 * per row, fetching the columns by name. Colours are mostly compared as hex text, so a failure
 * shows readable values and the comparison is made on rounded 8-bit channels. The later tests take
 * the built-in palette or a computed one through JSON, equality and hashing, and the last sweeps a
 * grid of brand colours against the contrast targets.
 */
#include "theme/BrandPalette.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// A literal that does not parse becomes magenta, so a typing mistake shows up as a wrong colour in
// a comparison and not as access to an empty optional.
QColor hex(const char *text)
{
    return parseHexColor(QString::fromLatin1(text)).value_or(QColor(Qt::magenta));
}

} // namespace

// The slots share no fields, so each can be run alone from the command line. Rows and columns are
// looked up by name at run time, so a column renamed in a _data slot must be renamed in its QFETCH
// too.
class TestBrandPalette : public QObject {
    Q_OBJECT

private slots:
    // One input and five results per row. The last column, readable, is the text colour for the
    // brand colour itself and is not part of the palette.
    void compute_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("soft");
        QTest::addColumn<QString>("onSoft");
        QTest::addColumn<QString>("darkAccent");
        QTest::addColumn<QString>("darkSoft");
        QTest::addColumn<QString>("readable");

        // These five colours are also the built-in palette that defaultPalette() spells out, so a
        // change to the derivation has to change both places.
        QTest::newRow("default green") << "#15803D"
                                       << "#E5F3EA"
                                       << "#0E582A"
                                       << "#66E696"
                                       << "#1A3725"
                                       << "#FFFFFF";
        // The steps are hundredths of HSL lightness. Green's onSoft has lightness (0x58 + 0x0E) /
        // 510 = 0.20, while yellow's is 0x5C / 510 = 0.18, two steps lower.
        QTest::newRow("yellow: onSoft two steps darker") << "#FFD600"
                                                         << "#F5F2E2"
                                                         << "#5C4D00"
                                                         << "#FFE24D"
                                                         << "#3D3714"
                                                         << "#15171C";
        // Here the other search moves. Green's darkAccent has lightness (0xE6 + 0x66) / 510 =
        // 0.65; blue ends at (0xFF + 0x75) / 510 = 0.73, eight steps higher, while its onSoft
        // stays at 0.20.
        QTest::newRow("blue: darkAccent eight steps lighter") << "#0000FF"
                                                              << "#E2E2F5"
                                                              << "#000066"
                                                              << "#7575FF"
                                                              << "#14143D"
                                                              << "#FFFFFF";
        // White is already lighter than the 0.65 seen in the other rows, and its darkAccent stays
        // white instead of being pulled down to #A6A6A6.
        QTest::newRow("white") << "#FFFFFF"
                               << "#ECECEC"
                               << "#333333"
                               << "#FFFFFF"
                               << "#292929"
                               << "#15171C";
        // Black gets the same soft tint as white, #ECECEC, but its onSoft stays black and is not
        // raised to the #333333 that white gets.
        QTest::newRow("black: onSoft stops at lightness 0") << "#000000"
                                                            << "#ECECEC"
                                                            << "#000000"
                                                            << "#A6A6A6"
                                                            << "#292929"
                                                            << "#FFFFFF";
        // A grey has no hue and no saturation, so each derived colour must keep its three channels
        // equal. A tint with a cast of red would mean a made-up hue had been used.
        QTest::newRow("grey has grey tints") << "#808080"
                                             << "#ECECEC"
                                             << "#333333"
                                             << "#A6A6A6"
                                             << "#292929"
                                             << "#15171C";
    }
    void compute()
    {
        QFETCH(QString, brand);
        QFETCH(QString, soft);
        QFETCH(QString, onSoft);
        QFETCH(QString, darkAccent);
        QFETCH(QString, darkSoft);
        QFETCH(QString, readable);

        // The optional is dereferenced unchecked, so the brand column must hold valid six-digit
        // hex.
        const QColor color = *parseHexColor(brand);
        const BrandPalette p = BrandPalette::compute(color);
        QCOMPARE(hexOf(p.color()), brand);
        QCOMPARE(hexOf(p.soft()), soft);
        QCOMPARE(hexOf(p.onSoft()), onSoft);
        QCOMPARE(hexOf(p.darkAccent()), darkAccent);
        QCOMPARE(hexOf(p.darkSoft()), darkSoft);
        QCOMPARE(hexOf(readableOn(color)), readable);
    }

    // Starts from the default green with alpha 40. The result must equal the built-in palette, so
    // two brand colours that differ in alpha alone cannot give unequal palettes.
    void computeDropsAlpha()
    {
        const BrandPalette p = BrandPalette::compute(QColor(0x15, 0x80, 0x3D, 40));
        QCOMPARE(p, BrandPalette::corvat());
        QCOMPARE(p.color().alpha(), 255);
    }

    // Pins the serialized text itself, so both the key order and the upper-case hex with its # are
    // part of what is checked.
    void defaultPalette()
    {
        // The keys in this order, not sorted.
        QCOMPARE(BrandPalette::corvat().toJson().text(),
                 QStringLiteral(R"({"color":"#15803D","soft":"#E5F3EA","onSoft":"#0E582A",)"
                                R"("darkAccent":"#66E696","darkSoft":"#1A3725"})"));
        QCOMPARE(BrandPalette(), BrandPalette::corvat());
        // Compares addresses, not values: corvat() hands out one shared object, not a fresh one
        // per call.
        QCOMPARE(&BrandPalette::corvat(), &BrandPalette::corvat());
    }

    // The rows are JSON values and not strings because the parser also has to turn down values of
    // other types. It accepts six hex digits in either case, an optional single # before them and
    // white space around them.
    void parseHex_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("colour"); // empty: none

        QTest::newRow("upper case with #") << QJsonValue("#15803D") << "#15803D";
        QTest::newRow("lower case without #, blanks around") << QJsonValue("  15803d\t\n") << "#15803D";
        QTest::newRow("mixed case") << QJsonValue("#aBcDeF") << "#ABCDEF";
        QTest::newRow("black") << QJsonValue("000000") << "#000000";
        QTest::newRow("three digits") << QJsonValue("#FFF") << "";
        QTest::newRow("five digits") << QJsonValue("#15803") << "";
        // Eight digits are refused, not cut to six, so a colour with alpha cannot come in through
        // text.
        QTest::newRow("eight digits") << QJsonValue("#15803DFF") << "";
        QTest::newRow("two #") << QJsonValue("##15803D") << "";
        QTest::newRow("blank inside") << QJsonValue("#15 803D") << "";
        QTest::newRow("not hex") << QJsonValue("#15803G") << "";
        QTest::newRow("colour name") << QJsonValue("green") << "";
        QTest::newRow("empty") << QJsonValue("") << "";
        // The number equals the default green, yet it is refused: a colour has to be a string.
        QTest::newRow("number") << QJsonValue(0x15803D) << "";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "";
        QTest::newRow("array") << QJsonValue(QJsonArray{"#15803D"}) << "";
    }
    void parseHex()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, colour);
        const auto parsed = parseHexColor(value);
        if (colour.isEmpty()) {
            // The message is an ordinary expression that may be evaluated even when the check
            // passes, so the optional is read only if it holds a colour.
            QVERIFY2(!parsed, qPrintable(parsed ? hexOf(*parsed) : QString()));
        } else {
            QVERIFY(parsed);
            QCOMPARE(hexOf(*parsed), colour);
            QCOMPARE(parsed->alpha(), 255);
        }
    }

    // Channels are rounded to the nearest 8-bit value, not cut off: 20.5 gives 21 = 0x15, 20.4
    // gives 20 = 0x14 and 127.6 gives 128 = 0x80.
    void hexOfRoundsAndDropsAlpha_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("text");
        QTest::newRow("8-bit") << QColor(0x0A, 0xB0, 0xFF) << "#0AB0FF";
        QTest::newRow("alpha dropped") << QColor(0x15, 0x80, 0x3D, 0x33) << "#15803D";
        QTest::newRow("half-way rounds up") << QColor::fromRgbF(20.5f / 255, 0.0f, 1.0f) << "#1500FF";
        QTest::newRow("just below half rounds down") << QColor::fromRgbF(20.4f / 255, 127.6f / 255, 0.0f) << "#148000";
    }
    void hexOfRoundsAndDropsAlpha()
    {
        QFETCH(QColor, colour);
        QFETCH(QString, text);
        QCOMPARE(hexOf(colour), text);
    }

    void luminanceAndContrast()
    {
        QCOMPARE(relativeLuminance(Qt::white), 1.0);
        // QCOMPARE allows doubles a tiny relative error, and relative to zero that is no error at
        // all, so black must give zero itself.
        QCOMPARE(relativeLuminance(Qt::black), 0.0);
        // The ratio is (lighter + 0.05) / (darker + 0.05), here 1.05 / 0.05 = 21. The next check
        // swaps the arguments to show that their order does not matter.
        QCOMPARE(contrastRatio(Qt::white, Qt::black), 21.0);
        QCOMPARE(contrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(contrastRatio(hex("#15803D"), hex("#15803D")), 1.0);
        // #767676 is the well-known grey at 4.54:1 on white.
        QVERIFY(qAbs(contrastRatio(hex("#767676"), Qt::white) - 4.54) < 0.005);
        // Channels at or below 0.04045 are divided by 12.92: 10/255 = 0.0392.
        QVERIFY(qAbs(relativeLuminance(QColor(10, 10, 10)) - (10.0 / 255 / 12.92)) < 1e-12);
    }

    // The two candidates are white and the ink #15171C. On a white background white has a contrast
    // of 1:1, so the ink wins; on black white reaches 21:1.
    void readableOnChoosesTheStrongerContrast_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QString>("text");
        // No 8-bit colour gives an exact tie; the nearest are the two greys either side of
        // it: on #7A7A7A white gives 4.292 against 4.177, on #7B7B7B 4.2327 against 4.2361.
        QTest::newRow("white") << QColor(Qt::white) << "#15171C";
        QTest::newRow("black") << QColor(Qt::black) << "#FFFFFF";
        QTest::newRow("#7A7A7A: white wins") << hex("#7A7A7A") << "#FFFFFF";
        QTest::newRow("#7B7B7B: ink wins narrowly") << hex("#7B7B7B") << "#15171C";
        QTest::newRow("pale yellow") << hex("#FFE24D") << "#15171C";
    }
    void readableOnChoosesTheStrongerContrast()
    {
        QFETCH(QColor, background);
        QFETCH(QString, text);
        QCOMPARE(hexOf(readableOn(background)), text);
    }

    void fromJson_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("valid");
        const QJsonObject good = BrandPalette::corvat().toJson().toObject();
        // Works on a copy of the complete object, so rows do not affect each other. Inserting an
        // existing key replaces its value, and a new key is added.
        auto with = [&](const char *key, const QJsonValue &v) {
            QJsonObject o = good;
            o.insert(QLatin1String(key), v);
            return QJsonValue(o);
        };
        auto without = [&](const char *key) {
            QJsonObject o = good;
            o.remove(QLatin1String(key));
            return QJsonValue(o);
        };
        QTest::newRow("complete") << QJsonValue(good) << true;
        QTest::newRow("extra keys are ignored") << with("version", "7") << true;
        QTest::newRow("hex without # and in lower case") << with("soft", "e5f3ea") << true;
        QTest::newRow("one colour not hex") << with("darkSoft", "#1A372") << false;
        // The right colour as a number. One bad entry makes the whole palette invalid; it is not
        // filled in from the defaults.
        QTest::newRow("one colour a number") << with("onSoft", 0x0E582A) << false;
        QTest::newRow("one colour null") << with("color", QJsonValue::Null) << false;
        QTest::newRow("one colour missing") << without("darkAccent") << false;
        // Wrapping a valid object in an array, or giving its JSON as text as in the next row, does
        // not make it acceptable: the value itself has to be an object.
        QTest::newRow("array") << QJsonValue(QJsonArray{good}) << false;
        QTest::newRow("text") << QJsonValue(QString::fromUtf8(QJsonDocument(good).toJson())) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    }
    void fromJson()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, valid);
        const auto palette = BrandPalette::fromJson(value);
        QCOMPARE(bool(palette), valid);
        // The rows marked valid all describe the built-in palette, so a new valid row must keep
        // the same five colours or this comparison fails.
        if (valid)
            QCOMPARE(*palette, BrandPalette::corvat());
    }

    // Uses blue and not the default green, so a reader that quietly fell back to the built-in
    // palette would fail here. Comparing optionals turns an empty result into an ordinary failure.
    void jsonRoundTrip()
    {
        const BrandPalette p = BrandPalette::compute(hex("#0000FF"));
        QCOMPARE(BrandPalette::fromJson(p.toJson().toObject()), std::optional<BrandPalette>(p));
    }

    void equalityAndHash()
    {
        const BrandPalette a = BrandPalette::compute(hex("#FFD600"));
        // Rebuilt from JSON and not copied, so equality and hash have to come from the colour
        // values.
        const BrandPalette b = *BrandPalette::fromJson(a.toJson().toObject());
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(qHash(a, 7), qHash(b, 7));
        // Differs from a in the last colour alone, by one step of blue: #3D3714 against #3D3715.
        // This shows that the fifth colour takes part in both equality and hash.
        const BrandPalette c(a.color(), a.soft(), a.onSoft(), a.darkAccent(), hex("#3D3715"));
        QVERIFY(a != c);
        QVERIFY(qHash(a) != qHash(c));
        // The order of the colours counts.
        const BrandPalette d(a.soft(), a.color(), a.onSoft(), a.darkAccent(), a.darkSoft());
        QVERIFY(qHash(a) != qHash(d));

        // The same contract for a pair of colours: equal pairs hash alike, and the swapped pair is
        // a different one.
        const StatusColors s(hex("#B42318"), hex("#FDECEA"));
        QCOMPARE(s, StatusColors(hex("#B42318"), hex("#FDECEA")));
        QCOMPARE(qHash(s), qHash(StatusColors(hex("#B42318"), hex("#FDECEA"))));
        QVERIFY(s != StatusColors(hex("#FDECEA"), hex("#B42318")));
        QVERIFY(qHash(s) != qHash(StatusColors(hex("#FDECEA"), hex("#B42318"))));
    }

    // Steps of 51 give the channel values 0, 51, 102, 153, 204 and 255, so 216 brand colours are
    // tried, black, white and the greys on the diagonal among them. A search that never ended
    // would hang here.
    void searchesEndAtTheirLimits()
    {
        // Every brand colour's searches end, and the results meet their contrast targets
        // unless the search ran to black or white.
        for (int r = 0; r < 256; r += 51)
            for (int g = 0; g < 256; g += 51)
                for (int b = 0; b < 256; b += 51) {
                    const BrandPalette p = BrandPalette::compute(QColor(r, g, b));
                    QVERIFY(contrastRatio(p.onSoft(), p.soft()) >= 7.0 || relativeLuminance(p.onSoft()) == 0.0);
                    // darkAccent has to stand out from two backgrounds at once, #1C1F25 and the
                    // palette's own darkSoft, and the lower of the two contrasts decides.
                    const bool darkOk = contrastRatio(p.darkAccent(), hex("#1C1F25")) >= 4.5
                        && contrastRatio(p.darkAccent(), p.darkSoft()) >= 4.5;
                    QVERIFY(darkOk || hexOf(p.darkAccent()) == QLatin1String("#FFFFFF"));
                }
    }
};

// Colour arithmetic needs no window system, so a core application is enough. The moc file is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestBrandPalette)
#include "tst_brand_palette.moc"
