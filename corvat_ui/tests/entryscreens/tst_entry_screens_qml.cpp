// The entry screens' views: their steps rendered in light and dark, Russian and Kazakh,
// wide and narrow (to the shots folder, to be looked at), the enrolment QR code read
// back, and the code field and copy buttons driven by keys and clicks.

#include "MemoryStores.h"
#include "QmlScene.h"
#include "QrRead.h"
#include "i18n/CorvatLanguage.h"
#include "theme/BrandPalette.h"
#include "theme/CorvatMotionState.h"
#include "theme/CorvatThemeData.h"
#include "theme/CorvatTheme.h"
#include "platform/SharedPreferencesThemeStore.h"
#include "widgets/CorvatBindPlaceState.h"
#include "widgets/CorvatSharedTexts.h"
#include "widgets/CorvatSignInState.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>

namespace {

// Bumped by countQmlWarnings and compared with zero in cleanupTestCase, so a single warning from a
// QML document in one of the tests fails the run at its end, not in the test that caused it.
int qmlWarnings = 0;
// Filled in initTestCase with the handler that was in place before. countQmlWarnings hands each
// message on to it, counted or not, so nothing disappears from the log.
QtMessageHandler previousHandler = nullptr;

void countQmlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The QML engine starts its warnings with the address of the document, so the prefix tells
    // them from other messages. A plain C++ warning, such as the error text printed by load(),
    // counts only if it happens to begin the same way.
    if (type != QtDebugMsg && type != QtInfoMsg
        && (message.startsWith(QLatin1String("qrc:")) || message.startsWith(QLatin1String("file:"))))
        ++qmlWarnings;
    previousHandler(type, context, message);
}

// Used at both ends of the enrolment test: Replies::enrol() puts it in the setup, and the text
// read from the drawn QR code must equal it to the last character, the encoded plus sign %2B
// included.
const QString otpauth = QStringLiteral("otpauth://totp/Tarvo:%2B77001000003?secret=JBFHX9CSUMMI2IFV&issuer=Tarvo");

// Wraps a ready reply as the task that the state's callbacks have to return. The parameter is
// taken by value, so the coroutine frame holds its own copy and the caller's variable may change
// or go out of scope.
QCoro::Task<CorvatSignInNext> now(CorvatSignInNext next)
{
    co_return next;
}

// The same wrapper for the new-password step, whose callback gives back an optional problem and
// not a next step.
QCoro::Task<std::optional<CorvatNewPasswordProblem>> problemNow(std::optional<CorvatNewPasswordProblem> problem)
{
    co_return problem;
}

// The two flags tell the failures apart: a wrong password or code is passed as (true, false), an
// unreachable directory as (false, true). The last constructor argument is false for all of them.
CorvatSignInNext failed(const QString &message, bool atFields, bool connection)
{
    return std::make_shared<CorvatSignInFailed>(message, atFields, connection, false);
}

// The replies of a sign-in that goes through every step.
struct Replies {
    // Every code handed to the code step's submit, in order; codeField reads it to see what was
    // sent and when. The callbacks below capture this, so a Replies object must not be moved or
    // copied while they are in use, and none may run after it is gone.
    QStringList sent;

