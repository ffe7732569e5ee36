// Text-message, reminder and mail-in address endpoints against the fake
// sync server: paths, bodies, local refusals and injected failures.

#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <nlohmann/json.hpp>

namespace web_client_messaging_test {

using fake_sync_server_test::await;
using fake_sync_server_test::Device;
using testsupport::QMFakeReply;
using testsupport::QMFakeSyncServer;

// The callback keeps a reference to the promise, so the promise must live until the completion has
// run. It must also run just once, because setting a promise a second time throws.
template <typename T> std::function<void(QMResult<T>)> into(std::promise<QMResult<T>>& promise)
{
    return [&promise](QMResult<T> result) { promise.set_value(std::move(result)); };
}

class QMWebClientMessagingTest : public ::testing::Test {
protected:
    // Call this once per promise, since a second get_future() throws. The result has two layers:
    // the outer optional is empty if no completion arrived, and the inner result holds the value
    // or error. Tests check the outer one first.
    template <typename T> std::optional<QMResult<T>> wait(std::promise<QMResult<T>>& promise)
    {
        std::future<QMResult<T>> future = promise.get_future();
        return await(future);
    }
    // Turns a completion that reports an optional error into a return value, where nullopt means
    // success.
    std::optional<QMError> waitStatus(const std::function<void(QMWebClient::StatusCompletion)>& call)
    {
        std::promise<std::optional<QMError>> promise;
        call([&](std::optional<QMError> error) { promise.set_value(error); });
        std::future<std::optional<QMError>> future = promise.get_future();
        // If no completion arrives, the caller gets the error "test" with code -1. Returning
        // nullopt there would make a call that never finished look like a success.
        return await(future).value_or(QMError::fromRecord(QStringLiteral("test"), -1));
    }

