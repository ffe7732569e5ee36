// The fake sync server's text-message, reminder and mail-in routes. What
// came is kept in `messaging` (a JSON object): numbers.<id> (registered
// numbers), reminders.<id>, sendNow[] (SMS IDs), and the mail-in address
// of every journal is "<journal>@in.example".
#include "core/sync/Sync/tests/QMFakeSyncServerState.h"

namespace testsupport {

// Answers the first route that matches, and gives nullopt when the request belongs to another
// family.
std::optional<QMFakeReply> QMFakeSyncServer::State::messagingRoutes(const FakeRoute& route)
{
    // Parsed once for all routes. Those that need a body must test the optional before they
    // dereference it.
    const std::optional<FakeJSON> body = fakeParseObject(route.request->body);
    if (route.is("GET", { "api", "sms", "register", "*" }))
        return QMFakeReply::bytes(200, "CODE-" + route.segment(3).toUtf8(), "text/plain");
    if (route.is("GET", { "api", "v2", "sms", "target-numbers" }))
        return fakeJSONReply(200, FakeJSON { { "sms", "+15550100" }, { "whatsapp", "+15550101" } });
    if (route.is("GET", { "api", "sms" })) {
        FakeJSON list = FakeJSON::array();
        // With no numbers registered the loop does not run and the client gets an empty array.
        for (const auto& [id, number] : messaging["numbers"].items())
            list.push_back(number);
        return fakeJSONReply(200, list);
    }
    if (route.is("PUT", { "api", "sms" })) {
        if (!body || !body->contains("id") || !(*body)["id"].is_string())
            return fakeError(400, "id is required");
        // The client chooses the ID, so a repeated PUT replaces the earlier number whole.
        messaging["numbers"][(*body)["id"].get<std::string>()] = *body;
        return fakeJSONReply(200, *body);
    }
    if (route.is("DELETE", { "api", "sms", "*" })) {
        // A number already deleted is unknown here, so a second DELETE gets 404.
        if (!messaging["numbers"].contains(route.segment(2).toStdString()))
            return fakeError(404, "No such number");
        messaging["numbers"].erase(route.segment(2).toStdString());
        return QMFakeReply::empty(204);
    }
    // The method stands in both path and body and must agree: a POST to reminders/sms needs
    // "method": "sms". A missing method counts as empty text.
    if (route.is("POST", { "api", "reminders", "*" })) {
        if (!body || !body->contains("remindAt") || (*body).value("method", "") != route.segment(2).toStdString())
            return fakeError(400, "remindAt and a method matching the path are required");
        FakeJSON reminder = *body;
        // With two reminders held the next is REM3. Counting gives unused IDs because reminders
        // are never removed singly, only all together, after which numbering restarts at REM1.
        const std::string id = "REM" + std::to_string(messaging["reminders"].size() + 1);
        reminder["id"] = id;
        messaging["reminders"][id] = reminder;
        return fakeJSONReply(200, reminder);
    }
    if (route.is("PUT", { "api", "reminders", "*" })) {
        const std::string id = route.segment(2).toStdString();
        // Existence is tested before the body, so an unknown ID gets 404 whatever was sent.
        if (!messaging["reminders"].contains(id))
            return fakeError(404, "No such reminder");
        if (!body)
            return fakeError(400, "a reminder is required");
        // The body replaces the kept reminder; fields it leaves out are gone.
        messaging["reminders"][id] = *body;
        return fakeJSONReply(200, *body);
    }
    if (route.is("GET", { "api", "reminders" })) {
        FakeJSON list = FakeJSON::array();
        for (const auto& [id, reminder] : messaging["reminders"].items())
            list.push_back(reminder);
        return fakeJSONReply(200, list);
    }
    if (route.is("DELETE", { "api", "reminders" })) {
        messaging["reminders"] = FakeJSON::object();
        return QMFakeReply::empty(204);
    }
    if (route.is("GET", { "api", "v2", "reminders", "sendNow" })) {
        // Full decoding turns percent escapes back into plain characters, so the ID is recorded as
        // the client meant it.
        const QString sms = route.query.queryItemValue(QStringLiteral("sms_id"), QUrl::FullyDecoded);
        if (sms.isEmpty())
            return fakeError(400, "sms_id is required");
        // Repeated IDs are kept, so a test can count how often a message was asked for.
        messaging["sendNow"].push_back(sms.toStdString());
        return QMFakeReply::empty(204);
    }
    if (route.is("GET", { "api", "inmail", "address", "*" }))
        return fakeJSONReply(200, FakeJSON { { "email", route.segment(3).toStdString() + "@in.example" } });
    return std::nullopt;
}

// The dump is made under the mutex, so it shows no half-handled request.
std::optional<QByteArray> QMFakeSyncServer::messagingAsReceived() const
{
    std::lock_guard lock(m_state->mutex);
    return fakeDump(m_state->messaging);
}

} // namespace testsupport