    CorvatSignInNext code()
    {
        auto reply = std::make_shared<CorvatSignInCode>();
        reply->networkName = QStringLiteral("Достархан");
        // Each code is refused, the right length or not, so one scene can send several codes in a
        // row and see the error each time.
        reply->submit = [this](QString code) {
            sent.append(code);
            return now(failed(QStringLiteral("Неверный код"), true, false));
        };
        return reply;
    }
    CorvatSignInNext enrol()
    {
        auto reply = std::make_shared<CorvatSignInEnrol>();
        reply->setup = CorvatTotpSetup{otpauth, QStringLiteral("JBSW Y3DP EHPK 3PXP"), QStringLiteral("+77001000003")};
        reply->networkName = QStringLiteral("Достархан");
        // Any code is accepted here and leads on to codes(), so a test passes from the QR code to
        // the backup codes with whatever it sends.
        reply->confirm = [this](QString) { return now(codes()); };
        return reply;
    }
    CorvatSignInNext codes()
    {
        auto reply = std::make_shared<CorvatSignInBackupCodes>();
        // Gives K7Q0-2M9X up to K7Q9-2M9X. The codes differ in one digit only, which lets
        // enrolment check the order by the first and the last line.
        for (int i = 0; i < 10; ++i)
            reply->codes.append(QStringLiteral("K7Q%1-2M9X").arg(i));
        reply->done = [] { return now(CorvatSignInNext()); };
        return reply;
    }
    CorvatSignInNext choose()
    {
        auto reply = std::make_shared<CorvatSignInChoose>();
        reply->networks = {CorvatLoginNetwork{QStringLiteral("n1"), QStringLiteral("Достархан"), {}, {}},
                           CorvatLoginNetwork{QStringLiteral("n2"), QStringLiteral("Кофейня Жулдыз"), {}, {}}};
        // The index is ignored: either network leads to the code step, so startPick(1) shows that
        // step but does not prove which network was picked.
        reply->pick = [this](qsizetype) { return now(code()); };
        return reply;
    }
    CorvatSignInNext newPassword()
    {
        auto reply = std::make_shared<CorvatSignInNewPassword>();
        reply->withCode = false;
        reply->networkName = QStringLiteral("Достархан");
        // The answer is a problem under the key "code" although withCode is false at the start.
        // shootSignIn uses this for its last shot, where two equal passwords are saved and the
        // reply asks for a code.
        reply->submit = [](QString, std::optional<QString>) {
            CorvatNewPasswordProblem problem;
            problem.fields.insert(QStringLiteral("code"), QStringLiteral("Введите код из приложения"));
            return problemNow(problem);
        };
        return reply;
    }
};

// Types the text into the focused item, a key at a time.
void type(QmlScene &scene, const QString &text)
{
    // The key events go to the window, which passes them to the item with active focus, so the
    // caller must see to the focus first. toLatin1() gives a zero for characters outside Latin-1:
    // Cyrillic text cannot be typed this way.
    for (const QChar c : text)
        QTest::keyClick(&scene.window(), c.toLatin1());
}

} // namespace

// Each test builds its own QmlScene, but the theme, the shared texts and the language below serve
// the whole run. Qt Test calls the slots in the order they are declared, so a test that changes
// one of these has to put it back for those after it.
class TestEntryScreensQml : public QObject {
    Q_OBJECT

    MemoryPrefsStore prefs;
    // Takes the address of prefs, and language takes that of store. Members are built in the order
    // of declaration and destroyed in reverse, so these three must stay in this order.
    SharedPreferencesThemeStore store{&prefs};
    CorvatLanguage language{&store, QStringLiteral("ru")};

    // Writes a small QML document with the screen in an Item of the given size and loads it. The
    // properties are pasted in as QML source, so several are separated by semicolons, as in
    // "heading: \"H\"; hasLink: true". On failure the QML errors are printed and false comes back,
    // for the caller's QVERIFY.
    bool load(QmlScene &scene, const QByteArray &type, QSize size, const QByteArray &properties = {})
    {
        // Must come before loadText: the document binds language to entryLanguage while it is
        // being created, and an unknown name there would be a QML warning, which is counted.
        scene.engine().rootContext()->setContextProperty(QStringLiteral("entryLanguage"), &language);
        const QByteArray qml = "import QtQuick\nimport Corvat\nItem {\n  width: " + QByteArray::number(size.width())
            + "; height: " + QByteArray::number(size.height()) + "\n  " + type
            + " { objectName: \"screen\"; anchors.fill: parent; language: entryLanguage; caption: \"Tarvo Отметка\"\n  "
              "  "
            + properties + " }\n}\n";
        if (!scene.loadText(qml, size)) {
            qWarning().noquote() << scene.errors();
            return false;
        }
        scene.settle(50);
        return true;
    }

    // Looks the screen up by the objectName that load() gives it and does not check the result, so
    // call it only after load() returned true. A property of another type would come out as a null
    // pointer.
    static CorvatSignInState *signInOf(QmlScene &scene)
    {
        return scene.find("screen")->property("state").value<CorvatSignInState *>();
    }

