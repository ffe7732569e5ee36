// Batching one content change's section and object changes into the ordered list a view applies.
#include "core/services/Lists/QMFetchedResultsControllerTableViewAdapter.h"

#include "core/foundation/Collections/QMIncrementalMoveCalculator.h"

#include <algorithm>
#include <vector>

namespace {

// The flattened index of the first row of section `section` (its header
// row with section rows on): every earlier section's objects plus `header`.
qint64 adapterSectionStart(const QList<qint64>& sizes, qint64 section, qint64 header)
{
    qint64 start = 0;
    for (qint64 j = 0; j < section && j < sizes.size(); ++j)
        start += sizes.at(j) + header;
    return start;
}

qint64 adapterRowIndex(const QList<qint64>& sizes, const QMIndexPath& path, qint64 header)
{
    return adapterSectionStart(sizes, path.sectionIndex(), header) + header + path.itemIndex();
}

// How many of the sorted `values` lie below `value`.
qint64 adapterCountBelow(const std::vector<qint64>& values, qint64 value)
{
    return std::lower_bound(values.begin(), values.end(), value) - values.begin();
}

template <typename T> T adapterAt(const QList<T>& list, qint64 index)
{
    return index >= 0 && index < list.size() ? list.at(index) : T();
}

} // namespace

QMFetchedResultsControllerTableViewAdapter::QMFetchedResultsControllerTableViewAdapter(QList<Section> initialSections)
    : m_initialSections(std::move(initialSections))
{
    for (const Section& section : std::as_const(m_initialSections))
        m_initialSectionCounts.append(section ? section->numberOfObjects() : 0);
}

void QMFetchedResultsControllerTableViewAdapter::sectionInserted(const Section& section, qint64 sectionIndex)
{
    QMFetchedResultsChange change;
    change.type = QMFetchedResultsChangeInsert;
    change.isSection = true;
    change.object = QMFetchedResultsItem(section);
    change.toPosition = QMResultPosition::resultPositionWithSectionIndex(sectionIndex);
    m_changes.append(change);
}

void QMFetchedResultsControllerTableViewAdapter::sectionDeleted(const Section& section, qint64 sectionIndex)
{
    QMFetchedResultsChange change;
    change.type = QMFetchedResultsChangeDelete;
    change.isSection = true;
    change.object = QMFetchedResultsItem(section);
    change.fromPosition = QMResultPosition::resultPositionWithSectionIndex(sectionIndex);
    m_changes.append(change);
}

void QMFetchedResultsControllerTableViewAdapter::objectInserted(
    platform::ManagedObject* object, const QMIndexPath& newIndexPath)
{
    QMFetchedResultsChange change;
    change.type = QMFetchedResultsChangeInsert;
    change.object = object;
    change.toPosition = QMResultPosition::resultPositionWithIndexPath(newIndexPath);
    m_changes.append(change);
}

void QMFetchedResultsControllerTableViewAdapter::objectDeleted(
    platform::ManagedObject* object, const QMIndexPath& indexPath)
{
    QMFetchedResultsChange change;
    change.type = QMFetchedResultsChangeDelete;
    change.object = object;
    change.fromPosition = QMResultPosition::resultPositionWithIndexPath(indexPath);
    m_changes.append(change);
}

void QMFetchedResultsControllerTableViewAdapter::objectMoved(
    platform::ManagedObject* object, const QMIndexPath& indexPath, const QMIndexPath& newIndexPath)
{
    QMFetchedResultsChange change;
    change.type = QMFetchedResultsChangeMove;
    change.object = object;
    change.fromPosition = QMResultPosition::resultPositionWithIndexPath(indexPath);
    change.toPosition = QMResultPosition::resultPositionWithIndexPath(newIndexPath);
    m_changes.append(change);
}

void QMFetchedResultsControllerTableViewAdapter::objectUpdated(
    platform::ManagedObject* object, const QMIndexPath& indexPath)
{
    QMFetchedResultsChange change;
    change.type = QMFetchedResultsChangeUpdate;
    change.object = object;
    change.fromPosition = QMResultPosition::resultPositionWithIndexPath(indexPath);
    m_changes.append(change);
}

