#pragma once

#include "update/AppVersion.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class CorvatUpdatePrivate;

// Keeps the running application current and tells the screens what to show about it:
// the version the point's server still accepts, the server's environment word, a newer
// installer downloaded, verified and kept in the background, and running it (once by
// itself at the next start, or when the user presses the update button).
//
// One instance lives for the whole run: built and prepared before the first screen,
// started after it. Each property announces its own changes; changed() follows every
// one of them, for an observer that looks at the whole. The screens read what they
// show through a CorvatUpdateViewModel.
class CorvatUpdate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(bool launching READ launching NOTIFY launchingChanged)
    Q_PROPERTY(bool dismissed READ dismissed NOTIFY dismissedChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(bool blocked READ blocked NOTIFY requiredVersionChanged)
    Q_PROPERTY(QString requiredVersion READ requiredVersionText NOTIFY requiredVersionChanged)
    Q_PROPERTY(bool testServer READ testServer NOTIFY serverEnvironmentChanged)
    Q_PROPERTY(bool storeFailed READ storeFailed NOTIFY storeFailedChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(qint64 build READ build CONSTANT)

public:
    enum class State { none, available, downloading, ready, installing, failed };

    using ServerAddress = std::function<std::optional<QString>()>;
    using ServerVersion = std::function<QCoro::Task<std::optional<QJsonValue>>()>;

    // The constructor the application uses.
    static CorvatUpdate *released(ServerAddress serverAddress, const CorvatAppInfo &info, ServerVersion serverVersion,
                                  QObject *parent = nullptr);
    CorvatUpdate(ServerAddress serverAddress, QString version, qint64 build, CorvatInstallSource source,
                 QString packageId, ServerVersion serverVersion, QObject *parent = nullptr);
    ~CorvatUpdate() override;

    // Fixed by the build.
    QString version() const;
    qint64 build() const;
    CorvatInstallSource source() const;
    QString packageId() const;
    CorvatAppInfo info() const;

    // What the screens show.
    State state() const;
    bool launching() const; // the kept installer is being started at start-up
    bool dismissed() const; // "later" was pressed: the bar stays away for the run
    bool checking() const;  // "check again" is under way
    std::optional<QString> requiredVersion() const;
    std::optional<QString> serverEnvironment() const;
    bool storeFailed() const; // the store could not be opened the last time

    // Derived values.
    bool enabled() const;    // the Windows installer path is active (only where it runs)
    bool downloads() const;  // the mobile download-by-hand path is active
    bool blocked() const;    // the server no longer accepts this version
    bool testServer() const; // the server reported an environment other than "production"
    bool opensStore() const;

    // Operations.
    QCoro::Task<> prepare();
    QCoro::Task<> start();
    QCoro::Task<> check();
    QCoro::Task<> checkAgain();
    QCoro::Task<> install();
    void again();
    void later();
    QCoro::Task<> openStore();

    // The buttons of the screens: the operations above, not awaited.
    Q_INVOKABLE void pressInstall();
    Q_INVOKABLE void pressAgain();
    Q_INVOKABLE void pressLater();
    Q_INVOKABLE void pressCheckAgain();
    Q_INVOKABLE void pressOpenStore();

    static QString stateName(State state);

signals:
    void stateChanged();
    void launchingChanged();
    void dismissedChanged();
    void checkingChanged();
    void requiredVersionChanged();
    void serverEnvironmentChanged();
    void storeFailedChanged();
    // After each of the signals above.
    void changed();

private:
    QString stateName() const;
    QString requiredVersionText() const;

    friend class CorvatUpdatePrivate;
    const std::unique_ptr<CorvatUpdatePrivate> d;
};

using CorvatUpdateState = CorvatUpdate::State;
