// The sync status row: the kit's status row, and "Sync Settings" offered on a right-click, the Menu
// key or Shift+F10.
#include "Quillmark/Sidebar/QMXSyncStatusCell.h"

#include "Quillmark/Sidebar/QMXSideMenuRoundedCellView.h"

#include "core/foundation/Localization/QMLocalizedString.h"
#include "platform/ui/text/Mnemonics.h"

#include <QLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

QMXSyncStatusCell::QMXSyncStatusCell(QWidget* parent)
    : QMXSyncStatusCellView(parent)
{
    // The icon sits in the journals' colour column, the text with the names
    // of the rows above, whether an icon shows or not.
    layout()->setContentsMargins(QMXSideMenuRoundedCellView::sideInset, 0, 12, 0);
    layout()->setSpacing(QMXSideMenuRoundedCellView::iconColumn() - QMXSideMenuRoundedCellView::markSide());
    setIconColumn(QMXSideMenuRoundedCellView::markSide());
}

void QMXSyncStatusCell::presentSyncSettings()
{
    if (presentSyncSettingsHandler)
        presentSyncSettingsHandler();
}

QMenu* QMXSyncStatusCell::makeSyncStatusMenu()
{
    auto* menu = new QMenu(QStringLiteral("SyncStatusMenu"), this);
    QAction* settings = menu->addAction(QMMainLocalizedString(
        QStringLiteral("Sync Settings"), QStringLiteral("Menu Item title to navigate to sync settings")));
    connect(settings, &QAction::triggered, this, &QMXSyncStatusCell::presentSyncSettings);
    return menu;
}

void QMXSyncStatusCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    popUpSyncStatusMenu();
}

// The right press above has opened the mouse's menu already; this is the
// keyboard's (the Menu key or Shift+F10).
void QMXSyncStatusCell::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard)
        popUpSyncStatusMenu();
}

void QMXSyncStatusCell::popUpSyncStatusMenu()
{
    QMenu* menu = makeSyncStatusMenu();
    platform::keepMenuMnemonics(menu);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height() + 6)));
}
