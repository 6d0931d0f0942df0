#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class CorvatUpdate;

// What the update bar, the covers and the about card show of one controller, as
// properties that change only when what they give changes: the controller's changes
// and the language's are followed here, so the views bind to the values and nothing
// else. The rules are CorvatUpdateLook's; without a controller everything is empty.
//   CorvatUpdateViewModel { id: look; update: scope.update }  // look.barShown, look.cover
class CorvatUpdateViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CorvatUpdate *update READ update WRITE setUpdate NOTIFY updateChanged)
    // The cover over everything: "launch", "required" or none ("").
    Q_PROPERTY(QString cover READ cover NOTIFY coverChanged)
    Q_PROPERTY(bool testServer READ testServer NOTIFY testServerChanged)
    // The update bar: shown, the key of its message, its action ("retry", "download",
    // "now" or none), the later button, and the progress line while installing.
    Q_PROPERTY(bool barShown READ barShown NOTIFY barChanged)
    Q_PROPERTY(QString barMessage READ barMessage NOTIFY barChanged)
    Q_PROPERTY(QString barAction READ barAction NOTIFY barChanged)
    Q_PROPERTY(bool barLater READ barLater NOTIFY barChanged)
    Q_PROPERTY(bool installing READ installing NOTIFY barChanged)
    // The required-version cover: [{key, text, progress}] and [{key, text, kind, enabled, calls}].
    Q_PROPERTY(QVariantList requiredParts READ requiredParts NOTIFY requiredChanged)
    Q_PROPERTY(QVariantList requiredActions READ requiredActions NOTIFY requiredChanged)
    // The about card's version line, {label, value}; empty without a version.
    Q_PROPERTY(QVariantMap versionLine READ versionLine NOTIFY versionLineChanged)

public:
    explicit CorvatUpdateViewModel(QObject *parent = nullptr);

    CorvatUpdate *update() const { return m_update; }
    void setUpdate(CorvatUpdate *update);

    QString cover() const { return m_cover; }
    bool testServer() const { return m_testServer; }
    bool barShown() const { return m_bar.shown; }
    QString barMessage() const { return m_bar.message; }
    QString barAction() const { return m_bar.action; }
    bool barLater() const { return m_bar.later; }
    bool installing() const { return m_bar.installing; }
    QVariantList requiredParts() const { return m_required.parts; }
    QVariantList requiredActions() const { return m_required.actions; }
    QVariantMap versionLine() const { return m_versionLine; }

signals:
    void updateChanged();
    void coverChanged();
    void testServerChanged();
    void barChanged();
    void requiredChanged();
    void versionLineChanged();

private:
    struct Bar {
        bool shown = false;
        QString message;
        QString action;
        bool later = false;
        bool installing = false;
        friend bool operator==(const Bar &, const Bar &) = default;
    };
    struct Required {
        QVariantList parts;
        QVariantList actions;
        friend bool operator==(const Required &, const Required &) = default;
    };

    // Works everything out again and announces what came out different.
    void refresh();

    QPointer<CorvatUpdate> m_update;
    QMetaObject::Connection m_updateChanges;
    QMetaObject::Connection m_updateGone;
    QString m_cover;
    bool m_testServer = false;
    Bar m_bar;
    Required m_required;
    QVariantMap m_versionLine;
};