    QMFakeSyncServer server;
    Device device { server };
    QMWebClient& client = *device.client;
};

TEST_F(QMWebClientMessagingTest, reminders_round_trip_with_their_paths)
{
    std::optional<QMWebReminder> made = QMWebReminder::make(QStringLiteral("Europe/Oslo"),
        QDateTime(QDate(2024, 3, 1), QTime(7, 5), Qt::LocalTime), QStringLiteral("N1"), QMWebReminderType::sms);
    ASSERT_TRUE(made);
    // Just the time of day is kept, padded to two digits: 7 and 5 become "07:05", and the date is
    // dropped.
    EXPECT_EQ(made->remindAt, QStringLiteral("07:05"));
    std::promise<QMResult<QMWebReminder>> created;
    client.createReminder(*made, into(created));
    std::optional<QMResult<QMWebReminder>> reminder = wait(created);
    ASSERT_TRUE(reminder && *reminder) << (reminder && !*reminder ? (*reminder).error().description().toStdString()
                                                                  : "");
    EXPECT_EQ((*reminder)->identifier, QStringLiteral("REM1"));
    // The reminder's type picks the last part of the path, here sms.
    EXPECT_EQ(server.requests().last().target(), QByteArray("/api/reminders/sms"));
    // The request has no id, because the server assigns one; REM1 above comes from its reply.
    EXPECT_EQ(nlohmann::json::parse(server.requests().last().body.toStdString()),
        nlohmann::json::parse(
            R"({"remindAt":"07:05","timezone":"Europe/Oslo","method":"sms","methodId":"N1","enabled":true})"));

    // The copy is taken from the server's answer and not from the reminder made above, since it
    // must carry the identifier REM1 that forms the path of the update.
    QMWebReminder changed = **reminder;
    changed.enabled = false;
    std::promise<QMResult<QMWebReminder>> updated;
    client.updateReminder(changed, into(updated));
    std::optional<QMResult<QMWebReminder>> afterUpdate = wait(updated);
    ASSERT_TRUE(afterUpdate && *afterUpdate);
    EXPECT_FALSE((*afterUpdate)->enabled);
    EXPECT_EQ(server.requests().last().method, QByteArray("PUT"));
    EXPECT_EQ(server.requests().last().target(), QByteArray("/api/reminders/REM1"));

    std::promise<QMResult<QList<QMWebReminder>>> listed;
    client.fetchReminders(into(listed));
    std::optional<QMResult<QList<QMWebReminder>>> list = wait(listed);
    ASSERT_TRUE(list && *list);
    // Still one reminder, so the update changed the stored one and did not add another.
    EXPECT_EQ((*list)->size(), 1);

    EXPECT_EQ(waitStatus([&](auto done) { client.sendReminderNow(QStringLiteral("N 1"), done); }), std::nullopt);
    // The space in the identifier is sent as %20 inside the query value.
    EXPECT_EQ(server.requests().last().target(), QByteArray("/api/v2/reminders/sendNow?sms_id=N%201"));
    EXPECT_EQ(waitStatus([&](auto done) { client.deleteAllReminders(done); }), std::nullopt);
    EXPECT_EQ(server.requests().last().method, QByteArray("DELETE"));
    EXPECT_EQ(server.requests().last().target(), QByteArray("/api/reminders"));
}

TEST_F(QMWebClientMessagingTest, a_reminder_without_identifier_is_refused_unsent)
{
    // A default reminder has no identifier. The time is filled in so that the missing identifier
    // is what the refusal is about.
    QMWebReminder reminder;
    reminder.remindAt = QStringLiteral("23:59");
    std::promise<QMResult<QMWebReminder>> updated;
    client.updateReminder(reminder, into(updated));
    std::optional<QMResult<QMWebReminder>> result = wait(updated);
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().domain(), QMWebReminderErrorDomain);
    EXPECT_EQ(result->error().code(), QMWebReminderErrorMissingIdentifier);
    // The refusal still arrives through the completion, but no request was made.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(QMWebClientMessagingTest, reminder_records_read_strictly)
{
    const QMJSONDecoder decoder;
    // The text has no methodId and no nextReminder and still has to decode, so those two are
    // optional, unlike the keys removed below.
    const QByteArray full
        = R"({"id":"R","remindAt":"07:05","timezone":"UTC","lastSent":"x","method":"email","enabled":true})";
    QMResult<QMWebReminder> read = decoder.decode<QMWebReminder>(full);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type, QMWebReminderType::email);
    EXPECT_EQ(read->lastSent, QStringLiteral("x"));
    for (const char* key : { "remindAt", "timezone", "method", "enabled" }) {
        // Parsed anew on every pass, so exactly one key is missing at a time and the failure can
        // be put down to that key.
        nlohmann::json json = nlohmann::json::parse(full.toStdString());
        json.erase(key);
        EXPECT_FALSE(decoder.decode<QMWebReminder>(json)) << key;
    }
    nlohmann::json push = nlohmann::json::parse(full.toStdString());
    // A method name that the type does not know fails the whole record; it is not mapped to a
    // default.
    push["method"] = "push";
    EXPECT_FALSE(decoder.decode<QMWebReminder>(push));
    QMWebReminder fresh = *QMWebReminder::make("UTC", QDateTime::currentDateTime(), "m", QMWebReminderType::email);
    // If encoding fails the text becomes "!". That would pass the check for absent keys, but the
    // check for methodId after it would then fail.
    const QByteArray encoded = QMJSONEncoder().encode(fresh).valueOr("!");
    // Fields without a value are left out altogether, so a new reminder does not send an id or a
    // null in its place.
    EXPECT_FALSE(encoded.contains("\"id\"") || encoded.contains("lastSent") || encoded.contains("nextReminder"));
    EXPECT_TRUE(encoded.contains(R"("methodId":"m")"));
}

