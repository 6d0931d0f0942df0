#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// A server base address as a person types it: the scheme, port and path left out where
// the point would put them back by itself ("http://192.168.1.5:3000/api/v1" is
// "192.168.1.5"). A text that is no address comes back as it is.
QString corvatShortAddress(const QString &address);
// Whether a host looks like one of a local network (a single label, IPv6, a local
// suffix, a private or link-local IPv4 address); such a host is reached over http.
bool corvatLocalLooking(const QString &host);

// What the connection settings screen shows and does, without a window: the address
// typed, the save in progress and the problem text of a refused address. onSave gives
// none when the address was taken, else the text of the refusal; closed(true) follows
// a taken address.
class CorvatConnectionSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Setting it fills the field with its short form, once, before anything is typed.
    Q_PROPERTY(QString currentAddress READ currentAddress WRITE setCurrentAddress NOTIFY changed)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString problemText READ problemText NOTIFY changed)

public:
    using Save = std::function<QCoro::Task<std::optional<QString>>(QString typed)>;

    explicit CorvatConnectionSettingsState(QObject *parent = nullptr);

    void setOnSave(Save save) { m_onSave = std::move(save); }

    QString currentAddress() const { return m_current; }
    void setCurrentAddress(const QString &address);
    QString address() const { return m_address; }
    void setAddress(const QString &text);
    bool saving() const { return m_saving; }
    QString problemText() const { return m_problem.value_or(QString()); }

    QCoro::Task<> _save();
    Q_INVOKABLE void startSave();

signals:
    void changed();
    void closed(bool saved);

private:
    QString m_current;
    QString m_address;
    bool m_filled = false;
    bool m_saving = false;
    std::optional<QString> m_problem;
    Save m_onSave;
};
