/*
 * Answers who takes part in a shared journal and in which role, and merges a server record into
 * the stored objects. The queries filter the participant relationship anew at every call; those
 * about the current user find the signed-in user through this object's context and give null,
 * false or an empty list without one. The merge replaces the pending transfer, then matches
 * participants, join requests and invitations by key, updates or inserts them and deletes what the
 * record no longer lists. It changes the context but leaves saving to the caller.
 */
#include "QMCore/Sharing/QMSharedJournalInfo.h"

#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Sharing/QMJournalInvitation.h"
#include "QMCore/Sharing/QMOwnershipTransfer.h"
#include "QMCore/Sharing/QMParticipant.h"
#include "QMCore/Sharing/QMPendingParticipant.h"
#include "QMCore/Sharing/SharingText.h"
#include "QMCore/Store/QMStoreStack.h"
#include "QMCore/Logging/QMLog.h"
#include "QMCore/Users/QMUser.h"
#include "QMCore/SyncRecords/QMJSONPrimitives.h"
#include "QMCore/WebRecords/QMWebSharedJournalInfo.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <QSet>

#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// The signed-in user of the object's context; null without either.
QMUser* currentUserOf(platform::ManagedObject& object)
{
    platform::ManagedObjectContext* context = object.managedObjectContext();
    return context ? QMUser::currentUserInContext(*context) : nullptr;
}

} // namespace

// The journal serves only to find a context; the new object is not linked to it here. Without a
// journal or its context, the shared stack's main context is used, and without a stack the result
// is null.
QMSharedJournalInfo* QMSharedJournalInfo::create(QMJournal* journal)
{
    platform::ManagedObjectContext* context = journal ? journal->managedObjectContext() : nullptr;
    if (!context) {
        std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
        if (!stack)
            return nullptr;
        context = &stack->mainContext();
    }
    return insertInManagedObjectContext(context);
}

QList<QMParticipant*> QMSharedJournalInfo::allParticipants()
{
    return participantSet();
}

QList<QMJournalInvitation*> QMSharedJournalInfo::activeInvitations()
{
    return activeInvitationsSet();
}

QMParticipant* QMSharedJournalInfo::owner()
{
    for (QMParticipant* participant : participantSet()) {
        if (participant && participant->role() == QLatin1String("owner"))
            return participant;
    }
    return nullptr;
}

QMParticipant* QMSharedJournalInfo::lookUpParticipant(const QString& userID)
{
    return QMParticipant::firstParticipant(participantSet(), userID);
}

QMParticipant* QMSharedJournalInfo::participantForCurrentUser()
{
    QMUser* user = currentUserOf(*this);
    // A user without an ID must stop here, or the lookup would match a participant whose userID is
    // missing too.
    if (!user || user->userID().isNull())
        return nullptr;
    return lookUpParticipant(user->userID());
}

bool QMSharedJournalInfo::currentUserIsOwner()
{
    QMParticipant* participant = participantForCurrentUser();
    return participant && participant->roleType() == ParticipantRole::owner;
}

QList<QMParticipant*> QMSharedJournalInfo::activeParticipants()
{
    QList<QMParticipant*> active;
    for (QMParticipant* participant : participantSet()) {
        if (participant && participant->roleType() != ParticipantRole::previous)
            active.append(participant);
    }
    return active;
}

QList<QMParticipant*> QMSharedJournalInfo::activeParticipantsExcludingCurrentUser()
{
    QMUser* user = currentUserOf(*this);
    // Without a signed-in user the answer is empty, not the full list, as nobody can be told apart
    // as the others.
    if (!user)
        return {};
    const QString currentUserID = user->userID();
    QList<QMParticipant*> others;
    for (QMParticipant* participant : activeParticipants()) {
        if (!sameOptionalText(participant->userID(), currentUserID))
            others.append(participant);
    }
    return others;
}

QList<QMParticipant*> QMSharedJournalInfo::members()
{
    QList<QMParticipant*> result;
    for (QMParticipant* participant : participantSet()) {
        // The owner is not a member here: with an owner, two members and one previous participant
        // this gives two, while activeParticipants gives three.
        if (participant && participant->roleType() == ParticipantRole::member)
            result.append(participant);
    }
    return result;
}

