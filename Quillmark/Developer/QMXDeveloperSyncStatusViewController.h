#pragma once
// A developer's window on the detailed sync status of the store: four
// counters, the overall description and one row per entry with the state
// of the entry, of each attachment and of each attachment's thumbnail. A
// double click opens the entry (through its view link); Copy puts the
// selected entry's status on the clipboard as aligned text. The status is
// gathered once, when the view loads.
//
// Main thread only; the status is gathered on a private context's queue.

#include "core/sync/Sync/QMDetailedSyncStatus.h"

#include "platform/ui/ViewController.h"

#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>
#include <optional>

class QMXDeveloperSyncStatusCellView : public QWidget {
    Q_OBJECT
public:
    explicit QMXDeveloperSyncStatusCellView(QWidget* parent = nullptr);

    // Rebuilds the rows: the entry (indent 0), each attachment (16) and
    // each thumbnail state after its attachment (34).
    void configure(const QMDetailedSyncStatus::EntryStatus& entry);
    static QWidget* makeStatusRow(const QString& text, QMDetailedSyncStatus::ItemStatus state, int indent);

    QVBoxLayout* verticalStack() const { return m_verticalStack; }

private:
    QVBoxLayout* m_verticalStack;
};

class QMXDeveloperSyncStatusViewController : public platform::ViewController {
    Q_OBJECT
public:
    struct Environment {
        // Gathers the status and hands it (or nothing) to the completion,
        // on any queue.
        std::function<void(std::function<void(std::optional<QMDetailedSyncStatus>)>)> fetchStatus;
        // Opens a link of the application's scheme.
        std::function<void(const QUrl&)> openURL;
        static Environment application();
    };

    explicit QMXDeveloperSyncStatusViewController(Environment environment, QObject* parent = nullptr);
    static QMXDeveloperSyncStatusViewController* createFromStoryboard();

    void updateLabels();
    // The status arrived (or nothing did).
    void setStatusDetails(std::optional<QMDetailedSyncStatus> status);
    const std::optional<QMDetailedSyncStatus>& statusDetails() const { return m_statusDetails; }

    void doubleClickedRow(int row);
    void copy();
    // The text Copy puts on the clipboard for one entry.
    static QString copyText(const QMDetailedSyncStatus::EntryStatus& entry);

    QTableWidget* tableView() const { return m_tableView; }
    QLabel* overallStatusLabel() const { return m_overallStatusLabel; }
    QLabel* pendingEntryUploadsLabel() const { return m_pendingEntryUploadsLabel; }
    QLabel* pendingMediaUploadsLabel() const { return m_pendingMediaUploadsLabel; }
    QLabel* missingThumbnailsLabel() const { return m_missingThumbnailsLabel; }
    QLabel* missingMediaLabel() const { return m_missingMediaLabel; }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    Environment m_environment;
    std::optional<QMDetailedSyncStatus> m_statusDetails;
    QPointer<QTableWidget> m_tableView;
    QPointer<QLabel> m_overallStatusLabel;
    QPointer<QLabel> m_pendingEntryUploadsLabel;
    QPointer<QLabel> m_pendingMediaUploadsLabel;
    QPointer<QLabel> m_missingThumbnailsLabel;
    QPointer<QLabel> m_missingMediaLabel;
};
