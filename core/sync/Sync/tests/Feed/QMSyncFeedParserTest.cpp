// The feed parser: record lines and payloads, every split point, the 100000-byte wait, long lines,
// leftovers and orphan payloads.
#include "core/sync/Sync/Feed/QMSyncFeedParser.h"
#include "core/model/HTTP/tests/ScopedReplyCap.h"
#include "core/sync/Sync/tests/QMSyncFeedTestSupport.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/sync/WebClient/QMNetwork.h"

#include <gtest/gtest.h>

#include <thread>

using namespace feed_test;
using Records = QMSyncFeedParser::Records;

namespace {

// Four records: an entry whose payload is followed by a line feed, a
// deletion, a record with "contentLength" 0, and an entry whose payload is
// followed directly by the next record line.
QByteArray fixture()
{
    // Covers both ways a payload can end. The line feed after E1 is not part of the announced
    // length and has to be skipped, while the line for cursor 5 begins on the byte right after
    // E4's payload. That last line has no revision at all.
    return entryRecord(1, "E1") + "\n" + deletionRecord(2, "E2")
        + R"({"cursor":3,"revision":{"type":"update","entryId":"E3"},"contentLength":0})"
          "\n"
        + entryRecord(4, "E4") + R"({"cursor":5})" + "\n";
}

// Cursor and entry ID (or "-" without entry) of each record.
QStringList summary(const Records& records)
{
    QStringList lines;
    for (const auto& record : records) {
        // "-" means there is no entry. An entry that lacks an identifier gives an empty string
        // instead, so the two cases stay apart.
        const QString entry = record->revision && record->revision->entry
            ? record->revision->entry->entryID().value_or(QString())
            : QStringLiteral("-");
        lines.append(record->cursorString().value_or(QStringLiteral("none")) + QLatin1Char(':') + entry);
    }
    return lines;
}

// Cursors 2, 3 and 5 all show "-" for different reasons: a deletion, an update that announces 0
// bytes, and a line without a revision.
const QStringList fixtureSummary = { "1:E1", "2:-", "3:-", "4:E4", "5:-" };

// Feeds the chunks in order and then ends the feed, joining what both steps return. Failures are
// recorded with EXPECT, since a function that returns a value cannot use ASSERT, and whatever was
// parsed is still returned for comparison.
Records parseInChunks(QMSyncFeedParser& parser, const QList<QByteArray>& chunks)
{
    Records records;
    for (const QByteArray& chunk : chunks) {
        QMResult<Records> batch = parser.addData(chunk);
        EXPECT_TRUE(batch.ok()) << batch.error().description().toStdString();
        if (batch)
            records += *batch;
    }
    QMResult<Records> rest = parser.finish();
    EXPECT_TRUE(rest.ok()) << rest.error().description().toStdString();
    if (rest)
        records += *rest;
    return records;
}

} // namespace

TEST(QMSyncFeedParser, reads_record_lines_and_their_payloads)
{
    auto decryptor = std::make_shared<FakeDecryptor>();
    QMSyncFeedParser parser(decryptor);
    const Records records = parseInChunks(parser, { fixture() });
    EXPECT_EQ(summary(records), fixtureSummary);
    EXPECT_EQ(decryptor->calls, 2) << "only records with a positive contentLength carry a payload";
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[0]->revision->entry->bodyText(), QStringLiteral("line one\nline two"));
    EXPECT_FALSE(records[2]->revision->entry) << "contentLength 0 carries no entry";
}

TEST(QMSyncFeedParser, every_split_point_gives_the_same_records)
{
    const QByteArray body = fixture();
    // Runs from 0 up to and including the size, so an empty first chunk and an empty second chunk
    // are covered too.
    for (qsizetype split = 0; split <= body.size(); ++split) {
        QMSyncFeedParser parser(std::make_shared<FakeDecryptor>());
        // With the normal threshold the small fixture would wait for finish() as a whole, and the
        // place of the split would make no difference.
        parser.setBatchThreshold(0); // parse every chunk as it comes
        EXPECT_EQ(summary(parseInChunks(parser, { body.left(split), body.mid(split) })), fixtureSummary)
            << "split at " << split;
    }
    // The steps of 7 and 5 sample the pairs of split points to keep the number of runs down. Where
    // both points are equal, the middle chunk is empty.
    for (qsizetype first = 1; first < body.size(); first += 7) {
        for (qsizetype second = first; second <= body.size(); second += 5) {
            QMSyncFeedParser parser(std::make_shared<FakeDecryptor>());
            parser.setBatchThreshold(0);
            EXPECT_EQ(
                summary(parseInChunks(parser, { body.left(first), body.mid(first, second - first), body.mid(second) })),
                fixtureSummary)
                << "split at " << first << " and " << second;
        }
    }
    QMSyncFeedParser parser(std::make_shared<FakeDecryptor>());
    parser.setBatchThreshold(0);
    QList<QByteArray> bytes;
    for (char byte : body)
        bytes.append(QByteArray(1, byte));
    EXPECT_EQ(summary(parseInChunks(parser, bytes)), fixtureSummary) << "byte by byte";
}

