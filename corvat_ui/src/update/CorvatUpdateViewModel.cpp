/*
 * Keeps the values the views bind to in step with one controller and the shared texts. Both
 * sources of change lead to refresh, which recomputes everything through CorvatUpdateLook and
 * signals only the groups that differ from the stored ones.
 */
#include "CorvatUpdateViewModel.h"

#include "update/CorvatUpdate.h"
#include "update/CorvatUpdateLook.h"
#include "widgets/CorvatSharedTexts.h"

CorvatUpdateViewModel::CorvatUpdateViewModel(QObject *parent) : QObject(parent)
{
    connect(CorvatSharedTexts::instance(), &CorvatTextsBase::textsChanged, this, &CorvatUpdateViewModel::refresh);
}

void CorvatUpdateViewModel::setUpdate(CorvatUpdate *update)
{
    if (m_update == update)
        return;
    // The old connections must go first; otherwise the end of the former controller would run the
    // handler below and clear the new one.
    disconnect(m_updateChanges);
    disconnect(m_updateGone);
    m_update = update;
    if (update) {
        m_updateChanges = connect(update, &CorvatUpdate::changed, this, &CorvatUpdateViewModel::refresh);
        m_updateGone = connect(update, &QObject::destroyed, this, [this] {
            // destroyed is emitted from QObject's destructor, when the CorvatUpdate part is
            // already gone. The pointer is therefore cleared before refresh reads it.
            m_update = nullptr;
            refresh();
        });
    }
    emit updateChanged();
    refresh();
}

void CorvatUpdateViewModel::refresh()
{
    using Look = CorvatUpdateLook;
    const CorvatUpdate *update = m_update.data();
    const CorvatStrings &strings = CorvatSharedTexts::instance()->strings();

    const QString cover = Look::coverOf(update);
    const bool testServer = update && update->testServer();
    Bar bar;
    Required required;
    QVariantMap versionLine;
    // Without a controller these groups keep their default values, so removing one also empties
    // what the views showed.
    if (update) {
        bar = Bar{Look::barShown(*update), Look::barMessageKey(*update), Look::barAction(*update),
                  Look::barLater(*update), update->state() == CorvatUpdate::State::installing};
        for (const Look::Part &part : Look::requiredParts(*update, strings))
            required.parts.append(QVariantMap{{"key", part.key}, {"text", part.text}, {"progress", part.progress}});
        for (const Look::Action &action : Look::requiredActions(*update, strings))
            required.actions.append(QVariantMap{{"key", action.key},
                                                {"text", action.text},
                                                {"kind", action.kind},
                                                {"enabled", action.enabled},
                                                {"calls", action.calls}});
        if (const auto line = Look::versionLine(update, strings))
            versionLine = QVariantMap{{"label", line->first}, {"value", line->second}};
    }

    // All values are computed before the first signal, and each is stored before its own signal,
    // so a handler reads the new value. Unchanged groups stay silent, which spares the views
    // needless updates.
    if (cover != m_cover) {
        m_cover = cover;
        emit coverChanged();
    }
    if (testServer != m_testServer) {
        m_testServer = testServer;
        emit testServerChanged();
    }
    if (!(bar == m_bar)) {
        m_bar = bar;
        emit barChanged();
    }
    if (!(required == m_required)) {
        m_required = required;
        emit requiredChanged();
    }
    if (versionLine != m_versionLine) {
        m_versionLine = versionLine;
        emit versionLineChanged();
    }
}
