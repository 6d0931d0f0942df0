// The point's own window from its first start, driven as a person would, by the stable
// names of its elements, with keys and clicks, against the development server (in
// process, on ports the system picks): the sign-in of the demo accounts through their
// steps, the branch choice and the binding, the point screen's code read back, a
// revocation from the server's control, the settings sheet with its switches and the
// disconnect, and the connection settings behind five taps on the logo.

#include "Control.h"
#include "CoroTest.h"
#include "DevServer.h"
#include "MemoryStores.h"
#include "PointStores.h"
#include "QmlScene.h"
#include "QrRead.h"
#include "TestOptions.h"
#include "Totp.h"
#include "app/CheckinFrame.h"
#include "connect/NetworkDirectory.h"
#include "connect/NetworkJoin.h"
#include "i18n/CorvatLanguage.h"
#include "i18n/PointTexts.h"
#include "state/PointController.h"
#include "theme/CorvatMotionState.h"
#include "theme/CorvatThemeChoice.h"
#include "platform/SharedPreferencesThemeStore.h"
#include "widgets/CorvatSharedTexts.h"
#include "widgets/CorvatSignInState.h"

#include <QDir>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace devserver;
using namespace std::chrono_literals;

namespace {

// A point as it starts on a new machine, its window shown.
struct Point : PointStores {
    std::unique_ptr<PointController> controller;
    std::unique_ptr<PointTexts> texts;
    std::unique_ptr<CheckinFrame> frame;
    QQmlEngine engine;
    std::unique_ptr<QObject> made;
    QQuickWindow *window = nullptr;

    Point(const QString &directoryBase, const QString &probe) : PointStores(directoryBase, probe)
    {
        PointControllerOptions options;
        options.secure = std::make_unique<MemorySecureStore>();
        controller = std::make_unique<PointController>(&language, &join, &prefs, &themeChoice, std::move(options));
        texts = std::make_unique<PointTexts>(&language);
        frame = std::make_unique<CheckinFrame>(controller.get(), nullptr);
        CorvatSharedTexts::instance()->setLanguage(&language);
        await(controller->start());
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Checkin/CheckinApp.qml")));
        made.reset(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(controller.get())},
             {QStringLiteral("frame"), QVariant::fromValue(frame.get())},
             {QStringLiteral("texts"), QVariant::fromValue(texts.get())}}));
        if (!made)
            throw std::runtime_error(component.errorString().toStdString());
        window = qobject_cast<QQuickWindow *>(made.get());
        window->resize(1280, 900);
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            throw std::runtime_error("the window is not shown");
    }
    ~Point()
    {
        made.reset();
        // Let the connections of the last requests end before the controller goes.
        QTest::qWait(100);
        CorvatSharedTexts::instance()->setLanguage(nullptr);
    }

    // The shown item of that name, waited for.
    QQuickItem *item(const QString &name, std::chrono::milliseconds limit = 10s)
    {
        QQuickItem *found = nullptr;
        runEventLoopUntil(
            [&] {
                found = QmlScene::findIn(window->contentItem(), name);
                return found && found->isVisible() && found->width() > 0;
            },
            limit);
        return found;
    }
    bool shows(const QString &name)
    {
        QQuickItem *found = QmlScene::findIn(window->contentItem(), name);
        return found && found->isVisible();
    }
    void click(const QString &name)
    {
        QQuickItem *target = item(name);
        // Let a page that just came settle before the click lands.
        QTest::qWait(20);
        QTest::mouseClick(window, Qt::LeftButton, {}, target->mapToScene(target->boundingRect().center()).toPoint());
    }
    // Clicks into the field, selects what is there and types the text over it.
    void type(const QString &name, const QString &text)
    {
        click(name);
        QTest::keySequence(window, QKeySequence::SelectAll);
        QTest::keyClick(window, Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void key(Qt::Key key) { QTest::keyClick(window, key); }
    CorvatSignInState *signIn()
    {
        return item(QStringLiteral("signInScreen"))->property("state").value<CorvatSignInState *>();
    }
};

} // namespace

