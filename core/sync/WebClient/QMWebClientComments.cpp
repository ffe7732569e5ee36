// Notification marks, the unified feed, push and comment subscriptions, and
// the reactions and comments of shared entries.
#include "core/sync/WebClient/QMWebClient.h"

#include <nlohmann/json.hpp>

using qm_web_client_detail::jsonBody;
using qm_web_client_detail::missingPathArgument;

namespace {

// Sends notification, feed, subscription and reaction requests and returns the outcome directly,
// so the caller waits for the reply instead of passing a completion. Calls that need no reply body
// go through executeForData and statusOf; the others decode a record with execute. IDs that form
// part of a path are checked for emptiness before the path is built, and a missing one is returned
// as an error without a request.
nlohmann::json textList(const QStringList& texts)
{
    // Must start as an array: a default json value is null, so an empty list would be sent as null
    // instead of [].
    nlohmann::json list = nlohmann::json::array();
    for (const QString& text : texts)
        list.push_back(text.toStdString());
    return list;
}

// Returns the error for the first empty ID, or std::nullopt when both are present. The journal is
// tested first, so two empty IDs are reported as a missing journalID. Only emptiness is checked,
// not the form of the ID.
std::optional<QMError> missingEntry(const QString& journalID, const QString& entryID)
{
    if (journalID.isEmpty())
        return missingPathArgument("journalID");
    if (entryID.isEmpty())
        return missingPathArgument("entryID");
    return std::nullopt;
}

// Expects IDs that missingEntry has accepted. Plain IDs J1 and E1 give
// "/api/shares/J1/entries/E1", to which callers add "/reaction" or "/comments/...".
QString shareEntryPath(const QString& journalID, const QString& entryID)
{
    return QStringLiteral("/api/shares/") + QMPathSegment(journalID) + QStringLiteral("/entries/")
        + QMPathSegment(entryID);
}

// Keeps only success or the error and drops the body. A default QMStatus means success.
QMStatus statusOf(const QMResult<QByteArray>& sent)
{
    return sent ? QMStatus() : QMStatus(sent.error());
}

// A feed's query: without a cursor it is left out altogether.
std::optional<nlohmann::json> cursorParameters(const std::optional<QString>& cursor)
{
    if (!cursor)
        return std::nullopt;
    // Only an absent cursor is left out; one that is present but empty is still sent.
    return nlohmann::json { { "cursor", cursor->toStdString() } };
}

} // namespace

// With no IDs there is nothing to mark, so it reports success without a request.
// markNotificationsAsSeen follows the same rule and differs only in its path.
QMStatus QMWebClient::markNotificationsAsRead(const QStringList& notificationIDs)
{
    if (notificationIDs.isEmpty())
        return {};
    return statusOf(executeForData(buildRequest(HTTPMethod::Put, QStringLiteral("/api/users/notifications/read"),
        nlohmann::json { { "notification_ids", textList(notificationIDs) } })));
}

QMStatus QMWebClient::markNotificationsAsSeen(const QStringList& notificationIDs)
{
    if (notificationIDs.isEmpty())
        return {};
    return statusOf(executeForData(buildRequest(HTTPMethod::Put, QStringLiteral("/api/users/notifications/seen"),
        nlohmann::json { { "notification_ids", textList(notificationIDs) } })));
}

// Returns one reply of the feed and does not follow it further; a caller that wants more must call
// again with a cursor.
QMResult<QMWebUserNotificationFeed> QMWebClient::fetchNotificationFeed(const std::optional<QString>& cursor)
{
    return execute<QMWebUserNotificationFeed>(
        buildRequest(HTTPMethod::Get, QStringLiteral("/api/users/notifications/feed"), cursorParameters(cursor)),
        QMJSONDecoder::basaltRecordDecoder());
}

QMResult<QMWebUnifiedFeed> QMWebClient::fetchUnifiedFeed(const std::optional<QString>& cursor)
{
    return execute<QMWebUnifiedFeed>(
        buildRequest(HTTPMethod::Get, QStringLiteral("/api/feed"), cursorParameters(cursor)),
        QMJSONDecoder::basaltRecordDecoder());
}

QMResult<QList<QMWebUnreadMarker>> QMWebClient::fetchUnreadMarkers()
{
    // This reply is read with the snake-case decoder, while the two feeds above use the ordinary
    // record decoder; the decoders are not interchangeable if the key styles differ.
    return execute<QList<QMWebUnreadMarker>>(
        buildRequest(HTTPMethod::Get, QStringLiteral("/api/shares/unread-entries")),
        QMJSONDecoder::basaltRecordDecoderSnakeCase());
}

