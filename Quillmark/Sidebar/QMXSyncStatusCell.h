#pragma once
// The sync status row of the sidebar: the shared net services' summary
// status as a status view (red dot and word), kept current with the status
// board. A right-click offers "Sync Settings".
//
// Stand-in until the kit's sync status controller drives the cell: the cell
// follows the status board itself and shows no status popover; a click is
// handed to the sidebar's sync-status action.
//
// Main thread only.

#include "QMCore/NetServices/QMNetServicesStatusValue.h"

#include "platform/foundation/ObserverToken.h"

#include <QWidget>

#include <functional>

class QMenu;
class SyncStatusView;

class QMXSyncStatusCell : public QWidget {
    Q_OBJECT
public:
    explicit QMXSyncStatusCell(QWidget* parent = nullptr);

    SyncStatusView* statusView() const { return m_statusView; }
    // Reads the summary status again.
    void refreshStatus();

    // What "Sync Settings" does (the preferences at the sync pane); none:
    // nothing.
    std::function<void()> presentSyncSettingsHandler;
    void presentSyncSettings();
    // The menu a right-click shows, made afresh.
    QMenu* makeSyncStatusMenu();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    SyncStatusView* m_statusView;
    platform::ObserverToken m_statusObserver;
};
