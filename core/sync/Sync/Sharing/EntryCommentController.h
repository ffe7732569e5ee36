#pragma once
// The user's own actions on comments of a shared journal: writing and
// deleting a comment, reacting to one, withdrawing or toggling that
// reaction, and switching an entry's comment notifications. Each changes
// the local objects at once and queues the persisted request that the
// sync-requests processor later carries to the server; only the
// notification switch asks the server itself.
//
// Every operation returns at once and reports nothing: failures are logged.
// The comment and reaction operations run as blocks on the context's queue
// in the order they were called; a comment passed in is looked up again in
// the context by its object ID, so it may come from any context.

#include "qmcoresync_export.h"
#include "core/entities/Sharing/UserReactionType.h"
#include "core/sync/WebClient/QMWebSession.h"

#include <QString>

#include <functional>
#include <optional>

class QMEntryComment;

namespace platform {
class ManagedObjectContext;
}

class QMCORESYNC_EXPORT EntryCommentController {
public:
    // The session the notification switch asks the server with; none when
    // nobody is signed in.
    using SessionProvider = std::function<std::optional<QMWebSession>()>;

    // `context` must outlive every block the controller schedules on it.
    // Without a provider the shared net services' session is used.
    explicit EntryCommentController(platform::ManagedObjectContext& context, SessionProvider sessions = {});

    // A new comment by the signed-in user on the entry `entryID` of the
    // journal with sync ID `journalID`, under the temporary ID its upload
    // request carries; saved.
    void submitNewComment(const QString& entryID, const QString& journalID, const QString& richTextJSON) const;
    // Queues the comment's deletion on the server, deletes it here, saves.
    void deleteComment(QMEntryComment& comment) const;
    // Sets (or changes in place) the user's one reaction on the comment and
    // queues its upload; saved.
    void submitCommentReaction(QMEntryComment& comment, UserReactionType reaction) const;
    // Queues the removal of the user's reaction and deletes it; saved.
    // Nothing without such a reaction.
    void deleteCommentReaction(QMEntryComment& comment) const;
    // Removes the user's reaction when there is one, whatever its type,
    // else adds `reaction`.
    void toggleCommentReaction(UserReactionType reaction, QMEntryComment& comment) const;
    // Sets the entry's commentsNotificationsDisabled, saves, then tells the
    // server off the caller's thread; a refusal (or no session) puts the
    // flag back as it was and saves. `done` (optional) runs after that, on
    // no particular thread.
    void updateCommentNotificationsSettings(
        const QString& entryID, const QString& journalID, bool disabled, std::function<void()> done = {}) const;

private:
    platform::ManagedObjectContext& m_context;
    SessionProvider m_sessions;
};
