// Stored sync requests: kinds, payloads written and read back, fetching.

#include "core/sync/Sync/Requests/QMSyncRequest.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace sync_request_test {

// Parses the stored text, so comparisons do not depend on the order of its keys. Text that is not
// a JSON object gives an empty object.
QJsonObject storedJSON(QMSyncRequest& request)
{
    return QJsonDocument::fromJson(request.metadata().toUtf8()).object();
}

// Writes kind and metadata as plain text, past insertRequest, so a test can store pairs that no
// record would produce. The row stays unsaved in the given context.
QMSyncRequest* storedRequest(platform::ManagedObjectContext& context, const QString& kind, const QString& metadata)
{
    QMSyncRequest* request = QMSyncRequest::insertInManagedObjectContext(&context);
    request->setKind(kind);
    request->setMetadata(metadata);
    return request;
}

// Raw values are what stored rows hold, so a changed spelling would make existing rows read as
// unsupported. The table therefore spells each one out instead of deriving it.
TEST(QMSyncRequestKind, raw_values_are_exact_and_display_names_come_from_their_keys)
{
    const struct {
        QMSyncRequestKind kind;
        const char* raw;
        const char* displayName;
    } cases[] = {
        { QMSyncRequestKind::entryCommentUpload, "entryCommentUpload", "Upload Entry Comment" },
        { QMSyncRequestKind::entryCommentDelete, "entryCommentDelete", "Delete Entry Comment" },
        { QMSyncRequestKind::entryCommentReactionUpload, "entryCommentReactionUpload",
            "Upload Entry Comment Reaction" },
        { QMSyncRequestKind::entryReactionUpload, "entryReactionUpload", "Upload Entry Reaction" },
        { QMSyncRequestKind::notificationMarkAsRead, "notificationMarkAsRead", "Mark Notification as Read" },
        { QMSyncRequestKind::pendingParticipantApproval, "pendingParticipantApproval", "Approve Participant" },
        { QMSyncRequestKind::pendingParticipantDeletion, "pendingParticipantDeletion", "Delete Participant" },
        { QMSyncRequestKind::fetchJournalKeys, "fetchJournalKeys", "Fetch Journal Keys" },
        { QMSyncRequestKind::unsupported, "unsupported", "Unknown" },
    };
    // Checked before the loop indexes both arrays. It also fails when a kind is added without a
    // row here.
    ASSERT_EQ(std::size(cases), std::size(QMSyncRequestKindAllCases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // The position is compared too, so the order of the list of all cases is fixed along with
        // its content.
        EXPECT_EQ(QMSyncRequestKindAllCases[i], c.kind) << c.raw;
        EXPECT_EQ(rawValue(c.kind), QLatin1String(c.raw));
        EXPECT_EQ(QMSyncRequestKindFromRawValue(QLatin1String(c.raw)), c.kind) << c.raw;
        EXPECT_EQ(QMSyncRequestKindDisplayName(c.kind), QLatin1String(c.displayName)) << c.raw;
    }
    // Near misses: other capitals, an empty text and a leading space. Matching is exact, with no
    // trimming and no folding of case.
    for (const char* text : { "EntryCommentUpload", "fetchjournalkeys", "", " fetchJournalKeys" })
        EXPECT_FALSE(QMSyncRequestKindFromRawValue(QLatin1String(text))) << text;
}

// A row with an odd kind must still be readable. Null and empty texts are both tried, because
// QString tells them apart.
TEST(QMSyncRequest, unknown_wrong_case_or_missing_kinds_read_as_unsupported)
{
    QMTestStore store;
    auto& context = store.mainContext();
    for (const QString& stored :
        { QStringLiteral("unsupported"), QStringLiteral("EntryCommentUpload"), QString(), QStringLiteral("") }) {
        QMSyncRequest* request = QMSyncRequest::insertInManagedObjectContext(&context);
        // The text setter takes any string, which is how a kind unknown to the enum gets into the
        // row.
        request->setKind(stored);
        EXPECT_EQ(request->requestKind(), QMSyncRequestKind::unsupported) << stored.toStdString();
    }
}

// Setting the kind goes through the enum here, and the plain text field shows what was written.
// Even unsupported has a text of its own, not an empty one.
TEST(QMSyncRequest, writing_the_kind_stores_its_raw_value)
{
    QMTestStore store;
    QMSyncRequest* request = QMSyncRequest::insertInManagedObjectContext(&store.mainContext());
    request->setRequestKind(QMSyncRequestKind::fetchJournalKeys);
    EXPECT_EQ(request->kind(), QStringLiteral("fetchJournalKeys"));
    request->setRequestKind(QMSyncRequestKind::unsupported);
    EXPECT_EQ(request->kind(), QStringLiteral("unsupported"));
}

// insertRequest fills what identifies the request and what it asks for. Claim, retries, last retry
// and failure belong to the processor and must start untouched.
TEST(QMSyncRequest, insertion_fills_identity_kind_payload_key_and_leaves_the_processor_fields)
{
    QMTestStore store;
    auto& context = store.mainContext();
    // Taken before the insertion, so it is a lower bound for the creation date, which cannot be
    // known exactly.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QMSyncRequest* request = QMSyncRequest::insertRequest(
        EntryCommentDeleteRequest { .commentID = "c3", .entryID = "e2", .journalID = "j1" }, context);
    ASSERT_NE(request, nullptr);
    // Upper-case hexadecimal without braces; QUuid's plain toString() would give lower case within
    // braces and not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(request->uuid())
                    .hasMatch())
        << request->uuid().toStdString();
    EXPECT_EQ(request->kind(), QStringLiteral("entryCommentDelete"));
    // The key runs from journal to entry to comment, although the record lists the comment first:
    // c3, e2 and j1 give "j1.e2.c3".
    EXPECT_EQ(request->uniqueCustomKey(), QStringLiteral("j1.e2.c3"));
    // The payload is written in compact form. None of the values holds a space, so one found here
    // could only come from formatting.
    EXPECT_FALSE(request->metadata().contains(QLatin1Char(' ')));
    EXPECT_EQ(
        storedJSON(*request), (QJsonObject { { "commentID", "c3" }, { "entryID", "e2" }, { "journalID", "j1" } }));
    EXPECT_GE(request->creationDate(), before);
    EXPECT_FALSE(request->runningValue());
    EXPECT_EQ(request->numberOfRetriesValue(), 0);
    EXPECT_FALSE(request->lastRetry().isValid());
    // A null text and not merely an empty one: no failure has been noted yet.
    EXPECT_TRUE(request->failureReason().isNull());
    // The row is still pending in the caller's context, so the caller decides when it is saved and
    // with what else.
    EXPECT_TRUE(context.insertedObjects().contains(request));
    // Not saved: a fresh context does not see it.
    auto other = store.newPrivateContext();
    other->performAndWait(
        [&] { EXPECT_TRUE(QMSyncRequest::fetchRequests(std::nullopt, std::nullopt, *other).isEmpty()); });
}

