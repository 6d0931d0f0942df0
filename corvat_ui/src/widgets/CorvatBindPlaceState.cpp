/*
 * Holds the form for binding a point to a branch and runs the bind. The setters and _pick() change
 * the state and emit changed(), and startBind() runs _bind() detached. m_busy is the guard: while
 * it is set, another pick or bind is ignored.
 */
#include "CorvatBindPlaceState.h"
#include "CorvatBindPlaceState_p.h"

#include "platform/CorvatLog.h"
#include "platform/Detached.h"

#include <QPointer>
#include <QVariantMap>

CorvatBindPlaceState::CorvatBindPlaceState(QObject *parent) : QObject(parent) {}

void CorvatBindPlaceState::setBranches(const QVariantList &branches)
{
    m_branches = branches;
    // A single branch is selected at once.
    if (m_branches.size() == 1)
        m_selected = m_branches.first().toMap().value(QStringLiteral("id")).toString();
    emit changed();
}

void CorvatBindPlaceState::setPointNameHint(const QString &hint)
{
    m_hint = hint;
    if (!m_nameTouched)
        m_pointName = _example(hint);
    emit changed();
}

void CorvatBindPlaceState::setPointName(const QString &name)
{
    // Marked before the comparison, so even an unchanged text stops later hints from replacing the
    // name.
    m_nameTouched = true;
    if (m_pointName == name)
        return;
    m_pointName = name;
    emit changed();
}

QString CorvatBindPlaceState::_example(const QString &hint)
{
    const qsizetype at = hint.indexOf(QLatin1String(", "));
    return at < 0 ? hint : hint.mid(at + 2);
}

void CorvatBindPlaceState::_pick(const QString &id)
{
    if (m_busy)
        return;
    m_selected = id;
    m_problem.reset();
    emit changed();
}

bool CorvatBindPlaceState::_ready() const
{
    return m_selected.has_value() && !m_pointName.trimmed().isEmpty();
}

QCoro::Task<> CorvatBindPlaceState::_bind()
{
    if (m_busy || !_ready() || !m_onBind)
        co_return;
    m_busy = true;
    m_problem.reset();
    emit changed();
    // The object may be destroyed during the wait. The callback and its arguments are local
    // copies, so the call needs no member once it has begun.
    const QPointer<CorvatBindPlaceState> self(this);
    const Bind bind = m_onBind;
    const QString branch = *m_selected;
    const QString name = m_pointName.trimmed();
    std::optional<QString> result;
    std::exception_ptr error;
    try {
        result = co_await bind(branch, name);
    } catch (...) {
        error = recordCaught(corvatWidgets, "binding the point");
    }
    if (!self)
        co_return;
    m_busy = false;
    m_problem = result;
    emit changed();
    // Rethrown only after the busy flag is cleared, so a failed bind can be tried again.
    if (error)
        std::rethrow_exception(error);
}

void CorvatBindPlaceState::startBind()
{
    runDetached(_bind());
}
