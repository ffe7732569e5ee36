// Sync tasks made from stored requests, and the handler each payload gets.

#include "core/sync/Sync/Requests/QMSyncTask.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/sync/Sync/Requests/QMSyncRequestHandlers.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

namespace sync_task_test {

// The fixed UTC instant behind clock(), so a creation date filled in by SyncTask::make can be
// compared exactly. It differs from the 2 January 2025 date that the first test stores, so a task
// dated from the wrong source would show.
const QDateTime injectedNow = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

QDateTime clock()
{
    return injectedNow;
}

// Sets just the kind and the metadata and saves nothing. The other fields stay as insertion leaves
// them, which the test without a creation date relies on.
QMSyncRequest* storedRequest(platform::ManagedObjectContext& context, const QString& kind, const QString& metadata)
{
    QMSyncRequest* request = QMSyncRequest::insertInManagedObjectContext(&context);
    request->setKind(kind);
    request->setMetadata(metadata);
    return request;
}

TEST(SyncTask, carries_the_request_fields_and_builds_the_journal_keys_handler)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMSyncRequest* request
        = storedRequest(context, QStringLiteral("fetchJournalKeys"), QStringLiteral(R"({"journalID":"J1"})"));
    const QDateTime created(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC);
    request->setCreationDate(created);
    request->setNumberOfRetriesValue(4);
    request->setUniqueCustomKey(QStringLiteral("key"));

    // The clock is passed here too, yet the stored date must win: the task has to carry `created`,
    // not injectedNow.
    const std::optional<SyncTask> task = SyncTask::make(*request, clock);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->requestKind, QMSyncRequestKind::fetchJournalKeys);
    EXPECT_EQ(task->requestObjectID, request->objectID());
    EXPECT_EQ(task->retryCount, 4);
    EXPECT_EQ(task->uniqueCustomID, QStringLiteral("key"));
    EXPECT_EQ(task->creationDate, created);
    // The stored JSON {"journalID":"J1"} must have become a typed record. The expected value is
    // wrapped in SyncRequestMetadata so that both sides of the comparison have the same type.
    EXPECT_EQ(task->metadata, SyncRequestMetadata(FetchJournalKeysRequest { "J1" }));

    // Making a handler works with the rest of the context left empty. Running one that way does
    // not, as the last test of this suite shows.
    const std::unique_ptr<SyncRequestHandler> handler = task->makeHandler(SyncRequestContext { &context, {}, {} });
    const auto* keys = dynamic_cast<const FetchJournalKeysHandler*>(handler.get());
    // The cast gives null for a handler of another type, so the test must stop here before
    // journalID() is read through the pointer.
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->journalID(), QStringLiteral("J1"));
}

TEST(SyncTask, a_request_without_creation_date_is_dated_when_the_task_is_made)
{
    QMTestStore store;
    QMSyncRequest* request = storedRequest(
        store.mainContext(), QStringLiteral("fetchJournalKeys"), QStringLiteral(R"({"journalID":"J1"})"));
    const std::optional<SyncTask> task = SyncTask::make(*request, clock);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->creationDate, injectedNow);
    // A request whose custom key was never set gives an empty optional, not an empty string.
    EXPECT_FALSE(task->uniqueCustomID);
    EXPECT_EQ(task->retryCount, 0);
}

