#pragma once
// The browsing state behind an entry's version-history popover: the
// revision list (oldest first), the slider position over it, whether the
// list is still loading, the text shown instead of the slider, and whether
// a revision load or a restore is running. Every change emits `changed`;
// the views redraw from the values.
//
// Loads run off the main thread and finish in any order: only the answer to
// the latest request is shown (a late answer for an earlier position is
// dropped), so the pane always shows the revision Restore would restore. A
// failed load or restore stops the spinner and says so under the slider.
//
// Main thread only.

#include "platform/foundation/QMError.h"

#include "core/sync/WebRecords/Entries/QMWebEntryFeed.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMEntry;
class VersionHistoryController;

class QMXVersionsViewModel : public QObject {
    Q_OBJECT
public:
    // The controller of the process's services for the entry; none when
    // they are missing (the model then reports the list as failed).
    QMXVersionsViewModel(const QString& entryID, const QString& journalID, QObject* parent = nullptr);
    explicit QMXVersionsViewModel(std::shared_ptr<VersionHistoryController> controller, QObject* parent = nullptr);
    ~QMXVersionsViewModel() override;

    const std::shared_ptr<VersionHistoryController>& controller() const { return m_controller; }
    const QList<QMWebEntryRevision>& revisions() const { return m_revisions; }

    std::function<void(QMEntry*)> onDidChangeRevision;
    std::function<void()> onDidRestoreRevision;

    double indexOfSelectedRevision() const { return m_indexOfSelectedRevision; }
    // Every assignment (the same value included) runs the change handler
    // with the old value.
    void setIndexOfSelectedRevision(double index);
    bool mustFetchRevisions() const { return m_mustFetchRevisions; }
    const std::optional<QString>& lastKnownError() const { return m_lastKnownError; }
    bool mustDisplaySpinner() const { return m_mustDisplaySpinner; }
    // Why the last revision load or restore failed; cleared by the next one.
    const std::optional<QString>& operationError() const { return m_operationError; }

    // The revision at the slider, none outside the list.
    std::optional<QMWebEntryRevision> selectedRevision() const;
    bool isRestoreDisabled() const;

    void loadRevisions();
    void restoreSelectedRevision();

signals:
    void changed();

private:
    void indexOfSelectedRevisionDidChange(double oldValue);
    void loadRevision(const QString& revisionID);
    void restoreRevision(const QString& revisionID);
    void setSpinner(bool on);
    void setOperationError(std::optional<QString> text);

    std::shared_ptr<VersionHistoryController> m_controller;
    QList<QMWebEntryRevision> m_revisions;
    double m_indexOfSelectedRevision;
    bool m_mustFetchRevisions = true;
    std::optional<QString> m_lastKnownError;
    bool m_mustDisplaySpinner = false;
    std::optional<QString> m_operationError;
    // Numbers the loads and restores; an answer whose number is not the
    // latest is stale.
    quint64 m_generation = 0;
};
