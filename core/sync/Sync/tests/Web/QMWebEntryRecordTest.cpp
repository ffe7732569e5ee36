// Entry records: lenient reading, encoding present fields, equality, and records made from local
// entries with their media and tags.
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMMusic.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/model/Transformers/QMArchiveTransformers.h"
#include "core/sync/WebRecords/Entries/QMWebEntry.h"
#include "core/sync/Sync/tests/Web/QMWebEntryTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace entrysync;

// ---- Decoding -------------------------------------------------------------

struct QMWebEntryDecodeCase {
    // Used as the suffix of the generated test name, so it must be unique among the rows and
    // limited to letters, digits and underscores.
    const char* name;
    const char* json;
    bool fails;
    // Looks at the decoded record; rows that expect a failure leave it empty.
    std::function<bool(const QMWebEntry&)> check;
};

class QMWebEntryDecodeTest : public ::testing::TestWithParam<QMWebEntryDecodeCase> { };

// Each row states whether decoding as a whole may succeed, and only then what the record holds.
// That separates the two outcomes a bad field can have: the record is refused, or the field is
// treated as absent.
TEST_P(QMWebEntryDecodeTest, reads_fields_leniently)
{
    const QMWebEntryDecodeCase& c = GetParam();
    QMResult<QMWebEntry> entry = QMWebEntry::fromJSONData(QByteArray(c.json));
    ASSERT_EQ(!entry.ok(), c.fails) << c.json;
    if (entry && c.check) {
        EXPECT_TRUE(c.check(*entry)) << c.json;
    }
}

