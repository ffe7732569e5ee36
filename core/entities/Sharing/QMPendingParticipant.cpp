// The stored "PendingParticipant": its unique ID and fetching the pending and visible participants
// of journals.
#include "core/entities/Sharing/QMPendingParticipant.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;
using platform::FetchRequest;
using platform::ManagedObjectContext;
using platform::Predicate;

namespace {

// Runs a prepared request and keeps the results that really are QMPendingParticipant objects, in
// the order the store returned them. The three fetching methods below go through here, so a failed
// fetch reaches their callers as an empty list, just like a fetch without matches.
QList<QMPendingParticipant*> fetchPendingParticipants(const FetchRequest& request, ManagedObjectContext& context)
{
    QList<QMPendingParticipant*> found;
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result)
        return found;
    for (platform::ManagedObject* object : result->objects) {
        if (auto* pending = dynamic_cast<QMPendingParticipant*>(object))
            found.append(pending);
    }
    return found;
}

} // namespace

void QMPendingParticipant::awakeFromInsert()
{
    // The base class goes first, so the value set next is the one a new object ends up with.
    _QMPendingParticipant::awakeFromInsert();
    setPrimitiveIsProcessingValue(false);
}

std::optional<QString> QMPendingParticipant::computedUniqueID()
{
    const QString user = userID();
    const QString journal = journalID();
    // Both parts are required, since half a pair would not identify a requester. User "u1" and
    // journal "j9" give "u1/j9".
    if (user.isNull() || journal.isNull())
        return std::nullopt;
    return user + QLatin1Char('/') + journal;
}

QMPendingParticipant* QMPendingParticipant::pendingParticipant(
    const QString& userID, const QString& journalID, ManagedObjectContext& context)
{
    FetchRequest request = fetchRequest();
    request.predicate
        = Predicate::andPredicate({ Expression::keyPath(QMPendingParticipantAttributes::userID()).equalTo(userID),
            Expression::keyPath(QMPendingParticipantAttributes::journalID()).equalTo(journalID) });
    // The pair is unique by rule, so one row is enough. There is no sort order: should duplicates
    // exist, which one comes back is up to the store.
    request.fetchLimit = 1;
    const QList<QMPendingParticipant*> found = fetchPendingParticipants(request, context);
    return found.isEmpty() ? nullptr : found.first();
}

QList<QMPendingParticipant*> QMPendingParticipant::pendingParticipantsForJournal(
    const QString& journalID, ManagedObjectContext& context)
{
    FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMPendingParticipantAttributes::journalID()).equalTo(journalID);
    return fetchPendingParticipants(request, context);
}

QList<QMPendingParticipant*> QMPendingParticipant::visiblePendingParticipantsForJournals(
    const QStringList& journalIDs, ManagedObjectContext& context)
{
    FetchRequest request = fetchRequest();
    // The store applies both conditions, so requesters whose approval or decline is in progress
    // are not returned at all.
    request.predicate
        = Predicate::andPredicate({ Expression::keyPath(QMPendingParticipantAttributes::journalID()).in(journalIDs),
            predicateForVisiblePendingParticipants() });
    return fetchPendingParticipants(request, context);
}

Predicate QMPendingParticipant::predicateForVisiblePendingParticipants()
{
    return Expression::keyPath(QMPendingParticipantAttributes::isProcessing()).equalTo(false);
}

bool QMPendingParticipant::requestedJournalIsFull()
{
    ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return false;
    // Stays false on each early exit of the block. The block can write to it by reference because
    // performAndWait returns only after the block has run.
    bool full = false;
    context->performAndWait([&] {
        const QString journalID = this->journalID();
        if (journalID.isNull())
            return;
        QMJournal* journal = QMJournal::journalWithSyncJournalID(journalID, context);
        QMSharedJournalInfo* info = journal ? journal->sharedJournalInfo() : nullptr;
        // The limit is counted from active participants, so this requester, who is still waiting,
        // takes up no place in it.
        full = info && info->hasReachedMaximumParticipants();
    });
    return full;
}
