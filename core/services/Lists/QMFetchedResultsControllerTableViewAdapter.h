#pragma once
// The change batcher of one content change of a results controller: it
// records the section and object changes as they are reported (index paths
// before the change for deletions, moves and updates, after it for
// insertions and move destinations) and then turns them into the ordered
// list a list view applies one change after another: deletions in
// descending order, then moves, insertions and updates in ascending order,
// each completed with its flattened and result indexes and its sections.
//
// "Section rows on" adds one header row before each section's objects.
// With section rows off a section has no row: its changes stay in the list
// without a flattened index (a view skips them) and shift no other row.
// Used on the controller's queue for one change cycle, then dropped.

#include "qmcoreservices_export.h"
#include "core/services/Lists/QMFetchedResultsChange.h"
#include "core/services/Lists/QMFetchedResultsSection.h"
#include "core/services/Lists/QMIndexPath.h"

#include <QList>

#include <memory>

class QMCORESERVICES_TESTING_EXPORT QMFetchedResultsControllerTableViewAdapter {
public:
    using Section = std::shared_ptr<QMFetchedResultsSection>;

    // The controller's sections before the change; their object counts are
    // taken now.
    explicit QMFetchedResultsControllerTableViewAdapter(QList<Section> initialSections);

    void sectionInserted(const Section& section, qint64 sectionIndex);
    void sectionDeleted(const Section& section, qint64 sectionIndex);
    void objectInserted(platform::ManagedObject* object, const QMIndexPath& newIndexPath);
    void objectDeleted(platform::ManagedObject* object, const QMIndexPath& indexPath);
    void objectMoved(platform::ManagedObject* object, const QMIndexPath& indexPath, const QMIndexPath& newIndexPath);
    // `indexPath`: where the object is after the change (updates are
    // applied last, to the new rows).
    void objectUpdated(platform::ManagedObject* object, const QMIndexPath& indexPath);

    // The recorded changes, completed and ordered; `currentSections` are the
    // sections after the change. Ask once.
    QList<QMFetchedResultsChange> appliedChanges(bool sectionRows, const QList<Section>& currentSections);

    const QList<QMFetchedResultsChange>& recordedChanges() const { return m_changes; }

private:
    QList<Section> m_initialSections;
    QList<qint64> m_initialSectionCounts;
    QList<QMFetchedResultsChange> m_changes;
};
