// Pages of the unified feed and the coding of their items.

#include "core/sync/WebRecords/Sharing/QMWebUnifiedEntity.h"

#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/sync/WebRecords/Sharing/QMWebEntryComment.h"

#include <gtest/gtest.h>

namespace unified_feed_test {

// Hands back the QMResult itself, so a caller can treat a failed decode as an expected outcome.
// Pages go through basaltRecordDecoder(); the single items further down use a plain QMJSONDecoder.
QMResult<QMWebUnifiedFeed> page(const QByteArray& json)
{
    return QMJSONDecoder::basaltRecordDecoder().decode<QMWebUnifiedFeed>(json);
}

// Decodes on its own, so a page that fails with this item in it fails because of the item next to
// it.
const QByteArray kItem = R"({"kind":"comment","event":"create","external_id":"C1","data":{"id":"C1"}})";

} // namespace unified_feed_test

using namespace unified_feed_test;

// A bad item fails the whole page and is not skipped: kItem followed by an item without "event"
// gives -1, not 1. An empty list is a good page and gives 0, which is why failure needs a number
// of its own.
TEST(QMWebUnifiedFeed, a_page_needs_its_three_keys_and_every_item)
{
    const struct {
        QByteArray json;
        int items; // -1: the page fails
    } cases[] = {
        { R"({"cursor":"c2","finished":true,"data":[]})", 0 },
        { "{\"cursor\":\"c2\",\"finished\":false,\"data\":[" + kItem + "," + kItem + "]}", 2 },
        { R"({"finished":true,"data":[]})", -1 },
        { R"({"cursor":null,"finished":true,"data":[]})", -1 },
        { R"({"cursor":"c","data":[]})", -1 },
        { R"({"cursor":"c","finished":"yes","data":[]})", -1 },
        { R"({"cursor":"c","finished":true})", -1 },
        { R"({"cursor":"c","finished":true,"data":null})", -1 },
        // One item without "event", or with "data" that is no object.
        { "{\"cursor\":\"c\",\"finished\":true,\"data\":[" + kItem + R"(,{"kind":"comment","external_id":"C2"}]})",
            -1 },
        { R"({"cursor":"c","finished":true,"data":[{"kind":"comment","event":"create","external_id":"C2","data":[1]}]})",
            -1 },
        { R"({"cursor":"c","finished":true,"data":[{"kind":"comment","event":"create","external_id":"C2","data":"x"}]})",
            -1 },
    };
    for (const auto& c : cases) {
        const QMResult<QMWebUnifiedFeed> decoded = page(c.json);
        // EXPECT lets the loop go on after a mismatch, and the streamed JSON tells which row it
        // was.
        EXPECT_EQ(decoded.ok() ? int(decoded->data.size()) : -1, c.items) << c.json.toStdString();
    }
    // The table compares item counts alone, so the cursor and the flag are checked here on its
    // first page.
    const QMResult<QMWebUnifiedFeed> decoded = page(R"({"cursor":"c2","finished":true,"data":[]})");
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->cursor, QStringLiteral("c2"));
    EXPECT_TRUE(decoded->finished);
}

// A kind without a mapping must not cost the page its other items: "poll" stays readable as text
// and just maps to no enum value. The poll item also has no "data" key at all and still decodes.
TEST(QMWebUnifiedFeed, items_keep_any_kind_text_and_map_only_comment_and_reaction)
{
    const QMResult<QMWebUnifiedFeed> decoded
        = page(R"({"cursor":"c","finished":false,"data":[{"kind":"poll","event":"vote","external_id":"P1"},)"
               R"({"kind":"reaction","event":"delete","external_id":"R1","data":null}]})");
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded->data.size(), 2);
    EXPECT_EQ(decoded->data[0].rawKind, QStringLiteral("poll"));
    EXPECT_FALSE(QMWebUnifiedEntityKindFromRawValue(decoded->data[0].rawKind));
    EXPECT_EQ(QMWebUnifiedEntityKindFromRawValue(decoded->data[1].rawKind), QMWebUnifiedEntityKind::entryReaction);
    EXPECT_EQ(QMWebUnifiedEntityKindFromRawValue(QStringLiteral("comment")), QMWebUnifiedEntityKind::entryComment);
    EXPECT_EQ(rawValue(QMWebUnifiedEntityKind::entryComment), QStringLiteral("comment"));
    // A null "data" reads as an absent payload, whereas the array and the string in the table
    // above fail the page.
    EXPECT_FALSE(decoded->data[1].payload);
    EXPECT_FALSE(decoded->data[1].decodedPayload<QMWebEntryComment>()) << "no payload, no record";
}

TEST(QMWebUnifiedEntity, an_item_without_ids_is_written_back_without_them)
{
    // The payload mixes text, a bool, null, nested arrays, an object and a fraction, so the
    // comparison after the round trip covers each of these shapes.
    const QMResult<QMWebUnifiedEntity> item = QMJSONDecoder().decode<QMWebUnifiedEntity>(
        QByteArray(R"({"kind":"comment","event":"update","external_id":"C1",)"
                   R"("data":{"t":"x","b":false,"n":null,"a":[1,[2,{"k":"v"}]],"o":{"p":1.5}}})"));
    ASSERT_TRUE(item.ok());
    EXPECT_FALSE(item->journalID);
    EXPECT_FALSE(item->entryID);
    const QMResult<QByteArray> encoded = QMJSONEncoder().encode(*item);
    ASSERT_TRUE(encoded.ok());
    // Searches the raw bytes: an absent id must leave no key behind, not even a null one. The
    // payload holds neither name, so a hit could only come from the item itself.
    EXPECT_FALSE(encoded->contains("journal_id"));
    EXPECT_FALSE(encoded->contains("entry_id"));
    const QMResult<QMWebUnifiedEntity> again = QMJSONDecoder().decode<QMWebUnifiedEntity>(*encoded);
    ASSERT_TRUE(again.ok());
    // Compares decoded values, not bytes, so the order in which keys are written does not matter.
    // Equal items must also hash alike.
    EXPECT_EQ(*again, *item);
    EXPECT_EQ(qHash(*again), qHash(*item));
}

TEST(QMWebUnifiedEntity, a_comment_payload_reads_as_the_comment_record)
{
    QMResult<QMWebUnifiedEntity> item = QMJSONDecoder().decode<QMWebUnifiedEntity>(
        QByteArray(R"({"kind":"comment","event":"create","external_id":"C1","journal_id":"J1",)"
                   R"("data":{"id":"C1","journal_id":"J1","entry_id":"E1","author_id":"u1","content":"AQI=",)"
                   R"("created_at":"2024-03-05T07:08:09Z"}})"));
    ASSERT_TRUE(item.ok());
    const std::optional<QMWebEntryComment> comment = item->decodedPayload<QMWebEntryComment>();
    ASSERT_TRUE(comment);
    // "AQI=" is base64 for the two bytes 01 02.
    EXPECT_EQ(comment->encryptedContent, QByteArray("\x01\x02", 2));
    EXPECT_TRUE(comment->creationDate.wrappedValue());

    // With "id" alone the payload is still an object, but no longer a full comment record.
    item->payload = JSONValue::object({ { QStringLiteral("id"), JSONValue::string(QStringLiteral("C1")) } });
    QMSyncLogCapture log;
    EXPECT_FALSE(item->decodedPayload<QMWebEntryComment>());
    // The empty result looks the same as that of an item without a payload; the single log line is
    // what shows that a decode was tried and failed.
    EXPECT_EQ(log.messages().filter(QStringLiteral("UnifiedEntity Decoding Error: ")).size(), 1);
}