QList<QMFetchedResultsChange> QMFetchedResultsControllerTableViewAdapter::appliedChanges(
    bool sectionRows, const QList<Section>& currentSections)
{
    const qint64 h = sectionRows ? 1 : 0;
    const QList<qint64>& oldSizes = m_initialSectionCounts;
    QList<qint64> newSizes;
    for (const Section& section : currentSections)
        newSizes.append(section ? section->numberOfObjects() : 0);

    // Each type's changes, in ascending order of the position they are
    // sorted by (index paths decide: no flattened index is set yet).
    const auto group = [&](QMFetchedResultsChangeType type, bool byFrom) {
        std::vector<qsizetype> members;
        for (qsizetype i = 0; i < m_changes.size(); ++i) {
            if (m_changes.at(i).type == type)
                members.push_back(i);
        }
        std::stable_sort(members.begin(), members.end(), [&](qsizetype a, qsizetype b) {
            const auto& pa = byFrom ? m_changes.at(a).fromPosition : m_changes.at(a).toPosition;
            const auto& pb = byFrom ? m_changes.at(b).fromPosition : m_changes.at(b).toPosition;
            return pa && pb && *pa < *pb;
        });
        return members;
    };
    const std::vector<qsizetype> deletions = group(QMFetchedResultsChangeDelete, true);
    const std::vector<qsizetype> insertions = group(QMFetchedResultsChangeInsert, false);
    const std::vector<qsizetype> moves = group(QMFetchedResultsChangeMove, true);
    const std::vector<qsizetype> updates = group(QMFetchedResultsChangeUpdate, true);

    std::vector<qint64> deleted;
    for (qsizetype i : deletions) {
        QMFetchedResultsChange& change = m_changes[i];
        QMResultPosition& from = *change.fromPosition;
        const QMIndexPath path = from.indexPath().value_or(QMIndexPath());
        if (change.isSection) {
            // Without section rows a section has no row of its own: its
            // change stays without an index and removes nothing.
            if (!sectionRows)
                continue;
            from.setFlattenedIndex(adapterSectionStart(oldSizes, path.sectionIndex(), h));
        } else {
            from.setFlattenedIndex(adapterRowIndex(oldSizes, path, h));
            from.setResultIndex(from.flattenedIndex() - (path.sectionIndex() + h));
            change.fromSection = adapterAt(m_initialSections, path.sectionIndex());
        }
        deleted.push_back(from.flattenedIndex());
    }
    std::sort(deleted.begin(), deleted.end());

    std::vector<qint64> inserted;
    for (qsizetype i : insertions) {
        QMFetchedResultsChange& change = m_changes[i];
        QMResultPosition& to = *change.toPosition;
        const QMIndexPath path = to.indexPath().value_or(QMIndexPath());
        if (change.isSection) {
            if (!sectionRows)
                continue;
            to.setFlattenedIndex(adapterSectionStart(newSizes, path.sectionIndex(), h));
        } else {
            to.setFlattenedIndex(adapterRowIndex(newSizes, path, h));
            to.setResultIndex(to.flattenedIndex() - (path.sectionIndex() + h));
            change.toSection = adapterAt(currentSections, path.sectionIndex());
        }
        inserted.push_back(to.flattenedIndex());
    }
    std::sort(inserted.begin(), inserted.end());

    // Sources count rows after all deletions, destinations rows before any
    // insertion; the calculator makes them applicable one after another.
    std::vector<QMIncrementalMoveCalculator::Move> requested;
    for (qsizetype i : moves) {
        const QMFetchedResultsChange& change = m_changes.at(i);
        const qint64 oldRow = adapterRowIndex(oldSizes, change.fromPosition->indexPath().value_or(QMIndexPath()), h);
        const qint64 newRow = adapterRowIndex(newSizes, change.toPosition->indexPath().value_or(QMIndexPath()), h);
        requested.push_back(
            { oldRow - adapterCountBelow(deleted, oldRow), newRow - adapterCountBelow(inserted, newRow), i });
    }
    QList<qsizetype> movesInOrder;
    for (const QMIncrementalMoveCalculator::Move& move :
        QMIncrementalMoveCalculator(std::move(requested)).incrementalMoves()) {
        const qsizetype i = std::any_cast<qsizetype>(move.associatedData);
        QMFetchedResultsChange& change = m_changes[i];
        const QMIndexPath fromPath = change.fromPosition->indexPath().value_or(QMIndexPath());
        const QMIndexPath toPath = change.toPosition->indexPath().value_or(QMIndexPath());
        change.fromPosition->setResultIndex(adapterRowIndex(oldSizes, fromPath, h) - (fromPath.sectionIndex() + h));
        change.fromPosition->setFlattenedIndex(move.source);
        change.fromSection = adapterAt(m_initialSections, fromPath.sectionIndex());
        change.toPosition->setResultIndex(adapterRowIndex(newSizes, toPath, h) - (toPath.sectionIndex() + h));
        change.toPosition->setFlattenedIndex(move.destination);
        change.toSection = adapterAt(currentSections, toPath.sectionIndex());
        movesInOrder.append(i);
    }

    for (qsizetype i : updates) {
        QMFetchedResultsChange& change = m_changes[i];
        const QMIndexPath path = change.fromPosition->indexPath().value_or(QMIndexPath());
        // Read against the section sizes after the change.
        change.fromPosition->setFlattenedIndex(adapterRowIndex(newSizes, path, h));
        change.fromSection = adapterAt(m_initialSections, path.sectionIndex());
    }

    QList<QMFetchedResultsChange> applied;
    for (auto it = deletions.rbegin(); it != deletions.rend(); ++it)
        applied.append(m_changes.at(*it));
    for (qsizetype i : movesInOrder)
        applied.append(m_changes.at(i));
    for (qsizetype i : insertions)
        applied.append(m_changes.at(i));
    for (qsizetype i : updates)
        applied.append(m_changes.at(i));
    return applied;
}