    // Takes the sign-in screen through its steps and writes each one.
    void shootSignIn(const QString &look, QSize size)
    {
        QmlScene scene;
        QVERIFY(load(scene, "CorvatSignInScreen", size,
                     "heading: CorvatSharedTexts.t.bindPoint; intro: CorvatSharedTexts.t.bindIntro; "
                     "hasLink: true; networkName: \"Достархан\"; canLeaveNetwork: true"));
        CorvatSignInState *state = signInOf(scene);
        QVERIFY(state);
        Replies replies;
        CorvatSignInNext next = failed(CorvatSharedTexts::instance()->strings().directoryUnavailable(), false, true);
        // Captures next by reference: giving next a new value before startSubmit() decides what
        // that sign-in is answered with. This is how one scene is led through every branch.
        state->setOnSignIn([&next](QString, QString) { return now(next); });
        // QVERIFY returns from the function it stands in, here the lambda. A picture that cannot
        // be written therefore marks the test as failed, while the steps after it still run.
        auto shot = [&](const char *step) {
            scene.settle(60);
            // The width keeps the two window sizes apart, for example
            // signin-password-light-ru-1920 and signin-password-light-ru-390.
            QVERIFY(scene.savePng(QStringLiteral("signin-%1-%2-%3").arg(QLatin1String(step), look).arg(size.width())));
        };
        shot("password");
        state->setPhone(QStringLiteral("+7 700 100 00 01"));
        state->setPassword(QStringLiteral("secret"));
        state->startSubmit();
        shot("password-offline");
        next = failed(QStringLiteral("Неверный номер или пароль"), true, false);
        state->startSubmit();
        shot("password-wrong");
        state->goForgot();
        shot("forgot");
        state->goForgotBack();
        next = replies.choose();
        state->startSubmit();
        shot("choose");
        state->startPick(1);
        shot("code");
        // Goes to the submit callback of Replies::code(), which refuses it, so the next shot has
        // the error in it.
        state->startSendCode(QStringLiteral("123456"));
        shot("code-wrong");
        state->goBack();
        // The password is given afresh after each goBack(), while the phone number set at the
        // start is not repeated.
        state->setPassword(QStringLiteral("secret"));
        next = replies.enrol();
        state->startSubmit();
        shot("enrol");
        // The same call as in the code step, but now it reaches the confirm callback of enrol(),
        // and the backup codes follow.
        state->startSendCode(QStringLiteral("123456"));
        shot("codes");
        state->goBack();
        state->setPassword(QStringLiteral("temporary"));
        next = replies.newPassword();
        state->startSubmit();
        // The two entries differ on purpose, for the shot with the errors. Below they are made
        // equal, so that the save is answered by the callback of newPassword() with its problem
        // about the code.
        state->setNewPassword(QStringLiteral("short"));
        state->setRepeat(QStringLiteral("other"));
        state->startSave();
        shot("newpassword-errors");
        state->setNewPassword(QStringLiteral("a-good-new-one"));
        state->setRepeat(QStringLiteral("a-good-new-one"));
        state->startSave();
        shot("newpassword-code");
    }

