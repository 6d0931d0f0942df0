// The settings sheet and the disconnect dialog as a person meets them: opened from the
// point screen's settings button, driven by clicks and keys, against a test server.

#include "CoroTest.h"
#include "PointFixture.h"
#include "QmlScene.h"
#include "TestServer.h"

#include "i18n/PointTexts.h"
#include "i18n/Strings.h"
#include "theme/CorvatMotionState.h"
#include "theme/CorvatTheme.h"
#include "widgets/CorvatSharedTexts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the statically linked QML plugin, so that the linker keeps it and "import Checkin" in
// kPage can be resolved.
Q_IMPORT_QML_PLUGIN(CheckinPlugin)

using namespace std::chrono_literals;
using Reply = TestServer::Reply;

namespace {

// Full paths as the test server sees them. The base address given to a Scene already ends in
// /api/v1, so a change of that prefix has to be made in both places.
const QString login = QStringLiteral("/api/v1/auth/login");
const QString logout = QStringLiteral("/api/v1/auth/logout");
// dev-1 is the id that Scene gives its device; the two have to change together, or the
// deactivation would meet no prepared reply.
const QString deactivate = QStringLiteral("/api/v1/devices/dev-1/deactivate");

// The root's choice in small: the point screen while bound, a page of its own after.
const char *const kPage = R"(
import QtQuick
import Checkin
Item {
    Loader {
        anchors.fill: parent
        sourceComponent: pointController.bound ? point : unbound
    }
    Component { id: point; PointScreen { controller: pointController; texts: pointTexts } }
    Component { id: unbound; Rectangle { objectName: "unboundPage" } }
}
)";

// The theme is one instance for the whole process, so a dark look set by one case lasts until init
// sets the light one again.
void useTheme(bool dark)
{
    CorvatTheme::instance()->setTheme(
        corvatTheme(BrandPalette::corvat(), dark ? CorvatColors::Brightness::dark : CorvatColors::Brightness::light));
}

