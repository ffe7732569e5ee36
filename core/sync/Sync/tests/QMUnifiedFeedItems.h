#pragma once
// Unified-feed items as the server lists them, for tests that serve them
// from the fake sync server (QMFakeSyncServer::addFeedItem).

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace unified_feed_items {

// A comment item of the feed on entry E1 of `journalID`; `content` as sent
// (base64 of plain or sealed bytes).
inline QByteArray commentItem(const QString& journalID, const char* commentID, const QByteArray& content,
    const char* author = "u2", const char* event = "create")
{
    const nlohmann::json data { { "id", commentID }, { "journal_id", journalID.toStdString() }, { "entry_id", "E1" },
        { "author_id", author }, { "created_at", "2026-03-05T07:08:09Z" },
        { "content", content.toBase64().toStdString() } };
    return QByteArray::fromStdString(nlohmann::json { { "kind", "comment" }, { "event", event },
        { "external_id", commentID }, { "journal_id", journalID.toStdString() }, { "entry_id", "E1" },
        { "data", data } }.dump());
}

// A reaction of `user` on comment `commentID` of `journalID`.
inline QByteArray reactionItem(
    const QString& journalID, const char* reactionID, const char* commentID, const char* user, const char* reaction)
{
    const nlohmann::json data { { "id", reactionID }, { "comment_id", commentID }, { "user_id", user },
        { "reaction", reaction } };
    return QByteArray::fromStdString(nlohmann::json { { "kind", "reaction" }, { "event", "create" },
        { "external_id", reactionID }, { "journal_id", journalID.toStdString() }, { "entry_id", "E1" },
        { "data", data } }.dump());
}

// "<journal>/<comment>:<author>" of every saved comment, followed by
// " (no entry)" when it is not attached to entry E1 and by
// ":<user>=<reaction>" for its reactions; sorted. Read on a context of its
// own, so only what was saved shows.
inline QStringList savedComments(QMTestStore& store)
{
    QStringList found;
    std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
    reader->performAndWait([&] {
        const auto result = reader->executeFetchRequest(QMEntryComment::fetchRequest());
        if (!result.ok()) {
            found << QStringLiteral("(fetch failed)");
            return;
        }
        for (QMEntryComment* comment : objectsAs<QMEntryComment>(result->objects)) {
            QString line
                = comment->journalID() + QLatin1Char('/') + comment->uuid() + QLatin1Char(':') + comment->authorID();
            if (!comment->entry() || comment->entry()->uuid() != QStringLiteral("E1"))
                line += QStringLiteral(" (no entry)");
            for (QMEntryCommentReaction* reaction : comment->reactions())
                line += QLatin1Char(':') + reaction->userID() + QLatin1Char('=') + reaction->reactionName();
            found << line;
        }
    });
    found.sort();
    return found;
}

} // namespace unified_feed_items