TEST_F(QMWebClientMessagingTest, text_message_numbers_and_codes)
{
    std::promise<QMResult<QString>> code;
    client.fetchSMSRegistrationCode(QStringLiteral("a/b"), into(code));
    std::optional<QMResult<QString>> text = wait(code);
    ASSERT_TRUE(text && *text);
    // The code holds the slash again although the path carried %2F, so the server decoded the
    // segment back to a/b.
    EXPECT_EQ(**text, QStringLiteral("CODE-a/b"));
    EXPECT_EQ(server.requests().last().path, QByteArray("/api/sms/register/a%2Fb"));

    // These two bytes are not valid UTF-8. The reply is a 200, so the failure comes from reading
    // the body as text, with code -104, and not from the status.
    server.http().enqueue(QMFakeReply::bytes(200, QByteArray("\xff\xfe", 2), "text/plain"));
    std::promise<QMResult<QString>> bad;
    client.fetchSMSRegistrationCode(QStringLiteral("x"), into(bad));
    std::optional<QMResult<QString>> notText = wait(bad);
    ASSERT_TRUE(notText);
    ASSERT_FALSE(*notText);
    EXPECT_EQ(notText->error().domain(), QMWebErrorDomain);
    EXPECT_EQ(notText->error().code(), -104);

    std::promise<QMResult<QMWebMessagingRegistrationInstructions>> targets;
    client.fetchNewSMSNumbers(into(targets));
    std::optional<QMResult<QMWebMessagingRegistrationInstructions>> instructions = wait(targets);
    ASSERT_TRUE(instructions && *instructions);
    EXPECT_EQ((*instructions)->whatsapp, QStringLiteral("+15550101"));

    std::promise<QMResult<QMWebRegisteredSMSNumber>> put;
    // The number stored here is the one that the listing and the two removals below work on, so
    // these steps cannot be reordered.
    client.updateRegisteredNumber(QMWebRegisteredSMSNumber::make("N1", "Phone", "+1"), into(put));
    std::optional<QMResult<QMWebRegisteredSMSNumber>> stored = wait(put);
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ(server.requests().last().target(), QByteArray("/api/sms"));
    std::promise<QMResult<QList<QMWebRegisteredSMSNumber>>> listed;
    client.checkForRegisteredNumbersForSMS(into(listed));
    std::optional<QMResult<QList<QMWebRegisteredSMSNumber>>> numbers = wait(listed);
    ASSERT_TRUE(numbers && *numbers);
    EXPECT_EQ((*numbers)->size(), 1);
    EXPECT_EQ(waitStatus([&](auto done) { client.unregisterNumber(QStringLiteral("N1"), done); }), std::nullopt);
    // The first removal succeeded, so the same call now finds nothing and the server's 404 reaches
    // the completion.
    std::optional<QMError> gone = waitStatus([&](auto done) { client.unregisterNumber(QStringLiteral("N1"), done); });
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->code(), 404);
    const int sent = server.requestCount();
    // An empty identifier would leave the path without its last segment. It is refused locally,
    // and the unchanged request count shows that nothing was sent.
    std::optional<QMError> empty = waitStatus([&](auto done) { client.unregisterNumber(QString(), done); });
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->code(), QMWebClientErrorMissingPathArgument);
    EXPECT_EQ(server.requestCount(), sent);
}

TEST_F(QMWebClientMessagingTest, mail_in_address_needs_a_synced_journal)
{
    QMTestStore store;
    // The new journal has no sync ID yet. That is reported as notSignedIn, before a request is
    // made.
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
    std::promise<QMResult<QMWebJournalEmail>> unsynced;
    client.generateEmailForJournal(*journal, into(unsynced));
    std::optional<QMResult<QMWebJournalEmail>> refused = wait(unsynced);
    ASSERT_TRUE(refused);
    ASSERT_FALSE(*refused);
    EXPECT_TRUE(QMSyncErrorIs(refused->error(), QMSyncError::notSignedIn));
    EXPECT_EQ(server.requestCount(), 0);

    // Setting the ID on the same journal is the one change between the refused call and the
    // accepted one.
    journal->setSyncJournalID(QStringLiteral("J/7"));
    std::promise<QMResult<QMWebJournalEmail>> synced;
    client.generateEmailForJournal(*journal, into(synced));
    std::optional<QMResult<QMWebJournalEmail>> address = wait(synced);
    ASSERT_TRUE(address && *address);
    // The address holds the ID as it is, while the path below holds its escaped form J%2F7.
    EXPECT_EQ((*address)->email, QStringLiteral("J/7@in.example"));
    EXPECT_EQ(server.requests().last().path, QByteArray("/api/inmail/address/J%2F7"));
}

TEST_F(QMWebClientMessagingTest, injected_failures_reach_the_completion)
{
    // Each pair is a server reply and the code expected from it. For 401 and 500 the status itself
    // is the code; the 403 with the header becomes the deleted user code instead.
    const std::vector<std::pair<QMFakeReply, int>> cases = {
        { QMFakeReply::bytes(401, "Token is invalid", "text/plain"), 401 },
        { QMFakeReply::errorDocument(403, 403, "Gone").withHeader("x-quillmark-deleted-user", "1"),
            QMWebErrorDeletedUser },
        { QMFakeReply::errorDocument(500, 500, "down"), 500 },
    };
    for (const auto& [reply, code] : cases) {
        // Queued inside the loop, so that each reply meets exactly the call that follows it.
        server.http().enqueue(reply);
        std::optional<QMError> error = waitStatus([&](auto done) { client.deleteAllReminders(done); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), QMWebErrorDomain);
        EXPECT_EQ(error->code(), code);
    }
    server.http().enqueue(QMFakeReply::dropped());
    std::optional<QMError> dropped = waitStatus([&](auto done) { client.deleteAllReminders(done); });
    ASSERT_TRUE(dropped);
    // With the connection dropped there is no server reply to judge, so the error must not use the
    // domain of the three cases above.
    EXPECT_NE(dropped->domain(), QMWebErrorDomain);
}

} // namespace web_client_messaging_test
