#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class CorvatUpdate;

// The C++ side of CorvatUpdateScope (QML): the controller the screens below reach with
// CorvatUpdateLook.maybeOf, and the cover over the whole window. While a cover is set,
// everything else in the window (the dialogs and sheets opened over the screens too) is
// taken out of sight, focus and the accessibility tree, and comes back as it was once
// the cover goes. The scope's own screens are hidden by the QML side; they keep their
// state.
class CorvatUpdateScopeBase : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CorvatUpdate *update READ update WRITE setUpdate NOTIFY updateChanged)
    Q_PROPERTY(QQuickItem *cover READ cover WRITE setCover NOTIFY coverChanged)
    // Where the screens go, under the bars: full pages pushed over a screen go there too.
    Q_PROPERTY(QQuickItem *pages MEMBER m_pages NOTIFY pagesChanged)

public:
    explicit CorvatUpdateScopeBase(QQuickItem *parent = nullptr);
    ~CorvatUpdateScopeBase() override;

    CorvatUpdate *update() const { return m_update; }
    void setUpdate(CorvatUpdate *update);
    QQuickItem *cover() const { return m_cover; }
    void setCover(QQuickItem *cover);
    QQuickItem *pages() const { return m_pages; }

    // The scope above the item, else the one in the item's window; null without one.
    static CorvatUpdateScopeBase *of(const QQuickItem *item);
    // Its controller; the caller is not told of later changes.
    static CorvatUpdate *maybeOf(const QQuickItem *item);

signals:
    void updateChanged();
    void coverChanged();
    void pagesChanged();

private:
    void hideTheRest();
    void bringBack();

    QPointer<CorvatUpdate> m_update;
    QPointer<QQuickItem> m_cover;
    QQuickItem *m_pages = nullptr;
    QList<QPointer<QQuickItem>> m_hidden;
};