TEST(QMSyncFeedParser, parses_only_once_more_than_100000_bytes_wait)
{
    // One record line and a payload padded with spaces so that the body is
    // exactly 100,000 bytes.
    const QByteArray head = R"({"cursor":1,"revision":{"type":"update","entryId":"E1"},"contentLength":)";
    QByteArray payload = entryJSON("E1");
    // The head has 72 bytes, the length five digits, and the closing brace and line feed make 79.
    // That leaves 99,921 bytes for the payload, which does have five digits, as assumed here.
    const qsizetype lineLength = head.size() + QByteArray::number(99999).size() + 2;
    // Spaces after the JSON value are legal whitespace, so the padded payload still parses as the
    // entry.
    payload += QByteArray(QMSyncFeedParser::batchThreshold - lineLength - payload.size(), ' ');
    const QByteArray body = entryRecord(1, "E1", payload);
    ASSERT_EQ(body.size(), QMSyncFeedParser::batchThreshold);

    QMSyncFeedParser parser(std::make_shared<FakeDecryptor>());
    QMResult<Records> first = parser.addData(body);
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(first->isEmpty()) << "100,000 bytes are not parsed yet";
    EXPECT_EQ(parser.bufferedByteCount(), body.size());
    // These 12 bytes have no line feed. They push the buffer past the threshold, so the first
    // record is parsed, but stay behind themselves as an unfinished line.
    QMResult<Records> second = parser.addData(R"({"cursor":2})");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(summary(*second), QStringList { "1:E1" }) << "the 100,001st byte starts a parse";
    EXPECT_EQ(parser.bufferedByteCount(), 12) << "consumed bytes leave the buffer";
    QMResult<Records> rest = parser.finish();
    ASSERT_TRUE(rest.ok());
    EXPECT_TRUE(rest->isEmpty()) << "a last line without line feed is dropped";

    // Under the normal threshold the whole fixture waits, and finish() parses what is there
    // regardless of size.
    QMSyncFeedParser small(std::make_shared<FakeDecryptor>());
    QMResult<Records> none = small.addData(fixture());
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->isEmpty());
    QMResult<Records> all = small.finish();
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(summary(*all), fixtureSummary);
}

TEST(QMSyncFeedParser, a_long_line_in_small_chunks_is_searched_once)
{
    // Well above the threshold, so from the 101st chunk on each addData() starts a parse that
    // finds no line feed until the last chunk.
    const QByteArray padding(400000, ' ');
    const QByteArray line = R"({"cursor":7,"revision":{"type":"delete","entryId":"E7"}})" + padding + "\n";
    QMSyncFeedParser parser(std::make_shared<FakeDecryptor>());
    Records records;
    for (qsizetype at = 0; at < line.size(); at += 1000) {
        QMResult<Records> batch = parser.addData(line.mid(at, 1000));
        ASSERT_TRUE(batch.ok());
        records += *batch;
    }
    EXPECT_EQ(summary(records), QStringList { "7:-" });
    // The line has 400,057 bytes. Searching the buffer from its start each time would add up to
    // many millions, so the parser has to remember how far it has looked.
    EXPECT_LE(parser.searchedByteCount(), line.size());
}

