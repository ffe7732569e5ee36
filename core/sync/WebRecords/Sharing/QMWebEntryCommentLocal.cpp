// A received comment record copied onto the local comment, writing only
// what differs so that an unchanged comment gets no changes at all.
#include "core/sync/WebRecords/Sharing/QMWebEntryComment.h"

#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"

#include <QSet>

namespace {

// One local reaction per server reaction, in the server's order: the
// comment's reaction by the same user, else a new one in `context`.
QList<QMEntryCommentReaction*> localReactions(const QList<QMWebEntryCommentReaction>& serverReactions,
    QMEntryComment& comment, platform::ManagedObjectContext& context)
{
    // Taken once before the loop, so matching runs against the reactions the comment had before
    // this merge.
    const QList<QMEntryCommentReaction*> current = comment.reactions();
    QList<QMEntryCommentReaction*> result;
    for (const QMWebEntryCommentReaction& server : serverReactions) {
        QMEntryCommentReaction* local = QMEntryComment::firstReaction(current, server.userID);
        if (!local)
            local = QMEntryCommentReaction::insertInManagedObjectContext(&context);
        // A record without a reaction ID leaves the local ID as it is, whereas name and user are
        // always compared and written.
        if (server.reactionID)
            QMManagedObjectHelpers::updateIfNotEqual(*local, &QMEntryCommentReaction::reactionID,
                &QMEntryCommentReaction::setReactionID, *server.reactionID);
        QMManagedObjectHelpers::updateIfNotEqual(
            *local, &QMEntryCommentReaction::reactionName, &QMEntryCommentReaction::setReactionName, server.reaction);
        // For a matched reaction this changes nothing, but a new one needs its user here to be
        // matched next time.
        QMManagedObjectHelpers::updateIfNotEqual(
            *local, &QMEntryCommentReaction::userID, &QMEntryCommentReaction::setUserID, server.userID);
        result.append(local);
    }
    return result;
}

void writeDate(QMEntryComment& comment, QDateTime (QMEntryComment::*getter)(),
    void (QMEntryComment::*setter)(const QDateTime&), const ISO8601Coding& date)
{
    // An invalid date is the store's "absent".
    QMManagedObjectHelpers::updateIfNotEqual(comment, getter, setter, date.wrappedValue().value_or(QDateTime()));
}

} // namespace

// The fields are compared one at a time, so a record that differs only in its modified date
// touches only that property.
void QMWebEntryComment::applyToEntryComment(QMEntryComment& comment) const
{
    QMManagedObjectHelpers::updateIfNotEqual(comment, &QMEntryComment::uuid, &QMEntryComment::setUuid, uuid);
    QMManagedObjectHelpers::updateIfNotEqual(
        comment, &QMEntryComment::journalID, &QMEntryComment::setJournalID, journalID);
    QMManagedObjectHelpers::updateIfNotEqual(comment, &QMEntryComment::entryID, &QMEntryComment::setEntryID, entryID);
    QMManagedObjectHelpers::updateIfNotEqual(
        comment, &QMEntryComment::authorID, &QMEntryComment::setAuthorID, authorID);

    writeDate(comment, &QMEntryComment::creationDate, &QMEntryComment::setCreationDate, creationDate);
    writeDate(comment, &QMEntryComment::deletionDate, &QMEntryComment::setDeletionDate, deletionDate);
    writeDate(comment, &QMEntryComment::modifiedDate, &QMEntryComment::setModifiedDate, modifiedDate);

    // An absent list leaves the local reactions alone, while an empty list is a real value and
    // clears them. A context is required because unmatched reactions are inserted into it.
    if (platform::ManagedObjectContext* context = comment.managedObjectContext(); reactions && context) {
        const QList<QMEntryCommentReaction*> matched = localReactions(*reactions, comment, *context);
        const QSet<QMEntryCommentReaction*> wanted(matched.cbegin(), matched.cend());
        const QList<QMEntryCommentReaction*> current = comment.reactions();
        // Compared as sets, so a different order alone is no change. With local reactions by A and
        // B and a record listing B and C, the wanted set is B's object and a new one for C. It
        // differs from the current set, so it is written and A's reaction leaves the comment.
        if (QSet<QMEntryCommentReaction*>(current.cbegin(), current.cend()) != wanted)
            comment.setReactions(QList<QMEntryCommentReaction*>(wanted.cbegin(), wanted.cend()));
    }

    // A record that was not decrypted has no rich text, and the local text must then survive. An
    // absent value therefore means "unknown" here, not "cleared" as it does for the dates.
    if (richTextJSON)
        QMManagedObjectHelpers::updateIfNotEqual(
            comment, &QMEntryComment::richTextJSON, &QMEntryComment::setRichTextJSON, *richTextJSON);
}