// The list names the journals that are switched off, not those that are on. Both settings go out
// with every call, and an empty list is sent as [], so the caller has to supply the full pair each
// time.
QMStatus QMWebClient::updatePushNotificationSettings(const QStringList& disabledJournalIDs, bool disableAll)
{
    return statusOf(executeForData(buildRequest(HTTPMethod::Put, QStringLiteral("/api/users/devices/push/settings"),
        nlohmann::json {
            { "disable_all", disableAll }, { "disable_shared_journals", textList(disabledJournalIDs) } })));
}

QMStatus QMWebClient::updateCommentsNotifications(const QString& journalID, const QString& entryID, bool enabled)
{
    // The IDs travel in the body here and form no path, so missingEntry is not used and they are
    // sent as given.
    const nlohmann::json body { { "event_group", "shared_journal_comment" }, { "journal_id", journalID.toStdString() },
        { "entry_id", entryID.toStdString() }, { "enabled", enabled } };
    return statusOf(executeForData(buildRequest(HTTPMethod::Put, QStringLiteral("/api/notification-subscriptions"),
        std::nullopt, std::nullopt, jsonBody(body))));
}

QMStatus QMWebClient::addEntryReaction(const QString& journalID, const QString& entryID, const QString& reaction)
{
    // The error converts to a failed QMStatus, so the caller sees a missing ID in the same way as
    // a failed request.
    if (std::optional<QMError> missing = missingEntry(journalID, entryID))
        return *missing;
    return statusOf(
        executeForData(buildRequest(HTTPMethod::Put, shareEntryPath(journalID, entryID) + QStringLiteral("/reaction"),
            std::nullopt, std::nullopt, jsonBody(nlohmann::json { { "reaction", reaction.toStdString() } }))));
}

// Uses the same path as addEntryReaction; only the HTTP method differs. No reaction text is sent,
// so the call does not say which reaction to remove.
QMStatus QMWebClient::deleteEntryReaction(const QString& journalID, const QString& entryID)
{
    if (std::optional<QMError> missing = missingEntry(journalID, entryID))
        return *missing;
    return statusOf(executeForData(
        buildRequest(HTTPMethod::Delete, shareEntryPath(journalID, entryID) + QStringLiteral("/reaction"))));
}

QMStatus QMWebClient::deleteEntryComment(const QString& journalID, const QString& entryID, const QString& commentID)
{
    if (std::optional<QMError> missing = missingEntry(journalID, entryID))
        return *missing;
    if (commentID.isEmpty())
        return missingPathArgument("commentID");
    // Comments are deleted under "/api/journals", not "/api/shares", so shareEntryPath cannot be
    // used for this path.
    return statusOf(executeForData(buildRequest(HTTPMethod::Delete,
        QStringLiteral("/api/journals/") + QMPathSegment(journalID) + QStringLiteral("/entries/")
            + QMPathSegment(entryID) + QStringLiteral("/comments/") + QMPathSegment(commentID))));
}

// Unlike addEntryReaction, this returns the reaction decoded from the reply, so a reply that does
// not decode is a failure too. Plain IDs J1, E1 and C1 lead to
// "/api/shares/J1/entries/E1/comments/C1/reaction".
QMResult<QMWebEntryCommentReaction> QMWebClient::addCommentReaction(
    const QString& journalID, const QString& entryID, const QString& commentID, const QString& reaction)
{
    if (std::optional<QMError> missing = missingEntry(journalID, entryID))
        return *missing;
    if (commentID.isEmpty())
        return missingPathArgument("commentID");
    return execute<QMWebEntryCommentReaction>(
        buildRequest(HTTPMethod::Put,
            shareEntryPath(journalID, entryID) + QStringLiteral("/comments/") + QMPathSegment(commentID)
                + QStringLiteral("/reaction"),
            std::nullopt, std::nullopt, jsonBody(nlohmann::json { { "reaction", reaction.toStdString() } })),
        QMJSONDecoder::basaltRecordDecoder());
}

// The path must stay the same as in addCommentReaction, since the two calls act on one resource
// and differ by HTTP method.
QMStatus QMWebClient::deleteCommentReaction(const QString& journalID, const QString& entryID, const QString& commentID)
{
    if (std::optional<QMError> missing = missingEntry(journalID, entryID))
        return *missing;
    if (commentID.isEmpty())
        return missingPathArgument("commentID");
    return statusOf(executeForData(buildRequest(HTTPMethod::Delete,
        shareEntryPath(journalID, entryID) + QStringLiteral("/comments/") + QMPathSegment(commentID)
            + QStringLiteral("/reaction"))));
}
