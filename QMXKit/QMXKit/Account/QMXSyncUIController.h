#pragma once
// Keeps the sidebar's sync status row in step with the net services'
// summary status (icon and one line), opens the popover that explains a
// sync error (by itself for a rejected session, and once per process for a
// missing encryption key, asking for the user's attention), and turns a
// click on the row into the most useful step: close the popover, explain
// the error, sync now, or open the Sync pane.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Account/QMXSyncStatusPopover.h"
#include "QMXKit/Controls/QMXSyncStatusCellView.h"

#include "core/sync/NetServices/Status/QMNetServicesStatusValue.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/Popover.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

// What the controller reads and does outside itself; tests put their own.
struct QMXKIT_EXPORT QMXSyncUIEnvironment {
    std::function<QMNetServicesStatusValue()> summaryStatus;
    std::function<std::optional<QMError>()> summaryError;
    std::function<int()> entryUploadCount;
    std::function<int()> mediaUploadCount;
    std::function<bool()> signedInAndSyncEnabled;
    std::function<void(QWidget* window)> requestAttention;
    QMXSyncStatusPopoverActions popoverActions;
    static QMXSyncUIEnvironment shared();
};

class QMXKIT_EXPORT QMXSyncUIController : public QObject {
    Q_OBJECT
public:
    explicit QMXSyncUIController(
        QMXSyncUIEnvironment environment = QMXSyncUIEnvironment::shared(), QObject* parent = nullptr);
    ~QMXSyncUIController() override;

    QMXSyncStatusCellView* statusCell() const { return m_statusCell; }
    void setStatusCell(QMXSyncStatusCellView* cell);
    QMXSyncStatusPopover* statusPopover() const { return m_statusPopover; }

    void syncButtonClicked();
    // The status the row shows: "no user" and "sync unavailable" read as disabled.
    QMNetServicesStatusValue synchronizationStatus() const;
    void refreshInterface();

    // The name of the row's icon for a status (empty: none) and its text.
    QString iconNameForStatus(const QMNetServicesStatusValue& status) const;
    static QString textForStatus(const QMNetServicesStatusValue& status);
    static QIcon iconNamed(const QString& name);
    // Asking records the once-only missing-key popover.
    static bool shouldAutoShowPopoverForError(const QMError& error);
    // For tests: as at the start of the process.
    static void resetMissingMasterKeyMemory();

private:
    void showErrorPopoverWithBehavior(platform::Popover::Behavior behavior);
    void closeRecordedPopover();

    QMXSyncUIEnvironment m_environment;
    QPointer<QMXSyncStatusCellView> m_statusCell;
    QPointer<QMXSyncStatusPopover> m_statusPopover;
    platform::ObserverToken m_statusObserver;
};