class TestEntryLive : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<ControlApi> m_control;

    QString password(const QString &phone) const
    {
        for (const DemoAccount &account : m_server->demoSheet()) {
            if (account.phone == phone)
                return account.password;
        }
        throw std::runtime_error("no such demo account");
    }
    QString backupCode(const QString &phone) const
    {
        for (const DemoAccount &account : m_server->demoSheet()) {
            if (account.phone == phone && !account.backupCodes.isEmpty())
                return account.backupCodes.last();
        }
        throw std::runtime_error("no backup code");
    }
    // A backup code other than backupCode's.
    QString otherBackupCode(const QString &phone) const
    {
        for (const DemoAccount &account : m_server->demoSheet()) {
            if (account.phone == phone && account.backupCodes.size() > 1)
                return account.backupCodes.first();
        }
        throw std::runtime_error("no second backup code");
    }
    QString authenticatorCode(const QString &phone)
    {
        return authenticatorCodeAt(phone, QDateTime::currentDateTimeUtc());
    }
    QString authenticatorCodeAt(const QString &phone, const QDateTime &at)
    {
        for (const Account &account : m_server->world().state.accounts) {
            if (account.phone == phone && account.authenticator)
                return Totp::codeAt(account.authenticator->secret, at);
        }
        throw std::runtime_error("no authenticator");
    }
    QJsonObject control(const QString &command, const QJsonObject &args)
    {
        DevRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/control/") + command;
        request.body = QJsonDocument(args).toJson(QJsonDocument::Compact);
        request.withHeader("Authorization", "Bearer " + m_server->controlToken().toUtf8())
            .withHeader("Content-Type", "application/json");
        const DevReply reply = m_control->handle(request);
        return QJsonDocument::fromJson(reply.body).object();
    }
    std::unique_ptr<Point> freshPoint() const
    {
        return std::make_unique<Point>(m_server->addresses().directoryBase(), m_server->addresses().probeUrl());
    }

    void signInWith(Point &point, const QString &typedPhone, const QString &typedPassword)
    {
        point.type(QStringLiteral("login"), typedPhone);
        point.type(QStringLiteral("password"), typedPassword);
        point.key(Qt::Key_Return);
    }

    // From the branch choice to the point screen, whose code the server accepts.
    void bindTo(Point &point, const QString &branch)
    {
        point.click(QStringLiteral("bindBranch-") + branch);
        point.click(QStringLiteral("bind"));
        QQuickItem *qr = point.item(QStringLiteral("qr"), 15s);
        QTRY_VERIFY_WITH_TIMEOUT(point.controller->code().has_value(), 10000);
        QTest::qWait(100);
        const std::optional<QString> read =
            readQr(point.window->grabWindow().copy(qr->mapRectToScene(qr->boundingRect()).toAlignedRect()));
        QVERIFY(read);
        QCOMPARE(*read, point.controller->code()->qr);
        if (!point.controller->code()->isStatic) {
            const QJsonObject checked = control(QStringLiteral("check-qr"), {{"qr", *read}});
            QVERIFY(checked.value("valid").toBool());
            QCOMPARE(checked.value("branch").toString(), branch);
        }
    }

    // The settings sheet, the disconnect dialog, and the sign-in screen without notice.
    void disconnect(Point &point, const QString &phone, const QString &adminPassword)
    {
        point.click(QStringLiteral("settings"));
        point.click(QStringLiteral("disconnect"));
        QVERIFY(!point.shows(QStringLiteral("pointSettings")));
        point.item(QStringLiteral("disconnectDialog"));
        point.type(QStringLiteral("disconnectLogin"), phone);
        point.type(QStringLiteral("disconnectPassword"), QStringLiteral("wrong-password"));
        point.key(Qt::Key_Return);
        point.key(Qt::Key_Return);
        point.item(QStringLiteral("disconnectError"));
        QVERIFY(point.controller->bound());
        point.type(QStringLiteral("disconnectPassword"), adminPassword);
        point.click(QStringLiteral("disconnectConfirm"));
        point.item(QStringLiteral("login"), 15s);
        QVERIFY(!point.controller->bound());
        QVERIFY(!point.shows(QStringLiteral("signInNotice")));
        QTRY_VERIFY(!point.shows(QStringLiteral("disconnectDialog")));
    }

