// Feed records read strictly and encoded in order, and entry revision dates needing the fixed
// pattern.
#include "core/sync/WebRecords/Entries/QMWebEntryFeed.h"
#include "core/sync/Sync/tests/Web/QMWebEntryTestSupport.h"

#include <gtest/gtest.h>

using namespace entrysync;

// ---- Feed record ----------------------------------------------------------

struct QMWebFeedRecordCase {
    // Becomes the suffix of the generated test name, so it has to be unique in the list and may
    // not contain spaces or punctuation.
    const char* name;
    const char* json;
    bool fails;
    // Left empty in the failing rows, where there is no record to look at.
    std::function<bool(const QMWebFeedRecordV2&)> check;
};

class QMWebFeedRecordDecodeTest : public ::testing::TestWithParam<QMWebFeedRecordCase> { };

TEST_P(QMWebFeedRecordDecodeTest, reads_strictly)
{
    const QMWebFeedRecordCase& c = GetParam();
    QMResult<QMWebFeedRecordV2> record = decoded<QMWebFeedRecordV2>(c.json);
    // Both sides are "failed" flags, so a row that unexpectedly decodes is reported just like one
    // that unexpectedly fails.
    ASSERT_EQ(!record.ok(), c.fails) << c.json;
    // The test for an empty function comes first because calling an empty std::function throws.
    if (record && c.check) {
        EXPECT_TRUE(c.check(*record)) << c.json;
    }
}

// Strict means that a value of the wrong type fails the whole record, while null counts as absent.
// A cursor must be a whole number in the signed 64-bit range: 1.5 is refused instead of truncated,
// and 9223372036854775808 is one more than the largest value, 9223372036854775807. Negative
// cursors are accepted.
INSTANTIATE_TEST_SUITE_P(Cases, QMWebFeedRecordDecodeTest,
    ::testing::Values(QMWebFeedRecordCase { "cursor_only", R"({"cursor":17})", false,
                          [](const QMWebFeedRecordV2& r) {
                              return r.cursor == 17 && r.cursorString() == QStringLiteral("17") && !r.revision
                                  && !r.contentLength && !r.encrypted;
                          } },
        QMWebFeedRecordCase { "negative_cursor", R"({"cursor":-5})", false,
            [](const QMWebFeedRecordV2& r) { return r.cursorString() == QStringLiteral("-5"); } },
        QMWebFeedRecordCase { "cursor_text", R"({"cursor":"17"})", true, {} },
        QMWebFeedRecordCase { "cursor_fraction", R"({"cursor":1.5})", true, {} },
        QMWebFeedRecordCase { "cursor_out_of_range", R"({"cursor":9223372036854775808})", true, {} },
        QMWebFeedRecordCase { "encrypted_number", R"({"encrypted":1})", true, {} },
        QMWebFeedRecordCase { "nulls_absent", R"({"revision":null,"contentLength":null})", false,
            [](const QMWebFeedRecordV2& r) { return !r.revision && !r.contentLength && !r.cursor; } },
        QMWebFeedRecordCase { "bad_revision", R"({"revision":{"type":"x"}})", true, {} },
        QMWebFeedRecordCase { "not_object", R"([])", true, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QMWebFeedRecordTest, encodes_present_fields_in_order)
{
    QMWebFeedRecordV2 record;
    record.cursor = 17;
    // A failed encoding becomes an empty array here, which cannot match the expected text.
    EXPECT_EQ(QMJSONEncoder::basaltRecordEncoder().encode(record).valueOr({}), QByteArray(R"({"cursor":17})"));
    record.revision = std::make_shared<QMWebRevision>();
    record.revision->type = RevisionType::create;
    // Zero and false are deliberate: the fields have to be written because they are set, whatever
    // their value.
    record.contentLength = 0;
    record.encrypted = false;
    // Compared as text because the order counts. The revision comes first although the cursor was
    // set before it, so the order belongs to the encoder and not to the assignments.
    EXPECT_EQ(QMJSONEncoder::basaltRecordEncoder().encode(record).valueOr({}),
        QByteArray(R"({"revision":{"type":"create"},"cursor":17,"contentLength":0,"encrypted":false})"));
}

// ---- Revision list --------------------------------------------------------

TEST(QMWebEntryRevisionTest, date_needs_the_fixed_pattern)
{
    QMResult<QMWebEntryRevision> exact
        = decoded<QMWebEntryRevision>(R"({"id":"r1","date":"2023-11-14T22:13:20.123+0000"})");
    ASSERT_TRUE(exact.ok());
    EXPECT_EQ(exact->id, QStringLiteral("r1"));
    ASSERT_TRUE(exact->date());
    EXPECT_EQ(exact->date()->toMSecsSinceEpoch(), 1700000000123);
    EXPECT_TRUE(exact->readableDate());

    // The same instant written with another offset: 16:43:20 plus 5 hours 30 minutes is 22:13:20
    // UTC, so the milliseconds must match those above.
    QMResult<QMWebEntryRevision> offset
        = decoded<QMWebEntryRevision>(R"({"id":"r2","date":"2023-11-14T16:43:20.123-0530"})");
    ASSERT_TRUE(offset.ok());
    ASSERT_TRUE(offset->date());
    EXPECT_EQ(offset->date()->toMSecsSinceEpoch(), 1700000000123);

    // A valid ISO date, but without milliseconds and with Z in place of a numeric offset. The
    // record still decodes; the mismatch shows later, as an empty date().
    QMResult<QMWebEntryRevision> noFraction
        = decoded<QMWebEntryRevision>(R"({"id":"r1","date":"2023-11-14T22:13:20Z"})");
    ASSERT_TRUE(noFraction.ok());
    EXPECT_FALSE(noFraction->date());
    EXPECT_FALSE(noFraction->readableDate());

    // Both id and date are required under exactly these keys, so dateString does not stand in for
    // date.
    EXPECT_FALSE(decoded<QMWebEntryRevision>(R"({"id":"r1","dateString":"2023-11-14T22:13:20.123+0000"})").ok());
    EXPECT_FALSE(decoded<QMWebEntryRevision>(R"({"date":"x"})").ok());
    // One bad element, here a numeric id, fails the whole list instead of being dropped.
    EXPECT_FALSE((decoded<QList<QMWebEntryRevision>>(R"([{"id":"a","date":"x"},{"id":5,"date":"y"}])").ok()));
    // The date text is not examined while decoding, so even "x" passes.
    EXPECT_TRUE((decoded<QList<QMWebEntryRevision>>(R"([{"id":"a","date":"x"}])").ok()));
}