// Most mistyped fields are dropped and the rest of the record survives: "starred":"yes" leaves
// starred empty while isPinned is still read. Some faults refuse the whole entry: a numeric id, a
// location without latitude, or steps without the stepCount key. A stepCount that is present but
// null is milder and just leaves steps absent. Unknown keys are ignored, and null means absent.
INSTANTIATE_TEST_SUITE_P(Cases, QMWebEntryDecodeTest,
    ::testing::Values(QMWebEntryDecodeCase { "empty_object", "{}", false,
                          [](const QMWebEntry& e) { return e == QMWebEntry() && !e.entryID(); } },
        QMWebEntryDecodeCase { "not_an_object", "[1]", true, {} },
        QMWebEntryDecodeCase { "numeric_id", R"({"id":5})", true, {} },
        QMWebEntryDecodeCase { "string_starred", R"({"id":"E","starred":"yes","isPinned":true})", false,
            [](const QMWebEntry& e) { return !e.starred.value && e.isPinned.value == true; } },
        QMWebEntryDecodeCase { "date_as_text", R"({"date":"2023-11-14T22:13:20Z"})", false,
            [](const QMWebEntry& e) { return !e.date.value; } },
        QMWebEntryDecodeCase { "date_as_ms", R"({"date":1700000000123})", false,
            [](const QMWebEntry& e) { return e.date.value && e.date.value->toMSecsSinceEpoch() == 1700000000123; } },
        QMWebEntryDecodeCase { "duplicate_tags", R"({"tags":["a","a","b"]})", false,
            [](const QMWebEntry& e) {
                // The tags are held as a set, so the repeated "a" collapses. In the next row one
                // non-text element makes the whole tag list absent.
                return e.tags.value == QSet<QString>({ QStringLiteral("a"), QStringLiteral("b") });
            } },
        QMWebEntryDecodeCase {
            "tags_with_number", R"({"tags":["a",1]})", false, [](const QMWebEntry& e) { return !e.tags.value; } },
        QMWebEntryDecodeCase { "location_as_text", R"({"location":"here"})", false,
            [](const QMWebEntry& e) { return !e.location.value; } },
        QMWebEntryDecodeCase { "location_without_latitude", R"({"location":{"longitude":2}})", true, {} },
        QMWebEntryDecodeCase { "steps_without_count", R"({"steps":{"ignore":true}})", true, {} },
        QMWebEntryDecodeCase { "steps_count_null", R"({"steps":{"stepCount":null}})", false,
            [](const QMWebEntry& e) { return !e.steps.value; } },
        QMWebEntryDecodeCase { "client_meta_number", R"({"clientMeta":{"source":5,"creationDevice":"Mac"}})", false,
            [](const QMWebEntry& e) { return !e.clientMeta.value; } },
        QMWebEntryDecodeCase { "client_meta_nulls", R"({"clientMeta":{"source":null,"creationDevice":"Mac"}})", false,
            [](const QMWebEntry& e) {
                // A null source leaves the rest of the object usable, whereas the numeric source
                // in the row before loses the whole clientMeta.
                return e.clientMeta.value && !e.clientMeta.value->source
                    && e.clientMeta.value->creationDevice == QStringLiteral("Mac");
            } },
        QMWebEntryDecodeCase { "moments_keep_empty_wrappers",
            R"({"moments":[{"type":"sticker"},{"type":"image","id":"P"}]})", false,
            [](const QMWebEntry& e) {
                // The raw list keeps both wrappers, but momentList() returns just the image, so
                // the two sizes may differ and an index into one does not fit the other.
                return e.moments.value && e.moments.value->size() == 2 && e.momentList()->size() == 1
                    && e.momentList()->first()->momentID == QStringLiteral("P");
            } },
        QMWebEntryDecodeCase { "moment_with_numeric_type", R"({"moments":[{"type":5}],"body":"b"})", false,
            [](const QMWebEntry& e) { return !e.moments.value && e.bodyText() == QStringLiteral("b"); } },
        QMWebEntryDecodeCase { "unknown_keys_ignored", R"({"id":"E","whatever":{"x":1}})", false,
            [](const QMWebEntry& e) { return e.entryID() == QStringLiteral("E"); } },
        QMWebEntryDecodeCase { "null_fields_absent", R"({"id":null,"body":null,"duration":null})", false,
            [](const QMWebEntry& e) { return e == QMWebEntry(); } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QMWebEntryRecordTest, encodes_only_present_fields_and_round_trips)
{
    // A record with no fields set encodes to an empty object, not to a list of nulls.
    EXPECT_EQ(encodedTree(QMWebEntry()), parsed("{}"));

    // Sets false values and an empty clientMeta on purpose: they are present, so they have to
    // survive encoding just like the filled fields.
    const char* full = R"({"id":"E1","date":1700000000123,"starred":true,"isPinned":false,"body":"Hi",
        "richTextJSON":"{}","timeZone":"Europe/Paris","tags":["t"],"templateID":"T1",
        "moments":[{"id":"P","type":"image"}],"location":{"latitude":1.5,"longitude":2.5},
        "steps":{"ignore":false,"stepCount":8412},"activity":"Walking","promptID":"PR","music":{"track":"Song"},
        "clientMeta":{},"duration":12.5,"editingTime":3,"userEditDate":1700000001000,"isAllDay":false,
        "lastEditingDeviceName":"Mac","lastEditingDeviceID":"D","entryType":"note"})";
    QMResult<QMWebEntry> entry = QMWebEntry::fromJSONData(QByteArray(full));
    ASSERT_TRUE(entry.ok()) << entry.error().description().toStdString();
    // Compared as JSON trees, so neither whitespace nor the layout of the literal matters.
    EXPECT_EQ(encodedTree(*entry), parsed(full));
    // The temporary string lives until the end of this statement and QByteArray copies the
    // characters, so the pointer is not used after the string is gone.
    QMResult<QMWebEntry> again = QMWebEntry::fromJSONData(QByteArray(encodedTree(*entry).dump().c_str()));
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(*again == *entry);
    EXPECT_EQ(again->zone(), QTimeZone("Europe/Paris"));

    // The dictionary form follows the same conventions: the date is in milliseconds, too large for
    // 32 bits and hence read with toLongLong, and the empty clientMeta is kept.
    QVariantMap dictionary = entry->jsonDictionary();
    EXPECT_EQ(dictionary.value(QStringLiteral("date")).toLongLong(), 1700000000123);
    EXPECT_TRUE(dictionary.contains(QStringLiteral("clientMeta")));
}

