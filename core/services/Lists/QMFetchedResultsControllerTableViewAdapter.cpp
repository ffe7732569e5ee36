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
    // With sizes 2 and 3 and one header row each, section 1 starts at 2 + 1 = 3. An index past the
    // last section gives the end of the list, here 7.
    for (qint64 j = 0; j < section && j < sizes.size(); ++j)
        start += sizes.at(j) + header;
    return start;
}

// Skips the section's own header before adding the item index: with sizes 2 and 3 and header rows,
// path [1,0] is row 3 + 1 + 0 = 4; without header rows it is row 2.
qint64 adapterRowIndex(const QList<qint64>& sizes, const QMIndexPath& path, qint64 header)
{
    return adapterSectionStart(sizes, path.sectionIndex(), header) + header + path.itemIndex();
}

// How many of the sorted `values` lie below `value`.
qint64 adapterCountBelow(const std::vector<qint64>& values, qint64 value)
{
    // Binary search, so the values must be in ascending order. A value equal to the one asked
    // about is not counted: for 1, 4 and 6 the answer for 4 is 1.
    return std::lower_bound(values.begin(), values.end(), value) - values.begin();
}

// An index outside the list gives a default value, which for sections is a null pointer, so a
// change can end up with no section but never reads past the list.
template <typename T> T adapterAt(const QList<T>& list, qint64 index)
{
    return index >= 0 && index < list.size() ? list.at(index) : T();
}

} // namespace

QMFetchedResultsControllerTableViewAdapter::QMFetchedResultsControllerTableViewAdapter(QList<Section> initialSections)
    : m_initialSections(std::move(initialSections))
{
    // The sizes are noted now, before the change is worked out, because old row numbers are later
    // computed from these counts and not by asking the sections again. A null section counts as
    // empty, which keeps counts and sections in step by index.
    for (const Section& section : std::as_const(m_initialSections))
        m_initialSectionCounts.append(section ? section->numberOfObjects() : 0);
}

// Like the other recording methods, it only appends a change with its section index or index path.
// Flattened indices have to wait for appliedChanges(), since they depend on all section sizes
// before and after.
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

// Only the new position is filled in; an insertion has no old one, and the later steps rely on
// toPosition being set for this type.
void QMFetchedResultsControllerTableViewAdapter::objectInserted(
    platform::ManagedObject* object, const QMIndexPath& newIndexPath)
{
    QMFetchedResultsChange change;
    change.type = QMFetchedResultsChangeInsert;
    change.object = object;
    change.toPosition = QMResultPosition::resultPositionWithIndexPath(newIndexPath);
    m_changes.append(change);
}

// The path counts in the old list; it is later turned into a row with the initial section sizes.
void QMFetchedResultsControllerTableViewAdapter::objectDeleted(
    platform::ManagedObject* object, const QMIndexPath& indexPath)
{
    QMFetchedResultsChange change;
    change.type = QMFetchedResultsChangeDelete;
    change.object = object;
    change.fromPosition = QMResultPosition::resultPositionWithIndexPath(indexPath);
    m_changes.append(change);
}

// Moves are the one type with both positions: the old path is read against the initial sizes, the
// new path against the current ones.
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

namespace {

using AdapterSection = QMFetchedResultsControllerTableViewAdapter::Section;

// The section sizes and sections before and after the change, and the
// number of header rows per section (1 with section rows on).
struct AdapterLayout {
    const QList<qint64>& oldSizes;
    QList<qint64> newSizes;
    qint64 header;
    const QList<AdapterSection>& oldSections;
    const QList<AdapterSection>& newSections;
};

// The indices of one type's changes, in ascending order of the position
// they are sorted by (index paths decide: no flattened index is set yet).
std::vector<qsizetype> adapterChangesOfType(
    const QList<QMFetchedResultsChange>& changes, QMFetchedResultsChangeType type, bool byFrom)
{
    std::vector<qsizetype> members;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        // Indices rather than copies are collected, so the placing steps can write into the shared
        // list and every group still refers to the same changes.
        if (changes.at(i).type == type)
            members.push_back(i);
    }
    // The stable sort leaves changes that compare as equal, or that lack a position, in the order
    // they were recorded.
    std::stable_sort(members.begin(), members.end(), [&](qsizetype a, qsizetype b) {
        const auto& pa = byFrom ? changes.at(a).fromPosition : changes.at(a).toPosition;
        const auto& pb = byFrom ? changes.at(b).fromPosition : changes.at(b).toPosition;
        return pa && pb && *pa < *pb;
    });
    return members;
}

