// The stored "EntryComment": fetching by journal and uuid, its comment text, reactions, journal and
// author.
#include "core/entities/Sharing/QMEntryComment.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/entities/Users/QMUser.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;
using platform::Predicate;

platform::FetchRequest QMEntryComment::fetchRequest(const QString& journalID, const QString& uuid)
{
    platform::FetchRequest request = _QMEntryComment::fetchRequest();
    // Both parts must match, since the journal ID belongs to a comment's identity along with the
    // uuid.
    request.predicate
        = Predicate::andPredicate({ Expression::keyPath(QMEntryCommentAttributes::journalID()).equalTo(journalID),
            Expression::keyPath(QMEntryCommentAttributes::uuid()).equalTo(uuid) });
    // No sort order is added here, so if several comments matched, which one comes back is not
    // settled by this request.
    request.fetchLimit = 1;
    return request;
}

QMEntryComment* QMEntryComment::fetchComment(
    const QString& journalID, const QString& uuid, platform::ManagedObjectContext& context)
{
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(fetchRequest(journalID, uuid));
    // A failed fetch and an empty result both become null, so a caller cannot tell them apart.
    if (!result || result->objects.isEmpty())
        return nullptr;
    return dynamic_cast<QMEntryComment*>(result->objects.first());
}

QMEntryComment* QMEntryComment::comment(
    const QString& uuid, const QString& journalID, platform::ManagedObjectContext& context)
{
    // The same lookup with the two identifiers in the opposite order. Both are QString, so the
    // compiler does not catch a swapped call.
    return fetchComment(journalID, uuid, context);
}

QMEntryCommentReaction* QMEntryComment::firstReaction(
    const QList<QMEntryCommentReaction*>& reactions, const QString& userID)
{
    // Qt treats a null string as equal to an empty one, so null is ruled out here and on each
    // reaction before comparing. Otherwise a missing user could match a reaction without a user.
    if (userID.isNull())
        return nullptr;
    for (QMEntryCommentReaction* reaction : reactions) {
        if (reaction && !reaction->userID().isNull() && reaction->userID() == userID)
            return reaction;
    }
    return nullptr;
}

QMEntryCommentReaction* QMEntryComment::reaction(const QString& byUserID)
{
    return firstReaction(reactions(), byUserID);
}

QMJournal* QMEntryComment::journal()
{
    QMEntry* commented = entry();
    // Null here also makes author() null and leaves isDeleteAllowed() with only its authorship
    // test.
    return commented ? commented->effectiveJournal() : nullptr;
}

QMParticipant* QMEntryComment::author()
{
    const QString author = authorID();
    QMJournal* commentJournal = journal();
    QMSharedJournalInfo* info = commentJournal ? commentJournal->sharedJournalInfo() : nullptr;
    // Participants belong to the journal's sharing information, so without it there is no list to
    // search for the author.
    if (author.isNull() || !info)
        return nullptr;
    return QMParticipant::firstParticipant(info->participantSet(), author);
}

bool QMEntryComment::isDeleteAllowed()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return false;
    QMUser* user = QMUser::currentUserInContext(*context);
    if (!user)
        return false;
    // Authorship is tested first and needs no journal. The null check matters because two null
    // strings compare equal: a user without an ID would otherwise pass as the author of a comment
    // without one.
    if (!user->userID().isNull() && user->userID() == authorID())
        return true;
    QMJournal* commentJournal = journal();
    QMSharedJournalInfo* info = commentJournal ? commentJournal->sharedJournalInfo() : nullptr;
    // Someone else's comment may be deleted only by the journal's owner; a journal without sharing
    // information gives false.
    return info && info->currentUserIsOwner();
}

bool QMEntryComment::isLikedByCurrentUser()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return false;
    QMUser* user = QMUser::currentUserInContext(*context);
    // Only the reaction's existence counts, so one whose name reactionType() cannot parse still
    // makes this true.
    return user && !user->userID().isNull() && reaction(user->userID()) != nullptr;
}
