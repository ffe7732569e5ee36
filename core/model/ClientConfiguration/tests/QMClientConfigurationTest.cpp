// Client configuration: internet date-time texts, snake or camel keys, absent and empty lists,
// malformed documents and feature dates.
#include "core/model/ClientConfiguration/QMClientConfiguration.h"

#include "core/foundation/Support/QMISO8601.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <thread>
#include <vector>

using platform::Log;
using testsupport::RecordingLogger;

namespace {

// Exercises the client configuration from its date texts up to the stored document. The first
// tests work on values alone: they decode literal JSON, compare it with hand-built configurations
// and query it at fixed instants or with a fake clock. The later ones use a fixture that clears
// the file and the in-memory copy around each test, since both are shared by the whole process,
// and records log output. Expected dates are written as UTC text without a zone and turned into
// UTC values by the helper below.
QDateTime utcFromText(const char* text)
{
    QDateTime value = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    value.setTimeZone(QTimeZone::utc());
    return value;
}

// A decoding failure is recorded with the JSON text, but the test goes on with a configuration
// whose lists are all absent. This suits inputs that are expected to decode; malformed ones call
// decode() directly.
QMClientConfiguration decodedConfiguration(const char* json)
{
    const QMResult<QMClientConfiguration> result = QMClientConfiguration::decode(QByteArray(json));
    EXPECT_TRUE(result.ok()) << json << " -> " << (result ? "" : qPrintable(result.error().description()));
    return result.valueOr({});
}

// Filters the recorded messages by flag and keeps them in the order they were recorded.
QStringList warningLines(const RecordingLogger& logger)
{
    QStringList lines;
    for (const platform::LogMessage& message : logger.messages()) {
        if (message.flag == 2)
            lines.append(message.message);
    }
    return lines;
}

} // namespace

// The accepted form is a full date, "T", a time with seconds, an optional fraction, and a zone
// given as "Z" or as an offset with a colon. Text before or after it is refused.
TEST(QMInternetDateTime, parses_only_internet_date_time_text)
{
    // The offset is subtracted to reach UTC: 12:30:45+02:00 is 10:30:45, and 00:30:00-01:30 is
    // 02:00:00. Nine fraction digits are cut to milliseconds, .123. February 29 passes in 2024, a
    // leap year, and fails in 2023.
    const struct {
        const char* text;
        const char* expectedUTC; // nullptr: refused
    } cases[] = {
        { "2024-03-01T12:30:45Z", "2024-03-01T12:30:45.000" },
        { "2024-03-01T12:30:45.5Z", "2024-03-01T12:30:45.500" },
        { "2024-03-01T12:30:45.123456789Z", "2024-03-01T12:30:45.123" },
        { "2024-03-01T12:30:45+02:00", "2024-03-01T10:30:45.000" },
        { "2024-03-01T00:30:00-01:30", "2024-03-01T02:00:00.000" },
        { "2024-02-29T23:59:59Z", "2024-02-29T23:59:59.000" },
        { "2023-02-29T00:00:00Z", nullptr },
        { "2024-13-01T00:00:00Z", nullptr },
        { "2024-03-01T24:00:00Z", nullptr },
        { "2024-03-01T12:60:00Z", nullptr },
        { "2024-03-01T12:30:45", nullptr },
        { "2024-03-01 12:30:45Z", nullptr },
        { "2024-03-01T12:30:45+0200", nullptr },
        { "2024-03-01", nullptr },
        { "2024-03-01T12:30:45.Z", nullptr },
        { " 2024-03-01T12:30:45Z", nullptr },
        { "2024-03-01T12:30:45Zjunk", nullptr },
        { "", nullptr },
    };
    for (const auto& c : cases) {
        const std::optional<QDateTime> parsed = QMISO8601Parse(QString::fromLatin1(c.text), QMISO8601InternetDateTime);
        // A refused text has no value to compare, so the row ends here.
        if (!c.expectedUTC) {
            EXPECT_FALSE(parsed.has_value()) << c.text;
            continue;
        }
        // Must be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, utcFromText(c.expectedUTC)) << c.text;
    }
}