bool QMSharedJournalInfo::hasMembers()
{
    return !members().isEmpty();
}

bool QMSharedJournalInfo::hasReachedMaximumParticipants()
{
    // The owner takes a place and previous participants do not: with a limit of 3, an owner and
    // two members reach it.
    return activeParticipants().size() >= maxParticipantsValue();
}

QMOwnershipTransfer* QMSharedJournalInfo::pendingOwnershipTransferOfferedByCurrentUser()
{
    QMParticipant* participant = participantForCurrentUser();
    // Being the owner is not enough: the transfer must also name this user as the previous owner.
    // Missing IDs are refused on both sides, so two absent values never pass as a match.
    if (!participant || !participant->isOwner() || participant->userID().isNull())
        return nullptr;
    QMOwnershipTransfer* transfer = pendingTransfer();
    if (!transfer || transfer->previousOwnerID().isNull() || transfer->previousOwnerID() != participant->userID())
        return nullptr;
    return transfer;
}

namespace {

std::optional<QString> base64Text(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::nullopt;
    return QString::fromLatin1(QMJSONEncodeBase64(*bytes));
}

// An absent text becomes a null QString, which isNull still tells apart from an empty one.
QString textOrAbsent(const std::optional<QString>& text)
{
    return text ? *text : QString();
}

} // namespace

