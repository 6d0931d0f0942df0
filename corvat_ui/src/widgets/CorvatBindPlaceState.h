#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// What the branch choice shows and does, without a window: the branches offered, the
// one selected, the point name typed, and the bind in progress with its problem text.
// onBind gives none on success or the text of the refusal; an answer that comes after
// the screen has gone is dropped.
class CorvatBindPlaceState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{id, name}] in the server's order; setting them selects a single branch at once.
    Q_PROPERTY(QVariantList branches READ branches WRITE setBranches NOTIFY changed)
    // Setting the hint fills the point name with its example.
    Q_PROPERTY(QString pointNameHint READ pointNameHint WRITE setPointNameHint NOTIFY changed)
    Q_PROPERTY(QString pointName READ pointName WRITE setPointName NOTIFY changed)
    Q_PROPERTY(QString selectedBranch READ selectedBranchText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString problemText READ problemText NOTIFY changed)
    Q_PROPERTY(bool ready READ _ready NOTIFY changed)

public:
    using Bind = std::function<QCoro::Task<std::optional<QString>>(QString branchId, QString pointName)>;

    explicit CorvatBindPlaceState(QObject *parent = nullptr);

    void setOnBind(Bind bind) { m_onBind = std::move(bind); }

    QVariantList branches() const { return m_branches; }
    void setBranches(const QVariantList &branches);
    QString pointNameHint() const { return m_hint; }
    void setPointNameHint(const QString &hint);
    QString pointName() const { return m_pointName; }
    void setPointName(const QString &name);
    const std::optional<QString> &selectedBranch() const { return m_selected; }
    bool busy() const { return m_busy; }
    QString problemText() const { return m_problem.value_or(QString()); }

    // The example in a hint: the text after its first ", ", else the whole hint.
    static QString _example(const QString &hint);

    Q_INVOKABLE void _pick(const QString &id);
    bool _ready() const;
    QCoro::Task<> _bind();
    Q_INVOKABLE void startBind();

signals:
    void changed();

private:
    friend class CorvatBindPlaceStatePrivate;

    QString selectedBranchText() const { return m_selected.value_or(QString()); }

    QVariantList m_branches;
    QString m_hint;
    QString m_pointName;
    bool m_nameTouched = false;
    std::optional<QString> m_selected;
    bool m_busy = false;
    std::optional<QString> m_problem;
    Bind m_onBind;
};
