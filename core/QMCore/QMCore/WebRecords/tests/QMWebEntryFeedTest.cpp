/*
 * Tests the entry feed from single records up to the framed stream. Case tables and small tests
 * fix which JSON a feed record or a revision accepts and how a record is written. The stream tests
 * share feedTestStream and push it through QMWebEntryFeedParser whole, byte by byte, with
 * substitute content decoders, cut short and mutated. The parser is fed with append, closed with
 * finish and emptied with takeRecords, while parse takes a whole stream in one call.
 */
#include "QMCore/WebRecords/QMWebEntryFeed.h"
#include "QMCore/WebRecords/tests/QMWebEntryTestSupport.h"

#include <gtest/gtest.h>

using namespace entrysync;

// ---- Feed record ----------------------------------------------------------

struct QMWebFeedRecordCase {
    const char* name;
    const char* json;
    // Whether decoding must fail; the cases that set it leave check empty.
    bool fails;
    std::function<bool(const QMWebFeedRecordV2&)> check;
};

class QMWebFeedRecordDecodeTest : public ::testing::TestWithParam<QMWebFeedRecordCase> { };

TEST_P(QMWebFeedRecordDecodeTest, reads_strictly)
{
    const QMWebFeedRecordCase& c = GetParam();
    QMResult<QMWebFeedRecordV2> record = decoded<QMWebFeedRecordV2>(c.json);
    // Stops the test on an unexpected outcome, so the check below runs only after a decode that
    // was meant to succeed.
    ASSERT_EQ(!record.ok(), c.fails) << c.json;
    if (record && c.check) {
        EXPECT_TRUE(c.check(*record)) << c.json;
    }
}

// The out-of-range cursor is one above the largest signed 64-bit value and must fail, not wrap.
// Null counts as absent, but a revision that is present with the type "x" fails the whole record,
// and the number 1 does not pass for true.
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
    EXPECT_EQ(QMJSONEncoder::basaltRecordEncoder().encode(record).valueOr({}), QByteArray(R"({"cursor":17})"));
    record.revision = std::make_shared<QMWebRevision>();
    record.revision->type = RevisionType::create;
    // Zero and false are set values and must be written, while unset fields are left out. The
    // revision comes before the cursor in the expected text although it was assigned later, so the
    // record fixes the order.
    record.contentLength = 0;
    record.encrypted = false;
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

    // 16:43:20 at -0530 is 22:13:20 UTC, so this text must give the same instant as the one above.
    QMResult<QMWebEntryRevision> offset
        = decoded<QMWebEntryRevision>(R"({"id":"r2","date":"2023-11-14T16:43:20.123-0530"})");
    ASSERT_TRUE(offset.ok());
    ASSERT_TRUE(offset->date());
    EXPECT_EQ(offset->date()->toMSecsSinceEpoch(), 1700000000123);

    // A date off the pattern, here without milliseconds and with Z for the zone, does not fail the
    // record: it decodes, and just its parsed date is absent.
    QMResult<QMWebEntryRevision> noFraction
        = decoded<QMWebEntryRevision>(R"({"id":"r1","date":"2023-11-14T22:13:20Z"})");
    ASSERT_TRUE(noFraction.ok());
    EXPECT_FALSE(noFraction->date());
    EXPECT_FALSE(noFraction->readableDate());

    // The JSON key is "date", so "dateString" does not stand in for it, and a missing id fails as
    // well.
    EXPECT_FALSE(decoded<QMWebEntryRevision>(R"({"id":"r1","dateString":"2023-11-14T22:13:20.123+0000"})").ok());
    EXPECT_FALSE(decoded<QMWebEntryRevision>(R"({"date":"x"})").ok());
    // One bad element, the numeric id 5, fails the whole list.
    EXPECT_FALSE((decoded<QList<QMWebEntryRevision>>(R"([{"id":"a","date":"x"},{"id":5,"date":"y"}])").ok()));
    EXPECT_TRUE((decoded<QList<QMWebEntryRevision>>(R"([{"id":"a","date":"x"}])").ok()));
}

// ---- Stream framing ---------------------------------------------------------

