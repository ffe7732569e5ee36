#pragma once
// A stored "EntryCommentReaction": one user's reaction on a comment. A
// comment holds at most one per user. Every member is used on the queue of
// the reaction's context.

#include "qmcoreentities_export.h"
#include "_QMEntryCommentReaction.h"

#include "core/entities/Sharing/UserReactionType.h"

#include <QString>

#include <optional>

class QMCOREENTITIES_EXPORT QMEntryCommentReaction : public _QMEntryCommentReaction {
public:
    // reactionName parsed (older names included); none when absent or
    // unknown. Writing none clears reactionName.
    std::optional<UserReactionType> reactionType();
    void setReactionType(std::optional<UserReactionType> type);

    // The reaction the server knows as `reactionID`: limit 1.
    static platform::FetchRequest fetchRequest(const QString& reactionID);
    // Its first result; null when none matches or the fetch fails.
    static QMEntryCommentReaction* fetchCommentReaction(
        const QString& reactionID, platform::ManagedObjectContext& context);
    using _QMEntryCommentReaction::fetchRequest;
};
