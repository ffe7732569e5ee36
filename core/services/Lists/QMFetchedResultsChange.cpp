// Results list changes: the type descriptions and the description of one change.
#include "core/services/Lists/QMFetchedResultsChange.h"

namespace {

// Renders changes as text for people and compares and hashes them. A position is shown by its
// flattened index if it has one, such as 3, otherwise by its index path, [2] for a section or
// [2,5] for an object, and as a dash when neither is there.
QString changePositionText(const std::optional<QMResultPosition>& position)
{
    if (!position)
        return QStringLiteral("-");
    if (position->flattenedIndex() != QMNotFound)
        return QString::number(position->flattenedIndex());
    const std::optional<QMIndexPath>& path = position->indexPath();
    if (path && path->length() == 1)
        return QStringLiteral("[%1]").arg(path->sectionIndex());
    if (path && path->length() == 2)
        return QStringLiteral("[%1,%2]").arg(path->sectionIndex()).arg(path->itemIndex());
    return QStringLiteral("-");
}

} // namespace

QString QMFetchedResultsChange::typeDescription() const
{
    switch (type) {
    case QMFetchedResultsChangeInsert:
        return QStringLiteral("insert");
    case QMFetchedResultsChangeDelete:
        return QStringLiteral("delete");
    case QMFetchedResultsChangeMove:
        return QStringLiteral("move");
    case QMFetchedResultsChangeUpdate:
        return QStringLiteral("update");
    }
    return QStringLiteral("?");
}

QString QMFetchedResultsChange::description() const
{
    return QStringLiteral("<QMFetchedResultsChange type:(%1) fromPosition:(%2) toPosition:(%3)>")
        .arg(typeDescription(), changePositionText(fromPosition), changePositionText(toPosition));
}

bool QMFetchedResultsChange::operator==(const QMFetchedResultsChange& other) const
{
    // The controller and the two section pointers take no part, so changes from different
    // controllers can be equal.
    return object == other.object && type == other.type && isSection == other.isSection
        && fromPosition == other.fromPosition && toPosition == other.toPosition;
}

size_t qHash(const QMFetchedResultsChange& change, size_t seed)
{
    // Uses two of the fields compared by operator==, so equal changes hash alike; changes
    // differing only in position share a hash.
    return (qHash(change.object, seed) ^ size_t(change.type));
}