namespace {

// In this raw string \n is a backslash and an n, a JSON escape. The content thus holds no line
// feed byte, and the line break appears only once the body is decoded.
const QByteArray feedTestEntryContent(R"({"id":"E1","body":"line one\nline two"})");

QByteArray feedTestStream()
{
    QByteArray bytes;
    // The length is computed from the content, so the two stay in step when the text is edited. It
    // leaves out the line feed that follows the content.
    bytes += R"({"cursor":1,"revision":{"type":"update","entryId":"E1"},"contentLength":)"
        + QByteArray::number(feedTestEntryContent.size()) + "}\n";
    bytes += feedTestEntryContent;
    bytes += "\n"; // an empty line after the content
    // The purged delete, which the stream test expects to lose when it asks for no deletions.
    bytes += R"({"cursor":2,"revision":{"type":"delete","entryId":"E2","purgeCompleted":1700000000000}})"
             "\n";
    bytes += R"({"cursor":3,"revision":{"type":"update","entryId":"E3"},"contentLength":0})"
             "\n";
    // A negative length must be read like no content at all, so the parser may not wait for bytes
    // after this line.
    bytes += R"({"cursor":4,"contentLength":-2})"
             "\n";
    return bytes;
}

} // namespace

TEST(QMWebEntryFeedParserTest, reads_records_and_their_content)
{
    QMResult<QList<std::shared_ptr<QMWebFeedRecordV2>>> records = QMWebEntryFeedParser::parse(feedTestStream());
    ASSERT_TRUE(records.ok()) << records.error().description().toStdString();
    ASSERT_EQ(records->size(), 4);
    const auto& first = records->at(0);
    ASSERT_TRUE(first->revision);
    ASSERT_TRUE(first->revision->entry);
    EXPECT_EQ(first->revision->entry->bodyText(), QStringLiteral("line one\nline two"));
    EXPECT_FALSE(records->at(2)->revision->entry) << "contentLength 0 carries no content";
    EXPECT_EQ(records->at(3)->cursorString(), QStringLiteral("4"));

    // The empty braces stand for no decoder of the test's own, and true leaves out purged deletes:
    // of the four records, the one with cursor 2 goes.
    QMResult<QList<std::shared_ptr<QMWebFeedRecordV2>>> withoutDeletions
        = QMWebEntryFeedParser::parse(feedTestStream(), {}, true);
    ASSERT_TRUE(withoutDeletions.ok());
    EXPECT_EQ(withoutDeletions->size(), 3) << "a purged delete is dropped";
}

TEST(QMWebEntryFeedParserTest, byte_by_byte_equals_all_at_once)
{
    QMWebEntryFeedParser parser;
    QList<std::shared_ptr<QMWebFeedRecordV2>> records;
    const QByteArray bytes = feedTestStream();
    // One-byte pieces split the stream at every position, inside lines as well as inside the
    // content, so the parser has to keep its state between calls. Taking records after each byte
    // also shows that a record is handed out once; repeats would push the total above 4.
    for (char byte : bytes) {
        ASSERT_TRUE(parser.append(QByteArray(1, byte)).ok());
        records += parser.takeRecords();
    }
    ASSERT_TRUE(parser.finish().ok());
    records += parser.takeRecords();
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records.first()->revision->entry->entryID(), QStringLiteral("E1"));
}

TEST(QMWebEntryFeedParserTest, content_goes_through_the_given_decoder)
{
    // One call is expected, because only the first record has content; the others have no length,
    // 0 and -2.
    int calls = 0;
    auto decoder = [&](const QByteArray& content) -> QMResult<QMWebEntry> {
        ++calls;
        // The decoder must get exactly the announced bytes, without the surrounding line feeds.
        EXPECT_EQ(content, feedTestEntryContent);
        QMWebEntry entry;
        entry.id = QStringLiteral("decrypted");
        return entry;
    };
    QMResult<QList<std::shared_ptr<QMWebFeedRecordV2>>> records
        = QMWebEntryFeedParser::parse(feedTestStream(), decoder);
    ASSERT_TRUE(records.ok());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(records->first()->revision->entry->entryID(), QStringLiteral("decrypted"));
}

TEST(QMWebEntryFeedParserTest, content_the_handler_skips_drops_only_its_record)
{
    auto undecryptable = [](const QByteArray&) -> QMResult<QMWebEntry> {
        return QMError::withDescription(QStringLiteral("test"), 3, QStringLiteral("no key"));
    };
    QMWebEntryFeedParser parser(undecryptable);
    QList<QMError> skipped;
    // The handler's answer decides what a content failure does: true drops the record and reading
    // goes on, false lets the failure end the stream, as the strict parser below shows.
    parser.setContentFailureHandler([&](const QMError& error) {
        skipped.append(error);
        return true;
    });
    ASSERT_TRUE(parser.append(feedTestStream()).ok());
    ASSERT_TRUE(parser.finish().ok());
    const QList<std::shared_ptr<QMWebFeedRecordV2>> records = parser.takeRecords();
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped.first().code(), 3);
    ASSERT_EQ(records.size(), 3) << "the record whose content failed is dropped";
    // The record with cursor 1 carried the content, so the list now starts at cursor 2.
    EXPECT_EQ(records.first()->cursor, 2);

    QMWebEntryFeedParser strict(undecryptable);
    strict.setContentFailureHandler([](const QMError&) { return false; });
    EXPECT_FALSE(strict.append(feedTestStream()).ok());
}

