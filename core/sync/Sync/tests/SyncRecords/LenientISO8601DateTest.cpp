// Lenient fields: mismatches, logging, absent values, equality and paths; and internet date-times
// with and without fractions.
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"

#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

namespace qm_lenient_iso_test {

// A nested record that mixes both kinds of field: ignore is lenient and stepCount is strict. A
// wrong type in ignore costs just that field, while a wrong type in stepCount fails the whole
// object, and it is then up to the enclosing field to absorb this. EntryLike below holds it in a
// Lenient field for that purpose.
struct StepsLike {
    static constexpr const char* jsonTypeName = "StepsLike";
    Lenient<bool> ignore;
    qint64 stepCount = 0;
    void decodeJSON(QMJSONKeyedDecoder& c)
    {
        c.decode("ignore", ignore);
        c.decode("stepCount", stepCount);
    }
    void encodeJSON(QMJSONKeyedEncoder& c) const
    {
        c.encode("ignore", ignore);
        c.encode("stepCount", stepCount);
    }
    bool operator==(const StepsLike&) const = default;
};

// The record that most Lenient tests decode. uuid is strict, and the other fields cover the kinds
// of value that Lenient wraps: a flag, a number, a date, bytes, a nested record and a list.
struct EntryLike {
    QString uuid;
    Lenient<bool> starred;
    Lenient<qint64> count;
    Lenient<QDateTime> date;
    Lenient<QByteArray> digest;
    Lenient<StepsLike> steps;
    Lenient<QList<QString>> tags;
    void decodeJSON(QMJSONKeyedDecoder& c)
    {
        c.decode("uuid", uuid);
        c.decode("starred", starred);
        c.decode("count", count);
        c.decode("date", date);
        c.decode("digest", digest);
        c.decode("steps", steps);
        c.decode("tags", tags);
    }
    // The exact texts expected by absent_values_are_left_out_never_null have their keys in the
    // order of these calls.
    void encodeJSON(QMJSONKeyedEncoder& c) const
    {
        c.encode("uuid", uuid);
        c.encode("starred", starred);
        c.encode("count", count);
        c.encode("date", date);
        c.encode("digest", digest);
        c.encode("steps", steps);
        c.encode("tags", tags);
    }
};

// What decoding may do with a field: deliver a value, leave it absent in silence, leave it absent
// with a debug line, or refuse the whole record.
enum class Outcome { present, absentQuietly, absentWithLine, recordFails };

// Each case decodes a record that spoils or omits one field, then checks whether the record
// survived, whether the field has a value and what was logged. The other fields are simply
// missing, which must neither fail nor log anything.
TEST(Lenient, fields_absorb_only_type_mismatches_and_missing_values)
{
    // The line runs between a wrong type and a bad value of the right type. "3" for count is a
    // string, so it is absorbed; 1.5 and 18446744073709551615 are numbers that don't fit a qint64,
    // so the record fails. Inside steps, a missing stepCount also fails the record, whereas a null
    // one counts as a mismatch and is absorbed. The list shows the deepest path: the 2 in ["a",2]
    // is reported at tags[1].
    const struct {
        const char* json;
        const char* field;
        Outcome outcome;
        const char* line;
    } cases[] = {
        { R"({"uuid":"u","starred":true})", "starred", Outcome::present, nullptr },
        { R"({"uuid":"u"})", "starred", Outcome::absentQuietly, nullptr },
        { R"({"uuid":"u","starred":null})", "starred", Outcome::absentQuietly, nullptr },
        { R"({"uuid":"u","starred":"yes"})", "starred", Outcome::absentWithLine, "Expected Bool at path [starred]: " },
        { R"({"uuid":"u","starred":1})", "starred", Outcome::absentWithLine, "Expected Bool at path [starred]: " },
        { R"({"uuid":"u","starred":"true"})", "starred", Outcome::absentWithLine, "Expected Bool at path [starred]: " },
        { R"({"uuid":"u","count":1.5})", "count", Outcome::recordFails, nullptr },
        { R"({"uuid":"u","count":18446744073709551615})", "count", Outcome::recordFails, nullptr },
        { R"({"uuid":"u","count":"3"})", "count", Outcome::absentWithLine, "Expected Int at path [count]: " },
        { R"({"uuid":"u","date":"2023-11-14T22:13:20Z"})", "date", Outcome::absentWithLine,
            "Expected Date at path [date]: " },
        { R"({"uuid":"u","date":1700000000123})", "date", Outcome::present, nullptr },
        { R"({"uuid":"u","digest":"%%%="})", "digest", Outcome::recordFails, nullptr },
        { R"({"uuid":"u","steps":{"ignore":true}})", "steps", Outcome::recordFails, nullptr },
        { R"({"uuid":"u","steps":{"stepCount":"120"}})", "steps", Outcome::absentWithLine,
            "Expected Int at path [steps.stepCount]: " },
        { R"({"uuid":"u","steps":{"stepCount":null}})", "steps", Outcome::absentWithLine,
            "Expected Int at path [steps.stepCount]: " },
        { R"({"uuid":"u","steps":[]})", "steps", Outcome::absentWithLine, "Expected Dictionary at path [steps]: " },
        { R"({"uuid":"u","steps":{"stepCount":120,"ignore":"yes"}})", "steps", Outcome::present, nullptr },
        { R"({"uuid":"u","tags":["a",2]})", "tags", Outcome::absentWithLine, "Expected String at path [tags[1]]: " },
    };
    for (const auto& c : cases) {
        // true turns sync logging on for the capture. Without it no lines would be written and the
        // absentWithLine cases would fail.
        QMSyncLogCapture capture(true);
        QMResult<EntryLike> entry = QMJSONFromBasaltData<EntryLike>(QByteArray(c.json));
        // A failed record has no fields to look at, so the case ends here.
        if (c.outcome == Outcome::recordFails) {
            EXPECT_FALSE(entry.ok()) << c.json;
            continue;
        }
        ASSERT_TRUE(entry.ok()) << c.json << " " << entry.error().description().toStdString();
        EXPECT_EQ(entry->uuid, QStringLiteral("u"));
        const QString field = QString::fromUtf8(c.field);
        // The last branch stands for tags. digest has no branch because its one case fails the
        // record and never gets this far; a digest case that decodes would need its own.
        const bool present = field == QLatin1String("starred") ? entry->starred.hasValue()
            : field == QLatin1String("count")                  ? entry->count.hasValue()
            : field == QLatin1String("date")                   ? entry->date.hasValue()
            : field == QLatin1String("steps")                  ? entry->steps.hasValue()
                                                               : entry->tags.hasValue();
        EXPECT_EQ(present, c.outcome == Outcome::present) << c.json;
        const auto messages = capture.syncMessages();
        // The nested lenient "ignore" of a present steps object writes its
        // own line.
        if (c.outcome == Outcome::absentWithLine) {
            // An assertion rather than an expectation, because the lines below read messages[0].
            ASSERT_EQ(messages.size(), 1u) << c.json;
            EXPECT_EQ(messages[0].flag, QMLogFlagDebug);
            EXPECT_TRUE(messages[0].message.startsWith(QString::fromUtf8(c.line))) << messages[0].message.toStdString();
            // The message must go on after the expected beginning, so that the line gives a reason
            // as well as the path.
            EXPECT_GT(messages[0].message.size(), static_cast<qsizetype>(strlen(c.line)));
        } else if (c.outcome == Outcome::absentQuietly) {
            EXPECT_TRUE(messages.empty()) << c.json;
        }
    }
}

// Logging affects the line alone: the mismatched flag is still absorbed and the record still
// decodes.
TEST(Lenient, nothing_is_logged_while_sync_logging_is_off)
{
    QMSyncLogCapture capture(false);
    QMResult<EntryLike> entry = QMJSONFromBasaltData<EntryLike>(QByteArray(R"({"uuid":"u","starred":"yes"})"));
    ASSERT_TRUE(entry.ok());
    EXPECT_FALSE(entry->starred.hasValue());
    EXPECT_TRUE(capture.syncMessages().empty());
}

// Encodes the record first with no lenient values and then with two of them. An absent field loses
// its key altogether, in the nested record too.
TEST(Lenient, absent_values_are_left_out_never_null)
{
    EntryLike entry;
    entry.uuid = QStringLiteral("u");
    QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoder().encode(entry);
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(*encoded, QByteArray(R"({"uuid":"u"})"));

    // false is a value and has to be written. It must not be treated like an absent flag.
    entry.starred = false;
    // ignore is absent and stepCount is 5, so the nested object is written as {"stepCount":5}.
    entry.steps = StepsLike { Lenient<bool>(), 5 };
    encoded = QMJSONEncoder::basaltRecordEncoder().encode(entry);
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(*encoded, QByteArray(R"({"uuid":"u","starred":false,"steps":{"stepCount":5}})"));
}

// An absent flag and a false one mean different things in a record, so neither equality nor the
// hash may treat them as the same.
TEST(Lenient, equality_and_hash_tell_absent_from_present)
{
    const Lenient<bool> absent;
    const Lenient<bool> isFalse(false);
    EXPECT_EQ(absent, Lenient<bool>());
    EXPECT_NE(absent, isFalse);
    EXPECT_EQ(isFalse, Lenient<bool>(false));
    EXPECT_NE(qHash(absent), qHash(isFalse));
    EXPECT_EQ(qHash(isFalse), qHash(Lenient<bool>(false)));
    // The defaulted comparison of StepsLike goes through its members, so the difference carries
    // over to the records that contain the flag.
    EXPECT_NE((StepsLike { Lenient<bool>(), 5 }), (StepsLike { Lenient<bool>(false), 5 }));
}

// A dot is written before a key that follows something else, and never before an index: moments,
// 2, md5 gives moments[2].md5, while a path that starts with an index begins with the bracket.
TEST(Lenient, path_text_joins_keys_and_indexes)
{
    const struct {
        QMJSONCodingPath path;
        const char* text;
    } cases[] = {
        { {}, "" },
        { { QMJSONCodingKey::key(QStringLiteral("starred")) }, "starred" },
        { { QMJSONCodingKey::key(QStringLiteral("moments")), QMJSONCodingKey::index(2),
              QMJSONCodingKey::key(QStringLiteral("md5")) },
            "moments[2].md5" },
        { { QMJSONCodingKey::index(0), QMJSONCodingKey::key(QStringLiteral("a")) }, "[0].a" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMJSONCodingPathText(c.path), QString::fromUtf8(c.text));
    // A mismatch at the top level has an empty path, which the message shows as a pair of empty
    // brackets.
    QMJSONCodingError error = QMJSONCodingError::typeMismatch(
        QStringLiteral("Bool"), {}, QStringLiteral("Expected to decode Bool but found a string instead."));
    EXPECT_EQ(qm_lenient_detail::absorbedErrorMessage(error),
        QStringLiteral("Expected Bool at path []: Expected to decode Bool but found a string instead."));
}

// Runs each text through dateFrom() and again as a JSON string. Both must accept the same texts,
// but they report a refusal differently: the first with the date decoding domain, the second as
// corrupted data.
TEST(ISO8601Date, parses_internet_date_times_with_and_without_fractions)
{
    // Offsets are taken into account: 00:13:20+02:00 on the 15th is 22:13:20Z on the 14th, and
    // 20:43:20.5-01:30 is 22:13:20.5Z, hence the 500 at the end. A fraction of .1 means 100
    // milliseconds, not 1. Refused are a space in place of the T, a missing zone, a month 13, an
    // hour 25 and an empty text.
    const struct {
        const char* text;
        std::optional<qint64> milliseconds;
    } cases[] = {
        { "2023-11-14T22:13:20Z", 1700000000000 },
        { "2023-11-14T22:13:20.123Z", 1700000000123 },
        { "2023-11-14T22:13:20.1Z", 1700000000100 },
        { "2023-11-15T00:13:20+02:00", 1700000000000 },
        { "2023-11-14T20:43:20.5-01:30", 1700000000500 },
        { "2023-11-14 22:13:20", std::nullopt },
        { "14/11/2023", std::nullopt },
        { "2023-11-14T22:13:20", std::nullopt },
        { "2023-13-14T22:13:20Z", std::nullopt },
        { "2023-11-14T25:13:20Z", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        QMResult<QDateTime> date = ISO8601Date::dateFrom(QString::fromUtf8(c.text));
        // Asserted because the next lines read either the date or the error, depending on this.
        ASSERT_EQ(date.ok(), c.milliseconds.has_value()) << c.text;
        if (date.ok()) {
            EXPECT_EQ(date->toMSecsSinceEpoch(), *c.milliseconds) << c.text;
        } else {
            EXPECT_EQ(date.error().domain(), ISO8601DateDecodingErrorDomain);
            EXPECT_EQ(date.error().code(), static_cast<int>(ISO8601Date::DateDecodingError::invalidDate));
        }
        // The same text as a JSON value.
        QByteArray json = QByteArray("\"") + c.text + "\"";
        QMResult<ISO8601Date> decoded = QMJSONFromBasaltData<ISO8601Date>(json);
        ASSERT_EQ(decoded.ok(), c.milliseconds.has_value()) << c.text;
        if (!decoded.ok()) {
            std::optional<QMJSONCodingError> error = QMJSONCodingError::fromError(decoded.error());
            ASSERT_TRUE(error.has_value());
            // The JSON value is a string as required and only its content is wrong, so this is
            // corrupted data and not a type mismatch.
            EXPECT_EQ(error->kind, QMJSONCodingErrorKind::dataCorrupted);
            EXPECT_EQ(error->debugDescription, QStringLiteral("Value was not a valid date"));
        }
    }
    // A number is the wrong type altogether, even though it could be read as a time in seconds.
    QMResult<ISO8601Date> number = QMJSONFromBasaltData<ISO8601Date>("1700000000");
    ASSERT_FALSE(number.ok());
    EXPECT_EQ(QMJSONCodingError::fromError(number.error())->kind, QMJSONCodingErrorKind::typeMismatch);
}

// Fractions are cut off, not rounded: 1700000000999 is written with the same second as
// 1700000000000. A date that is read with milliseconds therefore loses them when it is written
// again.
TEST(ISO8601Date, writes_whole_seconds_in_utc)
{
    const struct {
        qint64 milliseconds;
        const char* text;
    } cases[] = {
        { 1700000000000, "\"2023-11-14T22:13:20Z\"" },
        { 1700000000999, "\"2023-11-14T22:13:20Z\"" },
        { 0, "\"1970-01-01T00:00:00Z\"" },
    };
    for (const auto& c : cases) {
        QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoder().encode(
            ISO8601Date(QDateTime::fromMSecsSinceEpoch(c.milliseconds, Qt::UTC)));
        ASSERT_TRUE(encoded.ok());
        EXPECT_EQ(*encoded, QByteArray(c.text));
    }
    // A date held with an offset is converted before it is written: 00:13:20 at +02:00 becomes
    // 22:13:20Z on the day before.
    const QDateTime offset = QDateTime::fromString(QStringLiteral("2023-11-15T00:13:20+02:00"), Qt::ISODate);
    EXPECT_EQ(ISO8601Date::string(offset), QStringLiteral("2023-11-14T22:13:20Z"));
}

// A record with an optional ISO date. The type of joined takes care of the missing value, so
// decodeJSON and encodeJSON treat it like any other field.
struct Participant {
    QString id;
    ISO8601Coding joined;
    void decodeJSON(QMJSONKeyedDecoder& c)
    {
        c.decode("id", id);
        c.decode("joined", joined);
    }
    void encodeJSON(QMJSONKeyedEncoder& c) const
    {
        c.encode("id", id);
        c.encode("joined", joined);
    }
};

// ISO8601Coding is stricter than Lenient: a missing key or a null gives no date, but a number or
// an unreadable text fails the whole record.
TEST(ISO8601Coding, optional_dates_absorb_only_a_missing_value)
{
    const struct {
        const char* json;
        bool ok;
        bool present;
    } cases[] = {
        { R"({"id":"p"})", true, false },
        { R"({"id":"p","joined":null})", true, false },
        { R"({"id":"p","joined":"2023-11-14T22:13:20.123Z"})", true, true },
        { R"({"id":"p","joined":1700000000})", false, false },
        { R"({"id":"p","joined":"yesterday"})", false, false },
    };
    for (const auto& c : cases) {
        QMSyncLogCapture capture(true);
        QMResult<Participant> participant = QMJSONFromBasaltData<Participant>(QByteArray(c.json));
        ASSERT_EQ(participant.ok(), c.ok) << c.json;
        if (participant.ok()) {
            EXPECT_EQ(participant->joined.wrappedValue().has_value(), c.present) << c.json;
        }
        // Checked for the failed records as well. Logging is on, so this shows that nothing is
        // absorbed with a line, as a Lenient field would do.
        EXPECT_TRUE(capture.syncMessages().empty());
    }

    Participant participant { QStringLiteral("p"), ISO8601Coding() };
    QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoder().encode(participant);
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(*encoded, QByteArray(R"({"id":"p"})"));
    // On its own the value has no key that could be left out, so an absent date is written as null
    // here, unlike the field in the record above.
    QMResult<QByteArray> single = QMJSONEncoder::basaltRecordEncoder().encode(ISO8601Coding());
    ASSERT_TRUE(single.ok());
    EXPECT_EQ(*single, QByteArray("null"));

    participant.joined = ISO8601Coding(QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
    encoded = QMJSONEncoder::basaltRecordEncoder().encode(participant);
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(*encoded, QByteArray(R"({"id":"p","joined":"2023-11-14T22:13:20Z"})"));
    // An absent date must stay distinct from a present one in both comparison and hash.
    EXPECT_NE(participant.joined, ISO8601Coding());
    EXPECT_NE(qHash(participant.joined), qHash(ISO8601Coding()));
}

} // namespace qm_lenient_iso_test