// Gives deletions (`removing`: their old positions) or insertions (their
// new ones) their flattened indices, answered in order.
std::vector<qint64> adapterPlaceRemovedOrAdded(QList<QMFetchedResultsChange>& changes,
    const std::vector<qsizetype>& indices, bool removing, bool sectionRows, const AdapterLayout& layout)
{
    const QList<qint64>& sizes = removing ? layout.oldSizes : layout.newSizes;
    const QList<AdapterSection>& sections = removing ? layout.oldSections : layout.newSections;
    const qint64 h = layout.header;
    std::vector<qint64> placed;
    for (qsizetype i : indices) {
        QMFetchedResultsChange& change = changes[i];
        // Dereferenced unchecked: a deletion must carry its old position and an insertion its new
        // one, as the recording methods ensure.
        QMResultPosition& position = removing ? *change.fromPosition : *change.toPosition;
        const QMIndexPath path = position.indexPath().value_or(QMIndexPath());
        if (change.isSection) {
            // Without section rows a section has no row of its own: its
            // change stays without an index and removes nothing.
            if (!sectionRows)
                continue;
            // A section change stands for its header row alone. The rows of its objects are
            // counted only through changes of their own.
            position.setFlattenedIndex(adapterSectionStart(sizes, path.sectionIndex(), h));
        } else {
            position.setFlattenedIndex(adapterRowIndex(sizes, path, h));
            position.setResultIndex(position.flattenedIndex() - (path.sectionIndex() + h));
            (removing ? change.fromSection : change.toSection) = adapterAt(sections, path.sectionIndex());
        }
        placed.push_back(position.flattenedIndex());
    }
    // adapterCountBelow() searches these rows by halving, so they must be sorted before the moves
    // are placed.
    std::sort(placed.begin(), placed.end());
    return placed;
}

// Sources count rows after all deletions, destinations rows before any
// insertion; the calculator makes them applicable one after another.
// Answers the moves in that order.
QList<qsizetype> adapterPlaceMoves(QList<QMFetchedResultsChange>& changes, const std::vector<qsizetype>& moves,
    const std::vector<qint64>& deleted, const std::vector<qint64>& inserted, const AdapterLayout& layout)
{
    const qint64 h = layout.header;
    std::vector<QMIncrementalMoveCalculator::Move> requested;
    for (qsizetype i : moves) {
        const QMFetchedResultsChange& change = changes.at(i);
        const qint64 oldRow
            = adapterRowIndex(layout.oldSizes, change.fromPosition->indexPath().value_or(QMIndexPath()), h);
        const qint64 newRow
            = adapterRowIndex(layout.newSizes, change.toPosition->indexPath().value_or(QMIndexPath()), h);
        // Takes out the rows that are gone before the moves start and those that arrive after they
        // end. With row 0 deleted and a new row 0 inserted, a move from row 3 to row 1 is
        // requested as 3 - 1 = 2 to 1 - 1 = 0. The change's index travels along, because the
        // calculator may answer in another order.
        requested.push_back(
            { oldRow - adapterCountBelow(deleted, oldRow), newRow - adapterCountBelow(inserted, newRow), i });
    }
    QList<qsizetype> movesInOrder;
    for (const QMIncrementalMoveCalculator::Move& move :
        QMIncrementalMoveCalculator(std::move(requested)).incrementalMoves()) {
        const qsizetype i = std::any_cast<qsizetype>(move.associatedData);
        QMFetchedResultsChange& change = changes[i];
        const QMIndexPath fromPath = change.fromPosition->indexPath().value_or(QMIndexPath());
        const QMIndexPath toPath = change.toPosition->indexPath().value_or(QMIndexPath());
        change.fromPosition->setResultIndex(
            adapterRowIndex(layout.oldSizes, fromPath, h) - (fromPath.sectionIndex() + h));
        // These are the calculator's rows, valid only at this move's turn in the sequence, and so
        // may differ from the object's row in the old list.
        change.fromPosition->setFlattenedIndex(move.source);
        change.fromSection = adapterAt(layout.oldSections, fromPath.sectionIndex());
        change.toPosition->setResultIndex(adapterRowIndex(layout.newSizes, toPath, h) - (toPath.sectionIndex() + h));
        change.toPosition->setFlattenedIndex(move.destination);
        change.toSection = adapterAt(layout.newSections, toPath.sectionIndex());
        movesInOrder.append(i);
    }
    return movesInOrder;
}