TEST(QMSyncFeedParser, what_is_left_at_the_end_is_dropped)
{
    // Three ways a feed can break off: a line without its line feed, a payload with 6 of 500
    // announced bytes, and a line that announces a payload but is itself unfinished. None may fail
    // the parse or let cursor 9 appear.
    const QList<QByteArray> tails = {
        R"({"cursor":9})",
        R"({"cursor":9,"revision":{"type":"update","entryId":"E9"},"contentLength":500})"
        "\n{\"id\":",
        R"({"cursor":9,"revision":{"type":"update","entryId":"E9"},"contentLength":3})",
    };
    for (const QByteArray& tail : tails) {
        QMSyncFeedParser parser(std::make_shared<FakeDecryptor>());
        EXPECT_EQ(summary(parseInChunks(parser, { fixture(), tail })), fixtureSummary) << tail.toStdString();
    }
}

TEST(QMSyncFeedParser, a_payload_without_revision_is_consumed_and_dropped)
{
    auto decryptor = std::make_shared<FakeDecryptor>();
    QMSyncFeedParser parser(decryptor);
    // The added line feed is counted in the announced length, so the payload is passed over
    // exactly. If it were left in the buffer, its JSON would be read as the next record line.
    const QByteArray stray = entryJSON("X") + "\n";
    const QByteArray body = R"({"cursor":1,"contentLength":)" + QByteArray::number(stray.size()) + "}\n" + stray
        + deletionRecord(2, "E2");
    // The record that announced the payload is dropped with it. A line without a revision that
    // announces nothing is kept, as cursor 5 of the fixture shows.
    EXPECT_EQ(summary(parseInChunks(parser, { body })), QStringList { "2:-" });
    EXPECT_EQ(decryptor->calls, 0);
}

TEST(QMSyncFeedParser, purged_deletions_are_dropped_when_deletes_are_ignored)
{
    QMSyncFeedParser parser(std::make_shared<FakeDecryptor>(), false, true);
    // Just the deletion with cursor 2 is missing. Cursors 3 and 5 have no entry either but stay,
    // so the filter must not go by a missing entry.
    EXPECT_EQ(summary(parseInChunks(parser, { fixture() })), QStringList({ "1:E1", "3:-", "4:E4", "5:-" }));
}

TEST(QMSyncFeedParser, hands_the_encryption_requirement_to_the_crypto_service)
{
    auto decryptor = std::make_shared<FakeDecryptor>();
    QMSyncFeedParser parser(decryptor);
    // Set after construction but before any data arrives, so it holds for the first payload
    // already.
    parser.setRequiresEncryption(true);
    parseInChunks(parser, { entryRecord(1, "E1") });
    EXPECT_TRUE(decryptor->lastRequiresEncryption);
}

// ---- The error rule -------------------------------------------------------

struct FeedErrorCase {
    const char* name;
    QMError error;
    // True if the record is passed over and the feed goes on, false if the parse ends with this
    // error.
    bool skips;
    // The whole text of the log message, including the description of the error where the message
    // quotes it.
    QString message;
};

class QMSyncFeedParserErrorRule : public ::testing::TestWithParam<FeedErrorCase> { };

TEST_P(QMSyncFeedParserErrorRule, skips_or_ends_with_its_warning)
{
    // Has to exist before the call below, which both decides and logs.
    QMSyncLogCapture capture;
    EXPECT_EQ(QMSyncFeedParser::errorSkipsRecord(GetParam().error), GetParam().skips);
    EXPECT_TRUE(capture.logged(GetParam().message)) << capture.messages().join('\n').toStdString();
}

