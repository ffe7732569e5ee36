// JSON decoding under fuzzing: the fixture whole, truncated and mutated input, and refused deep
// nesting.
#include "core/model/SyncRecords/Coding/JSONValue.h"
#include "core/sync/WebRecords/Entries/QMWebLocation.h"
#include "core/sync/WebRecords/Entries/QMWebMusic.h"
#include "core/sync/WebRecords/Entries/QMWebSteps.h"
#include "core/sync/WebRecords/Entries/QMWebWeather.h"

#include <gtest/gtest.h>

#include <random>

namespace qm_json_fuzz_test {

// A record that nests every kind of field the wire records use.
struct Carrier {
    // A record holding just uuid and clientMeta decodes in the nesting test below, so the other
    // fields may be missing from the JSON without making the decode fail.
    QString uuid;
    Lenient<QMWebLocation> location;
    Lenient<QMWebWeather> weather;
    Lenient<QMWebMusic> music;
    Lenient<QMWebSteps> steps;
    std::optional<QList<QMCodableWebLocation>> visits;
    std::optional<JSONObject> clientMeta;
    std::optional<QByteArray> blob;
    ISO8601Coding edited;
    std::optional<QDateTime> date;
    // The ten keys here, in encodeJSON and in the fixture have to stay the same. A key renamed
    // here alone would leave its field unfilled by the fixture.
    void decodeJSON(QMJSONKeyedDecoder& c)
    {
        c.decode("uuid", uuid);
        c.decode("location", location);
        c.decode("weather", weather);
        c.decode("music", music);
        c.decode("steps", steps);
        c.decode("visits", visits);
        c.decode("clientMeta", clientMeta);
        c.decode("blob", blob);
        c.decode("edited", edited);
        c.decode("date", date);
    }
    void encodeJSON(QMJSONKeyedEncoder& c) const
    {
        c.encode("uuid", uuid);
        c.encode("location", location);
        c.encode("weather", weather);
        c.encode("music", music);
        c.encode("steps", steps);
        c.encode("visits", visits);
        c.encode("clientMeta", clientMeta);
        c.encode("blob", blob);
        c.encode("edited", edited);
        c.encode("date", date);
    }
};

const QByteArray fixture = R"({"uuid":"E1","location":{"latitude":48.1,"longitude":11.5,"placeName":"P",)"
                           R"("region":{"center":{"latitude":48.1,"longitude":11.5},"radius":50},"floorLevel":2},)"
                           R"("weather":{"tempCelsius":21.5,"code":"clear-day","sunriseDate":1600000000000},)"
                           R"("music":{"track":"T","albumYear":1999},"steps":{"ignore":false,"stepCount":12},)"
                           R"("visits":[{"latitude":1,"region":{"radius":3,"identifier":"i"}}],)"
                           R"("clientMeta":{"a":[1,2.5,{"b":null}],"c":"\u00e9"},"blob":"aGVsbG8=",)"
                           R"("edited":"2023-11-14T22:13:20.123Z","date":1700000000123})";

// Every outcome is a decoded record or a coding error; nothing else.
void decodeAnything(const QByteArray& bytes)
{
    QMResult<Carrier> carrier = QMJSONFromBasaltData<Carrier>(bytes);
    if (!carrier.ok()) {
        // The input is printed on failure because the callers run many generated inputs, and the
        // bytes are what is needed to repeat one.
        EXPECT_TRUE(QMJSONCodingError::fromError(carrier.error()).has_value()) << bytes.toStdString();
        // Bytes refused here go no further, so the encoder, JSONValue and the snake case decoder
        // below run on input that decoded. The results of the last two are dropped, as those calls
        // are there to run the code rather than to compare values.
        return;
    }
    // What decoded encodes again unless it holds a value with no JSON form.
    QMResult<QByteArray> again = QMJSONEncoder::basaltRecordEncoder().encode(*carrier);
    if (!again.ok()) {
        EXPECT_EQ(QMJSONCodingError::fromError(again.error())->kind, QMJSONCodingErrorKind::invalidValue);
    }
    (void)JSONValue::fromData(bytes);
    (void)QMJSONDecoder::basaltRecordDecoderSnakeCase().decode<Carrier>(bytes);
}

TEST(QMJSONFuzz, the_fixture_decodes_whole)
{
    QMResult<Carrier> carrier = QMJSONFromBasaltData<Carrier>(fixture);
    // Stops the test on failure, since the lines below read through the result.
    ASSERT_TRUE(carrier.ok()) << carrier.error().description().toStdString();
    // A successful decode alone does not show that this field was read, because a record without
    // it succeeds too.
    EXPECT_TRUE(carrier->location.hasValue());
    EXPECT_TRUE(carrier->weather.hasValue());
    // aGVsbG8= is the Base64 form of hello. An absent blob would compare unequal to it, so no
    // separate check for a value is needed.
    EXPECT_EQ(carrier->blob, QByteArray("hello"));
    ASSERT_TRUE(carrier->visits.has_value());
    EXPECT_EQ(carrier->visits->size(), 1);
}

TEST(QMJSONFuzz, truncated_input_never_crashes)
{
    int failures = 0;
    // Starts at the empty input and stops one byte short of the whole fixture, which is valid and
    // would upset the count below.
    for (qsizetype length = 0; length < fixture.size(); ++length) {
        const QByteArray truncated = fixture.left(length);
        decodeAnything(truncated);
        // decodeAnything returns nothing, so the input is decoded a second time to count the
        // refusals. The loop runs fixture.size() times, hence the total expected after it.
        failures += QMJSONFromBasaltData<Carrier>(truncated).ok() ? 0 : 1;
    }
    // Every proper prefix is malformed JSON.
    EXPECT_EQ(failures, fixture.size());
}

TEST(QMJSONFuzz, deep_nesting_is_refused_without_exhausting_the_stack)
{
    const int depth = 200000;
    // The first case nests at the top level and the second inside a field of an otherwise well
    // formed record. The third has the second's shape with 100 arrays inside two objects, 102
    // levels in all, and must pass, so a limit set too low fails here as well.
    const struct {
        QByteArray json;
        bool ok;
    } cases[] = {
        { QByteArray(depth, '[') + QByteArray(depth, ']'), false },
        { R"({"uuid":"u","clientMeta":{"a":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}}", false },
        { R"({"uuid":"u","clientMeta":{"a":)" + QByteArray(100, '[') + QByteArray(100, ']') + "}}", true },
    };
    for (const auto& c : cases) {
        QMResult<Carrier> carrier = QMJSONFromBasaltData<Carrier>(c.json);
        EXPECT_EQ(carrier.ok(), c.ok);
        if (!carrier.ok()) {
            EXPECT_TRUE(QMJSONCodingError::fromError(carrier.error()).has_value());
        }
        // The generic value parser has to give the same verdict as the typed decoder in all three
        // cases.
        EXPECT_EQ(JSONValue::fromData(c.json).ok(), c.ok);
    }
}

TEST(QMJSONFuzz, mutated_input_never_crashes)
{
    // A fixed seed gives the same generator output on each run, so a failure can be repeated. The
    // distributions may map that output differently from one standard library to another.
    std::mt19937 random(20261218);
    const char replacements[]
        = { '"', '{', '}', '[', ']', ':', ',', '0', '-', 'e', '.', 'n', 't', '\\', 'x', '\0', '\xff', ' ' };
    // The array is built from single characters, not from a string literal, so there is no
    // terminator to leave out: 18 entries give indexes 0 to 17.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof replacements) - 1);
    std::uniform_int_distribution<qsizetype> position(0, fixture.size() - 1);
    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray mutated = fixture;
        // Rounds 0, 1, 2 and 3 make 1, 2, 3 and 4 edits, then the pattern repeats.
        const int edits = 1 + round % 4;
        for (int edit = 0; edit < edits; ++edit) {
            // Removals can use up the text, and the remainder below would then divide by zero.
            if (mutated.isEmpty())
                break;
            // Positions are drawn for the fixture's length, so the remainder brings them back
            // inside a copy that earlier edits have shortened.
            const qsizetype at = position(random) % mutated.size();
            // Mixes the kinds of edit within a round: round 3 replaces, removes, inserts and
            // replaces again.
            switch ((round + edit) % 3) {
            case 0:
                mutated[at] = replacements[pick(random)];
                break;
            case 1:
                // Takes out one to three bytes, so at 5 it removes three. QByteArray stops at the
                // end of the data if fewer are left.
                mutated.remove(at, 1 + at % 3);
                break;
            default:
                mutated.insert(at, replacements[pick(random)]);
                break;
            }
        }
        decodeAnything(mutated);
        decoded += QMJSONFromBasaltData<Carrier>(mutated).ok() ? 1 : 0;
    }
    // Some mutations leave valid records (a changed digit), most do not.
    EXPECT_GT(decoded, 0);
    // Together with the check above this shows that both outcomes of decodeAnything were reached.
    EXPECT_LT(decoded, 3000);
}

} // namespace qm_json_fuzz_test
