// Entry predicates of the core services: shared-journal filters, creators,
// template entries outside the Trash. Keys come from the generated name
// classes.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "core/entities/Journals/QMJournalType.h"
#include "core/entities/Journals/QMJournal.h"

#include "_QMRemoteEntry.h"

using platform::Expression;
using platform::Predicate;

namespace {

// Joins two keys with a dot, so "a" and "b" give "a.b", which lets a predicate on an entry test an
// attribute of a related object.
QString path(const QString& first, const QString& second)
{
    return first + QLatin1Char('.') + second;
}

// Takes a QVariant rather than a string so that an empty one can ask for entries whose creator is
// unset.
Predicate creatorIs(const QVariant& userID)
{
    return Expression::keyPath(path(QMEntryRelationships::remoteEntry(), QMRemoteEntryAttributes::creatorUserID()))
        .equalTo(Expression::constant(userID));
}

} // namespace

// Filter 1 keeps personal journals and 2 keeps shared ones; any other value, such as 0 or 3,
// restricts nothing.
Predicate QMEntryQueries::predicateForEntriesInSharedJournals(qint64 sharedJournalsFilter)
{
    const auto journalTypeIs = [](QMJournalType type) {
        return Expression::keyPath(path(QMEntryRelationships::journal(), QMJournalAttributes::type()))
            .equalTo(rawValue(type));
    };
    switch (sharedJournalsFilter) {
    case 1:
        return journalTypeIs(QMJournalType::personal);
    case 2:
        return journalTypeIs(QMJournalType::shared);
    default:
        return Predicate::truePredicate();
    }
}

Predicate QMEntryQueries::predicateForEntries(
    const QString& creatorUserID, const std::optional<QString>& inJournalWithSyncID)
{
    QList<Predicate> parts { creatorIs(creatorUserID) };
    // An absent sync ID leaves the creator as the only condition; a present but empty string still
    // adds the journal condition.
    if (inJournalWithSyncID) {
        parts.append(Expression::keyPath(path(QMEntryRelationships::journal(), QMJournalAttributes::syncJournalID()))
                         .equalTo(*inJournalWithSyncID));
    }
    return Predicate::andPredicate(parts);
}

std::optional<Predicate> QMEntryQueries::predicateForEntriesCreatedBy(const std::optional<QString>& userId)
{
    // Without a user there is no predicate at all, which differs from a predicate that matches
    // nothing.
    if (!userId)
        return std::nullopt;
    // Entries with no recorded creator count as the user's here, whereas predicateForEntries asks
    // for the given creator alone.
    return Predicate::orPredicate({ creatorIs(*userId), creatorIs(QVariant()) });
}

Predicate QMEntryQueries::predicateForTemplateEntriesNotInTrash()
{
    return Predicate::andPredicate(
        { Expression::keyPath(QMEntryRelationships::template_()).notEqualTo(Expression::constant(QVariant())),
            Expression::keyPath(path(QMEntryRelationships::journal(), QMJournalAttributes::isTrashJournal()))
                .equalTo(false) });
}
