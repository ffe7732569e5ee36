#pragma once
// A stored "PendingParticipant": a user who asked to join a shared journal
// and waits for the owner's answer. It names the journal by its sync ID
// and is identified by (userID, journalID); the sharing record's merge
// keeps that pair unique. isProcessing is set by whoever queues an
// approval or decline and hides the requester until that is done.
// Queries run on the calling thread against a context the caller owns;
// none sorts or saves.

#include "qmcoreentities_export.h"
#include "_QMPendingParticipant.h"

#include "platform/objectstore/predicate/Predicate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct QMWebPendingParticipant;

class QMCOREENTITIES_EXPORT QMPendingParticipant : public _QMPendingParticipant {
public:
    // A new requester starts not processing: with no value it would match
    // neither the visible nor the hidden requesters.
    void awakeFromInsert() override;

    // "userID/journalID"; none when either is missing.
    std::optional<QString> computedUniqueID();

    // The requester `userID` of journal `journalID`; null when none or the
    // fetch fails.
    static QMPendingParticipant* pendingParticipant(
        const QString& userID, const QString& journalID, platform::ManagedObjectContext& context);
    // Every requester of the journal; empty when the fetch fails.
    static QList<QMPendingParticipant*> pendingParticipantsForJournal(
        const QString& journalID, platform::ManagedObjectContext& context);
    // The requesters of the journals that are not being processed; empty
    // when the fetch fails.
    static QList<QMPendingParticipant*> visiblePendingParticipantsForJournals(
        const QStringList& journalIDs, platform::ManagedObjectContext& context);
    // isProcessing == NO.
    static platform::Predicate predicateForVisiblePendingParticipants();

    // Overwrites creationDate, expirationDate, journalID, userID, avatar,
    // userPublicKey and userName from the record (an absent field clears
    // the attribute); isProcessing is left alone, so a refresh never ends
    // a queued approval or decline.
    void update(const QMWebPendingParticipant& record);

    // The journal asked for has reached its participant limit; false
    // without a context, journalID, journal or sharing information. Any
    // thread: waits for the context's queue.
    bool requestedJournalIsFull();
};