// Brings the stored state in line with the record. The caller passes the time, which decides which
// join requests have expired.
void QMSharedJournalInfo::update(const QMWebSharedJournalInfo& record, const QDateTime& now)
{
    platform::ManagedObjectContext* context = managedObjectContext();
    // Inserts and deletes both need the context, so without one nothing of the record is applied.
    if (!context) {
        QMLogError("%@", QStringLiteral("ERROR: Missing Context"));
        return;
    }

    // The field is 32 bits wide: a larger server limit is held at the
    // largest value that fits rather than wrapping to a negative one.
    const qint32 maximum = static_cast<qint32>(std::clamp<qint64>(
        record.maxParticipants, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    // A server limit of 3000000000 arrives here as 2147483647. It is written only when unset or
    // different.
    if (!maxParticipants() || *maxParticipants() != maximum)
        setMaxParticipantsValue(maximum);

    // The transfer is replaced on every merge. It is stored as received and
    // never signed here: signing belongs to the journal pull.
    if (QMOwnershipTransfer* previous = pendingTransfer()) {
        // Unlinked before the delete, so this object does not keep pointing at a deleted transfer
        // when the record brings no pending one.
        setPendingTransfer(nullptr);
        context->deleteObject(previous);
    }
    for (const QMWebOwnershipTransfer& transfer : record.ownershipTransfers.value_or(QList<QMWebOwnershipTransfer>())) {
        // Transfers that are not pending are passed over; the first pending one is stored and ends
        // the loop, as there is room for one.
        if (!transfer.isPending())
            continue;
        QMOwnershipTransfer* stored = QMOwnershipTransfer::insertInManagedObjectContext(context);
        stored->setPreviousOwnerID(textOrAbsent(transfer.previousOwnerID));
        stored->setPreviousOwnerPublicKey(textOrAbsent(transfer.previousOwnerPublicKey));
        stored->setPreviousOwnerPublicKeySignatureByNewOwner(
            textOrAbsent(base64Text(transfer.previousOwnerPublicKeySignatureByNewOwner)));
        stored->setNextOwnerID(textOrAbsent(transfer.nextOwnerID));
        stored->setNextOwnerPublicKey(textOrAbsent(transfer.nextOwnerPublicKey));
        stored->setNextOwnerPublicKeySignatureByPreviousOwner(
            textOrAbsent(base64Text(transfer.nextOwnerPublicKeySignatureByPreviousOwner)));
        stored->setStatus(textOrAbsent(transfer.status));
        setPendingTransfer(stored);
        break;
    }

    QHash<QString, QMParticipant*> participantsByUser;
    // Participants without a userID stay out of the table: no record can match them, and the
    // deletion below removes them.
    for (QMParticipant* participant : participantSet()) {
        if (participant && !participant->userID().isNull())
            participantsByUser.insert(participant->userID(), participant);
    }
    QSet<QString> listedUsers;
    for (const QMWebParticipant& web : record.participants) {
        QMParticipant* participant = participantsByUser.value(web.userID);
        if (!participant)
            participant = QMParticipant::insertInManagedObjectContext(context);
        participant->update(web);
        // A newly inserted participant belongs to no journal information yet; one already linked
        // is not added again.
        if (!participant->sharedJournalInfo())
            addParticipantSetObject(participant);
        listedUsers.insert(web.userID);
    }
    // With A and B stored and B and C listed, B is updated, C inserted and A deleted.
    for (QMParticipant* participant : participantSet()) {
        if (participant && (participant->userID().isNull() || !listedUsers.contains(participant->userID())))
            context->deleteObject(participant);
    }

    QSet<QString> keptRequesters;
    for (const QMWebPendingParticipant& web : record.participantsPendingApproval) {
        // Requests are looked up in the context by user and journal, not through a relationship of
        // this object.
        QMPendingParticipant* pending = QMPendingParticipant::pendingParticipant(web.userID, web.journalID, *context);
        if (!pending)
            pending = QMPendingParticipant::insertInManagedObjectContext(context);
        pending->update(web);
        const QDateTime expiration = pending->expirationDate();
        // A request without a valid expiration date never expires here, and one expiring exactly
        // at `now` is still kept. An expired one is deleted at once and not noted as kept.
        if (expiration.isValid() && expiration < now)
            context->deleteObject(pending);
        else
            keptRequesters.insert(web.userID);
    }
    // The owning journal's sync ID comes first. If there is no journal or it has no such ID, the
    // first listed request supplies one. With neither, the cleanup is skipped, since it could not
    // tell whose requests to delete, and the merge goes on with the invitations.
    QString journalID;
    if (QMJournal* owning = journal(); owning && !owning->syncJournalID().isNull())
        journalID = owning->syncJournalID();
    else if (!record.participantsPendingApproval.isEmpty())
        journalID = record.participantsPendingApproval.first().journalID;
    if (journalID.isNull()) {
        QMLogError("%@",
                   QStringLiteral("Could not delete orphaned pending participants because we were missing a journal ID."));
    } else {
        for (QMPendingParticipant* pending : QMPendingParticipant::pendingParticipantsForJournal(journalID, *context)) {
            const QString userID = pending->userID().isNull() ? QStringLiteral("") : pending->userID();
            // Requests deleted as expired above may still turn up in this lookup; the isDeleted
            // check avoids deleting them twice.
            if (!pending->isDeleted() && !keptRequesters.contains(userID))
                context->deleteObject(pending);
        }
    }

    QHash<QString, QMJournalInvitation*> invitationsByLink;
    for (QMJournalInvitation* invitation : activeInvitationsSet()) {
        if (invitation && !invitation->link().isNull())
            invitationsByLink.insert(invitation->link(), invitation);
    }
    QSet<QString> listedLinks;
    for (const QMWebJournalInvitation& web : record.activeInvitations) {
        // The link is the only key for matching, so a record without one is skipped: it would
        // insert a new invitation at every merge.
        if (!web.link)
            continue;
        QMJournalInvitation* invitation = invitationsByLink.value(*web.link);
        if (!invitation)
            invitation = QMJournalInvitation::insertInManagedObjectContext(context);
        invitation->update(web);
        // True for a newly inserted invitation, which must join the set to be found at the next
        // merge.
        if (!activeInvitationsSet().contains(invitation))
            addActiveInvitationsSetObject(invitation);
        listedLinks.insert(*web.link);
    }
    for (QMJournalInvitation* invitation : activeInvitationsSet()) {
        // Unlike a participant without a userID, a stored invitation without a link is kept.
        if (invitation && !invitation->link().isNull() && !listedLinks.contains(invitation->link()))
            context->deleteObject(invitation);
    }
}