    void shootOthers(const QString &look, QSize size)
    {
        const QByteArray place =
            "heading: CorvatSharedTexts.t.bindPoint; adminName: \"Айгерим Сапарова\"; "
            "pointNameLabel: CorvatSharedTexts.t.pointName; pointNameHint: CorvatSharedTexts.t.pointNameHint; ";
        // The name is both the beginning of the file name and the key by which the loop below
        // picks the extra steps for a page, so renaming an entry also switches those steps off.
        struct Page {
            const char *name;
            QByteArray type;
            QByteArray properties;
        };
        const QList<Page> pages = {
            {"bindplace", "CorvatBindPlaceScreen",
             place + "branches: [{id: \"br-abaya\", name: \"Абая, 12\"}, {id: \"br-dostyk\", name: \"Достык, 5\"}]"},
            {"bindplace-focus", "CorvatBindPlaceScreen",
             place + "branches: [{id: \"br-abaya\", name: \"Абая, 12\"}, {id: \"br-dostyk\", name: \"Достык, 5\"}]"},
            {"bindplace-focus-button", "CorvatBindPlaceScreen",
             place + "branches: [{id: \"br-abaya\", name: \"Абая, 12\"}]"},
            {"bindplace-none", "CorvatBindPlaceScreen", place + "branches: []"},
            {"unbound", "CorvatUnboundScreen", "heading: CorvatSharedTexts.t.deviceUnbound"},
            {"connection", "CorvatConnectionSettingsScreen", "currentAddress: \"http://192.168.1.5:3000/api/v1\""},
        };
        for (const Page &page : pages) {
            QmlScene scene;
            QVERIFY(load(scene, page.type, size, page.properties));
            if (page.name == QByteArrayView("bindplace")) {
                auto *state = scene.find("screen")->property("state").value<CorvatBindPlaceState *>();
                state->_pick(QStringLiteral("br-dostyk"));
                state->setOnBind([](QString, QString) {
                    // A coroutine lambda called on the spot. Its closure is destroyed at the end
                    // of the statement, which does no harm because it captures nothing; a captured
                    // variable would be gone if the coroutine resumed later.
                    return []() -> QCoro::Task<std::optional<QString>> {
                        co_return QStringLiteral("Нет связи с Tarvo");
                    }();
                });
                // The bind is answered with an error text, so this page is shot with a branch
                // picked and the failure showing.
                state->startBind();
            }
            if (page.name == QByteArrayView("bindplace-focus")) {
                // A selected tile beside one with the keyboard focus, and a focused link.
                auto *state = scene.find("screen")->property("state").value<CorvatBindPlaceState *>();
                state->_pick(QStringLiteral("br-dostyk"));
                scene.find("bindBranch-br-abaya.pressable")->forceActiveFocus(Qt::TabFocusReason);
            }
            if (page.name == QByteArrayView("bindplace-focus-button")) {
                auto *state = scene.find("screen")->property("state").value<CorvatBindPlaceState *>();
                state->_pick(QStringLiteral("br-abaya"));
                // Gives the pick time to reach the view before the focus is put on the button.
                scene.settle(20);
                scene.find("bind.button")->forceActiveFocus(Qt::TabFocusReason);
            }
            scene.settle(60);
            QVERIFY(scene.savePng(QStringLiteral("%1-%2-%3").arg(QLatin1String(page.name), look).arg(size.width())));
        }
    }

private slots:
    void initTestCase()
    {
        // Comes first, so that messages from the set-up below are counted too.
        previousHandler = qInstallMessageHandler(countQmlWarnings);
        // Set once for the whole run and before the first scene is built, so the shots and
        // measurements are not taken in the middle of full-length animations.
        CorvatMotionState::instance()->setReduced(true);
        CorvatSharedTexts::instance()->setLanguage(&language);
    }

    void cleanupTestCase()
    {
        // The shared texts outlive this object, whose member language is, so the pointer is taken
        // back before the member is destroyed.
        CorvatSharedTexts::instance()->setLanguage(nullptr);
        QCOMPARE(qmlWarnings, 0);
    }

    void renders()
    {
        // Two themes, two languages and two sizes make 8 rounds. Each writes 11 sign-in pictures
        // and 6 others, 136 files in all.
        for (const bool dark : {false, true}) {
            CorvatTheme::instance()->setTheme(corvatTheme(
                BrandPalette::corvat(), dark ? CorvatColors::Brightness::dark : CorvatColors::Brightness::light));
            for (const QString &code : {QStringLiteral("ru"), QStringLiteral("kk")}) {
                language.pick(code);
                for (const QSize size : {QSize(1920, 1080), QSize(390, 844)}) {
                    const QString look = (dark ? QStringLiteral("dark-") : QStringLiteral("light-")) + code;
                    shootSignIn(look, size);
                    shootOthers(look, size);
                }
            }
        }
        // Puts back the light theme and Russian for the tests that run after this one.
        CorvatTheme::instance()->setTheme(corvatTheme(BrandPalette::corvat(), CorvatColors::Brightness::light));
        language.pick(QStringLiteral("ru"));
    }