// Each record is inserted, compared as JSON and read back. The optional fields appear both filled
// and empty.
TEST(QMSyncRequest, every_payload_goes_in_and_comes_back_as_its_own_record_with_its_key)
{
    QMTestStore store;
    auto& context = store.mainContext();
    const struct {
        SyncRequestMetadata record;
        // No value means that the row must have no key at all. Setting and removing a comment's
        // reaction give the same key, "j1.e2.c3", as does deleting that comment; a comment upload
        // has none.
        std::optional<QString> key;
        QJsonObject json;
    } cases[] = {
        { EntryCommentUploadRequest { "j1", "e2", "T1", "hello" }, std::nullopt,
            { { "journalID", "j1" }, { "entryID", "e2" }, { "temporaryID", "T1" }, { "comment", "hello" } } },
        { EntryCommentDeleteRequest { "c3", "e2", "j1" }, QStringLiteral("j1.e2.c3"),
            { { "commentID", "c3" }, { "entryID", "e2" }, { "journalID", "j1" } } },
        { EntryCommentReactionUploadRequest { "j1", "e2", "c3", QStringLiteral("love") }, QStringLiteral("j1.e2.c3"),
            { { "journalID", "j1" }, { "entryID", "e2" }, { "commentID", "c3" }, { "reaction", "love" } } },
        { EntryCommentReactionUploadRequest { "j1", "e2", "c3", std::nullopt }, QStringLiteral("j1.e2.c3"),
            { { "journalID", "j1" }, { "entryID", "e2" }, { "commentID", "c3" } } },
        { EntryReactionUploadRequest { "e2", "j1", QStringLiteral("wow") }, QStringLiteral("j1.e2"),
            { { "entryID", "e2" }, { "journalID", "j1" }, { "reaction", "wow" } } },
        { NotificationMarkAsReadRequest { { "x1", "x2" }, QStringLiteral("x1x2") }, QStringLiteral("x1x2"),
            { { "notificationIDs", QJsonArray { "x1", "x2" } }, { "identifier", "x1x2" } } },
        { NotificationMarkAsReadRequest { { "x1" }, std::nullopt }, std::nullopt,
            { { "notificationIDs", QJsonArray { "x1" } } } },
        { PendingParticipantApprovalRequest { "u1", "j1", QStringLiteral("PEM") }, std::nullopt,
            { { "userID", "u1" }, { "journalID", "j1" }, { "publicKey", "PEM" } } },
        { PendingParticipantDeletionRequest { "u1", "j1" }, std::nullopt,
            { { "userID", "u1" }, { "journalID", "j1" } } },
        { FetchJournalKeysRequest { "j1" }, std::nullopt, { { "journalID", "j1" } } },
    };
    // Nothing is saved in this loop, so rows that share a key are never put to the store together.
    for (const auto& c : cases) {
        QMSyncRequest* request = QMSyncRequest::insertRequest(c.record, context);
        ASSERT_NE(request, nullptr);
        // The kind is derived from the record's own type, so this compares insertRequest with that
        // mapping; the spelling itself is fixed by the table of kinds above.
        const QString kind = rawValue(QMSyncRequestMetadataKind(c.record));
        EXPECT_EQ(request->kind(), kind);
        // An empty optional must be left out of the JSON: a "reaction" of null would make the
        // objects unequal.
        EXPECT_EQ(storedJSON(*request), c.json) << kind.toStdString();
        const QString key = request->uniqueCustomKey();
        // Only a null key counts as none. An empty text would become a value and fail the cases
        // that expect no key.
        EXPECT_EQ(key.isNull() ? std::nullopt : std::optional(key), c.key) << kind.toStdString();
        // Both sides are variants, so the record type has to match as well as its fields.
        EXPECT_EQ(request->requestMetadata(), std::optional(c.record)) << kind.toStdString();
    }
}

