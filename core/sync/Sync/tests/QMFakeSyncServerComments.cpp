// The fake sync server's notification, feed, subscription, reaction and
// comment routes. What came is kept in `comments` (a JSON object):
//
//   read[], seen[]          notification IDs as marked, in order
//   push                    the last push-settings body
//   subscriptions[]         comment-subscription bodies
//   reactions.<j>/<e>       the entry's reaction (removed by DELETE)
//   commentReactions.<j>/<e>/<c>
//   comments.<j>/<e>.<id>   posted comments {"content"} (IDs "C1", "C2"...,
//                           answered as the server's comment by the user);
//                           DELETE removes one, GET lists them (a comment
//                           added by the test is "U2"'s)
//   feed[]                  the unified feed's items, served
//                           `feedPageSize` a page; the cursor is the
//                           position after the page (with
//                           `feedRepeatsCursor`: the cursor asked with,
//                           and never finished)
#include "core/sync/Sync/tests/QMFakeSyncServerState.h"

namespace testsupport {

namespace {

bool isTextList(const FakeJSON& body, const char* key)
{
    if (!body.contains(key) || !body[key].is_array())
        return false;
    for (const FakeJSON& item : body[key]) {
        if (!item.is_string())
            return false;
    }
    return true;
}

bool hasReaction(const std::optional<FakeJSON>& body)
{
    return body && body->contains("reaction") && (*body)["reaction"].is_string();
}

} // namespace

std::optional<QMFakeReply> QMFakeSyncServer::State::commentRoutes(const FakeRoute& route)
{
    const std::optional<FakeJSON> body = fakeParseObject(route.request->body);
    if (route.is("PUT", { "api", "users", "notifications", "*" })
        && (route.segment(3) == QStringLiteral("read") || route.segment(3) == QStringLiteral("seen"))) {
        if (!body || !isTextList(*body, "notification_ids"))
            return fakeError(400, "notification_ids must be a list of texts");
        for (const FakeJSON& id : (*body)["notification_ids"])
            comments[route.segment(3).toStdString()].push_back(id);
        return QMFakeReply::empty(204);
    }
    if (route.is("GET", { "api", "feed" })) {
        const std::optional<qint64> cursor = fakeCursor(route.query);
        if (cursor && *cursor < 0)
            return fakeError(400, "cursor must be a number");
        const FakeJSON& all = comments.contains("feed") ? comments["feed"] : FakeJSON::array();
        const qint64 start = cursor.value_or(0);
        FakeJSON page = FakeJSON::array();
        qint64 next = start;
        for (; next < qint64(all.size()) && next < start + feedPageSize; ++next)
            page.push_back(all[size_t(next)]);
        if (feedRepeatsCursor)
            return fakeJSONReply(
                200, FakeJSON { { "cursor", std::to_string(start) }, { "finished", false }, { "data", page } });
        return fakeJSONReply(200,
            FakeJSON {
                { "cursor", std::to_string(next) }, { "finished", next >= qint64(all.size()) }, { "data", page } });
    }
    if (route.is("PUT", { "api", "users", "devices", "push", "settings" })) {
        if (!body || !body->contains("disable_all") || !(*body)["disable_all"].is_boolean()
            || !isTextList(*body, "disable_shared_journals"))
            return fakeError(400, "disable_all and disable_shared_journals are required");
        comments["push"] = *body;
        return QMFakeReply::empty(204);
    }
    if (route.is("PUT", { "api", "notification-subscriptions" })) {
        if (!body || (*body).value("event_group", "") != "shared_journal_comment" || !body->contains("enabled")
            || !(*body)["enabled"].is_boolean())
            return fakeError(400, "event_group and enabled are required");
        comments["subscriptions"].push_back(*body);
        return QMFakeReply::empty(204);
    }
    const std::string entry = (route.segment(2) + QLatin1Char('/') + route.segment(4)).toStdString();
    if (route.is("PUT", { "api", "shares", "*", "entries", "*", "reaction" })) {
        if (!hasReaction(body))
            return fakeError(400, "reaction is required");
        comments["reactions"][entry] = (*body)["reaction"];
        return QMFakeReply::empty(204);
    }
    if (route.is("DELETE", { "api", "shares", "*", "entries", "*", "reaction" })) {
        if (!route.request->body.isEmpty())
            return fakeError(400, "no body expected");
        comments["reactions"].erase(entry);
        return QMFakeReply::empty(204);
    }
    const std::string comment = entry + "/" + route.segment(6).toStdString();
    if (route.is("PUT", { "api", "shares", "*", "entries", "*", "comments", "*", "reaction" })) {
        if (!hasReaction(body))
            return fakeError(400, "reaction is required");
        comments["commentReactions"][comment] = (*body)["reaction"];
        return fakeJSONReply(200,
            FakeJSON { { "id", "CR-" + comment }, { "comment_id", route.segment(6).toStdString() },
                { "user_id", userIDText() }, { "reaction", (*body)["reaction"] } });
    }
    if (route.is("DELETE", { "api", "shares", "*", "entries", "*", "comments", "*", "reaction" })) {
        if (!comments["commentReactions"].contains(comment))
            return fakeError(404, "No reaction");
        comments["commentReactions"].erase(comment);
        return QMFakeReply::empty(204);
    }
    if (route.is("POST", { "api", "journals", "*", "entries", "*", "comments" })) {
        if (!body || !body->contains("content") || !(*body)["content"].is_string())
            return fakeError(400, "content is required");
        const std::string id = "C" + std::to_string(++commentCount);
        comments["comments"][entry][id] = FakeJSON { { "content", (*body)["content"] }, { "author_id", userIDText() } };
        return fakeJSONReply(200,
            FakeJSON { { "id", id }, { "journal_id", route.segment(2).toStdString() },
                { "entry_id", route.segment(4).toStdString() }, { "author_id", userIDText() },
                { "content", (*body)["content"] }, { "created_at", "2026-01-02T03:04:05Z" } });
    }
    if (route.is("GET", { "api", "journals", "*", "entries", "*", "comments" })) {
        FakeJSON list = FakeJSON::array();
        if (comments.contains("comments") && comments["comments"].contains(entry)) {
            for (const auto& [id, stored] : comments["comments"][entry].items())
                list.push_back(FakeJSON { { "id", id }, { "journal_id", route.segment(2).toStdString() },
                    { "entry_id", route.segment(4).toStdString() },
                    { "author_id", stored.value("author_id", std::string("U2")) }, { "content", stored["content"] },
                    { "created_at", "2026-01-02T03:04:05Z" } });
        }
        return fakeJSONReply(200, FakeJSON { { "comments", list } });
    }
    if (route.is("DELETE", { "api", "journals", "*", "entries", "*", "comments", "*" })) {
        FakeJSON& list = comments["comments"][entry];
        if (!list.is_object() || !list.contains(route.segment(6).toStdString()))
            return fakeError(404, "No such comment");
        list.erase(route.segment(6).toStdString());
        return QMFakeReply::empty(204);
    }
    return std::nullopt;
}

std::string QMFakeSyncServer::State::userIDText() const
{
    return user.contains("id") && user["id"].is_string() ? user["id"].get<std::string>() : std::string();
}

void QMFakeSyncServer::addComment(const QString& journalID, const QString& entryID, const QString& commentID)
{
    std::lock_guard lock(m_state->mutex);
    m_state->comments["comments"][(journalID + QLatin1Char('/') + entryID).toStdString()][commentID.toStdString()]
        = FakeJSON { { "content", "" } };
}

std::optional<QByteArray> QMFakeSyncServer::commentsAsReceived() const
{
    std::lock_guard lock(m_state->mutex);
    return fakeDump(m_state->comments);
}

void QMFakeSyncServer::addFeedItem(const QByteArray& itemJSON)
{
    std::lock_guard lock(m_state->mutex);
    m_state->comments["feed"].push_back(FakeJSON::parse(itemJSON.toStdString()));
}

void QMFakeSyncServer::repeatFeedCursor(bool repeat)
{
    std::lock_guard lock(m_state->mutex);
    m_state->feedRepeatsCursor = repeat;
}

void QMFakeSyncServer::holdFeedRequests(std::function<void()> gate)
{
    std::lock_guard lock(m_state->mutex);
    m_state->feedGate = std::move(gate);
}

} // namespace testsupport