// Covers all four lists in one document, so a list decoded into the wrong member would show up in
// the comparison.
TEST(QMClientConfigurationDecoding, reads_every_list_with_snake_or_camel_keys)
{
    // Mixes the date forms on purpose: a fraction, an offset, an explicit null and a missing date.
    // The unknown key holds an object to show that ignored keys may have any shape.
    const QMClientConfiguration configuration = decodedConfiguration(R"({
        "stats": [{"id": "s1", "enabled": true}],
        "action_requests": [{"id": "upload_device_logs", "date": "2024-05-01T08:00:00.250Z"}, {"id": "no_date"}],
        "debug_settings": [{"id": "d1", "enabled": false}],
        "features": [{"id": "create_shared_journal", "date": "2024-01-01T00:00:00+01:00"}, {"id": "f2", "date": null}],
        "unknown_key": {"anything": 1}
    })");
    QMClientConfiguration expected;
    expected.stats = { { QStringLiteral("s1"), true } };
    expected.actionRequests = { { QStringLiteral("upload_device_logs"), utcFromText("2024-05-01T08:00:00.250") },
        { QStringLiteral("no_date"), std::nullopt } };
    expected.debugSettings = { { QStringLiteral("d1"), false } };
    // Midnight on January 1 at +01:00 is 23:00 on December 31 in UTC, hence the change of year.
    expected.features = { { QStringLiteral("create_shared_journal"), utcFromText("2023-12-31T23:00:00") },
        { QStringLiteral("f2"), std::nullopt } };
    EXPECT_EQ(configuration, expected);
    // Equal configurations must hash alike, or a QHash or QSet would fail to find them.
    EXPECT_EQ(qHash(configuration), qHash(expected));

    // Keys that are already camel case have no inner underscore, so the key conversion passes them
    // through unchanged.
    const QMClientConfiguration camel
        = decodedConfiguration(R"({"actionRequests": [{"id": "a"}], "debugSettings": [{"id": "d", "enabled": true}]})");
    ASSERT_TRUE(camel.actionRequests.has_value());
    EXPECT_EQ(camel.actionRequests->size(), 1u);
    ASSERT_TRUE(camel.debugSettings.has_value());
    EXPECT_TRUE(camel.debugSettings->at(0).enabled);
}

// A list has three written forms but two decoded states: missing and null are both absent, while
// [] is present and empty.
TEST(QMClientConfigurationDecoding, missing_and_null_lists_are_absent_and_empty_lists_present)
{
    const QMClientConfiguration none = decodedConfiguration("{}");
    // Each optional is tested for presence, so a list that was present but empty would fail here
    // too.
    EXPECT_FALSE(none.stats || none.actionRequests || none.debugSettings || none.features);

    const QMClientConfiguration nulls
        = decodedConfiguration(R"({"stats": null, "action_requests": null, "debug_settings": null, "features": null})");
    EXPECT_EQ(nulls, none);

    const QMClientConfiguration empty = decodedConfiguration(R"({"features": []})");
    ASSERT_TRUE(empty.features.has_value());
    EXPECT_TRUE(empty.features->empty());
    // Both documents turn every feature off, yet they must not compare equal.
    EXPECT_NE(empty, none);
}