// Covers the enqueueRequest helpers, with which an owner's approval or decline is put in the
// queue. An approval may come without a key, and the JSON then has no "publicKey".
TEST(QMSyncRequest, the_owners_answers_to_a_requester_are_queued_unsaved_with_the_requesters_identifiers)
{
    QMTestStore store;
    auto& context = store.mainContext();
    const struct {
        const char* name;
        std::function<void()> enqueue;
        QString kind;
        QJsonObject json;
    } cases[] = {
        { "approval",
            [&] { PendingParticipantApprovalRequest::enqueueRequest("u1", "j1", QStringLiteral("PEM"), context); },
            "pendingParticipantApproval", { { "userID", "u1" }, { "journalID", "j1" }, { "publicKey", "PEM" } } },
        { "approval without a key",
            [&] { PendingParticipantApprovalRequest::enqueueRequest("u2", "j1", std::nullopt, context); },
            "pendingParticipantApproval", { { "userID", "u2" }, { "journalID", "j1" } } },
        { "decline", [&] { PendingParticipantDeletionRequest::enqueueRequest("u3", "j1", context); },
            "pendingParticipantDeletion", { { "userID", "u3" }, { "journalID", "j1" } } },
    };
    // Rows from earlier cases stay in the context, so the new one is found as the one not yet in
    // this set.
    QSet<QMSyncRequest*> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.enqueue();
        QList<QMSyncRequest*> added;
        // The fetch uses the context of the insertions, and so returns rows that have not been
        // saved.
        for (QMSyncRequest* request : QMSyncRequest::fetchRequests(std::nullopt, std::nullopt, context)) {
            if (!seen.contains(request))
                added.append(request);
        }
        ASSERT_EQ(added.size(), 1) << "one request per answer";
        QMSyncRequest* request = added.first();
        seen.insert(request);
        EXPECT_EQ(request->kind(), c.kind);
        EXPECT_EQ(storedJSON(*request), c.json);
        // These requests have no unique key, like the same records inserted directly.
        EXPECT_TRUE(request->uniqueCustomKey().isNull());
        EXPECT_TRUE(context.insertedObjects().contains(request)) << "the caller saves";
    }
}

