/*
 * Finds the scope that serves an item and hides the rest of a window while a cover is set. Scopes
 * enter a shared list on construction and leave it on destruction; the lookup uses that list when
 * no ancestor is a scope. Each scope remembers the items it has hidden, so bringBack must run
 * before the cover changes or the scope goes.
 */
#include "CorvatUpdateScope.h"

#include "update/CorvatUpdate.h"

#include <QQuickWindow>

namespace {

QList<CorvatUpdateScopeBase *> &liveScopes()
{
    static QList<CorvatUpdateScopeBase *> scopes;
    return scopes;
}

} // namespace

CorvatUpdateScopeBase::CorvatUpdateScopeBase(QQuickItem *parent) : QQuickItem(parent)
{
    liveScopes().append(this);
}

CorvatUpdateScopeBase::~CorvatUpdateScopeBase()
{
    liveScopes().removeAll(this);
    bringBack();
}

void CorvatUpdateScopeBase::setUpdate(CorvatUpdate *update)
{
    if (m_update == update)
        return;
    m_update = update;
    emit updateChanged();
}

void CorvatUpdateScopeBase::setCover(QQuickItem *cover)
{
    if (m_cover == cover)
        return;
    // Must come before hideTheRest: the new cover may be among the items hidden for the old one,
    // and hideTheRest passes over it without showing it.
    bringBack();
    m_cover = cover;
    if (m_cover)
        hideTheRest();
    emit coverChanged();
}

CorvatUpdateScopeBase *CorvatUpdateScopeBase::of(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (auto *scope = qobject_cast<CorvatUpdateScopeBase *>(const_cast<QQuickItem *>(at)))
            return scope;
    }
    // Dialogs and sheets sit over the window's content, beside the scope.
    if (item && item->window()) {
        // In construction order, so of several scopes in one window the oldest is returned.
        for (CorvatUpdateScopeBase *scope : liveScopes()) {
            if (scope->window() == item->window())
                return scope;
        }
    }
    return nullptr;
}

CorvatUpdate *CorvatUpdateScopeBase::maybeOf(const QQuickItem *item)
{
    const CorvatUpdateScopeBase *scope = of(item);
    return scope ? scope->update() : nullptr;
}

void CorvatUpdateScopeBase::hideTheRest()
{
    QQuickWindow *shownIn = window();
    if (!shownIn || !m_cover)
        return;
    // Everything over the window's content but the cover and the branch that holds
    // this scope (whose screens the QML side hides).
    QQuickItem *content = shownIn->contentItem();
    const QQuickItem *branch = this;
    // Climbs to the ancestor directly under the content item, since only those direct children are
    // compared below.
    while (branch->parentItem() && branch->parentItem() != content)
        branch = branch->parentItem();
    for (QQuickItem *child : content->childItems()) {
        // Items already invisible are not recorded, so bringBack does not show a dialog that was
        // closed before the cover came.
        if (child == m_cover || child == branch || !child->isVisible())
            continue;
        child->setVisible(false);
        m_hidden.append(child);
    }
}

void CorvatUpdateScopeBase::bringBack()
{
    for (const QPointer<QQuickItem> &item : std::as_const(m_hidden)) {
        // The pointer is null if the item was destroyed while hidden.
        if (item)
            item->setVisible(true);
    }
    m_hidden.clear();
}