private slots:
    void initTestCase()
    {
        CorvatMotionState::instance()->setReduced(true);
        QmlScene prepare; // fonts and the software renderer
        QVERIFY(QDir().mkpath(QmlScene::shotDir()));
        m_server = std::make_unique<DevServer>(test::testServerOptions(m_folder.path()));
        m_server->start();
        m_control =
            std::make_unique<ControlApi>(m_server->world(), m_server->controlToken(), m_server->releasesFolder());
    }
    void cleanupTestCase()
    {
        QTest::qWait(100);
        m_control.reset();
        m_server.reset();
    }

    // Password only: bound, revoked from the control, bound again; the settings sheet's
    // switches change the whole screen; disconnected by the administrator.
    void passwordOnlyThroughAll()
    {
        const QString phone = QStringLiteral("+77001000001");
        auto point = freshPoint();
        point->item(QStringLiteral("login"));
        QVERIFY(!point->shows(QStringLiteral("notMyNetwork")));

        // A wrong password is shown under the field.
        signInWith(*point, QStringLiteral("+7 700 100 00 01"), QStringLiteral("not-the-password"));
        QTRY_VERIFY(point->signIn()->failureAtFields());
        signInWith(*point, QStringLiteral("+7 700 100 00 01"), password(phone));
        point->item(QStringLiteral("bindAdmin"), 15s);
        // The branch without an edge server: the edge's TLS in this one process leaves
        // OpenSSL state now and then that the leak checker reports.
        bindTo(*point, QStringLiteral("br-dostyk"));

        // Revoked from the server's control: the unbound page, then the sign-in again.
        const QString device = point->controller->device()->id;
        control(QStringLiteral("revoke"), {{"device", device}});
        await(point->controller->refresh());
        point->click(QStringLiteral("bindAgain"));
        point->item(QStringLiteral("signInNotice"));
        QVERIFY(point->shows(QStringLiteral("notMyNetwork"))); // the network is joined now
        // Leaving it: the sign-in without a network, found again through the directory.
        point->click(QStringLiteral("notMyNetwork"));
        QTRY_VERIFY(!point->shows(QStringLiteral("notMyNetwork")));
        QVERIFY(!point->join.link());
        // The focus goes on to the first field, not away with the link.
        QTRY_VERIFY(point->item(QStringLiteral("login"))->hasActiveFocus());
        signInWith(*point, QStringLiteral("+7 700 100 00 01"), password(phone));
        bindTo(*point, QStringLiteral("br-dostyk"));

        // Language and theme from the settings sheet.
        point->click(QStringLiteral("settings"));
        point->item(QStringLiteral("pointSettings"));
        point->click(QStringLiteral("language.kk"));
        QTRY_COMPARE(point->language.value(), QStringLiteral("kk"));
        point->click(QStringLiteral("theme.dark"));
        QTRY_VERIFY(point->frame->dark());
        QTest::qWait(100);
        QVERIFY(point->window->grabWindow().save(QmlScene::shotDir() + "/live-settings-dark-kk.png"));
        point->click(QStringLiteral("sheetClose"));
        QTRY_VERIFY(!point->shows(QStringLiteral("pointSettings")));
        disconnect(*point, QStringLiteral("+7 700 100 00 01"), password(phone));
    }

    void secondFactors_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("kind");
        QTest::newRow("02 authenticator code") << "+77001000002"
                                               << "code";
        QTest::newRow("02 backup code") << "+77001000002"
                                        << "backup";
        QTest::newRow("03 enrolment") << "+77001000003"
                                      << "enrol";
    }
    void secondFactors()
    {
        QFETCH(QString, phone);
        QFETCH(QString, kind);
        auto point = freshPoint();
        signInWith(*point, phone, password(phone));
        if (kind == QLatin1String("enrol")) {
            QQuickItem *qr = point->item(QStringLiteral("totpQr"), 15s);
            QTest::qWait(100);
            const std::optional<QString> read =
                readQr(point->window->grabWindow().copy(qr->mapRectToScene(qr->boundingRect()).toAlignedRect()));
            QVERIFY(read);
            QCOMPARE(*read, point->signIn()->totpUri());
            QVERIFY(read->startsWith(QStringLiteral("otpauth://totp/")));
            const auto secret = Totp::fromBase32(QUrlQuery(QUrl(*read)).queryItemValue(QStringLiteral("secret")));
            QVERIFY(secret);
            point->type(QStringLiteral("totpCode"), Totp::codeAt(*secret, QDateTime::currentDateTimeUtc()));
            point->item(QStringLiteral("backupCodes"), 15s);
            point->click(QStringLiteral("backupSaved"));
        } else {
            point->item(QStringLiteral("signInCode"), 15s);
            if (kind == QLatin1String("backup")) {
                point->click(QStringLiteral("switchCodeKind"));
                point->type(QStringLiteral("backupCode"), backupCode(phone));
                point->key(Qt::Key_Return);
            } else {
                point->type(QStringLiteral("totpCode"), authenticatorCode(phone)); // the sixth digit sends
            }
        }
        point->item(QStringLiteral("bindAdmin"), 15s);
        if (kind == QLatin1String("enrol")) {
            point->click(QStringLiteral("bindOtherPerson"));
            point->item(QStringLiteral("login"), 15s);
            return;
        }
        // Bound, then disconnected by the same administrator: the password opens the
        // code field in the dialog, and the code (another one than at sign-in) unbinds.
        bindTo(*point, QStringLiteral("br-dostyk"));
        point->click(QStringLiteral("settings"));
        point->click(QStringLiteral("disconnect"));
        point->item(QStringLiteral("disconnectDialog"));
        point->type(QStringLiteral("disconnectLogin"), phone);
        point->type(QStringLiteral("disconnectPassword"), password(phone));
        point->key(Qt::Key_Return);
        point->item(QStringLiteral("totpCode"), 15s);
        QVERIFY(point->controller->bound());
        World &world = m_server->world();
        const qint64 offset = world.clock.offsetMs();
        if (kind == QLatin1String("backup")) {
            point->click(QStringLiteral("switchCodeKind"));
            point->type(QStringLiteral("backupCode"), otherBackupCode(phone));
            point->key(Qt::Key_Return);
        } else {
            // The code taken at sign-in is never taken again: the next step's code, the
            // server's clock moved on to it meanwhile.
            world.setClockOffsetMs(offset + 30'000);
            point->type(QStringLiteral("totpCode"), authenticatorCodeAt(phone, world.clock.now()));
        }
        point->item(QStringLiteral("login"), 15s);
        world.setClockOffsetMs(offset);
        QVERIFY(!point->controller->bound());
        QTRY_VERIFY(!point->shows(QStringLiteral("disconnectDialog")));
    }

    // A temporary password: a new one of its own, then the branch choice.
    void temporaryPassword()
    {
        const QString phone = QStringLiteral("+77001000004");
        auto point = freshPoint();
        signInWith(*point, phone, password(phone));
        point->item(QStringLiteral("newPasswordTitle"), 15s);
        point->type(QStringLiteral("newPassword"), QStringLiteral("short"));
        point->type(QStringLiteral("newPasswordAgain"), QStringLiteral("short"));
        point->click(QStringLiteral("saveNewPassword"));
        QTRY_VERIFY(point->signIn()->fieldErrors().contains(QStringLiteral("newPassword")));
        point->type(QStringLiteral("newPassword"), QStringLiteral("my-own-password-1"));
        point->type(QStringLiteral("newPasswordAgain"), QStringLiteral("my-own-password-1"));
        point->click(QStringLiteral("saveNewPassword"));
        point->item(QStringLiteral("bindAdmin"), 15s);
    }

    void networkChoiceAndServers_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::newRow("06 one phone, two networks") << "+77001000006";
        QTest::newRow("07 one phone, two servers") << "+77001000007";
    }
    void networkChoiceAndServers()
    {
        QFETCH(QString, phone);
        auto point = freshPoint();
        signInWith(*point, phone, password(phone));
        point->click(QStringLiteral("network-1"));
        point->item(QStringLiteral("bindAdmin"), 15s);
    }

    // A manager without the right to manage devices stays on the sign-in, told why.
    void managerWithoutTheRight()
    {
        const QString phone = QStringLiteral("+77001000005");
        auto point = freshPoint();
        signInWith(*point, phone, password(phone));
        QTRY_VERIFY_WITH_TIMEOUT(point->signIn()->hasFailure(), 15000);
        QCOMPARE(point->signIn()->failureMessage(), point->controller->s().common().bindNoRight());
        QVERIFY(point->shows(QStringLiteral("signInProblem")));
    }

    // Five taps on the logo open the connection settings; a local address typed there
    // is where the next sign-in goes.
    void connectionSettings()
    {
        auto point = freshPoint();
        for (int i = 0; i < 5; ++i)
            point->click(QStringLiteral("serviceLogo"));
        point->item(QStringLiteral("serverUrl"));
        point->type(QStringLiteral("serverUrl"), QStringLiteral("http://example.kz"));
        point->click(QStringLiteral("saveConnection"));
        QTRY_COMPARE(point->item(QStringLiteral("serverUrl"))->property("errorText").toString(),
                     point->controller->s().addressCleartext());
        const QString cloud = m_server->addresses().cloudRoot(QStringLiteral("main"));
        point->type(QStringLiteral("serverUrl"), QUrl(cloud).authority());
        point->key(Qt::Key_Return);
        QTRY_VERIFY(!point->shows(QStringLiteral("connectionSettingsScreen")));
        QCOMPARE(point->controller->serverUrl(), m_server->addresses().cloudBase(QStringLiteral("main")));
        // Escape closes it without saving.
        for (int i = 0; i < 5; ++i)
            point->click(QStringLiteral("serviceLogo"));
        QCOMPARE(point->item(QStringLiteral("serverUrl"))->property("text").toString(), QUrl(cloud).authority());
        point->key(Qt::Key_Escape);
        QTRY_VERIFY(!point->shows(QStringLiteral("connectionSettingsScreen")));
    }
};

QTEST_MAIN(TestEntryLive)
#include "tst_entry_live.moc"