// A payload decodes when every required field is there with the right type. Unknown fields are
// ignored, and a missing optional is fine, but a reaction outside the known ones fails the whole
// record.
TEST(QMSyncRequest, payloads_that_do_not_fit_their_kind_read_as_nothing)
{
    QMTestStore store;
    auto& context = store.mainContext();
    // Capturing starts before the first decode, so the check for silence covers every case in the
    // table.
    QMSyncLogCapture log;
    const struct {
        const char* kind;
        QString metadata;
        bool decodes;
    } cases[] = {
        { "fetchJournalKeys", QStringLiteral("{}"), false },
        { "fetchJournalKeys", QStringLiteral(R"({"journalID":"J1","extra":3})"), true },
        { "fetchJournalKeys", QStringLiteral(R"({"journalID":7})"), false },
        { "fetchJournalKeys", QStringLiteral("not json"), false },
        { "fetchJournalKeys", QString(), false },
        { "entryReactionUpload", QStringLiteral(R"({"entryID":"e","journalID":"j"})"), true },
        { "entryReactionUpload", QStringLiteral(R"({"entryID":"e","journalID":"j","reaction":"meh"})"), false },
        { "notificationMarkAsRead", QStringLiteral(R"({"identifier":"x"})"), false },
        { "pendingParticipantApproval", QStringLiteral(R"({"userID":"u","journalID":"j"})"), true },
    };
    for (const auto& c : cases) {
        // The kind is valid in each case, so a missing result comes from the payload and not from
        // the unsupported path.
        QMSyncRequest* request = storedRequest(context, QLatin1String(c.kind), c.metadata);
        EXPECT_EQ(request->requestMetadata().has_value(), c.decodes) << c.kind << " " << c.metadata.toStdString();
    }
    // A failed decode is silent.
    EXPECT_TRUE(log.syncMessages().empty());

    QMSyncRequest* removal = storedRequest(
        context, QStringLiteral("entryReactionUpload"), QStringLiteral(R"({"entryID":"e","journalID":"j"})"));
    // The missing reaction arrives as an empty optional, which is how a removal is told from a new
    // reaction.
    const std::optional<EntryReactionUploadRequest> record = removal->decodeMetadata<EntryReactionUploadRequest>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->entryID, QStringLiteral("e"));
    EXPECT_FALSE(record->reaction);
    // decodeMetadata takes the caller's type, whatever the stored kind.
    EXPECT_FALSE(removal->decodeMetadata<EntryCommentDeleteRequest>());
    // The stored payload has entryID and journalID. A comment deletion also needs commentID and
    // fails above; a key fetch needs journalID alone, so entryID is just an extra field and the
    // decode succeeds.
    EXPECT_TRUE(removal->decodeMetadata<FetchJournalKeysRequest>());
}

