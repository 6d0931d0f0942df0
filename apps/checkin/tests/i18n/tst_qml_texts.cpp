#include "i18n/CorvatStrings.h"
#include "i18n/CorvatTexts.h"
#include "i18n/PointTexts.h"
#include "i18n/Strings.h"

#include <QDirIterator>
#include <QFile>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What the QML files may name: the fixed texts of both catalogues, and the methods
// (texts with parameters, lookups by name) of both text objects.
struct Known {
    QSet<QString> keys;
    QSet<QString> methods;
};

Known known()
{
    Known k;
    for (const auto &[key, text] : CorvatStrings::fixedTexts())
        k.keys.insert(key);
    for (const auto &[key, text] : Strings::fixedTexts())
        k.keys.insert(key);
    for (const QMetaObject *type : {&CorvatTexts::staticMetaObject, &PointTexts::staticMetaObject}) {
        for (int i = type->methodOffset(); i < type->methodCount(); ++i) {
            if (type->method(i).methodType() == QMetaMethod::Method)
                k.methods.insert(QString::fromLatin1(type->method(i).name()));
        }
    }
    k.methods.insert(u"text"_s);
    return k;
}

// The problems of one QML text: unknown keys, unknown methods, and methods called
// otherwise than through `p` (their text would not follow a language switch).
QStringList problemsIn(const QString &qml, const Known &k)
{
    QStringList problems;
    static const QRegularExpression fixed(uR"(\.t\.([A-Za-z_]\w*))"_s);
    static const QRegularExpression byName(uR"re(\.text\(\s*"([^"]*)")re"_s);
    static const QRegularExpression throughP(uR"(\.p\.([A-Za-z_]\w*)\s*\()"_s);
    static const QRegularExpression call(uR"((\.p)?\.([A-Za-z_]\w*)\s*\()"_s);
    for (auto it = fixed.globalMatch(qml); it.hasNext();) {
        const QString key = it.next().captured(1);
        if (!k.keys.contains(key))
            problems << u"no text \"%1\""_s.arg(key);
    }
    for (auto it = byName.globalMatch(qml); it.hasNext();) {
        const QString key = it.next().captured(1);
        if (!k.keys.contains(key))
            problems << u"no text \"%1\""_s.arg(key);
    }
    for (auto it = throughP.globalMatch(qml); it.hasNext();) {
        const QString method = it.next().captured(1);
        if (!k.methods.contains(method))
            problems << u"no text method %1"_s.arg(method);
    }
    // Only the parametrised texts' own names count here; other objects' methods of
    // the same name would be false alarms, so those names are kept distinct.
    static const QSet<QString> parametrised = [&] {
        QSet<QString> names = k.methods;
        names.remove(u"text"_s);
        return names;
    }();
    for (auto it = call.globalMatch(qml); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(1).isEmpty() && parametrised.contains(match.captured(2)))
            problems << u"%1() not called through p"_s.arg(match.captured(2));
    }
    return problems;
}

} // namespace

// Every text a QML file of the program names exists, and every text with parameters
// is called so that it follows a language switch.
class TestQmlTexts : public QObject {
    Q_OBJECT

private slots:
    void theCheckFindsWhatItShould_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QStringList>("problems");
        QTest::newRow("known")
            << u"text: texts.t.signIn; title: pointTexts.p.refreshIn(n); x: texts.p.text(\"close\")"_s << QStringList();
        QTest::newRow("unknown fixed") << u"text: texts.t.signInn"_s << QStringList{u"no text \"signInn\""_s};
        QTest::newRow("unknown by name") << u"text: texts.p.text(\"nope\")"_s << QStringList{u"no text \"nope\""_s};
        QTest::newRow("unknown method") << u"text: texts.p.netwrk(name)"_s << QStringList{u"no text method netwrk"_s};
        QTest::newRow("not through p") << u"text: texts.network(name)"_s
                                       << QStringList{u"network() not called through p"_s};
    }
    void theCheckFindsWhatItShould()
    {
        QFETCH(QString, qml);
        QFETCH(QStringList, problems);
        QCOMPARE(problemsIn(qml, known()), problems);
    }

    void everyQmlFileOfTheProgram()
    {
        const Known k = known();
        QStringList found;
        int files = 0;
        for (const char *root : {"corvat_ui/src", "apps/checkin/src"}) {
            QDirIterator it(QStringLiteral(CORVAT_SOURCE_DIR "/") + QString::fromLatin1(root), {u"*.qml"_s, u"*.js"_s},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                ++files;
                for (const QString &problem : problemsIn(QString::fromUtf8(file.readAll()), k))
                    found << file.fileName().mid(int(qstrlen(CORVAT_SOURCE_DIR)) + 1) + u": "_s + problem;
            }
        }
        QVERIFY(files > 0);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestQmlTexts)
#include "tst_qml_texts.moc"