    // The sign-in column keeps its place when an error line comes under the fields; a
    // new step is placed in the middle again.
    void columnKeepsItsPlace()
    {
        for (const QSize size : {QSize(1920, 1080), QSize(390, 844)}) {
            QmlScene scene;
            QVERIFY(load(scene, "CorvatSignInScreen", size,
                         "heading: CorvatSharedTexts.t.bindPoint; intro: CorvatSharedTexts.t.bindIntro"));
            CorvatSignInState *state = signInOf(scene);
            // Positions mean something only once the column has been placed, so the measuring
            // waits for that.
            QTRY_VERIFY(scene.find("screen")->property("columnPlaced").toBool());
            QQuickItem *logo = scene.find("entryLogo");
            QQuickItem *content = scene.find("entryContent");
            const double top = logo->mapToScene({0, 0}).y();
            const double height = content->height();
            CorvatSignInNext next = failed(QStringLiteral("Неверный номер или пароль"), true, false);
            state->setOnSignIn([&next](QString, QString) { return now(next); });
            state->setPhone(QStringLiteral("+7 700 100 00 01"));
            state->setPassword(QStringLiteral("secret"));
            state->startSubmit();
            // Waiting until the content has grown shows that the error line is really there.
            // Without it the comparison of the logo's place could pass simply because nothing had
            // changed yet.
            QTRY_VERIFY(content->height() > height);
            QCOMPARE(logo->mapToScene({0, 0}).y(), top);
            state->goForgot();
            // Checked with no event loop in between: the step change itself has to clear the flag
            // at once. Otherwise the wait on the next line could be satisfied by the old placing.
            QVERIFY(!scene.find("screen")->property("columnPlaced").toBool());
            QTRY_VERIFY(scene.find("screen")->property("columnPlaced").toBool());
            const double forgotTop = logo->mapToScene({0, 0}).y();
            const QQuickItem *scroll = scene.find("entryScroll");
            // What is left of the scroll area, less 16, after the whole column: 24 above the logo,
            // the logo, 24, the content, 32 and the bottom link. With a scroll height of 844 and a
            // column of 600 the spare is 844 - 16 - 600 = 228.
            const double spare = scroll->height() - 16
                - (24 + logo->height() + 24 + content->height() + 32 + scene.find("entryBottomLink")->height());
            // Half the spare lies above the column and the logo starts 24 below its top, so a
            // spare of 228 puts it at 114 + 24 = 138. A column taller than the area gives a
            // negative spare, which is held at zero, and the logo then stands at 24.
            QCOMPARE(forgotTop - scroll->mapToScene({0, 0}).y(), std::max(0.0, spare) / 2 + 24);
        }
    }