TEST(QMWebEntryRecordTest, equality_ignores_tag_order_and_other_types)
{
    QMWebEntry a, b;
    // The two sets are filled in opposite order so that equality cannot depend on insertion order.
    a.tags = QSet<QString>({ QStringLiteral("x"), QStringLiteral("y") });
    b.tags = QSet<QString>({ QStringLiteral("y"), QStringLiteral("x") });
    EXPECT_TRUE(a == b);
    b.body = QStringLiteral("different");
    EXPECT_FALSE(a == b);

    EXPECT_EQ(a.hash(), QMWebEntry(a).hash());
    // Drops the differing body set above, so that after the next line the tags are once more the
    // one thing built differently.
    b = a;
    b.tags = QSet<QString>({ QStringLiteral("y"), QStringLiteral("x") });
    EXPECT_EQ(a.hash(), b.hash()) << "equal records hash alike whatever the tag order";
    // Changes a nested record and nothing else, so the differences in equality and hash below can
    // come from nowhere else.
    b.music = QMWebMusic(QMWebMusic::BackingData { QStringLiteral("Song"), {}, {}, {} });
    EXPECT_FALSE(a == b);
    EXPECT_NE(a.hash(), b.hash()) << "the nested records take part in the hash";

    // An unknown zone name is kept as text, but zone() gives nothing for it, so callers have to
    // handle a record that has a timeZone and no usable zone.
    QMWebEntry unknownZone;
    unknownZone.timeZone = QStringLiteral("Mars/Olympus");
    EXPECT_FALSE(unknownZone.zone());
    unknownZone.setZone(QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(unknownZone.timeZone.value, QStringLiteral("Asia/Tokyo"));
    // Setting no zone clears the stored name as well, instead of leaving the old one behind.
    unknownZone.setZone(std::nullopt);
    EXPECT_FALSE(unknownZone.timeZone.value);
}

// ---- Building from a local entry -----------------------------------------

class QMWebEntryFromLocalTest : public ::testing::Test {
protected:
    // Registers the value transformers before inserting the entry, so they are in place when its
    // attributes are set or read. This runs on each call, so registering again must be harmless.
    // The entry lives in the main context of store, and tests use the returned pointer without
    // deleting it.
    QMEntry* newEntry()
    {
        QMRegisterValueTransformers();
        return QMEntry::insertInManagedObjectContext(&store.mainContext());
    }
    QMTestStore store;
};

// A new entry already has a uuid and a creation date: the plain-entry test below gets a record
// without setting either. So each value has to be taken away here, one at a time, to show that its
// absence alone prevents a record.
TEST_F(QMWebEntryFromLocalTest, needs_uuid_and_creation_date)
{
    EXPECT_FALSE(QMWebEntry::fromEntry(nullptr));
    QMEntry* entry = newEntry();
    entry->setUuid(QString());
    EXPECT_FALSE(QMWebEntry::fromEntry(entry));
    // Restores the uuid so that the missing date is the one reason left for the refusal.
    entry->setUuid(QStringLiteral("ABC"));
    entry->setCreationDate(QDateTime());
    EXPECT_FALSE(QMWebEntry::fromEntry(entry));
}

TEST_F(QMWebEntryFromLocalTest, plain_entry_has_tags_and_meta_but_no_moments)
{
    QMEntry* entry = newEntry();
    entry->setMarkdownText(QStringLiteral("Hello"));
    // These six values are blanked so that nothing remains for clientMeta. The check below then
    // shows that null strings are left out and that the object itself is still written, as {}.
    entry->setCreationDevice(QString());
    entry->setCreationDeviceModel(QString());
    entry->setCreationDeviceType(QString());
    entry->setCreationOSName(QString());
    entry->setCreationOSVersion(QString());
    entry->setSourceString(QString());
    std::optional<QMWebEntry> record = QMWebEntry::fromEntry(entry);
    ASSERT_TRUE(record);
    const nlohmann::json tree = encodedTree(*record);
    EXPECT_EQ(record->id, entry->uuid());
    // Media and tags differ when there are none: moments is left out entirely, while tags is sent
    // as an empty array.
    EXPECT_FALSE(tree.contains("moments")) << tree.dump();
    EXPECT_EQ(tree.at("tags"), nlohmann::json::array()) << "no tags gives the empty array";
    EXPECT_EQ(tree.at("clientMeta"), nlohmann::json::object()) << tree.dump();
    EXPECT_EQ(tree.at("body"), "Hello");
    // Flags that are false are written out and not omitted.
    EXPECT_EQ(tree.at("starred"), false);
    EXPECT_EQ(tree.at("isAllDay"), false);
}

TEST_F(QMWebEntryFromLocalTest, media_tags_and_template_are_carried)
{
    QMEntry* entry = newEntry();
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
    photo->setIdentifier(QStringLiteral("P1"));
    // The link is made from the photo's side; the entry must still find the photo when the record
    // is built.
    photo->setEntry(entry);
    entry->setTags({ QMTag::tagWithName(QStringLiteral("work"), store.mainContext()) });
    entry->setDuration(42);
    std::optional<QMWebEntry> record = QMWebEntry::fromEntry(entry);
    ASSERT_TRUE(record);
    // Asserted first because momentList() may be empty, and the lines below dereference it.
    ASSERT_TRUE(record->momentList());
    ASSERT_EQ(record->momentList()->size(), 1);
    EXPECT_EQ(record->momentList()->first()->momentID, QStringLiteral("P1"));
    EXPECT_EQ(record->tags.value, QSet<QString>({ QStringLiteral("work") }));
    // The whole number set on the entry arrives as a floating-point duration.
    EXPECT_EQ(record->duration.value, 42.0);
}

// Each value differs from the others, so a value that ends up under the wrong key is noticed.
TEST_F(QMWebEntryFromLocalTest, context_values_and_dates_are_carried)
{
    QMEntry* entry = newEntry();
    entry->setUuid(QStringLiteral("E-LOCAL"));
    entry->setCreationDate(QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc()));
    // Nine seconds after the creation date, so the two cannot be confused. The local modified date
    // is what the record calls userEditDate.
    entry->setModifiedDate(QDateTime::fromMSecsSinceEpoch(1700000009000, QTimeZone::utc()));
    entry->setTimeZone(QTimeZone("Asia/Tokyo"));
    entry->setIsPinnedValue(true);
    entry->setPromptID(QStringLiteral("P7"));
    entry->setEditingTime(3.5);
    entry->setCreationDevice(QStringLiteral("Desk"));
    entry->setSourceString(QStringLiteral("cli"));
    entry->setLastEditingDeviceName(QStringLiteral("Laptop"));
    QMTemplate* origin = QMTemplate::insertInManagedObjectContext(&store.mainContext());
    origin->setUuid(QStringLiteral("T-1"));
    entry->setTemplate(origin);
    // The three holders, place, song and walk, own their objects and stay in scope until the end
    // of the test, so the raw pointers given to the entry are valid while the record is built. The
    // casts are unchecked, so the name passed to newDetachedInstance has to match the type that is
    // cast to.
    QMDetachedObject place = newDetachedInstance(QStringLiteral("Location"));
    static_cast<QMLocation*>(place.get())->setLatitude(48.85);
    static_cast<QMLocation*>(place.get())->setLongitude(2.35);
    entry->setLocation(static_cast<QMLocation*>(place.get()), false, true);
    QMDetachedObject song = newDetachedInstance(QStringLiteral("Music"));
    static_cast<QMMusic*>(song.get())->setTrack(QStringLiteral("Song"));
    static_cast<QMMusic*>(song.get())->setAlbumYear(1999);
    entry->setMusic(static_cast<QMMusic*>(song.get()));
    QMDetachedObject walk = newDetachedInstance(QStringLiteral("UserActivity"));
    // One local activity feeds two fields of the record: its name becomes activity, while the step
    // count and the ignore flag together become steps.
    static_cast<QMUserActivity*>(walk.get())->setActivityName(QStringLiteral("Walking"));
    static_cast<QMUserActivity*>(walk.get())->setStepCount(8412);
    static_cast<QMUserActivity*>(walk.get())->setIgnoreStepCount(false);
    entry->setUserActivity(static_cast<QMUserActivity*>(walk.get()));

    std::optional<QMWebEntry> record = QMWebEntry::fromEntry(entry);
    ASSERT_TRUE(record);
    const nlohmann::json tree = encodedTree(*record);
    EXPECT_EQ(tree.at("id"), "E-LOCAL");
    EXPECT_EQ(tree.at("date"), 1700000000123LL);
    EXPECT_EQ(tree.at("userEditDate"), 1700000009000LL);
    EXPECT_EQ(tree.at("timeZone"), "Asia/Tokyo");
    EXPECT_EQ(tree.at("isPinned"), true);
    EXPECT_EQ(tree.at("promptID"), "P7");
    EXPECT_EQ(tree.at("editingTime"), 3.5);
    EXPECT_EQ(tree.at("templateID"), "T-1");
    EXPECT_EQ(tree.at("activity"), "Walking");
    EXPECT_EQ(tree.at("steps"), parsed(R"({"ignore":false,"stepCount":8412})"));
    // The whole object is compared, so music values that were not set must be left out.
    EXPECT_EQ(tree.at("music"), parsed(R"({"track":"Song","albumYear":1999})"));
    EXPECT_EQ(tree.at("location").at("latitude"), 48.85);
    EXPECT_EQ(tree.at("clientMeta").at("source"), "cli");
    EXPECT_EQ(tree.at("clientMeta").at("creationDevice"), "Desk");
    EXPECT_EQ(tree.at("lastEditingDeviceName"), "Laptop");
    // Neither weather nor a duration was set on this entry, and both keys must be missing instead
    // of null or zero. The media test above shows the other side, where a duration that was set is
    // carried.
    EXPECT_FALSE(tree.contains("weather")) << tree.dump();
    EXPECT_FALSE(tree.contains("duration")) << tree.dump();
}