struct QMWebEntryFeedBrokenCase {
    const char* name;
    QByteArray bytes;
};

class QMWebEntryFeedBrokenTest : public ::testing::TestWithParam<QMWebEntryFeedBrokenCase> { };

// A broken stream may fail in append or only in finish, when content is still owed, so finish is
// called only if append succeeded. The line appended afterwards is valid by itself and must still
// be refused.
TEST_P(QMWebEntryFeedBrokenTest, ends_with_an_error)
{
    QMWebEntryFeedParser parser;
    QMStatus status = parser.append(GetParam().bytes);
    if (status)
        status = parser.finish();
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(parser
                     .append(QByteArray(R"({"cursor":9})"
                                        "\n"))
                     .ok())
        << "the error sticks";
}

// The cut-short case announces 50 bytes and supplies 2. "[1]" does have the announced 3 bytes and
// is valid JSON, but it is an array, not an entry. The last case ends without a line feed, so its
// announcement is read at the end of the stream, with 3 bytes still owed.
INSTANTIATE_TEST_SUITE_P(Cases, QMWebEntryFeedBrokenTest,
    ::testing::Values(QMWebEntryFeedBrokenCase { "bad_line", QByteArray("{\"cursor\":1}\nnot json\n") },
        QMWebEntryFeedBrokenCase { "content_cut_short",
            QByteArray(R"({"revision":{"type":"update"},"contentLength":50})"
                       "\n{}") },
        QMWebEntryFeedBrokenCase { "content_without_revision",
            QByteArray(R"({"contentLength":2})"
                       "\n{}") },
        QMWebEntryFeedBrokenCase { "content_not_an_entry",
            QByteArray(R"({"revision":{"type":"update"},"contentLength":3})"
                       "\n[1]") },
        QMWebEntryFeedBrokenCase {
            "last_line_announces_content", QByteArray(R"({"revision":{"type":"update"},"contentLength":3})") }),
    [](const auto& info) { return std::string(info.param.name); });

// The end of the input has to close the line in place of the missing line feed.
TEST(QMWebEntryFeedParserTest, a_last_line_without_line_feed_is_read)
{
    QMResult<QList<std::shared_ptr<QMWebFeedRecordV2>>> records
        = QMWebEntryFeedParser::parse(QByteArray(R"({"cursor":8})"));
    ASSERT_TRUE(records.ok());
    ASSERT_EQ(records->size(), 1);
    EXPECT_EQ(records->first()->cursor, 8);
}

TEST(QMWebEntryFeedFuzzTest, mutated_and_truncated_streams_never_crash)
{
    const QByteArray seed = feedTestStream();
    // Tries every cut from 0 bytes to the full stream. A cut may fail or succeed depending on
    // where it falls, so the test asks only that a success yields no more than the four records of
    // the seed.
    for (qsizetype length = 0; length <= seed.size(); ++length) {
        QMResult<QList<std::shared_ptr<QMWebFeedRecordV2>>> records = QMWebEntryFeedParser::parse(seed.left(length));
        if (records) {
            EXPECT_LE(records->size(), 4);
        }
    }
    // The fixed start value and unsigned arithmetic, which wraps at 32 bits, give the same
    // mutations on every run, so a failure can be repeated.
    quint32 state = 2024;
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray mutated = seed;
        // At most three bytes change, since a position can come up twice or receive the byte it
        // already had. The position comes from the state modulo the size, the new byte from the
        // top eight bits.
        for (int flips = 0; flips < 3; ++flips) {
            state = state * 1664525u + 1013904223u;
            mutated[static_cast<qsizetype>(state % static_cast<quint32>(mutated.size()))]
                = static_cast<char>(state >> 24);
        }
        QMResult<QList<std::shared_ptr<QMWebFeedRecordV2>>> records = QMWebEntryFeedParser::parse(mutated);
        // Some mutations still leave a readable stream. Those results must keep the rule that
        // content comes only with a revision.
        if (!records)
            ++failures;
        else
            for (const auto& record : *records)
                if (record->announcesContent()) {
                    EXPECT_TRUE(record->revision) << "content always comes with a revision";
                }
    }
    EXPECT_GT(failures, 0) << "mutations must be noticed";
}
