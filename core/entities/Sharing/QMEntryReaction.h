#pragma once
// A stored "EntryReaction": one user's reaction on an entry. An entry holds
// at most one per user. A reaction made on this device keeps needsUpload
// set; the merge of server revisions neither overwrites nor deletes it
// then. Every member is used on the queue of the reaction's context.

#include "qmcoreentities_export.h"
#include "_QMEntryReaction.h"

#include "core/entities/Sharing/UserReactionType.h"

#include <QString>

#include <optional>

class QMParticipant;
struct QMWebReaction;

class QMCOREENTITIES_EXPORT QMEntryReaction : public _QMEntryReaction {
public:
    // The server record that updates a stored reaction, and the key that
    // matches the two: the stored userID against QMWebReaction::byUser.
    using WebRepresentation = QMWebReaction;
    QString webObjectID() { return userID(); }

    // reactionName parsed (older names included); none when absent or
    // unknown. Writing none clears reactionName.
    std::optional<UserReactionType> type();
    void setType(std::optional<UserReactionType> type);

    // The participant of the entry's journal (not its restoration journal)
    // with this userID; null without entry, journal, sharing information or
    // match. Writing sets userID to the participant's (clears it for null).
    QMParticipant* participant();
    void setParticipant(QMParticipant* participant);

    // A new reaction of `type` by the context's signed-in user (no user
    // when there is none), marked needsUpload, attached to no entry. Not
    // saved.
    static QMEntryReaction* createNewReaction(UserReactionType type, platform::ManagedObjectContext& context);
};