// Key presses into the focused item, one character at a time.
void keys(QWindow *window, const QString &text)
{
    // toLatin1 gives 0 for a character outside Latin-1, so this types digits and Latin letters but
    // not Cyrillic text.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// A missing item reads as an empty string, the same as an item with no text. A comparison with an
// empty string therefore doesn't show that the item exists.
QString textOf(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

// A bound point with its screen in a window.
struct Scene {
    // The order of the members matters: texts holds a pointer to the language inside point, and
    // the page in scene uses both. Members are destroyed in reverse, so the page goes first and
    // the point last.
    PointFixture point;
    PointTexts texts{&point.language};
    QmlScene scene;

    // Binds the point directly through the controller's private class, with no sign-in and no
    // request of its own. With withDevice false the point is bound but has no device record, the
    // state that sheetOrder checks.
    explicit Scene(const QString &server, bool withDevice = true)
    {
        // These texts are shared by the whole process while the language belongs to this Scene's
        // point, so each Scene has to set it anew.
        CorvatSharedTexts::instance()->setLanguage(&point.language);
        PointControllerPrivate::bind(point.controller, server, QStringLiteral("dev-tok"));
        if (withDevice) {
            PointDevice device;
            device.id = QStringLiteral("dev-1");
            device.companyId = QStringLiteral("co-1");
            device.restaurantName = QStringLiteral("Абая, 150 — Дастархан");
            device.name = QStringLiteral("Касса у входа");
            PointControllerPrivate::setDevice(point.controller, device);
        }
        // Sent after the binding and the device are both in place, so whoever listens sees the
        // finished state and not a half of it.
        PointControllerPrivate::notify(point.controller);
        // Both names have to be in the context before load: the page reads pointController.bound
        // as it is created to choose between the point screen and the unbound page.
        scene.engine().rootContext()->setContextProperty(QStringLiteral("pointController"), &point.controller);
        scene.engine().rootContext()->setContextProperty(QStringLiteral("pointTexts"), &texts);
    }
    // Gives false rather than failing the test itself, so that the caller can report the QML
    // errors with its own QVERIFY2.
    bool load(QSize size)
    {
        if (!scene.loadText(kPage, size))
            return false;
        scene.root()->setSize(size);
        scene.settle(50);
        return true;
    }
    // Anything over the window: the routes are children of its content item.
    QQuickItem *find(const QString &name) { return QmlScene::findIn(scene.window().contentItem(), name); }
    // Clicks the middle of the named item with a real mouse event, so whatever lies over the item
    // would get the click instead. The item must already be there: click doesn't wait for it, so
    // callers first wait with QTRY_VERIFY for surfaces that take time to open.
    void click(const QString &name)
    {
        QQuickItem *item = find(name);
        QVERIFY2(item && item->isVisible(), qPrintable(name));
        scrollTo(item);
        // Worked out only after scrollTo, which may have moved the item.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centre.toPoint());
        scene.settle(20);
    }
    // Scrolls the sheet, as a person would, until the item is on the screen.
    void scrollTo(QQuickItem *item)
    {
        // Looks upwards for the nearest "sheetScroll". An item with no such parent, such as a
        // button of the point screen, is left where it is.
        for (QQuickItem *above = item->parentItem(); above; above = above->parentItem()) {
            if (above->objectName() != QLatin1String("sheetScroll"))
                continue;
            // Measured within the scrolled content and not the window, so the result doesn't
            // depend on how far the sheet is scrolled already.
            const double top = item->mapToItem(above->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
            // The furthest the content can scroll. Content shorter than the view would make this
            // negative, and std::clamp needs its upper bound to be no less than the lower one.
            const double most = std::max(0.0, above->property("contentHeight").toDouble() - above->height());
            // Leaves 16 pixels above the item where the content allows it. With content 1000 high
            // in a view of 844 the limit is 156: an item at 900 asks for 884 and gets 156, one at
            // 100 gets 84, and one at 10 asks for -6 and gets 0.
            above->setProperty("contentY", std::clamp(top - 16, 0.0, most));
            scene.settle(20);
            return;
        }
    }
    // The click gives the field the focus, which keys relies on. The text goes in as typed, so a
    // field that formats its input may end up showing something else.
    void type(const QString &field, const QString &text)
    {
        click(field);
        keys(&scene.window(), text);
    }
    // Goes the way a person does, through the settings sheet. The dialog has to be waited for,
    // since it comes only once the sheet has closed.
    void openDialog()
    {
        click(QStringLiteral("settings"));
        QTRY_VERIFY(find(QStringLiteral("pointSettings")));
        click(QStringLiteral("disconnect"));
        QTRY_VERIFY(find(QStringLiteral("disconnectDialog")));
        scene.settle(30);
    }
};

} // namespace

// Each case builds its own Scene, and so a freshly bound point. Theme, motion and clipboard belong
// to the process and outlive a case: init resets the first two, and passwordIsHidden fills the
// clipboard itself before it compares.
class TestPointSettings : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every case and every data row. It undoes the full motion of
    // disconnectClosesTheSheetFirst and the dark look that renders may leave behind.
    void init()
    {
        CorvatMotionState::instance()->setReduced(true);
        useTheme(false);
    }

    // The parts in their order with their identifiers; the about card with the device's
    // name and branch, and without them while the record is not loaded.
    void sheetOrder_data()
    {
        QTest::addColumn<bool>("withDevice");
        QTest::newRow("device loaded") << true;
        QTest::newRow("device not loaded") << false;
    }
    void sheetOrder()
    {
        QFETCH(bool, withDevice);
        // No test server runs here, as the sheet has to show its parts without an answer. The same
        // base address plays the unreachable server in failures.
        Scene s(QStringLiteral("http://127.0.0.1:9/api/v1"), withDevice);
        QVERIFY2(s.load({1920, 1080}), qPrintable(s.scene.errors()));
        s.click(QStringLiteral("settings"));
        QQuickItem *sheet = s.find(QStringLiteral("pointSettings"));
        QVERIFY(sheet);
        QVERIFY(s.find(QStringLiteral("corvatSideSheet")));
        QCOMPARE(textOf(s.find(QStringLiteral("sheetTitle"))), stringsFor("ru").settings());

        const QStringList order = {"languageLabel", "languageSwitch", "themeLabel", "themeSwitch",
                                   "aboutCard",     "deleteAccount",  "disconnect"};
        // Starts below zero so that a first item at the very top would still pass. From there each
        // item must begin strictly lower than the one before; two at the same height fail.
        double last = -1;
        for (const QString &name : order) {
            QQuickItem *item = s.find(name);
            QVERIFY2(item && item->isVisible(), qPrintable(name));
            const double y = item->mapToScene(QPointF(0, 0)).y();
            QVERIFY2(y > last, qPrintable(name));
            last = y;
        }
        const CorvatStrings &common = stringsFor("ru").common();
        // The rows of the about card are named after their labels in the language in force, so
        // these names are found only while the point is in Russian.
        QQuickItem *device = s.find("about-" + common.aboutDevice());
        QQuickItem *branch = s.find("about-" + common.aboutBranch());
        // Without a record the rows must be absent altogether, not present with empty text.
        QCOMPARE(device != nullptr, withDevice);
        QCOMPARE(branch != nullptr, withDevice);
        if (withDevice) {
            QCOMPARE(textOf(device), QStringLiteral("Касса у входа"));
            QCOMPARE(textOf(branch), QStringLiteral("Абая, 150 — Дастархан"));
        }
        // The deletion sheet opens over the settings sheet and closes back to it.
        s.click(QStringLiteral("deleteAccount"));
        QTRY_VERIFY(s.find(QStringLiteral("deleteAccountDevice")));
        s.click(QStringLiteral("deleteAccountClose"));
        QTRY_VERIFY(!s.find(QStringLiteral("deleteAccountDevice")));
        // Shows that the close button took away only the upper sheet.
        QVERIFY(s.find(QStringLiteral("pointSettings")));
    }

    // The switches of the sheet change the language and the look in force.
    void switchesChangeLanguageAndLook()
    {
        Scene s(QStringLiteral("http://127.0.0.1:9/api/v1"));
        QVERIFY2(s.load({1920, 1080}), qPrintable(s.scene.errors()));
        s.click(QStringLiteral("settings"));
        QTRY_VERIFY(s.find(QStringLiteral("pointSettings")));
        s.click(QStringLiteral("language.kk"));
        // Polled, since the new value need not be in force when the click returns. The title in
        // the next check is read without waiting: it has to be in Kazakh as soon as the value is.
        QTRY_COMPARE(s.point.language.value(), QStringLiteral("kk"));
        QCOMPARE(textOf(s.find(QStringLiteral("sheetTitle"))), stringsFor("kk").settings());
        s.click(QStringLiteral("theme.light"));
        // Reads the mode of the choice and not the colours, because init has already made the
        // theme light and the colours would prove nothing.
        QTRY_COMPARE(s.point.themeChoice.property("mode").toString(), QStringLiteral("light"));
    }

    // The disconnect button closes the sheet first; the dialog comes once it has gone.
    void disconnectClosesTheSheetFirst()
    {
        // Full motion makes the closing of the sheet take time, and only then can the order of
        // sheet and dialog be observed.
        CorvatMotionState::instance()->setReduced(false);
        Scene s(QStringLiteral("http://127.0.0.1:9/api/v1"));
        QVERIFY2(s.load({1920, 1080}), qPrintable(s.scene.errors()));
        s.click(QStringLiteral("settings"));
        // Waits for the sheet to be fully open. The click works out the button's place once, and a
        // sheet still sliding could have moved away from under it.
        QTRY_VERIFY(s.find(QStringLiteral("corvatSheetRoute"))
                    && s.find(QStringLiteral("corvatSheetRoute"))->property("progress").toDouble() == 1.0);
        s.click(QStringLiteral("disconnect"));
        QVERIFY(!s.find(QStringLiteral("disconnectDialog")));
        QTRY_VERIFY(s.find(QStringLiteral("disconnectDialog")));
        QQuickItem *sheetRoute = s.find(QStringLiteral("corvatSheetRoute"));
        // As the dialog appears the sheet's route may be gone or still present at progress 0. A
        // value in between would mean that the two overlap on the screen.
        QVERIFY(!sheetRoute || sheetRoute->property("progress").toDouble() == 0.0);
        QTRY_VERIFY(!s.find(QStringLiteral("corvatSheetRoute")));
    }

    // Failed attempts leave the dialog open with the message under the fields.
    void failures_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("error");
        // How many sign-in requests the test server must have received by the end of the row.
        QTest::addColumn<int>("logins");
        QTest::addColumn<bool>("broken");
        const Strings &ru = stringsFor("ru");
        // Refused by the dialog itself: the message appears with no request sent.
        QTest::newRow("empty fields") << ""
                                      << "" << true << ru.enterLoginPassword() << 0 << false;
        QTest::newRow("wrong password") << "87001000001"
                                        << "pw" << true << "Неверный номер или пароль" << 1 << false;
        // The test server runs in this row too, but the point is given another address, so the
        // server must count no requests.
        QTest::newRow("unreachable") << "87001000001"
                                     << "pw" << false << ru.common().noConnection() << 0 << false;
        // Neither a refusal nor no connection (an answer that is not an object): shown as
        // the server's fault rather than leaving the dialog silent.
        QTest::newRow("broken answer") << "87001000001"
                                       << "pw" << true << ru.common().serverError() << 1 << true;
    }
    void failures()
    {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(bool, reachable);
        QFETCH(QString, error);
        QFETCH(int, logins);
        QFETCH(bool, broken);
        TestServer server;
        // The broken reply has status 200 but an array for its body, so the status alone can't
        // tell the point that the sign-in failed.
        server.on("POST", login,
                  broken ? Reply::json(200, QJsonArray{1, 2})
                         : Reply::error(401, "UNAUTHORIZED", "Неверный номер или пароль"));
        Scene s(reachable ? server.url("/api/v1") : QStringLiteral("http://127.0.0.1:9/api/v1"));
        QVERIFY2(s.load({1280, 800}), qPrintable(s.scene.errors()));
        s.openDialog();
        // The login field has the focus as the dialog opens.
        QCOMPARE(s.scene.window().activeFocusItem(), s.find(QStringLiteral("disconnectLogin")));
        // Typed without a click, which relies on the focus checked just above. In the row with
        // empty fields nothing is typed at all.
        if (!phone.isEmpty())
            keys(&s.scene.window(), phone);
        if (!password.isEmpty())
            s.type(QStringLiteral("disconnectPassword"), password);
        // The error item is in the dialog from the start and only hidden, so its visibility is
        // checked and not its existence.
        QVERIFY(!s.find(QStringLiteral("disconnectError"))->isVisible());
        // The card keeps its place as the error line comes.
        QQuickItem *card = s.find(QStringLiteral("corvatDialogCard"));
        // keptTop is below zero until the card has taken its place. Measuring earlier could record
        // a position that still changes, and the comparison after the error would then fail for no
        // good reason.
        QTRY_VERIFY(card->property("keptTop").toDouble() >= 0);
        const double top = card->mapToScene({0, 0}).y();
        const double height = card->height();
        s.click(QStringLiteral("disconnectConfirm"));
        QQuickItem *dialog = s.find(QStringLiteral("disconnectDialog"));
        // The click may return while the request is still under way, so the results are read only
        // once the attempt is no longer busy.
        QTRY_VERIFY(!dialog->property("attempt").value<QObject *>()->property("busy").toBool());
        QQuickItem *shown = s.find(QStringLiteral("disconnectError"));
        QTRY_COMPARE(textOf(shown), error);
        QVERIFY(shown->isVisible());
        // The card must grow to hold the error line while its top edge stays, so the whole growth
        // goes downwards.
        QTRY_VERIFY(card->height() > height);
        QCOMPARE(card->mapToScene({0, 0}).y(), top);
        QCOMPARE(server.requestsTo("POST", login).size(), logins);
        QVERIFY(s.point.controller.bound());
        // The phone as formatted while typing; the fields keep their texts.
        QCOMPARE(textOf(s.find(QStringLiteral("disconnectLogin"))),
                 phone.isEmpty() ? QString() : QStringLiteral("+7 700 100 00 01"));
        // A failed attempt must not cost the person the password already typed; contrast the
        // cancelled and the accepted disconnect, which both empty it.
        QCOMPARE(textOf(s.find(QStringLiteral("disconnectPassword"))), password);
    }

    // Enter twice quickly in the password field: one attempt; confirm is disabled while
    // it runs.
    void doubleEnterStartsOneAttempt()
    {
        TestServer server;
        // The delay keeps the first attempt running while the second Enter arrives and while the
        // button and its spinner are looked at.
        server.on("POST", login, Reply::error(401, "UNAUTHORIZED", "Неверный").withDelay(150ms));
        Scene s(server.url("/api/v1"));
        QVERIFY2(s.load({1280, 800}), qPrintable(s.scene.errors()));
        s.openDialog();
        keys(&s.scene.window(), QStringLiteral("87001000001"));
        QTest::keyClick(&s.scene.window(), Qt::Key_Return); // to the password field
        keys(&s.scene.window(), QStringLiteral("pw"));
        QTest::keyClick(&s.scene.window(), Qt::Key_Return);
        QTest::keyClick(&s.scene.window(), Qt::Key_Return);
        QQuickItem *confirm = s.find(QStringLiteral("disconnectConfirm"));
        // Checked at once and without polling: the button has to be disabled from the moment Enter
        // starts the attempt.
        QVERIFY(!confirm->isEnabled());
        // The confirm button shows that it waits.
        QQuickItem *spinner = QmlScene::findIn(confirm, QStringLiteral("buttonSpinner"));
        QVERIFY(spinner && spinner->isVisible());
        // The button comes back once the refusal has arrived, so the requests below are counted
        // when the attempt is over.
        QTRY_VERIFY(confirm->isEnabled());
        QVERIFY(!spinner->isVisible());
        QCOMPARE(server.requestsTo("POST", login).size(), 1);
        QCOMPARE(textOf(s.find(QStringLiteral("disconnectError"))), QStringLiteral("Неверный"));
    }

    // Escape closes the surface on top: the deletion sheet over the settings sheet, then
    // the settings sheet, and the disconnect dialog, but not while an attempt runs.
    void escapeCloses()
    {
        TestServer server;
        // Well over the 30 ms that the case waits after pressing Escape, so the attempt is still
        // running when the dialog is checked.
        server.on("POST", login, Reply::error(401, "UNAUTHORIZED", "Неверный").withDelay(300ms));
        Scene s(server.url("/api/v1"));
        QVERIFY2(s.load({1280, 800}), qPrintable(s.scene.errors()));
        QWindow *window = &s.scene.window();
        s.click(QStringLiteral("settings"));
        QTRY_VERIFY(s.find(QStringLiteral("pointSettings")));
        s.click(QStringLiteral("deleteAccount"));
        QTRY_VERIFY(s.find(QStringLiteral("deleteAccountDevice")));
        s.scene.settle(30);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!s.find(QStringLiteral("deleteAccountDevice")));
        // One Escape may close one surface only: the key that ended the deletion sheet must not
        // reach the settings sheet under it.
        QVERIFY(s.find(QStringLiteral("pointSettings")));
        s.scene.settle(30);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!s.find(QStringLiteral("pointSettings")));
        // Leaving the settings by Escape must not bring up the dialog, which follows the sheet
        // only after the disconnect button.
        QVERIFY(!s.find(QStringLiteral("disconnectDialog")));

        s.openDialog();
        keys(window, QStringLiteral("87001000001"));
        s.type(QStringLiteral("disconnectPassword"), QStringLiteral("pw"));
        QTest::keyClick(window, Qt::Key_Return);
        // Kept for the checks below, which works because the dialog has to stay open until the
        // attempt ends.
        QObject *attempt = s.find(QStringLiteral("disconnectDialog"))->property("attempt").value<QObject *>();
        QVERIFY(attempt->property("busy").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        s.scene.settle(30);
        QVERIFY(s.find(QStringLiteral("disconnectDialog")));
        // The refusal ends the attempt but leaves the dialog open, and from then on Escape closes
        // it again.
        QTRY_VERIFY(!attempt->property("busy").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!s.find(QStringLiteral("disconnectDialog")));
        QVERIFY(s.point.controller.bound());
    }

    // The password is hidden, kept from the clipboard and from prediction.
    void passwordIsHidden()
    {
        Scene s(QStringLiteral("http://127.0.0.1:9/api/v1"));
        QVERIFY2(s.load({1280, 800}), qPrintable(s.scene.errors()));
        s.openDialog();
        s.type(QStringLiteral("disconnectPassword"), QStringLiteral("secret"));
        QQuickItem *field = s.find(QStringLiteral("disconnectPassword"));
        // The six letters of "secret" must show as six bullets.
        QCOMPARE(field->property("displayText").toString(), QString(6, QChar(0x2022)));
        const int hints = field->property("inputMethodHints").toInt();
        // Each hint is tested by itself, since a single test against all three together would pass
        // with just one of them set.
        for (const Qt::InputMethodHint hint : {Qt::ImhSensitiveData, Qt::ImhNoPredictiveText, Qt::ImhHiddenText})
            QVERIFY(hints & hint);
        // A known text to begin with, so that any copy that got through would show as a change.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // With nothing selected a copy would leave the clipboard alone anyway, and the checks
        // below would prove nothing.
        QMetaObject::invokeMethod(field, "selectAll");
        QMetaObject::invokeMethod(field, "copy");
        QTest::keySequence(&s.scene.window(), QKeySequence::Copy);
        // Cut could do harm in two ways, by filling the clipboard or by removing the text, so both
        // are compared afterwards.
        QTest::keySequence(&s.scene.window(), QKeySequence::Cut);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(textOf(field), QStringLiteral("secret"));
        // Cancel: both fields are emptied as the dialog goes.
        const QPointer<QQuickItem> kept = field;
        // The pointers turn null if the dialog is destroyed during the click. Either outcome
        // passes, a field that is gone or one that is still there but empty; a plain pointer could
        // not be read here.
        const QPointer<QQuickItem> loginField = s.find(QStringLiteral("disconnectLogin"));
        s.click(QStringLiteral("disconnectCancel"));
        QVERIFY(!kept || textOf(kept).isEmpty());
        QVERIFY(!loginField || textOf(loginField).isEmpty());
        QTRY_VERIFY(!s.find(QStringLiteral("disconnectDialog")));
        QVERIFY(s.point.controller.bound());
    }

    // An accepted disconnect closes the dialog and leaves the point unbound, on the page
    // that replaces the point screen, without a notice.
    void disconnectEndsUnbound()
    {
        TestServer server;
        // The token of the administrator, needed for the deactivation that follows the sign-in.
        server.on("POST", login, Reply::json(200, QJsonObject{{"accessToken", "adm"}}));
        server.on("POST", deactivate, Reply::json(200, QJsonObject()));
        server.on("POST", logout, Reply::json(200, QJsonObject()));
        Scene s(server.url("/api/v1"));
        QVERIFY2(s.load({1280, 800}), qPrintable(s.scene.errors()));
        s.openDialog();
        keys(&s.scene.window(), QStringLiteral("87001000001"));
        s.type(QStringLiteral("disconnectPassword"), QStringLiteral("pw"));
        const QPointer<QQuickItem> password = s.find(QStringLiteral("disconnectPassword"));
        QTest::keyClick(&s.scene.window(), Qt::Key_Return);
        // Being unbound is awaited first, then the end of the dialog; the page is looked up only
        // after both, as the Loader replaces the point screen when bound turns false.
        QTRY_VERIFY(!s.point.controller.bound());
        QTRY_VERIFY(!s.find(QStringLiteral("disconnectDialog")));
        QVERIFY(!password || textOf(password).isEmpty());
        QVERIFY(s.find(QStringLiteral("unboundPage")));
        QVERIFY(!s.point.controller.notice().has_value());
        QCOMPARE(server.requestsTo("POST", deactivate).size(), 1);
        // The number is sent in its international form: 87001000001 is typed, the field shows it
        // as +7 700 100 00 01, and the server gets it without the spaces.
        QCOMPARE(server.requestsTo("POST", login).at(0).json().toObject().value("login").toString(),
                 QStringLiteral("+77001000001"));
    }

    // An administrator with a second factor: the password opens the sign-in's code field
    // in the dialog; a wrong authenticator code is refused and the field emptied; a backup
    // code, after the switch, goes through the same second-factor call and disconnects.
    void disconnectWithACode()
    {
        const QString secondFactor = QStringLiteral("/api/v1/auth/login/second-factor");
        TestServer server;
        // The password is right, but the answer is a 401 whose details carry the challenge. The
        // dialog must take this for a request for a code and not for a refusal.
        server.on("POST", login,
                  Reply::error(401, "SECOND_FACTOR_REQUIRED", "Нужен код",
                               {{"rule", "SECOND_FACTOR_REQUIRED"}, {"challenge", "ch-1"}, {"enrol", false}}));
        // Queued replies are used up in order: the first code is refused and the second accepted.
        // The sign-in above uses a standing reply instead.
        server.queue("POST", secondFactor,
                     Reply::error(401, "INVALID_CODE", "Неверный код", {{"rule", "SECOND_FACTOR_CODE_INVALID"}}));
        server.queue("POST", secondFactor, Reply::json(200, QJsonObject{{"accessToken", "adm-2fa"}}));
        server.on("POST", deactivate, Reply::json(200, QJsonObject()));
        server.on("POST", logout, Reply::json(200, QJsonObject()));
        Scene s(server.url("/api/v1"));
        QVERIFY2(s.load({1280, 800}), qPrintable(s.scene.errors()));
        s.openDialog();
        keys(&s.scene.window(), QStringLiteral("87001000002"));
        s.type(QStringLiteral("disconnectPassword"), QStringLiteral("pw"));
        QTest::keyClick(&s.scene.window(), Qt::Key_Return);
        QTRY_VERIFY(s.find(QStringLiteral("totpCode")));
        QTRY_COMPARE(s.scene.window().activeFocusItem(), s.find(QStringLiteral("totpCode")));
        // The password field stays in the dialog while the code is asked for and is only hidden.
        QVERIFY(!s.find(QStringLiteral("disconnectPassword"))->isVisible());
        QCOMPARE(textOf(s.find(QStringLiteral("disconnectIntro"))), s.point.controller.s().common().codeText());
        // The password alone must not deactivate anything; that has to wait for an accepted code.
        QVERIFY(server.requestsTo("POST", deactivate).isEmpty());

        // The sixth digit sends the code; the refusal shows under the emptied field.
        keys(&s.scene.window(), QStringLiteral("123456"));
        QTRY_COMPARE(server.requestsTo("POST", secondFactor).size(), 1);
        QTRY_COMPARE(s.find(QStringLiteral("totpCode"))->property("errorText").toString(),
                     QStringLiteral("Неверный код"));
        QCOMPARE(textOf(s.find(QStringLiteral("totpCode"))), QString());
        QVERIFY(s.point.controller.bound());
        s.scene.settle(100);
        QVERIFY(s.scene.savePng("disconnect-code"));

        s.click(QStringLiteral("switchCodeKind"));
        s.type(QStringLiteral("backupCode"), QStringLiteral("ABCD1234"));
        // A backup code is sent with the confirm button, whereas the six digits above went off by
        // themselves.
        s.click(QStringLiteral("disconnectConfirm"));
        QTRY_VERIFY(!s.point.controller.bound());
        QTRY_VERIFY(!s.find(QStringLiteral("disconnectDialog")));
        const auto codes = server.requestsTo("POST", secondFactor);
        QCOMPARE(codes.size(), 2);
        // Both codes carry the same challenge, so a refused code doesn't start the sign-in over.
        // The single login request counted at the end shows the same.
        QCOMPARE(codes.at(0).json().toObject(), (QJsonObject{{"challenge", "ch-1"}, {"code", "123456"}}));
        QCOMPARE(codes.at(1).json().toObject(), (QJsonObject{{"challenge", "ch-1"}, {"code", "ABCD1234"}}));
        // The deactivation must use the token that came with the accepted code.
        QCOMPARE(server.requestsTo("POST", deactivate).at(0).header("Authorization"), QByteArray("Bearer adm-2fa"));
        QCOMPARE(server.requestsTo("POST", login).size(), 1);
    }

    // Renders: the side panel at 1920 × 1080 and the bottom sheet in a narrow window,
    // then the dialog with its error line, in both looks and both languages.
    void renders_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        // Two sizes, two looks and two languages give eight rows. Their names, such as
        // "narrow-dark-kk", become part of the picture names, so each has to be unique.
        for (const QSize size : {QSize(1920, 1080), QSize(390, 844)})
            for (const bool dark : {false, true})
                for (const char *language : {"ru", "kk"})
                    QTest::addRow("%s-%s-%s", size.width() >= 1024 ? "wide" : "narrow", dark ? "dark" : "light",
                                  language)
                        << size << dark << QString::fromLatin1(language);
    }
    void renders()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        TestServer server;
        // The sign-in is never answered, which holds the dialog in its waiting state for the last
        // picture. The server is declared before the Scene and so outlives the point that is still
        // waiting on it.
        server.on("POST", login, Reply::hang());
        Scene s(server.url("/api/v1"));
        // Language and look are set before the page loads, so it is created with them and the
        // first picture shows no change under way.
        await(s.point.language.choose(language));
        useTheme(dark);
        QVERIFY2(s.load(size), qPrintable(s.scene.errors()));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        s.click(QStringLiteral("settings"));
        // The sheet takes its form from the width of the window: a side panel at 1920, a bottom
        // sheet at 390.
        QVERIFY(s.find(size.width() >= 1024 ? QStringLiteral("corvatSideSheet") : QStringLiteral("corvatBottomSheet")));
        s.scene.settle(100);
        QVERIFY(s.scene.savePng("settings-" + tag));
        if (size.width() < 1024) {
            // The foot of the bottom sheet, scrolled to.
            s.scrollTo(s.find(QStringLiteral("disconnect")));
            s.scene.settle(50);
            QVERIFY(s.scene.savePng("settings-" + tag + "-foot"));
        }
        s.click(QStringLiteral("disconnect"));
        QTRY_VERIFY(s.find(QStringLiteral("disconnectDialog")));
        keys(&s.scene.window(), QStringLiteral("87001000001"));
        // With no password typed yet the dialog refuses by itself, which gives the error line for
        // the picture although the server never answers.
        s.click(QStringLiteral("disconnectConfirm"));
        QTRY_VERIFY(s.find(QStringLiteral("disconnectError"))->isVisible());
        QCOMPARE(textOf(s.find(QStringLiteral("disconnectError"))), stringsFor(language).enterLoginPassword());
        s.scene.settle(100);
        QVERIFY(s.scene.savePng("disconnect-" + tag));
        // Waiting for the server: the confirm button with its progress arc, in place.
        s.type(QStringLiteral("disconnectPassword"), QStringLiteral("pw"));
        s.click(QStringLiteral("disconnectConfirm"));
        // Once busy the dialog stays so, and the case ends with the attempt still open.
        QTRY_VERIFY(s.find(QStringLiteral("disconnectDialog"))->property("busy").toBool());
        s.scene.settle(100);
        QVERIFY(s.scene.savePng("disconnect-busy-" + tag));
    }
};

// The scenes need windows, key events and the clipboard, so this main creates a GUI application
// and not just a core one.
QTEST_MAIN(TestPointSettings)
#include "tst_point_settings.moc"
