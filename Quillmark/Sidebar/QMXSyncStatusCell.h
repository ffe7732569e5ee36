#pragma once
// The sync status row of the sidebar: the kit's status row (icon and one
// line), driven by the sidebar's sync controller. A right-click, the Menu key
// or Shift+F10 offers "Sync Settings".
//
// Main thread only.

#include "QMXKit/Controls/QMXSyncStatusCellView.h"

#include <functional>

class QMenu;

class QMXSyncStatusCell : public QMXSyncStatusCellView {
    Q_OBJECT
public:
    explicit QMXSyncStatusCell(QWidget* parent = nullptr);

    // What "Sync Settings" does (the preferences at the sync pane); none:
    // nothing.
    std::function<void()> presentSyncSettingsHandler;
    void presentSyncSettings();
    // The menu a right-click shows, made afresh.
    QMenu* makeSyncStatusMenu();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void popUpSyncStatusMenu();
};
