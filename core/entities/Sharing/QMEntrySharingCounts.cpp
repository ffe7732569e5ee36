// The shared-journal activity counts of QMEntryQueries.

#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMEntryReaction.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;
using platform::FetchRequest;
using platform::Predicate;

// Blocks the caller until the count is done. The request is built before entering the context's
// queue; the fetch itself runs on it.
qint64 QMEntryQueries::numberOfEntries(
    platform::ManagedObjectContext& context, const QString& creatorUserID, const std::optional<QString>& journalID)
{
    FetchRequest request = QMEntry::fetchRequest();
    request.predicate = predicateForEntries(creatorUserID, journalID);
    qint64 count = 0;
    // The lambda writes to a local by reference, which is sound because performAndWait returns
    // after the block has finished. An asynchronous perform would return 0 and later write to a
    // dead variable.
    context.performAndWait([&] { count = static_cast<qint64>(safeCountForFetchRequest(context, request)); });
    return count;
}

// Counts one user's reactions through the journal of the entry each is on. A null journal does not
// mean "all journals": it counts reactions for which that path yields no journal.
qint64 QMEntryQueries::numberOfReactions(
    platform::ManagedObjectContext& context, const QString& creatorUserID, QMJournal* journal)
{
    FetchRequest request = QMEntryReaction::fetchRequest();
    const QString journalPath
        = QMEntryReactionRelationships::entry() + QLatin1Char('.') + QMEntryRelationships::journal();
    request.predicate
        = Predicate::andPredicate({ Expression::keyPath(QMEntryReactionAttributes::userID()).equalTo(creatorUserID),
            journal ? Expression::keyPath(journalPath).equalTo(journal->objectID())
                    : Expression::keyPath(journalPath).equalTo(nullptr) });
    qint64 count = 0;
    context.performAndWait([&] { count = static_cast<qint64>(safeCountForFetchRequest(context, request)); });
    return count;
}
