// Position-based batch edits of the user's ordered feature enrollments. Each
// builds the new order from the current one and stores it in one change.

#include "core/entities/Users/QMUser.h"

#include "core/foundation/Logging/QMProgrammingError.h"
#include "core/entities/Users/QMFeatureEnrollment.h"

#include <algorithm>

namespace {

// Succeeds when the indexes rise strictly and stay within 0 up to, but not including, limit.
// is_sorted alone lets equal neighbours through, so adjacent_find rules out duplicates. Once the
// order is proven, checking the first and last index covers those between. With limit 3, {0, 2}
// passes while {1, 1} and {0, 3} fail; an empty list passes.
bool ascendingWithin(const QList<qsizetype>& indexes, qsizetype limit)
{
    if (!std::is_sorted(indexes.begin(), indexes.end())
        || std::adjacent_find(indexes.begin(), indexes.end()) != indexes.end())
        return false;
    return indexes.isEmpty() || (indexes.first() >= 0 && indexes.last() < limit);
}

} // namespace

void QMUser::insertFeatureEnrollmentsAtIndexes(
    const QList<QMFeatureEnrollment*>& values, const QList<qsizetype>& indexes)
{
    QList<QMFeatureEnrollment*> members = featureEnrollments();
    // The indexes refer to positions in the finished list, hence the limit of old size plus
    // inserted count: two members and two values allow {2, 3}.
    if (values.size() != indexes.size() || values.contains(nullptr)
        || !ascendingWithin(indexes, members.size() + indexes.size())) {
        QMReportProgrammingError(QStringLiteral("Invalid indexes for featureEnrollments insertion"));
        return;
    }
    // A value that is already a member is taken out first, so inserting it moves it.
    for (QMFeatureEnrollment* value : values)
        members.removeAll(value);
    // That removal can leave the list shorter than the checked limit, so the index is capped to
    // append instead. Inserting A at 2 into [A, B] first leaves [B], then min(2, 1) gives [B, A].
    for (qsizetype i = 0; i < values.size(); ++i)
        members.insert(std::min(indexes.at(i), members.size()), values.at(i));
    setFeatureEnrollments(members);
}

void QMUser::removeFeatureEnrollmentsAtIndexes(const QList<qsizetype>& indexes)
{
    QList<QMFeatureEnrollment*> members = featureEnrollments();
    if (!ascendingWithin(indexes, members.size())) {
        QMReportProgrammingError(QStringLiteral("Invalid indexes for featureEnrollments removal"));
        return;
    }
    // Removing from the back keeps the smaller indexes valid.
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it)
        members.removeAt(*it);
    setFeatureEnrollments(members);
}

void QMUser::replaceFeatureEnrollmentsAtIndexes(
    const QList<qsizetype>& indexes, const QList<QMFeatureEnrollment*>& values)
{
    QList<QMFeatureEnrollment*> members = featureEnrollments();
    if (values.size() != indexes.size() || values.contains(nullptr) || !ascendingWithin(indexes, members.size())) {
        QMReportProgrammingError(QStringLiteral("Invalid indexes for featureEnrollments replacement"));
        return;
    }
    for (qsizetype i = 0; i < indexes.size(); ++i)
        members[indexes.at(i)] = values.at(i);
    // An ordered set holds each member once: a replacement that is already a
    // member elsewhere keeps only its new position.
    QList<QMFeatureEnrollment*> unique;
    // Replacing index 0 of [A, B, C] with C gives [C, B, C]; the old C at index 2 is skipped,
    // which leaves [C, B].
    for (qsizetype i = 0; i < members.size(); ++i) {
        QMFeatureEnrollment* member = members.at(i);
        const bool replacedHere = indexes.contains(i);
        if (!replacedHere && values.contains(member))
            continue;
        // When values names the same enrollment twice, the first of its positions is kept.
        if (!unique.contains(member))
            unique.append(member);
    }
    setFeatureEnrollments(unique);
}