TEST(SyncTask, unreadable_requests_give_no_task_and_one_error_line_each_time)
{
    QMTestStore store;
    auto& context = store.mainContext();
    // Three ways to be unreadable: a kind that is not supported, a supported kind whose JSON has
    // "journal" where "journalID" is expected, and a supported kind with null metadata.
    const struct {
        QString kind;
        QString metadata;
    } cases[] = {
        { QStringLiteral("unsupported"), QStringLiteral("{}") },
        { QStringLiteral("fetchJournalKeys"), QStringLiteral(R"({"journal":"J1"})") },
        { QStringLiteral("entryCommentDelete"), QString() },
    };
    for (const auto& c : cases) {
        QMSyncRequest* request = storedRequest(context, c.kind, c.metadata);
        // The second attempt on the same request shows that the error is reported on each call,
        // not once per request. The capture is created anew each time, so the expected count stays
        // 1.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QMSyncLogCapture log;
            EXPECT_FALSE(SyncTask::make(*request, clock)) << c.kind.toStdString();
            // Counting in the list compares whole strings, so the line must end right after the
            // kind, for example "of kind fetchJournalKeys", with nothing added.
            EXPECT_EQ(log.messages().count(
                          QStringLiteral("[SyncRequestsProcessor] Unsupported SyncRequest of kind ") + c.kind),
                1)
                << log.messages().join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST(SyncTask, each_payload_record_gets_its_own_handler_whatever_the_stored_kind)
{
    QMTestStore store;
    auto& context = store.mainContext();
    const SyncRequestContext ingredients { &context, {}, {} };
    // Takes the metadata by value, so a call can pass any of the request records and have it
    // converted, then moved into the task.
    auto handlerFor = [&](SyncRequestMetadata metadata) {
        // The kind is `unsupported` for each record, so the payload alone can be what selects the
        // handler.
        SyncTask task { .requestKind = QMSyncRequestKind::unsupported, .metadata = std::move(metadata) };
        return task.makeHandler(ingredients);
    };
    // The second argument is a typed null pointer that exists only so H can be deduced from it; it
    // is never dereferenced.
    auto is = []<typename H>(const std::unique_ptr<SyncRequestHandler>& handler, H*) {
        return dynamic_cast<H*>(handler.get()) != nullptr;
    };
    EXPECT_TRUE(is(handlerFor(EntryReactionUploadRequest { "e", "j", {} }), (EntryReactionUploadHandler*)nullptr));
    EXPECT_TRUE(is(handlerFor(EntryCommentUploadRequest { "j", "e", "t", "c" }), (EntryCommentUploadHandler*)nullptr));
    EXPECT_TRUE(is(handlerFor(EntryCommentDeleteRequest { "c", "e", "j" }), (EntryCommentDeleteHandler*)nullptr));
    EXPECT_TRUE(is(handlerFor(EntryCommentReactionUploadRequest { "j", "e", "c", {} }),
        (EntryCommentReactionUploadHandler*)nullptr));
    EXPECT_TRUE(is(handlerFor(FetchJournalKeysRequest { "j" }), (FetchJournalKeysHandler*)nullptr));

    // Different values for user, journal and key make a mix-up between the fields visible, which a
    // check of the handler's type alone would miss.
    const auto approval = handlerFor(PendingParticipantApprovalRequest { "u1", "j1", QStringLiteral("PEM") });
    const auto* approve = dynamic_cast<ParticipantApprovalRequestHandler*>(approval.get());
    ASSERT_NE(approve, nullptr);
    EXPECT_EQ(approve->userID(), QStringLiteral("u1"));
    EXPECT_EQ(approve->journalID(), QStringLiteral("j1"));
    EXPECT_EQ(approve->publicKey(), QStringLiteral("PEM"));

    const auto deletion = handlerFor(PendingParticipantDeletionRequest { "u2", "j2" });
    const auto* remove = dynamic_cast<ParticipantDeletionRequestHandler*>(deletion.get());
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->userID(), QStringLiteral("u2"));
    EXPECT_EQ(remove->journalID(), QStringLiteral("j2"));

    // The identifier plays no part: only the IDs reach the handler.
    const auto marks = handlerFor(NotificationMarkAsReadRequest { { "n1", "n2" }, QStringLiteral("n1n2") });
    const auto* read = dynamic_cast<NotificationMarkAsReadHandler*>(marks.get());
    ASSERT_NE(read, nullptr);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(read->notificationIDs(), (QStringList { "n1", "n2" }));
}

TEST(SyncTask, a_handler_made_without_a_signed_in_session_fails_so_its_request_stays_stored)
{
    QMTestStore store;
    // One record for each payload type that the previous test maps to a handler. A new payload
    // type belongs in both tests.
    const SyncRequestMetadata records[] = {
        NotificationMarkAsReadRequest { { "n1" }, std::nullopt },
        EntryReactionUploadRequest { "e", "j", QStringLiteral("like") },
        EntryCommentUploadRequest { "j", "e", "t", "c" },
        EntryCommentDeleteRequest { "c", "e", "j" },
        EntryCommentReactionUploadRequest { "j", "e", "c", {} },
        FetchJournalKeysRequest { "j" },
        PendingParticipantApprovalRequest { "u", "j", QStringLiteral("PEM") },
        PendingParticipantDeletionRequest { "u", "j" },
    };
    for (const SyncRequestMetadata& record : records) {
        SyncTask task { .metadata = record };
        // The second and third members of the context are empty, so process() has no session to
        // work with. The temporary handler lives until the end of this statement, and the status
        // is kept by value for the checks below.
        const QMStatus status = task.makeHandler(SyncRequestContext { &store.mainContext(), {}, {} })->process();
        // Stops before error() is read from a status that has none. The printed number tells which
        // record failed.
        ASSERT_FALSE(status.ok()) << int(QMSyncRequestMetadataKind(record));
        EXPECT_TRUE(QMSyncErrorIs(status.error(), QMSyncError::notSignedIn)) << int(QMSyncRequestMetadataKind(record));
    }
}

} // namespace sync_task_test
