#pragma once
// The entry pane's Comments button: shown only for an entry of a shared
// journal, it carries the number of the entry's comments and opens the
// entry's Comments window (one at a time, brought forward when asked
// again), which fetches the server's comments as it opens. The window
// closes when the pane shows another entry.
//
// Main thread only.

#include "Quillmark/EntryDisplay/QMXEntryCommentsView.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QPointer>
#include <QToolButton>

class QMEntry;

class QMXEntryCommentsButton : public QToolButton {
    Q_OBJECT
public:
    explicit QMXEntryCommentsButton(QWidget* parent = nullptr);
    ~QMXEntryCommentsButton() override;

    QMEntry* entry() const { return m_entry; }
    void setEntry(QMEntry* entry);
    // Where the window's view finds the server (tests); the shared net
    // services otherwise.
    void setServerProvider(QMXEntryCommentsView::ServerProvider provider) { m_server = std::move(provider); }

    // Opens (or brings forward) the Comments window of the entry.
    void showComments();
    // The open window's view; null when none is open.
    QMXEntryCommentsView* commentsView() const { return m_view.data(); }

private:
    void updateCount();

    QMEntry* m_entry = nullptr;
    QMXEntryCommentsView::ServerProvider m_server;
    QPointer<QWidget> m_window;
    QPointer<QMXEntryCommentsView> m_view;
    platform::ObserverToken m_changes;
};
