/*
 * Checks that CorvatTexts hands out the texts of the language in force, both to C++ callers and to
 * QML bindings. The tests build it with or without a CorvatLanguage, read a few texts, then
 * choose, set or destroy the language and read again. Signal spies count the announcements, so a
 * missing one fails as surely as one too many. The language objects share one theme store over a
 * memory prefs store held by the test object.
 */
#include "MemoryStores.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/CorvatTexts.h"
#include "platform/PrefsStore.h"
#include "platform/SharedPreferencesThemeStore.h"

#include "CoroTest.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestCorvatTexts : public QObject {
    Q_OBJECT

    MemoryPrefsStore prefs;
    // Takes the address of prefs, so prefs stands first: members are built in this order and
    // destroyed in reverse.
    SharedPreferencesThemeStore store{&prefs};

private slots:
    void russianWithoutLanguage()
    {
        CorvatTexts texts;
        QCOMPARE(texts.code(), u"ru"_s);
        QCOMPARE(texts.texts().value(u"signIn"_s).toString(), u"Войти"_s);
        QCOMPARE(texts.text(u"close"_s), u"Закрыть"_s);
        QCOMPARE(texts.network(u"Кофе"_s), u"Сеть «Кофе»"_s);
    }

    void everyFixedTextByName()
    {
        CorvatLanguage kk(&store, u"kk"_s);
        CorvatTexts texts(&kk);
        const QVariantMap map = texts.texts();
        QCOMPARE(map.size(), CorvatStrings::fixedTexts().size());
        // Each entry pairs a name with a member function, called here on the Kazakh strings. With
        // the equal sizes above, a forgotten name shows up as an empty value.
        for (const auto &[key, text] : CorvatStrings::fixedTexts())
            QCOMPARE(map.value(key).toString(), (corvatStringsFor(u"kk"_s).*text)());
        // Has to come before the call that warns; the test also fails if this warning never
        // appears.
        QTest::ignoreMessage(QtWarningMsg, "CorvatTexts: no text named \"noSuchText\"");
        QCOMPARE(texts.text(u"noSuchText"_s), QString());
    }

    void followsTheLanguage()
    {
        CorvatLanguage language(&store, u"ru"_s);
        CorvatTexts texts(&language);
        QSignalSpy changed(&texts, &CorvatTextsBase::textsChanged);

        await(language.choose(u"kk"_s));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(texts.text(u"signIn"_s), u"Кіру"_s);
        QCOMPARE(texts.versionAndBuild(u"0.1.0"_s, 17), u"0.1.0, 17 құрастыру"_s);

        await(language.choose(u"kk"_s)); // the same code: nothing to redraw
        QCOMPARE(changed.count(), 1);
    }

    void setAndLoseTheLanguage()
    {
        CorvatTexts texts;
        QSignalSpy changed(&texts, &CorvatTextsBase::textsChanged);
        QSignalSpy languageSet(&texts, &CorvatTextsBase::languageChanged);
        // On the heap, so that the test can destroy the language while texts still refers to it.
        auto kk = std::make_unique<CorvatLanguage>(&store, u"kk"_s);

        texts.setLanguage(kk.get());
        QCOMPARE(languageSet.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(texts.text(u"save"_s), u"Сақтау"_s);

        kk.reset();
        QCOMPARE(texts.language(), nullptr);
        QCOMPARE(languageSet.count(), 2);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(texts.text(u"save"_s), u"Сохранить"_s);

        CorvatLanguage ru(&store, u"ru"_s);
        texts.setLanguage(&ru); // Russian already: no text changes
        QCOMPARE(languageSet.count(), 3);
        QCOMPARE(changed.count(), 2);
    }

    // QML bindings re-evaluate when the language changes.
    void bindingsInQml()
    {
        CorvatLanguage language(&store, u"ru"_s);
        CorvatTexts texts(&language);
        QQmlEngine engine;
        // Set before create(), which evaluates the bindings for the first time.
        engine.rootContext()->setContextProperty(u"texts"_s, &texts);
        QQmlComponent component(&engine);
        // QML re-evaluates a binding when a property it read notifies. The result of a method call
        // is not tracked, so the last two lines depend on the read of texts.p.
        component.setData(R"(
            import QtQuick
            Item {
                property string fixed: texts.t.signIn
                property string byName: texts.p.text("retry")
                property string withName: texts.p.network("Кофе")
            }
        )",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("fixed").toString(), u"Войти"_s);
        QCOMPARE(object->property("byName").toString(), u"Повторить"_s);
        QCOMPARE(object->property("withName").toString(), u"Сеть «Кофе»"_s);

        await(language.choose(u"kk"_s));
        QCOMPARE(object->property("fixed").toString(), u"Кіру"_s);
        QCOMPARE(object->property("byName").toString(), u"Қайталау"_s);
        QCOMPARE(object->property("withName").toString(), u"«Кофе» желісі"_s);
    }
};

QTEST_MAIN(TestCorvatTexts)
#include "tst_corvat_texts.moc"
