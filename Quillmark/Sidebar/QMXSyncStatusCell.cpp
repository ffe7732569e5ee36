#include "Quillmark/Sidebar/QMXSyncStatusCell.h"

#include "Quillmark/Sidebar/QMXSideMenuRoundedCellView.h"

#include "QMCore/NetServices/QMNetServicesStatus.h"
#include "QMCore/NetServices/QMSyncStatusAttributedString.h"
#include "QMCore/Localization/QMLocalizedString.h"

#include "QMXKit/Controls/SyncStatusView.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

QMXSyncStatusCell::QMXSyncStatusCell(QWidget* parent)
    : QWidget(parent)
    , m_statusView(new SyncStatusView(QMSyncStatusSummaryStatus(), this))
{
    auto* row = new QHBoxLayout(this);
    // The status word lines up with the names of the rows above.
    row->setContentsMargins(QMXSideMenuRoundedCellView::sideInset + QMXSideMenuRoundedCellView::iconColumnWidth, 0, 12, 0);
    row->addWidget(m_statusView);
    // The board posts from whichever thread changed it.
    m_statusObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMNetServicesStatusChangedNotification, nullptr, platform::DispatchQueue::main().executor(),
        [weak = QPointer<QMXSyncStatusCell>(this)](const platform::Notification&) {
            if (weak)
                weak->refreshStatus();
        });
}

void QMXSyncStatusCell::refreshStatus()
{
    m_statusView->setStatus(QMSyncStatusSummaryStatus());
}

void QMXSyncStatusCell::presentSyncSettings()
{
    if (presentSyncSettingsHandler)
        presentSyncSettingsHandler();
}

QMenu* QMXSyncStatusCell::makeSyncStatusMenu()
{
    auto* menu = new QMenu(QStringLiteral("SyncStatusMenu"), this);
    QAction* settings = menu->addAction(
        QMMainLocalizedString(QStringLiteral("Sync Settings"), QStringLiteral("Menu Item title to navigate to sync settings")));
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
    QMenu* menu = makeSyncStatusMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height() + 6)));
}
