#pragma once
// A stored "SharedJournalInfo": the sharing state of one shared journal —
// its participants (previous members included), the most active
// participants the server allows, its open invitation links and the
// ownership transfer in progress. The journal's server record refreshes it
// through update(from:). Every member is used on the queue of the object's
// context.

#include "qmcoreentities_export.h"
#include "_QMSharedJournalInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>

class QMJournal;
class QMJournalInvitation;
class QMOwnershipTransfer;
class QMParticipant;
struct QMWebSharedJournalInfo;

class QMCOREENTITIES_EXPORT QMSharedJournalInfo : public _QMSharedJournalInfo {
public:
    // A new object in the journal's context, or in the shared data model's
    // main context when the journal has none (null when there is no shared
    // data model either). Links neither side: the caller sets the journal's
    // sharedJournalInfo.
    static QMSharedJournalInfo* create(QMJournal* journal);

    QList<QMParticipant*> allParticipants();
    QList<QMJournalInvitation*> activeInvitations();

    // The first participant whose role is exactly "owner"; null for none.
    QMParticipant* owner();
    QMParticipant* lookUpParticipant(const QString& userID);
    // The participant of the context's signed-in user; null without
    // context, user or user ID.
    QMParticipant* participantForCurrentUser();
    bool currentUserIsOwner();

    // Owners and members (an absent or unknown role is a member); previous
    // members never count.
    QList<QMParticipant*> activeParticipants();
    // activeParticipants without the signed-in user's (two absent IDs count
    // as equal); empty without a context or signed-in user.
    QList<QMParticipant*> activeParticipantsExcludingCurrentUser();
    QList<QMParticipant*> members();
    bool hasMembers();
    // The active participants reach maxParticipants (true at 0).
    bool hasReachedMaximumParticipants();
    // The pending transfer when the signed-in user is the owner who offered
    // it; null otherwise.
    QMOwnershipTransfer* pendingOwnershipTransferOfferedByCurrentUser();

    // Merges the server's sharing record: the participant limit, the
    // pending ownership transfer (always replaced by a new object, never
    // signed here), the participants (matched by userID; those not listed
    // are deleted), the journal's pending participants (matched by userID
    // and journalID; those expired before `now` or not listed are deleted)
    // and the invitations (matched by link; those without a link stay).
    // Logs "ERROR: Missing Context" and changes nothing without a context.
    // Does not save.
    void update(const QMWebSharedJournalInfo& record, const QDateTime& now);
};
