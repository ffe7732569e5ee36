// The stored "SharedJournalInfo": its participants, active invitations, owner, and the current
// user's participant and ownership.
#include "core/entities/Sharing/QMSharedJournalInfo.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMJournalInvitation.h"
#include "core/entities/Sharing/QMOwnershipTransfer.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMPendingParticipant.h"
#include "core/entities/Sharing/SharingText.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Users/QMCurrentUser.h"
#include "core/entities/Users/QMUser.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <QSet>

#include "platform/objectstore/context/ManagedObjectContext.h"

QMSharedJournalInfo* QMSharedJournalInfo::create(QMJournal* journal)
{
    // The new object has to share the journal's context, because objects of different contexts
    // can't be linked. The main context is the fallback for a null journal as well as for one
    // outside any context.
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
        // Compares the stored text itself, whereas currentUserIsOwner() goes through roleType().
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
    QMUser* user = QMCurrentUserOf(*this);
    // A signed-in user without an ID ends here, so the lookup always gets a present ID to match.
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
        // Tests for "previous" rather than listing the accepted roles, so a participant with an
        // absent or unknown role stays in. An owner, a member, one without a role and a previous
        // member give three.
        if (participant && participant->roleType() != ParticipantRole::previous)
            active.append(participant);
    }
    return active;
}

QList<QMParticipant*> QMSharedJournalInfo::activeParticipantsExcludingCurrentUser()
{
    QMUser* user = QMCurrentUserOf(*this);
    // Without a signed-in user there is nobody to exclude, and the answer is an empty list rather
    // than the full one.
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
        // The owner is left out here, so hasMembers() is false for a journal whose only active
        // participant is its owner.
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
    // The owner counts towards the limit too. With a limit of 3, an owner and two members reach it
    // (3 >= 3), while an owner, one member and any number of previous members do not (2 >= 3 is
    // false).
    return activeParticipants().size() >= maxParticipantsValue();
}

QMOwnershipTransfer* QMSharedJournalInfo::pendingOwnershipTransferOfferedByCurrentUser()
{
    QMParticipant* participant = participantForCurrentUser();
    if (!participant || !participant->isOwner() || participant->userID().isNull())
        return nullptr;
    QMOwnershipTransfer* transfer = pendingTransfer();
    // The null test has to come before the comparison: a null QString compares equal to an empty
    // one, so a transfer without a previous owner could otherwise match an empty ID.
    if (!transfer || transfer->previousOwnerID().isNull() || transfer->previousOwnerID() != participant->userID())
        return nullptr;
    return transfer;
}