    // The enrolment QR code reads back as the server's otpauth address; the key is
    // copied without its spaces, the backup codes one a line.
    void enrolment()
    {
        QmlScene scene;
        QVERIFY(load(scene, "CorvatSignInScreen", QSize(1280, 1000), "heading: \"H\""));
        CorvatSignInState *state = signInOf(scene);
        Replies replies;
        state->setOnSignIn([&replies](QString, QString) { return now(replies.enrol()); });
        state->setPhone(QStringLiteral("+77001000003"));
        state->setPassword(QStringLiteral("p"));
        state->startSubmit();
        scene.settle(60);
        QQuickItem *qr = scene.find("totpQr");
        QVERIFY(qr);
        QCOMPARE(qr->width(), 184.0);
        // Reads the code from the rendered pixels, so the encoding, the drawing and the contrast
        // are tested together.
        QCOMPARE(readQr(scene.grab(qr)), std::optional<QString>(otpauth));

        QQuickItem *copyKey = scene.find("copyTotpKey");
        QVERIFY(copyKey);
        // mouseClick takes a position in the window, so the middle of the button is first mapped
        // from its own coordinates to the scene's.
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {},
                          copyKey->mapToScene(copyKey->boundingRect().center()).toPoint());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("JBFHX9CSUMMI2IFV"));

        state->startSendCode(QStringLiteral("123456"));
        scene.settle(60);
        QQuickItem *copyCodes = scene.find("copyBackupCodes");
        QVERIFY(copyCodes);
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {},
                          copyCodes->mapToScene(copyCodes->boundingRect().center()).toPoint());
        const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        // Ten lines also means no line break after the last code: split() would turn that into an
        // eleventh, empty entry.
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.first(), QStringLiteral("K7Q0-2M9X"));
        QCOMPARE(lines.last(), QStringLiteral("K7Q9-2M9X"));
    }

    // Typed as a person would: the sixth digit sends, letters and a seventh digit are
    // refused; a wrong code empties the field; a backup code goes only with Enter.
    void codeField()
    {
        QmlScene scene;
        QVERIFY(load(scene, "CorvatSignInScreen", QSize(1280, 1000), "heading: \"H\""));
        CorvatSignInState *state = signInOf(scene);
        Replies replies;
        state->setOnSignIn([&replies](QString, QString) { return now(replies.code()); });
        state->setPhone(QStringLiteral("+77001000002"));
        state->setPassword(QStringLiteral("p"));
        state->startSubmit();
        scene.settle(60);
        QQuickItem *field = scene.find("totpCode");
        QVERIFY(field);
        // The field has to take the focus by itself when the step opens; the test does not give
        // it, and the keys typed next would otherwise go elsewhere.
        QTRY_VERIFY(field->hasActiveFocus());
        // Five keys, of which the letter is dropped: four digits stay, two short of the number
        // that sends.
        type(scene, QStringLiteral("12a34"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("1234"));
        QVERIFY(replies.sent.isEmpty());
        type(scene, QStringLiteral("56"));
        QCOMPARE(replies.sent, QStringList{"123456"});
        scene.settle(30);
        QCOMPARE(field->property("text").toString(), QString()); // emptied by the error
        QCOMPARE(field->property("errorText").toString(), QStringLiteral("Неверный код"));
        // Read from the property because typing cannot show it here: the field has just been
        // emptied, so another digit would be the first again, not the seventh.
        QCOMPARE(field->property("maximumLength").toInt(), 6); // a seventh digit is refused
        // Six digits pasted go at once.
        QGuiApplication::clipboard()->setText(QStringLiteral("654321"));
        QTest::keySequence(&scene.window(), QKeySequence::Paste);
        QCOMPARE(replies.sent.last(), QStringLiteral("654321"));

        QQuickItem *link = scene.find("switchCodeKind");
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {},
                          link->mapToScene(link->boundingRect().center()).toPoint());
        QQuickItem *backup = scene.find("backupCode");
        QVERIFY(backup);
        backup->forceActiveFocus();
        // Eleven characters typed, nine kept: the last two are over the length of a backup code.
        type(scene, QStringLiteral("AB12-CD34XY"));
        QCOMPARE(backup->property("text").toString(), QStringLiteral("AB12-CD34"));
        // Still the two codes from before, the typed and the pasted one, so a full backup code has
        // not gone by itself.
        QCOMPARE(replies.sent.size(), 2);
        QTest::keyClick(&scene.window(), Qt::Key_Return);
        QCOMPARE(replies.sent.last(), QStringLiteral("AB12-CD34"));
        scene.settle(30);
        QCOMPARE(backup->property("text").toString(), QStringLiteral("AB12-CD34")); // a backup code stays
    }

    // A password field hides what is typed and keeps it from the clipboard and from
    // prediction; the state's texts go with the screen.
    void passwordFields()
    {
        QmlScene scene;
        QVERIFY(load(scene, "CorvatSignInScreen", QSize(1280, 1000), "heading: \"H\""));
        QQuickItem *password = scene.find("password");
        QVERIFY(password);
        QCOMPARE(password->property("echoMode").toInt(), 2); // TextInput.Password
        // The hints are a set of bits and are tested one by one, so the field may carry others as
        // well.
        const int hints = password->property("inputMethodHints").toInt();
        for (const Qt::InputMethodHint hint : {Qt::ImhSensitiveData, Qt::ImhNoPredictiveText, Qt::ImhHiddenText})
            QVERIFY(hints & hint);
        password->forceActiveFocus();
        type(scene, QStringLiteral("tajna"));
        QCOMPARE(signInOf(scene)->password(), QStringLiteral("tajna"));
        // A known word is put on the clipboard first. If the copy went through, it would be
        // replaced by the password and the comparison would fail.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keySequence(&scene.window(), QKeySequence::SelectAll);
        QTest::keySequence(&scene.window(), QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QQuickItem *toggle = scene.find("showPassword");
        QVERIFY(toggle);
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {},
                          toggle->mapToScene(toggle->boundingRect().center()).toPoint());
        // 0 is TextInput.Normal: the password can now be read on the screen, and the copy below
        // must still leave the clipboard as it was.
        QCOMPARE(password->property("echoMode").toInt(), 0);
        // The click on the toggle may have moved the focus, and the key sequences need it back in
        // the field to test anything.
        password->forceActiveFocus();
        QTest::keySequence(&scene.window(), QKeySequence::SelectAll);
        QTest::keySequence(&scene.window(), QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }
};

// Makes the application object, runs the slots and returns the result. The moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestEntryScreensQml)
#include "tst_entry_screens_qml.moc"
