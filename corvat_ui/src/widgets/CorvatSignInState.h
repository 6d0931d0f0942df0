#pragma once

#include "connect/SignInFlow.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class CorvatStrings;

// What the sign-in screen shows and does, without a window: the step, the typed texts,
// the replies of the sign-in flow it holds, and the failure or field errors to show. The
// screen never calls a server; it hands phone and password to onSignIn and afterwards
// only calls the follow-up actions of the replies it receives, whose answer decides the
// next step. The QML view binds to the properties and calls the invokables; when the
// view (and with it this object) goes, an answer still on its way is dropped.
class CorvatSignInState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Step step READ step NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool passwordShown READ passwordShown WRITE setPasswordShown NOTIFY changed)
    Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY changed)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    Q_PROPERTY(bool failureAtFields READ failureAtFields NOTIFY changed)
    Q_PROPERTY(bool failureConnection READ failureConnection NOTIFY changed)
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY changed)
    Q_PROPERTY(QString newPasswordMessage READ newPasswordMessage NOTIFY changed)
    Q_PROPERTY(bool showCodeField READ showCodeField NOTIFY changed)
    // The texts of the fields; the view writes what is typed, the state empties them.
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY changed)
    Q_PROPERTY(QString repeat READ repeat WRITE setRepeat NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    // What the held replies carry, for the step that shows them.
    Q_PROPERTY(QVariantList networks READ networks NOTIFY changed)
    Q_PROPERTY(QString replyNetworkName READ replyNetworkName NOTIFY changed)
    Q_PROPERTY(QString totpUri READ totpUri NOTIFY changed)
    Q_PROPERTY(QString totpKey READ totpKey NOTIFY changed)
    Q_PROPERTY(QString totpAccount READ totpAccount NOTIFY changed)
    Q_PROPERTY(QStringList backupCodes READ backupCodes NOTIFY changed)
    // The shared texts of the language in force, for the local checks of a new password.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)

public:
    // QML reads only capitalised keys.
    enum Step { Password, Choose, Code, Enrol, Codes, Forgot, NewPassword };
    Q_ENUM(Step)

    using SignIn = std::function<QCoro::Task<CorvatSignInNext>(QString login, QString password)>;

    explicit CorvatSignInState(QObject *parent = nullptr);
    ~CorvatSignInState() override;

    // Set by the screen's owner before the first Submit.
    void setOnSignIn(SignIn signIn) { m_onSignIn = std::move(signIn); }

    Step step() const { return m_step; }
    bool busy() const { return m_busy; }
    bool passwordShown() const { return m_passwordShown; }
    void setPasswordShown(bool shown);
    const std::optional<CorvatSignInFailed> &failure() const { return m_failure; }
    bool hasFailure() const { return m_failure.has_value(); }
    QString failureMessage() const { return m_failure ? m_failure->message : QString(); }
    bool failureAtFields() const { return m_failure && m_failure->atFields; }
    bool failureConnection() const { return m_failure && m_failure->connection; }
    QVariantMap fieldErrors() const;
    QString newPasswordMessage() const { return m_newPasswordMessage.value_or(QString()); }
    bool hasNewPasswordMessage() const { return m_newPasswordMessage.has_value(); }
    bool showCodeField() const { return m_showCodeField; }

    QString phone() const { return m_phone; }
    QString password() const { return m_password; }
    QString newPassword() const { return m_newPasswordText; }
    QString repeat() const { return m_repeat; }
    QString code() const { return m_code; }
    void setPhone(const QString &text);
    void setPassword(const QString &text);
    void setNewPassword(const QString &text);
    void setRepeat(const QString &text);
    void setCode(const QString &text);

    QVariantList networks() const;
    QString replyNetworkName() const;
    QString totpUri() const { return m_enrolReply ? m_enrolReply->setup.otpauthUri : QString(); }
    QString totpKey() const { return m_enrolReply ? m_enrolReply->setup.key : QString(); }
    QString totpAccount() const { return m_enrolReply ? m_enrolReply->setup.account : QString(); }
    QStringList backupCodes() const { return m_codesReply ? m_codesReply->codes : QStringList(); }
    QString language() const { return m_language; }
    void setLanguage(const QString &code);

    // The algorithms, each awaitable (tests) and started from the view by the
    // invokables below.
    QCoro::Task<> submit();
    QCoro::Task<> pick(int index);
    QCoro::Task<> sendCode(QString code); // on the code and enrol steps
    QCoro::Task<> codesSaved();
    QCoro::Task<> save();
    void back();
    void forgot();
    void forgotBack();

    // The local checks of a new password against the temporary one, all collected.
    static QMap<QString, QString> _checkNew(const QString &newPassword, const QString &repeat, const QString &temporary,
                                            const CorvatStrings &strings);

    Q_INVOKABLE void startSubmit();
    Q_INVOKABLE void startPick(int index);
    Q_INVOKABLE void startSendCode(const QString &code);
    Q_INVOKABLE void startCodesSaved();
    Q_INVOKABLE void startSave();
    Q_INVOKABLE void goBack() { back(); }
    Q_INVOKABLE void goForgot() { forgot(); }
    Q_INVOKABLE void goForgotBack() { forgotBack(); }
    Q_INVOKABLE void togglePassword() { setPasswordShown(!m_passwordShown); }

signals:
    void changed();
    // A server error for the code reached the new-password step: the code field takes
    // the focus.
    void codeErrorShown();

private:
    friend class CorvatSignInStatePrivate;

    // What an action of a reply gives: the next reply, or the answer of a new password.
    using Outcome = std::variant<CorvatSignInNext, std::optional<CorvatNewPasswordProblem>>;
    QCoro::Task<> _attempt(std::function<QCoro::Task<Outcome>()> action);
    void _apply(const Outcome &outcome);
    void _emptyNewPasswordFields();

    Step m_step = Password;
    bool m_busy = false;
    bool m_passwordShown = false;
    std::optional<CorvatSignInFailed> m_failure;
    std::shared_ptr<const CorvatSignInCode> m_codeReply;
    std::shared_ptr<const CorvatSignInEnrol> m_enrolReply;
    std::shared_ptr<const CorvatSignInBackupCodes> m_codesReply;
    std::shared_ptr<const CorvatSignInChoose> m_chooseReply;
    std::shared_ptr<const CorvatSignInNewPassword> m_newPasswordReply;
    QMap<QString, QString> m_fieldErrors;
    std::optional<QString> m_newPasswordMessage;
    bool m_showCodeField = false;
    QString m_phone;
    QString m_password;
    QString m_newPasswordText;
    QString m_repeat;
    QString m_code;
    QString m_language = QStringLiteral("ru");
    SignIn m_onSignIn;
};