// The error code separates two kinds of failure: a required value that isn't there gives the
// not-found code, and a value of the wrong type or format gives the corrupt code.
TEST(QMClientConfigurationDecoding, any_malformed_part_fails_the_whole_document)
{
    // Each row breaks one rule. "[]" is valid JSON but not an object, "2024-01-01" lacks a time,
    // and a date given as a number is refused even though it could be read as a timestamp. In the
    // row with an empty "features" list, the item in "stats" lacks "enabled", and the good list
    // doesn't save the document.
    const struct {
        const char* json;
        int code;
    } cases[] = {
        { "not json", QMCoderReadCorruptError },
        { "[]", QMCoderReadCorruptError },
        { R"({"features": {"id": "x"}})", QMCoderReadCorruptError },
        { R"({"features": [{"date": "2024-01-01T00:00:00Z"}]})", QMCoderValueNotFoundError },
        { R"({"features": [{"id": 7}]})", QMCoderReadCorruptError },
        { R"({"features": [{"id": "x", "date": "2024-01-01"}]})", QMCoderReadCorruptError },
        { R"({"features": [{"id": "x", "date": 1700000000}]})", QMCoderReadCorruptError },
        { R"({"action_requests": [{"id": "x", "date": "yesterday"}]})", QMCoderReadCorruptError },
        { R"({"features": [], "stats": [{"id": "s"}]})", QMCoderValueNotFoundError },
        { R"({"debug_settings": [{"id": "d", "enabled": 1}]})", QMCoderReadCorruptError },
        { R"({"stats": ["s"]})", QMCoderReadCorruptError },
    };
    for (const auto& c : cases) {
        const QMResult<QMClientConfiguration> result = QMClientConfiguration::decode(QByteArray(c.json));
        // The error is read in the following lines, so the test has to stop here if decoding
        // succeeded.
        ASSERT_FALSE(result.ok()) << c.json;
        EXPECT_EQ(result.error().domain(), QMCocoaErrorDomain) << c.json;
        EXPECT_EQ(result.error().code(), c.code) << c.json;
    }
}

// The comparison is strict, and among items with the same id the first one decides.
TEST(QMClientConfigurationQueries, a_feature_is_on_only_once_its_date_has_passed)
{
    // The two pairs of duplicates hold the same dates in opposite order, so the result depends on
    // position alone.
    const QMClientConfiguration configuration = decodedConfiguration(R"({"features": [
        {"id": "dated", "date": "2024-06-01T10:00:00Z"},
        {"id": "null_date", "date": null},
        {"id": "no_date"},
        {"id": "twice", "date": "2030-01-01T00:00:00Z"},
        {"id": "twice", "date": "2020-01-01T00:00:00Z"},
        {"id": "twice_past_first", "date": "2020-01-01T00:00:00Z"},
        {"id": "twice_past_first", "date": "2030-01-01T00:00:00Z"}
    ]})");
    const QDateTime activation = utcFromText("2024-06-01T10:00:00");
    // At the start of 2025, "twice" is off because its first date is in 2030, although its second
    // has passed; "twice_past_first" is on for the opposite reason. The "dated" rows step around
    // the activation: one second before and the instant itself are off, one millisecond after is
    // on. "DATED" stays off because ids are compared with case.
    const struct {
        const char* id;
        QDateTime now;
        bool enabled;
    } cases[] = {
        { "dated", activation.addSecs(-1), false },
        { "dated", activation, false },
        { "dated", activation.addMSecs(1), true },
        { "dated", activation.addSecs(1), true },
        { "null_date", activation.addYears(50), false },
        { "no_date", activation.addYears(50), false },
        { "twice", utcFromText("2025-01-01T00:00:00"), false },
        { "twice_past_first", utcFromText("2025-01-01T00:00:00"), true },
        { "DATED", activation.addSecs(1), false },
        { "unknown", activation.addSecs(1), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(configuration.isFeatureEnabled(QString::fromLatin1(c.id), c.now), c.enabled)
            << c.id << " at " << qPrintable(c.now.toString(Qt::ISODateWithMs));
    }
    // The one-argument form compares with the real clock.
    EXPECT_TRUE(configuration.isFeatureEnabled(QStringLiteral("dated")));
    // A date far in the future keeps this check independent of the day the test runs.
    EXPECT_FALSE(decodedConfiguration(R"({"features": [{"id": "later", "date": "2999-01-01T00:00:00Z"}]})")
                     .isFeatureEnabled(QStringLiteral("later")));
}

