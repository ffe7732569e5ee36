#pragma once
// A stored "EntryComment": a participant's comment on an entry of a shared
// journal, kept decrypted as rich-text JSON. A comment is identified by its
// journalID and uuid. Every member is used on the queue of the comment's
// context.

#include "qmcoreentities_export.h"
#include "_QMEntryComment.h"

#include <QList>
#include <QString>

class QMEntryCommentReaction;
class QMJournal;
class QMParticipant;

class QMCOREENTITIES_EXPORT QMEntryComment : public _QMEntryComment {
public:
    // The comment `uuid` of the journal `journalID`: limit 1.
    static platform::FetchRequest fetchRequest(const QString& journalID, const QString& uuid);
    using _QMEntryComment::fetchRequest;
    // Its first result; null when none matches or the fetch fails.
    static QMEntryComment* fetchComment(
        const QString& journalID, const QString& uuid, platform::ManagedObjectContext& context);
    static QMEntryComment* comment(
        const QString& uuid, const QString& journalID, platform::ManagedObjectContext& context);

    // The first reaction of `reactions` whose userID is present and equals
    // `userID`; null when none does.
    static QMEntryCommentReaction* firstReaction(
        const QList<QMEntryCommentReaction*>& reactions, const QString& userID);
    QMEntryCommentReaction* reaction(const QString& byUserID);

    // The participant of the entry's effective journal who wrote the
    // comment; null without entry, sharing information or match.
    QMParticipant* author();
    // The entry's effective journal (its restoration journal, else its
    // journal); null without entry.
    QMJournal* journal();
    // The signed-in user wrote the comment or owns the journal.
    bool isDeleteAllowed();
    // The signed-in user has reacted to the comment, whatever the reaction.
    bool isLikedByCurrentUser();
};