// The error code counts and not just the domain: the two corrupt-data cases share
// QMCocoaErrorDomain, yet one skips the record and the other ends the feed. The names become part
// of the test names, so they have to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, QMSyncFeedParserErrorRule,
    ::testing::Values(FeedErrorCase { "not_decryptable", QMSyncErrorMake(QMSyncError::decryptionFailed), true,
                          "Unable to decrypt an incoming entry. This probably means the wrong key was embedded." },
        FeedErrorCase { "no_embedded_key", QMSyncErrorMake(QMSyncError::noEmbeddedKey), true,
            "No embedded key was found for this entry. There's no way we can decrypt it, so we'll just log about "
            "it and skip this revision." },
        FeedErrorCase { "invalid_signature", QMSyncErrorMake(QMSyncError::invalidSignature), true,
            "Found an incoming entry with an invalid signature. Skipping it; we'll keep reading the rest of the "
            "feed, though." },
        FeedErrorCase { "plain_for_encrypted_journal", QMSyncErrorMake(QMSyncError::contentNotEncrypted), true,
            "Found an incoming entry that is not encrypted although its journal requires encryption. Skipping it; "
            "we'll keep reading the rest of the feed, though." },
        FeedErrorCase { "corrupt_data",
            QMError::withDescription(QMCocoaErrorDomain, QMPropertyListReadCorruptError, QStringLiteral("bad")), true,
            "An entry was in an invalid format. "
                + QMError::withDescription(QMCocoaErrorDomain, QMPropertyListReadCorruptError, QStringLiteral("bad"))
                      .description() },
        FeedErrorCase { "key_not_downloaded", QMSyncErrorMake(QMSyncError::journalKeyNotDownloaded), false,
            "Error parsing the feed: " + QMSyncErrorLocalizedDescription(QMSyncError::journalKeyNotDownloaded) },
        FeedErrorCase { "coder_corrupt",
            QMError::withDescription(QMCocoaErrorDomain, QMCoderReadCorruptError, QStringLiteral("not JSON")), false,
            "Error parsing the feed: not JSON" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QMSyncFeedParser, a_skipped_entry_leaves_the_rest_of_the_feed)
{
    for (const QMSyncError code : { QMSyncError::decryptionFailed, QMSyncError::noEmbeddedKey,
             QMSyncError::invalidSignature, QMSyncError::contentNotEncrypted }) {
        QMSyncFeedParser parser(std::make_shared<FakeDecryptor>());
        // The bad record comes first and has cursor 1 like the fixture's own first record. The
        // result must show "1:E1" once, so a skipped entry leaves no record behind, and its
        // payload must be consumed to the exact byte for the rest to parse.
        const QByteArray body = entryRecord(1, "E1", "fail:" + QByteArray::number(int(code))) + fixture();
        EXPECT_EQ(summary(parseInChunks(parser, { body })), fixtureSummary) << int(code);
    }
}

TEST(QMSyncFeedParser, an_error_outside_the_rule_ends_the_feed_and_sticks)
{
    struct Case {
        const char* name;
        QByteArray badPart;
    };
    // The first three fail in the payload and the last two in the record line; both places have to
    // end the feed in the same way.
    const QList<Case> cases = {
        { "key_not_downloaded", entryRecord(6, "E6", "fail:22") },
        { "not_a_sync_error", entryRecord(6, "E6", "fail:other") },
        { "payload_not_an_entry", entryRecord(6, "E6", "[1]") },
        { "line_not_json", "not json\n" },
        { "line_of_wrong_type",
            R"({"cursor":"six"})"
            "\n" },
    };
    for (const Case& c : cases) {
        QMSyncFeedParser parser(std::make_shared<FakeDecryptor>());
        // Makes the first addData() return the fixture's records at once. Otherwise they would
        // still be waiting when the bad part came and would be lost with the error.
        parser.setBatchThreshold(0);
        QMResult<Records> before = parser.addData(fixture());
        ASSERT_TRUE(before.ok()) << c.name;
        EXPECT_EQ(summary(*before), fixtureSummary) << "records returned earlier stand: " << c.name;
        // The deletion behind the bad part is well formed but must not be reached, for the call
        // returns an error in place of records.
        QMResult<Records> failed = parser.addData(c.badPart + deletionRecord(7, "E7"));
        EXPECT_FALSE(failed.ok()) << c.name;
        EXPECT_FALSE(parser.addData(deletionRecord(8, "E8")).ok()) << "the error sticks: " << c.name;
        EXPECT_FALSE(parser.finish().ok()) << c.name;
    }
}

TEST(QMSyncFeedParser, a_non_sync_payload_error_is_not_logged)
{
    QMSyncLogCapture capture;
    QMSyncFeedParser parser(std::make_shared<FakeDecryptor>());
    // The record is far below the threshold, so addData() just stores it and the failure comes
    // from finish(). The condition holds whichever of the two calls fails.
    EXPECT_FALSE(parser.addData(entryRecord(1, "E1", "fail:other")).ok() && parser.finish().ok());
    for (const QString& message : capture.messages()) {
        EXPECT_FALSE(message.startsWith(QStringLiteral("Error parsing the feed"))) << message.toStdString();
    }
}

TEST(QMSyncFeedParser, mutated_and_truncated_bodies_never_crash)
{
    const QByteArray seed = fixture();
    // Cuts the feed at every length. A cut may give an error or fewer records but not more than
    // the five of the whole fixture.
    for (qsizetype length = 0; length <= seed.size(); ++length) {
        QMSyncFeedParser parser(std::make_shared<FakeDecryptor>());
        if (parser.addData(seed.left(length)).ok()) {
            QMResult<Records> records = parser.finish();
            if (records) {
                EXPECT_LE(records->size(), 5);
            }
        }
    }
    // A fixed start value gives the same 3000 bodies on every run, so a failure can be repeated.
    // The unsigned arithmetic wraps around by definition.
    quint32 state = 2024;
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray mutated = seed;
        for (int flips = 0; flips < 3; ++flips) {
            state = state * 1664525u + 1013904223u;
            // The position comes from the remainder and the new byte from the top eight bits,
            // since the low bits of such a generator repeat after few steps. The three changes may
            // hit the same place.
            mutated[static_cast<qsizetype>(state % static_cast<quint32>(mutated.size()))]
                = static_cast<char>(state >> 24);
        }
        QMSyncFeedParser parser(std::make_shared<FakeDecryptor>());
        parser.setBatchThreshold(0);
        QMResult<Records> records = parser.addData(mutated);
        if (!records || !parser.finish()) {
            ++failures;
            continue;
        }
        for (const auto& record : *records) {
            // Whatever the damage, a record that announces content must not come out without its
            // entry: it is either opened, dropped or ends the parse.
            if (record->announcesContent()) {
                EXPECT_TRUE(record->revision && record->revision->entry) << "a payload always ends in an entry";
            }
        }
    }
    EXPECT_GT(failures, 0) << "mutations must be noticed";
}

