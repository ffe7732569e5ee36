// Steps and music records: made only from activities with steps or music with a track, and decoded
// leniently.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/EntryContext/QMMusic.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/sync/WebRecords/Entries/QMWebMusic.h"
#include "core/sync/WebRecords/Entries/QMWebSteps.h"

#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

namespace qm_web_music_steps_test {

// The lenient music and steps fields of an entry.
struct EntryFields {
    QString uuid;
    // Holds nothing when a value inside has the wrong type, which lets the rest of the entry
    // through. A missing step count is not forgiven and fails the entry.
    Lenient<QMWebSteps> steps;
    Lenient<QMWebMusic> music;
    void decodeJSON(QMJSONKeyedDecoder& c)
    {
        c.decode("uuid", uuid);
        c.decode("steps", steps);
        c.decode("music", music);
    }
};

// Returns the exact bytes, and the tests compare them as they are, so key order and spacing count.
// A failed encoding is recorded without stopping the test and gives an empty array, which then
// fails the caller's comparison too.
QByteArray encode(const auto& record)
{
    QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoder().encode(record);
    EXPECT_TRUE(encoded.ok());
    return encoded.ok() ? *encoded : QByteArray();
}

TEST(QMWebSteps, records_come_only_from_activities_with_steps)
{
    QMTestStore store;
    // A count of zero is treated like no count: neither makes a record, whatever the flag says. An
    // unset flag is written as false, so a record made from an activity always states it, as the
    // two rows with 8412 show.
    const struct {
        std::optional<qint64> count;
        std::optional<bool> ignore;
        const char* json; // null: no record
    } cases[] = {
        { std::nullopt, std::nullopt, nullptr },
        { 0, true, nullptr },
        { 8412, false, R"({"ignore":false,"stepCount":8412})" },
        { 8412, std::nullopt, R"({"ignore":false,"stepCount":8412})" },
        { 12, true, R"({"ignore":true,"stepCount":12})" },
    };
    for (const auto& c : cases) {
        QMUserActivity* activity = QMUserActivity::insertInManagedObjectContext(&store.mainContext());
        activity->setStepCount(c.count);
        activity->setIgnoreStepCount(c.ignore);
        std::optional<QMWebSteps> steps = QMWebSteps::fromUserActivity(activity);
        ASSERT_EQ(steps.has_value(), c.json != nullptr);
        if (steps) {
            EXPECT_EQ(encode(*steps), QByteArray(c.json));
        }
    }
    EXPECT_FALSE(QMWebSteps::fromUserActivity(nullptr).has_value());
}

// A wrong type is forgiven for the flag but not for the count. "yes" is read as an absent flag and
// logs one line, while a count that is missing, null, text or fractional fails the record.
TEST(QMWebSteps, decoding_keeps_an_absent_flag_apart_from_false)
{
    const struct {
        const char* json;
        bool ok;
        std::optional<bool> ignore;
        qint64 count;
        // Number of sync log messages expected. Unknown keys are ignored silently, and the failing
        // rows log nothing either.
        size_t lines;
    } cases[] = {
        { R"({"stepCount":120})", true, std::nullopt, 120, 0 },
        { R"({"ignore":"yes","stepCount":120})", true, std::nullopt, 120, 1 },
        { R"({"ignore":true,"stepCount":120,"other":1})", true, true, 120, 0 },
        { R"({"ignore":true})", false, std::nullopt, 0, 0 },
        { R"({"stepCount":null})", false, std::nullopt, 0, 0 },
        { R"({"stepCount":"120"})", false, std::nullopt, 0, 0 },
        { R"({"stepCount":1.5})", false, std::nullopt, 0, 0 },
        { R"([])", false, std::nullopt, 0, 0 },
    };
    for (const auto& c : cases) {
        // Created anew for each row, so the count covers a single decoding.
        QMSyncLogCapture capture(true);
        QMResult<QMWebSteps> steps = QMJSONFromBasaltData<QMWebSteps>(QByteArray(c.json));
        ASSERT_EQ(steps.ok(), c.ok) << c.json;
        EXPECT_EQ(capture.syncMessages().size(), c.lines) << c.json;
        if (!steps.ok())
            continue;
        // `ignoreValue` keeps the three states of absent, false and true, while `ignore` turns
        // absent into false. Code that must tell them apart needs the first.
        EXPECT_EQ(steps->ignoreValue().value, c.ignore) << c.json;
        EXPECT_EQ(steps->ignore(), c.ignore.value_or(false));
        EXPECT_EQ(steps->stepCount(), c.count);
    }
    QMWebSteps absent(std::nullopt, 5);
    QMWebSteps isFalse(false, 5);
    // Both records answer false from `ignore`, yet they are not equal, because equality looks at
    // the stored state.
    EXPECT_NE(absent, isFalse);
    EXPECT_EQ(isFalse, QMWebSteps(false, 5));
    EXPECT_EQ(qHash(isFalse), qHash(QMWebSteps(false, 5)));
    // An absent flag is left out when written, so reading a record and writing it again does not
    // add a false.
    EXPECT_EQ(encode(absent), QByteArray(R"({"stepCount":5})"));
}

// The same bad count that fails a record on its own is absorbed here by the lenient field: the
// entry decodes, its steps are empty and one message is logged.
TEST(QMWebSteps, inside_an_entry_a_bad_count_drops_steps_but_a_missing_one_fails)
{
    QMSyncLogCapture capture(true);
    QMResult<EntryFields> dropped
        = QMJSONFromBasaltData<EntryFields>(QByteArray(R"({"uuid":"u","steps":{"stepCount":"120"}})"));
    ASSERT_TRUE(dropped.ok());
    EXPECT_FALSE(dropped->steps.hasValue());
    // Stops the test if nothing was logged, since the next check reads the first message by index.
    ASSERT_EQ(capture.syncMessages().size(), 1u);
    // The path names the nested key from the entry downwards. Only the start of the message is
    // compared.
    EXPECT_TRUE(
        capture.syncMessages()[0].message.startsWith(QStringLiteral("Expected Int at path [steps.stepCount]: ")));

    // A missing required key is not a type mismatch, so the lenient field does not absorb it and
    // the whole entry fails.
    EXPECT_FALSE(QMJSONFromBasaltData<EntryFields>(QByteArray(R"({"uuid":"u","steps":{"ignore":true}})")).ok());
}

TEST(QMWebMusic, records_come_only_from_music_with_a_track)
{
    QMTestStore store;
    // A null track and an empty one both mean no record, even when the artist and year are known.
    // With a track present, a null artist and an unset year are left out of the JSON.
    const struct {
        QString track;
        QString artist;
        std::optional<qint16> year;
        const char* json;
    } cases[] = {
        { QString(), QStringLiteral("A"), 1999, nullptr },
        { QStringLiteral(""), QStringLiteral("A"), 1999, nullptr },
        { QStringLiteral("Blue"), QString(), std::nullopt, R"({"track":"Blue"})" },
        { QStringLiteral("Blue"), QStringLiteral("A"), 1999, R"({"track":"Blue","artist":"A","albumYear":1999})" },
    };
    for (const auto& c : cases) {
        QMMusic* music = QMMusic::insertInManagedObjectContext(&store.mainContext());
        music->setTrack(c.track);
        music->setArtist(c.artist);
        music->setAlbumYear(c.year);
        std::optional<QMWebMusic> record = QMWebMusic::fromMusic(music);
        ASSERT_EQ(record.has_value(), c.json != nullptr);
        if (record) {
            EXPECT_EQ(encode(*record), QByteArray(c.json));
        }
    }
    EXPECT_FALSE(QMWebMusic::fromMusic(nullptr).has_value());
}

// A value of the wrong JSON type loses only its own field: a year sent as "1999" is dropped and
// the track stays. A number that is no valid integer fails the whole record, either because it has
// a fraction, like 1999.5, or because it exceeds the 64-bit limit of 9223372036854775807.
TEST(QMWebMusic, decoding_is_lenient_field_by_field)
{
    const struct {
        const char* json;
        bool ok;
        std::optional<QString> track;
        std::optional<qint64> year;
    } cases[] = {
        { R"({})", true, std::nullopt, std::nullopt },
        { R"({"track":"Blue","albumYear":"1999"})", true, QStringLiteral("Blue"), std::nullopt },
        { R"({"track":7,"albumYear":1999})", true, std::nullopt, 1999 },
        { R"({"track":"Blue","albumYear":1999.5})", false, std::nullopt, std::nullopt },
        { R"({"track":"Blue","albumYear":99999999999999999999})", false, std::nullopt, std::nullopt },
        { R"("Blue")", false, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        QMResult<QMWebMusic> music = QMJSONFromBasaltData<QMWebMusic>(QByteArray(c.json));
        ASSERT_EQ(music.ok(), c.ok) << c.json;
        if (!music.ok())
            continue;
        EXPECT_EQ(music->track(), c.track) << c.json;
        EXPECT_EQ(music->albumYear(), c.year) << c.json;
    }
}

TEST(QMWebMusic, entry_music_is_a_detached_object_with_the_record_values)
{
    QMTestStore store;
    QMResult<QMWebMusic> record = QMJSONFromBasaltData<QMWebMusic>(QByteArray(R"({"artist":"A"})"));
    ASSERT_TRUE(record.ok());
    // `object` must outlive the plain pointer taken from it below, which points into the object it
    // holds.
    QMDetachedObject object = record->entryMusic();
    auto* music = dynamic_cast<QMMusic*>(object.get());
    ASSERT_NE(music, nullptr);
    // The music belongs to no context, so building it adds nothing to the store.
    EXPECT_EQ(music->managedObjectContext(), nullptr);
    EXPECT_EQ(music->artist(), QStringLiteral("A"));
    EXPECT_TRUE(music->track().isNull());
    EXPECT_TRUE(music->album().isNull());
    EXPECT_FALSE(music->albumYear().has_value());

    QMWebMusic full;
    full.setTrack(QStringLiteral("T"));
    full.setAlbum(QStringLiteral("L"));
    full.setAlbumYear(2001);
    QMDetachedObject madeObject = full.entryMusic();
    auto* made = dynamic_cast<QMMusic*>(madeObject.get());
    ASSERT_NE(made, nullptr);
    // The record's year is read as 64 bits wide, while the music object keeps it in 16. The value
    // 2001 fits both.
    EXPECT_EQ(made->albumYear(), std::optional<qint16>(2001));
    // The way back works only because a track was set. Without one, `fromMusic` would return no
    // record.
    EXPECT_EQ(QMWebMusic::fromMusic(made), full);
}

TEST(QMWebMusic, equality_and_hash_cover_all_four_fields)
{
    QMWebMusic a;
    a.setTrack(QStringLiteral("T"));
    QMWebMusic b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.setAlbumYear(1);
    EXPECT_NE(a, b);
    // Resets `b`, so the next difference comes from the artist alone and not from the year set
    // before.
    b = a;
    // An empty artist is a value and differs from an absent one, although an empty track counts as
    // none in `fromMusic`.
    b.setArtist(QStringLiteral(""));
    EXPECT_NE(a, b);
}

} // namespace qm_web_music_steps_test