// One decoded configuration is queried throughout and only the clock moves, so a change in the
// answer comes from the clock.
TEST(QMClientConfigurationQueries, a_feature_turns_on_as_the_clock_passes_its_date)
{
    const QMClientConfiguration configuration = decodedConfiguration(R"({"features": [
        {"id": "dated", "date": "2024-06-01T10:00:00Z"},
        {"id": "later", "date": "2024-06-01T10:00:05Z"}
    ]})");
    // Starts one second before the first activation date and six seconds before the second.
    timing_test::FakeClock clock(utcFromText("2024-06-01T09:59:59"));
    // Captures the clock by reference, so each call sees the time it has been moved to.
    const auto enabled = [&](const char* id) { return configuration.isFeatureEnabled(QString::fromLatin1(id), clock); };
    EXPECT_FALSE(enabled("dated"));
    clock.advance(std::chrono::seconds(1)); // exactly the activation date: still off
    EXPECT_FALSE(enabled("dated"));
    // One millisecond past the date is enough, since the comparison needs a strictly earlier date.
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(enabled("dated"));
    EXPECT_FALSE(enabled("later"));
    // The clock now stands at 10:00:05.001, one millisecond past the second date.
    clock.advance(std::chrono::seconds(5));
    EXPECT_TRUE(enabled("later"));
    // A clock set back turns it off again: the date is compared, not remembered.
    clock.setCurrentDate(utcFromText("2024-01-01T00:00:00"));
    EXPECT_FALSE(enabled("dated"));
}

// The query date lies far in the future, so an activation that hasn't come yet can't be the reason
// for the answer. The empty id is tried as well and must match nothing.
TEST(QMClientConfigurationQueries, no_features_list_means_every_feature_off)
{
    for (const char* json : { R"({})", R"({"features": []})", R"({"features": null})" }) {
        const QMClientConfiguration configuration = decodedConfiguration(json);
        for (const char* id : { "create_shared_journal", "faultline_profiling", "" })
            EXPECT_FALSE(configuration.isFeatureEnabled(QString::fromLatin1(id), utcFromText("2999-01-01T00:00:00")))
                << json;
    }
}

TEST(QMClientConfigurationQueries, action_request_dates)
{
    // The second "upload_device_logs" item has the later date, so the test would notice a lookup
    // that took the newest or the last item instead of the first.
    const QMClientConfiguration configuration = decodedConfiguration(R"({"action_requests": [
        {"id": "upload_device_logs", "date": "2024-04-02T03:04:05Z"},
        {"id": "upload_device_logs", "date": "2025-01-01T00:00:00Z"},
        {"id": "undated"}
    ]})");
    EXPECT_EQ(
        configuration.actionRequestDate(QStringLiteral("upload_device_logs")), utcFromText("2024-04-02T03:04:05"));
    // A request without a date and an unknown request give the same empty answer; a caller can't
    // tell them apart through this method.
    EXPECT_EQ(configuration.actionRequestDate(QStringLiteral("undated")), std::nullopt);
    EXPECT_EQ(configuration.actionRequestDate(QStringLiteral("other")), std::nullopt);
    // A document with only action requests reports every feature off.
    EXPECT_FALSE(
        configuration.isFeatureEnabled(QStringLiteral("upload_device_logs"), utcFromText("2999-01-01T00:00:00")));
    // Here the whole list is absent, which must behave like a list without a match.
    EXPECT_EQ(decodedConfiguration("{}").actionRequestDate(QStringLiteral("upload_device_logs")), std::nullopt);
}

// The strings are spelled out because they have to match the ids in the documents; a plain round
// trip would also pass if both directions changed together.
TEST(QMClientConfigurationFeature, identifiers_round_trip)
{
    EXPECT_EQ(QMClientConfigurationFeatureIdentifier(QMClientConfigurationFeature::createSharedJournal),
        QStringLiteral("create_shared_journal"));
    EXPECT_EQ(QMClientConfigurationFeatureIdentifier(QMClientConfigurationFeature::faultlineProfiling),
        QStringLiteral("faultline_profiling"));
    EXPECT_EQ(QMClientConfigurationFeatureFromIdentifier(QStringLiteral("faultline_profiling")),
        QMClientConfigurationFeature::faultlineProfiling);
    // The enumerator's own spelling is not an identifier, and the lookup doesn't convert camel
    // case the way document keys are converted.
    EXPECT_EQ(QMClientConfigurationFeatureFromIdentifier(QStringLiteral("createSharedJournal")), std::nullopt);
}