void adapterPlaceUpdates(
    QList<QMFetchedResultsChange>& changes, const std::vector<qsizetype>& updates, const AdapterLayout& layout)
{
    for (qsizetype i : updates) {
        QMFetchedResultsChange& change = changes[i];
        const QMIndexPath path = change.fromPosition->indexPath().value_or(QMIndexPath());
        // Read against the section sizes after the change.
        change.fromPosition->setFlattenedIndex(adapterRowIndex(layout.newSizes, path, layout.header));
        change.fromSection = adapterAt(layout.oldSections, path.sectionIndex());
    }
}

} // namespace

// Places and orders the recorded changes in one pass. For a list A B C D that becomes X D B C,
// deleting row 0 leaves B C D, moving row 2 to 0 gives D B C, and inserting at row 0 gives X D B
// C. A view must apply the answer strictly in order, since each index assumes that the earlier
// changes are done.
QList<QMFetchedResultsChange> QMFetchedResultsControllerTableViewAdapter::appliedChanges(
    bool sectionRows, const QList<Section>& currentSections)
{
    // The layout refers to the old sizes and to both section lists without copying them, so it
    // must not outlive this call.
    AdapterLayout layout { m_initialSectionCounts, {}, sectionRows ? 1 : 0, m_initialSections, currentSections };
    for (const Section& section : currentSections)
        layout.newSizes.append(section ? section->numberOfObjects() : 0);

    // All four groups are sorted before any change is placed, because placing writes flattened
    // indices into the same positions that the sorting compares.
    const std::vector<qsizetype> deletions = adapterChangesOfType(m_changes, QMFetchedResultsChangeDelete, true);
    const std::vector<qsizetype> insertions = adapterChangesOfType(m_changes, QMFetchedResultsChangeInsert, false);
    const std::vector<qsizetype> moves = adapterChangesOfType(m_changes, QMFetchedResultsChangeMove, true);
    const std::vector<qsizetype> updates = adapterChangesOfType(m_changes, QMFetchedResultsChangeUpdate, true);

    const std::vector<qint64> deleted = adapterPlaceRemovedOrAdded(m_changes, deletions, true, sectionRows, layout);
    const std::vector<qint64> inserted = adapterPlaceRemovedOrAdded(m_changes, insertions, false, sectionRows, layout);
    // Needs the deleted and inserted rows from the two calls above, so it cannot run before them.
    const QList<qsizetype> movesInOrder = adapterPlaceMoves(m_changes, moves, deleted, inserted, layout);
    adapterPlaceUpdates(m_changes, updates, layout);

    // Deletions from the last, so that each leaves the earlier rows in place.
    QList<QMFetchedResultsChange> applied;
    for (auto it = deletions.rbegin(); it != deletions.rend(); ++it)
        applied.append(m_changes.at(*it));
    // The calculator's order must be kept, as each move counts on the rows left by the one before.
    for (qsizetype i : movesInOrder)
        applied.append(m_changes.at(i));
    // Insertions go in ascending order because their indices are rows of the finished list: a row
    // inserted at 5 is right only once the new rows above it are there.
    for (qsizetype i : insertions)
        applied.append(m_changes.at(i));
    // Updates come last, when the list has its final size, which matches their indices, computed
    // from the current section sizes.
    for (qsizetype i : updates)
        applied.append(m_changes.at(i));
    return applied;
}