// Unlike a payload that does not decode, an unsupported kind leaves a line in the log, with the
// stored text as it was so that the row can be recognised.
TEST(QMSyncRequest, an_unsupported_kind_is_logged_with_its_stored_text)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMSyncLogCapture log;
    EXPECT_FALSE(storedRequest(context, QStringLiteral("EntryCommentUpload"), QStringLiteral("{}"))->requestMetadata());
    EXPECT_FALSE(storedRequest(context, QString(), QStringLiteral("{}"))->requestMetadata());
    const QStringList lines = log.messages();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("[QMSyncRequest] Unsupported metadata type for request EntryCommentUpload")))
        << lines.join(QLatin1Char('\n')).toStdString();
    // contains() on a string list compares whole lines: with no stored kind, the message ends
    // right after the blank.
    EXPECT_TRUE(lines.contains(QStringLiteral("[QMSyncRequest] Unsupported metadata type for request ")));
}

// Two rows of one kind, one of them claimed, and a third of another kind are enough to tell each
// filter from the others.
TEST(QMSyncRequest, fetches_filter_by_kind_running_and_object_ids)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMSyncRequest* idle = QMSyncRequest::insertRequest(FetchJournalKeysRequest { "j1" }, context);
    QMSyncRequest* busy = QMSyncRequest::insertRequest(FetchJournalKeysRequest { "j2" }, context);
    busy->setRunningValue(true);
    QMSyncRequest* other = QMSyncRequest::insertRequest(PendingParticipantDeletionRequest { "u", "j1" }, context);
    QMTestStore::save(context);

    using Set = QSet<QMSyncRequest*>;
    // Results are compared as sets because no order is asked for. Comparing pointers works since a
    // context hands out the same object for the same row.
    auto set = [](const QList<QMSyncRequest*>& list) { return Set(list.begin(), list.end()); };
    EXPECT_EQ(set(QMSyncRequest::fetchRequests(std::nullopt, std::nullopt, context)), (Set { idle, busy, other }));
    // An empty optional leaves the running state out of the filter, whereas false asks for
    // unclaimed rows only.
    EXPECT_EQ(set(QMSyncRequest::fetchRequests(std::nullopt, false, context)), (Set { idle, other }));
    EXPECT_EQ(set(QMSyncRequest::fetchRequests(QMSyncRequestKind::fetchJournalKeys, std::nullopt, context)),
        (Set { idle, busy }));
    // Both filters must hold: j2 has the kind and the claim, j1 lacks the claim, and the third row
    // lacks both.
    EXPECT_EQ(set(QMSyncRequest::fetchRequests(QMSyncRequestKind::fetchJournalKeys, true, context)), (Set { busy }));
    EXPECT_TRUE(QMSyncRequest::fetchRequests(QMSyncRequestKind::entryCommentUpload, std::nullopt, context).isEmpty());

    // The third row is unclaimed as well but not in this list, so its absence from the first
    // result shows that the IDs do restrict the fetch.
    const QList<platform::ManagedObjectID> ids { idle->objectID(), busy->objectID() };
    EXPECT_EQ(set(QMSyncRequest::fetchRequests(ids, false, context)), (Set { idle }));
    EXPECT_EQ(set(QMSyncRequest::fetchRequests(ids, true, context)), (Set { busy }));
    // An empty list of IDs selects nothing; it does not mean that there is no filter.
    EXPECT_TRUE(QMSyncRequest::fetchRequests(QList<platform::ManagedObjectID> {}, false, context).isEmpty());
}

} // namespace sync_request_test