// Each test starts with no document and no loaded copy.
class QMClientConfigurationStore : public ::testing::Test {
protected:
    // The file is removed as well as the copy, because with the file left in place the next
    // current() would load it again.
    void SetUp() override
    {
        QFile::remove(QMClientConfiguration::documentPath());
        QMClientConfiguration::discardLoadedCopy();
        m_logger = std::make_shared<RecordingLogger>();
        Log::addLogger(m_logger);
    }
    // GoogleTest runs this even after a failed ASSERT, so an aborted test leaves no document, copy
    // or logger behind for the next one.
    void TearDown() override
    {
        Log::removeLogger(m_logger);
        QFile::remove(QMClientConfiguration::documentPath());
        QMClientConfiguration::discardLoadedCopy();
    }
    // Flushes first, so that messages still on their way reach the recorder before it is read.
    QStringList warnings()
    {
        Log::flush();
        return warningLines(*m_logger);
    }

    std::shared_ptr<RecordingLogger> m_logger;
};

// Depends on QUILLMARK_HOME being set for the test process; the document has to lie below that
// directory.
TEST_F(QMClientConfigurationStore, document_lives_in_application_support)
{
    const QString path = QMClientConfiguration::documentPath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Library/Application Support/client_config.json"))) << qPrintable(path);
    EXPECT_TRUE(QFileInfo(path).absolutePath().startsWith(qEnvironmentVariable("QUILLMARK_HOME")));
}

TEST_F(QMClientConfigurationStore, without_a_document_current_is_empty_and_silent_at_every_call)
{
    // Repeated because a load that finds nothing leaves the copy empty: each call goes to the file
    // again and must stay silent again.
    for (int call = 0; call < 3; ++call)
        EXPECT_FALSE(QMClientConfiguration::current().has_value());
    EXPECT_TRUE(warnings().isEmpty()) << qPrintable(warnings().join('\n'));
}

// The file must hold the saved bytes themselves, not a re-encoded form of the decoded value.
TEST_F(QMClientConfigurationStore, saved_bytes_are_kept_exactly_and_the_next_current_reads_them)
{
    const QByteArray first = R"({"features":[{"id":"a","date":"2020-01-01T00:00:00Z"}]})";
    ASSERT_TRUE(QMClientConfiguration::save(first).ok());
    // A failed read gives an empty array, which differs from the saved bytes and so fails the
    // comparison.
    EXPECT_EQ(platform::AtomicFile::read(QMClientConfiguration::documentPath()).valueOr({}), first);
    const std::optional<QMClientConfiguration> loaded = QMClientConfiguration::current();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->isFeatureEnabled(QStringLiteral("a")));

    // The unusual spacing and the final newline would be lost if save() wrote the document out
    // anew from decoded data.
    const QByteArray second = "{ \"features\" : [ {\"id\":\"b\",\"date\":\"2020-01-01T00:00:00Z\"} ] }\n";
    ASSERT_TRUE(QMClientConfiguration::save(second).ok());
    EXPECT_EQ(platform::AtomicFile::read(QMClientConfiguration::documentPath()).valueOr({}), second);
    // The copy was filled with the first document above and isn't discarded by the test. Seeing
    // "b" here shows that save() emptied it.
    const std::optional<QMClientConfiguration> reloaded = QMClientConfiguration::current();
    ASSERT_TRUE(reloaded.has_value());
    EXPECT_FALSE(reloaded->isFeatureEnabled(QStringLiteral("a")));
    EXPECT_TRUE(reloaded->isFeatureEnabled(QStringLiteral("b")));
}