TEST(QMSyncFeedParser, a_line_or_payload_past_the_in_memory_cap_ends_the_parse_though_the_feed_may_be_longer)
{
    // Above the batch threshold of 100,000, so that the buffer can grow past the point where
    // parsing starts before the cap applies.
    constexpr qint64 cap = 150000;
    testsupport::ScopedReplyCap scopedCap(cap);
    QByteArray longFeed;
    // Grows past 300,000 bytes in small records. Each parse empties the buffer up to the last
    // unfinished record, so the cap limits what waits and not the length of the feed.
    for (int cursor = 1; longFeed.size() <= 2 * cap; ++cursor)
        longFeed += entryRecord(cursor, "E" + QByteArray::number(cursor));
    // Just the padding: together with the entry's JSON it makes exactly 150,000 bytes, the largest
    // payload that still passes. One more space makes the failing case.
    const QByteArray payloadAtCap = QByteArray(cap - entryJSON("P").size(), ' ');
    const struct {
        const char* name;
        QByteArray body;
        bool fails;
    } cases[] = {
        { "many records, longer than the cap", longFeed, false },
        { "a payload of the cap's size", entryRecord(1, "P", entryJSON("P") + payloadAtCap), false },
        { "a line without an end", QByteArray(cap + 1, ' '), true },
        { "a payload one byte past the cap", entryRecord(1, "P", entryJSON("P") + payloadAtCap + ' '), true },
        { "a payload announced past the cap",
            R"({"cursor":1,"revision":{"type":"update","entryId":"P"},"contentLength":1000000000})"
            "\n",
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMSyncFeedParser parser(std::make_shared<FakeDecryptor>());
        std::optional<QMError> failure;
        Records records;
        // Chunks of 10,000 bytes let the buffer grow step by step, as a download would, and the
        // loop stops at the first error.
        for (qsizetype offset = 0; offset < c.body.size() && !failure; offset += 10000) {
            QMResult<Records> batch = parser.addData(c.body.mid(offset, 10000));
            if (batch)
                records += *batch;
            else
                failure = batch.error();
        }
        // The payload announced with 1,000,000,000 bytes has a body of one short line, which stays
        // below the threshold. Its error therefore comes from finish(), from the announcement
        // alone.
        if (!failure) {
            QMResult<Records> rest = parser.finish();
            if (rest)
                records += *rest;
            else
                failure = rest.error();
        }
        EXPECT_EQ(failure.has_value(), c.fails);
        if (!failure) {
            EXPECT_FALSE(records.isEmpty());
            continue;
        }
        EXPECT_EQ(failure->domain(), NSURLErrorDomain);
        EXPECT_EQ(failure->code(), QMURLErrorDataLengthExceedsMaximum);
        // After the failure the parser holds no bytes, so a parser kept around does not keep up to
        // the cap in memory.
        EXPECT_EQ(parser.bufferedByteCount(), 0) << "what waited is let go";
        EXPECT_FALSE(parser.addData("more").ok()) << "the parse stays ended";
    }
}

// ---- Payloads opened side by side ------------------------------------------

// A decryptor that opens concurrently gets the same records, the same skips
// and the same ending error as one that opens one payload after the other,
// whatever the batches.
TEST(QMSyncFeedParser, payloads_opened_side_by_side_come_out_as_one_by_one)
{
    const QByteArray skipped = entryRecord(10, "S1", "fail:" + QByteArray::number(int(QMSyncError::decryptionFailed)));
    // An error that ends the feed, unlike the one above, which skips its record.
    const QByteArray ending = entryRecord(11, "K1", "fail:22");
    struct Case {
        const char* name;
        QByteArray body;
        bool ignoreDeletes;
    };
    // The fifth case has two errors in one body. A parser that reads all lines before it opens the
    // payloads meets the bad line first, but has to report the payload's error, because that comes
    // first in the feed.
    const Case cases[] = {
        { "plain feed", fixture() + fixture(), false },
        { "skipped entries between others", entryRecord(1, "E1") + skipped + entryRecord(2, "E2") + skipped, false },
        { "purged deletions left out", fixture() + skipped + fixture(), true },
        { "an ending error after good entries", fixture() + ending + entryRecord(12, "E12"), false },
        { "an ending payload before a bad line", fixture() + ending + "not json\n" + fixture(), false },
        { "a bad line after a skip", skipped + entryRecord(1, "E1") + "not json\n", false },
        { "an entry that is no entry", entryRecord(1, "E1") + entryRecord(2, "E2", "[1]"), false },
    };
    for (const Case& c : cases) {
        // With 0 each chunk is parsed as it comes. With the normal threshold these short bodies
        // wait, and finish() parses them as one batch.
        for (const qsizetype threshold : { qsizetype(0), QMSyncFeedParser::batchThreshold }) {
            SCOPED_TRACE(std::string(c.name) + (threshold ? ", one batch" : ", a batch per chunk"));
            // Index 0 holds the outcome of opening one by one, which is the measure for index 1.
            QStringList outcomes[2];
            for (const bool concurrent : { false, true }) {
                QMSyncFeedParser parser(std::make_shared<FakeDecryptor>(concurrent), false, c.ignoreDeletes);
                parser.setBatchThreshold(threshold);
                QStringList& outcome = outcomes[concurrent ? 1 : 0];
                // The body in three chunks, then the end.
                const qsizetype third = c.body.size() / 3;
                // The last chunk takes the remainder of the division too: 100 bytes would be cut
                // into 33, 33 and 34.
                for (const QByteArray& chunk :
                    { c.body.left(third), c.body.mid(third, third), c.body.mid(2 * third) }) {
                    // An error sticks, so each later call adds its code again. The two lists
                    // therefore also agree on which call failed first, not just on the error.
                    const QMResult<Records> batch = parser.addData(chunk);
                    outcome += batch ? summary(*batch)
                                     : QStringList { QStringLiteral("error %1").arg(batch.error().code()) };
                }
                const QMResult<Records> rest = parser.finish();
                outcome += rest ? summary(*rest) : QStringList { QStringLiteral("error %1").arg(rest.error().code()) };
            }
            EXPECT_EQ(outcomes[1], outcomes[0]);
        }
    }
}

TEST(QMSyncFeedParser, a_decryptor_that_opens_concurrently_opens_one_parse_on_several_threads)
{
    // The standard lets this return 0 when the number is unknown, and the test is then skipped as
    // well.
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core";
    auto decryptor = std::make_shared<FakeDecryptor>(true);
    QMSyncFeedParser parser(decryptor);
    // The body is below the threshold, so both payloads fall into the one parse that finish()
    // starts. The deletion between them needs no opening but has to keep its place in the result.
    const QByteArray body = entryRecord(1, "M1", "meet:" + entryJSON("M1")) + deletionRecord(2, "D2")
        + entryRecord(3, "M3", "meet:" + entryJSON("M3"));
    EXPECT_EQ(summary(parseInChunks(parser, { body })), QStringList({ "1:M1", "2:-", "3:M3" }));
    EXPECT_EQ(decryptor->calls, 2);
}
