// One unified-feed item dispatched to the handler of its kind and event.

#include "core/sync/Sync/Feed/QMSyncFeedProcessor.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

namespace feed_processor_test {

// Records the calls of every instance in `calls`.
struct RecordingCommentHandler : SyncFeedHandler {
    // Static because the handler is registered by type through SyncFeedHandlerType::of, before an
    // instance exists that could be asked for its kind.
    static constexpr QMWebUnifiedEntityKind entityKind = QMWebUnifiedEntityKind::entryComment;
    // Static because the processor builds the handlers itself and the test never holds one. The
    // list outlives a test, so a test that reads it has to clear it first.
    static inline QStringList calls;
    // Returned by each upsert while it is set, in later tests too, so a test that sets it must
    // reset it.
    static inline std::optional<QMError> upsertError;
    QString id;
    RecordingCommentHandler(
        const QMWebUnifiedEntity& entity, std::shared_ptr<QMSyncEncrypting>, platform::ManagedObjectContext&)
        : id(entity.externalID)
    {
    }
    // The call is recorded before the error is returned, so a failing upsert still shows up in
    // `calls`.
    QMStatus upsert() override
    {
        calls.append(QStringLiteral("upsert ") + id);
        if (upsertError)
            return *upsertError;
        return {};
    }
    void remove() override { calls.append(QStringLiteral("delete ") + id); }
};

// Kind and event are the raw strings of the feed, so a test can pass values the processor does not
// know. The external ID is fixed at X1, which is why the handler records "upsert X1"; the last two
// optional fields stay empty.
QMWebUnifiedEntity item(const char* kind, const char* event)
{
    return { QLatin1String(kind), QLatin1String(event), QStringLiteral("X1"), QStringLiteral("J1"), std::nullopt,
        std::nullopt };
}

TEST(SyncFeedProcessor, dispatches_by_kind_and_event_and_skips_what_it_does_not_know)
{
    QMTestStore store;
    // With just the comment handler registered, the skipping paths stay apart: "poll" is no known
    // kind, while "reaction" is a known kind without a handler.
    SyncFeedProcessor processor(store.mainContext(), nullptr, { SyncFeedHandlerType::of<RecordingCommentHandler>() });
    const struct {
        QMWebUnifiedEntity entity;
        const char* call; // empty: no handler call
        const char* logLine;
    } cases[] = {
        { item("comment", "create"), "upsert X1", nullptr },
        { item("comment", "update"), "upsert X1", nullptr },
        { item("comment", "delete"), "delete X1", nullptr },
        { item("poll", "create"), "", "EntityEventProcessor - Unknown Entity [poll]" },
        { item("comment", "Create"), "", "EntityEventProcessor - Unknown Event: Create" },
        { item("reaction", "create"), "", "EntityEventProcessor - Unknown Entity Handler: reaction" },
    };
    for (const auto& c : cases) {
        RecordingCommentHandler::calls.clear();
        // A new capture for each case, so a line logged by an earlier case cannot satisfy this
        // one.
        QMSyncLogCapture log;
        // Skipped items succeed as well: an unknown kind, an unknown event or a missing handler
        // must not become an error for the caller.
        EXPECT_TRUE(processor.process(c.entity).ok());
        // `*c.call` looks at the first character, so "" gives an empty list and not a list holding
        // one empty string.
        EXPECT_EQ(RecordingCommentHandler::calls, *c.call ? QStringList { QLatin1String(c.call) } : QStringList {})
            << c.entity.rawKind.toStdString() << " " << c.entity.rawEvent.toStdString();
        if (c.logLine) {
            EXPECT_TRUE(log.logged(QLatin1String(c.logLine))) << log.messages().join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST(SyncFeedProcessor, an_upsert_error_reaches_the_caller)
{
    QMTestStore store;
    SyncFeedProcessor processor(store.mainContext(), nullptr, { SyncFeedHandlerType::of<RecordingCommentHandler>() });
    RecordingCommentHandler::upsertError = SyncFeedErrorMake(SyncFeedError::missingJournalEncryptionKey);
    const QMStatus status = processor.process(item("comment", "create"));
    // Reset before the assertions: a failing ASSERT leaves the test at once and would leave the
    // static error set for later tests.
    RecordingCommentHandler::upsertError.reset();
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(SyncFeedErrorIs(status.error(), SyncFeedError::missingJournalEncryptionKey));
}

TEST(QMWebUnifiedEntity, what_encoding_writes_decoding_reads_back)
{
    // The nested data mixes a whole number, a fraction and a null, so the round trip covers these
    // JSON values inside a payload too.
    const QByteArray json = R"({"kind":"comment","event":"create","external_id":"C1","journal_id":"J1",)"
                            R"("entry_id":"E1","data":{"id":"C1","n":[1,2.5,null]}})";
    const QMResult<QMWebUnifiedEntity> decoded = QMJSONDecoder().decode<QMWebUnifiedEntity>(json);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->externalID, QStringLiteral("C1"));
    EXPECT_EQ(decoded->entryID, QStringLiteral("E1"));
    ASSERT_TRUE(decoded->payload);
    const QMResult<QByteArray> encoded = QMJSONEncoder().encode(*decoded);
    ASSERT_TRUE(encoded.ok());
    const QMResult<QMWebUnifiedEntity> again = QMJSONDecoder().decode<QMWebUnifiedEntity>(*encoded);
    ASSERT_TRUE(again.ok());
    // Compares the decoded values and not the bytes, so the encoder is free in its key order and
    // spacing.
    EXPECT_EQ(*again, *decoded);

    // A missing journal_id and an explicit null for data both decode to empty optionals, whereas
    // the last check shows that a missing external_id fails the decoding.
    const QMResult<QMWebUnifiedEntity> bare = QMJSONDecoder().decode<QMWebUnifiedEntity>(
        QByteArray(R"({"kind":"reaction","event":"delete","external_id":"R1","data":null})"));
    ASSERT_TRUE(bare.ok());
    EXPECT_FALSE(bare->journalID);
    EXPECT_FALSE(bare->payload);
    EXPECT_FALSE(QMJSONDecoder().decode<QMWebUnifiedEntity>(QByteArray(R"({"kind":"comment","event":"create"})")).ok());
}

struct NeedsID {
    QString id;
    void decodeJSON(QMJSONKeyedDecoder& container) { container.decode("id", id); }
    void encodeJSON(QMJSONKeyedEncoder& container) const { container.encode("id", id); }
};

TEST(QMWebUnifiedEntity, a_payload_that_does_not_fit_logs_and_gives_nothing)
{
    QMWebUnifiedEntity entity = item("comment", "create");
    entity.payload = JSONValue::object({ { QStringLiteral("id"), JSONValue::string(QStringLiteral("C1")) } });
    const std::optional<NeedsID> record = entity.decodedPayload<NeedsID>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, QStringLiteral("C1"));

    entity.payload = JSONValue::object({});
    // Installed after the successful decoding, so the count of one belongs to the empty object
    // alone, which lacks the "id" that NeedsID asks for.
    QMSyncLogCapture log;
    EXPECT_FALSE(entity.decodedPayload<NeedsID>());
    EXPECT_EQ(log.messages().filter(QStringLiteral("UnifiedEntity Decoding Error: ")).size(), 1);
}

} // namespace feed_processor_test