TEST_F(QMClientConfigurationStore, an_undecodable_body_never_replaces_a_good_document)
{
    const QByteArray good = R"({"features":[{"id":"a","date":"2020-01-01T00:00:00Z"}]})";
    ASSERT_TRUE(QMClientConfiguration::save(good).ok());
    // Fills the in-memory copy, so that the loop can check it as well as the file after each
    // refused save.
    ASSERT_TRUE(QMClientConfiguration::current().has_value());

    // Three ways to fail: text that isn't JSON, valid JSON with a date that doesn't parse, and an
    // empty body.
    for (const char* bad : { "<html>502 Bad Gateway</html>", R"({"features":[{"id":"a","date":"soon"}]})", "" }) {
        const QMStatus status = QMClientConfiguration::save(QByteArray(bad));
        ASSERT_FALSE(status.ok()) << bad;
        EXPECT_EQ(status.error().domain(), QMCocoaErrorDomain) << bad;
        // Checks the file first and then, through current(), the copy in memory; a refused save
        // must leave both alone.
        EXPECT_EQ(platform::AtomicFile::read(QMClientConfiguration::documentPath()).valueOr({}), good) << bad;
        const std::optional<QMClientConfiguration> still = QMClientConfiguration::current();
        ASSERT_TRUE(still.has_value()) << bad;
        EXPECT_TRUE(still->isFeatureEnabled(QStringLiteral("a"))) << bad;
    }
    // The good document is still the one on disk.
    QMClientConfiguration::discardLoadedCopy();
    // With the copy gone, this answer has to come from the file.
    EXPECT_TRUE(QMClientConfiguration::current().has_value());
}

TEST_F(QMClientConfigurationStore, an_unreadable_file_warns_and_is_read_again_next_time)
{
    // Written directly to the file because save() would refuse it: "features" must be an array,
    // not a number. Reading the file works and decoding fails, which is the case that logs.
    ASSERT_TRUE(platform::AtomicFile::write(QMClientConfiguration::documentPath(), "{\"features\": 3}").ok());
    EXPECT_FALSE(QMClientConfiguration::current().has_value());
    const QStringList lines = warnings();
    // Exactly one line is expected for the one failed call, and the next line indexes it.
    ASSERT_EQ(lines.size(), 1) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Unable to read client configuration: Error Domain=")))
        << qPrintable(lines[0]);

    // Repaired behind our back: the failed load left the copy empty.
    ASSERT_TRUE(platform::AtomicFile::write(
        QMClientConfiguration::documentPath(), R"({"features":[{"id":"x","date":"2020-01-01T00:00:00Z"}]})")
                    .ok());
    // No discard is needed before this call, since nothing was stored by the failed load.
    const std::optional<QMClientConfiguration> repaired = QMClientConfiguration::current();
    ASSERT_TRUE(repaired.has_value());
    EXPECT_TRUE(repaired->isFeatureEnabled(QStringLiteral("x")));
}

TEST_F(QMClientConfigurationStore, a_loaded_copy_answers_without_the_file)
{
    ASSERT_TRUE(QMClientConfiguration::save(R"({"features":[{"id":"kept","date":"2020-01-01T00:00:00Z"}]})").ok());
    // This load is what fills the copy; after save() alone it would still be empty, and removing
    // the file would leave nothing to answer from.
    ASSERT_TRUE(QMClientConfiguration::current().has_value());
    ASSERT_TRUE(QFile::remove(QMClientConfiguration::documentPath()));
    const std::optional<QMClientConfiguration> cached = QMClientConfiguration::current();
    ASSERT_TRUE(cached.has_value());
    EXPECT_TRUE(cached->isFeatureEnabled(QStringLiteral("kept")));
}

// Several threads ask for the configuration while the copy is empty. Some may load the file and
// others find the copy filled, and all must get an equal value.
TEST_F(QMClientConfigurationStore, concurrent_first_loads_agree)
{
    const QByteArray document = R"({"action_requests":[{"id":"r","date":"2021-02-03T04:05:06Z"}]})";
    // save() leaves the copy empty, so the threads start without a loaded configuration.
    ASSERT_TRUE(QMClientConfiguration::save(document).ok());
    // Sized in advance so that each thread writes its own element; the vector isn't resized while
    // they run, and the writes need no lock.
    std::vector<std::optional<QMClientConfiguration>> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] { results[i] = QMClientConfiguration::current(); });
    // Joining also makes the threads' results visible here before they are compared.
    for (std::thread& thread : threads)
        thread.join();
    // Decoded straight from the bytes, without the file or the copy, to have an independent value
    // to compare with.
    const QMClientConfiguration expected = QMClientConfiguration::decode(document).valueOr({});
    for (const auto& result : results) {
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, expected);
    }
}
