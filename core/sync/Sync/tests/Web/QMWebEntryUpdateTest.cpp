// Applying entry records: unchanged records, saved places, missing dates, fields, moments and
// attachments, and detached values.
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMMusic.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/model/Transformers/QMArchiveTransformers.h"
#include "core/sync/WebRecords/Entries/QMWebEntry.h"
#include "core/sync/Sync/tests/Web/QMWebEntryTestSupport.h"

#include <gtest/gtest.h>

using namespace entrysync;

namespace {

// Decodes a record from literal JSON. A failed decode marks the test as failed but does not stop
// it: the caller then gets a default-constructed record instead of dereferencing an empty result,
// so later expectations may fail as a consequence of the first one.
QMWebEntry updateTestRecord(const char* json)
{
    QMResult<QMWebEntry> entry = QMWebEntry::fromJSONData(QByteArray(json));
    EXPECT_TRUE(entry.ok()) << json;
    return entry ? *entry : QMWebEntry();
}

} // namespace

// GoogleTest builds a new fixture object for each test, so each one starts with its own store and
// no state carries over. The tests share one pattern: make an entry with savedEntry(), apply a
// record to it with updateEntry(), then look at the entry or ask the context whether anything
// became dirty.
class QMWebEntryUpdateTest : public ::testing::Test {
protected:
    // The values are set on purpose: a test can only show that an absent key clears a field if the
    // field held something before. The parameterised cases rely on the star, the prompt, the
    // "work" tag, the duration of 30 and the editing time of 2.5. It may be called more than once
    // in a test, and each call inserts another entry.
    QMEntry* savedEntry()
    {
        QMRegisterValueTransformers();
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setMarkdownText(QStringLiteral("Body"));
        entry->setTimeZone(QTimeZone("Europe/Paris"));
        entry->setStarredValue(true);
        entry->setPromptID(QStringLiteral("prompt"));
        entry->setTags({ QMTag::tagWithName(QStringLiteral("work"), store.mainContext()) });
        entry->setLastEditingDeviceName(QStringLiteral("Mac"));
        entry->setDuration(30);
        entry->setEditingTime(2.5);
        // Saving makes these values the baseline. Without it the context would still be dirty from
        // the setters, and hasChanges() could not tell them from what updateEntry() wrote.
        QMTestStore::save(store.mainContext());
        return entry;
    }
    QMTestStore store;
};

// Builds an entry with nearly every kind of value a record carries, turns it into a record and
// applies that record to the same entry. The context stays unchanged only if updateEntry() avoids
// writing, or replacing related objects, where the record agrees with what is stored.
TEST_F(QMWebEntryUpdateTest, an_unchanged_record_leaves_the_context_without_changes)
{
    QMEntry* entry = savedEntry();
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
    photo->setIdentifier(QStringLiteral("P1"));
    photo->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    photo->setType(QStringLiteral("jpeg"));
    photo->setIsSketch(false);
    photo->setEntry(entry);
    // The values made with newDetachedInstance() are owned by their holders (place, song,
    // activity, sky), which stay in scope to the end of the test, so the raw pointers taken from
    // them remain valid while the entry is set up.
    QMDetachedObject place = newDetachedInstance(QStringLiteral("Location"));
    auto* location = static_cast<QMLocation*>(place.get());
    location->setLatitude(48.85);
    location->setLongitude(2.35);
    location->setPlaceName(QStringLiteral("Paris"));
    entry->setLocation(location, false, true);
    QMDetachedObject song = newDetachedInstance(QStringLiteral("Music"));
    static_cast<QMMusic*>(song.get())->setTrack(QStringLiteral("Song"));
    entry->setMusic(static_cast<QMMusic*>(song.get()));
    QMDetachedObject activity = newDetachedInstance(QStringLiteral("UserActivity"));
    static_cast<QMUserActivity*>(activity.get())->setActivityName(QStringLiteral("Walking"));
    static_cast<QMUserActivity*>(activity.get())->setStepCount(812);
    static_cast<QMUserActivity*>(activity.get())->setIgnoreStepCount(false);
    entry->setUserActivity(static_cast<QMUserActivity*>(activity.get()));
    QMDetachedObject sky = newDetachedInstance(QStringLiteral("Weather"));
    auto* weather = static_cast<QMWeather*>(sky.get());
    // 21.5, 0.5 and 1013.25 have exact binary forms, so the trip from float to JSON number and
    // back cannot add a rounding difference that would look like a change.
    weather->setTemperatureCelsius(21.5f);
    weather->setRelativeHumidity(0.5f);
    weather->setPressureMB(1013.25f);
    weather->setWeatherCode(QStringLiteral("clear-day"));
    weather->setConditionsDescription(QStringLiteral("Clear"));
    weather->setSunriseDate(QDateTime::fromMSecsSinceEpoch(1699942000000, QTimeZone::utc()));
    weather->setMoonPhase(0.25);
    entry->setWeather(weather);
    QMTemplate* origin = QMTemplate::insertInManagedObjectContext(&store.mainContext());
    origin->setUuid(QStringLiteral("T1"));
    entry->setTemplate(origin);
    entry->setIsPinnedValue(true);
    entry->setCreationDevice(QStringLiteral("Desk"));
    entry->setCreationOSName(QStringLiteral("Linux"));
    entry->setLastEditingDeviceID(QStringLiteral("D1"));
    entry->setEntryType(QStringLiteral("note"));
    // The photo was attached while the body was just "Body". The text is completed before the
    // save, so that this edit belongs to the baseline and is not counted against updateEntry().
    entry->embedAllNonEmbeddedAttachmentsInText();
    QMTestStore::save(store.mainContext());
    // Guards the checks further down: a context that was already dirty would make them fail for a
    // reason unrelated to the update.
    ASSERT_FALSE(store.mainContext().hasChanges());
    // If the weather had not been taken over, the record would carry none and the test would pass
    // without comparing it.
    ASSERT_NE(entry->weather(), nullptr);

    std::optional<QMWebEntry> record = QMWebEntry::fromEntry(entry);
    ASSERT_TRUE(record);
    // Through the wire and back, as a received record would come.
    QMResult<QMWebEntry> received = QMWebEntry::fromJSONData(QByteArray(encodedTree(*record).dump().c_str()));
    ASSERT_TRUE(received.ok());

    // Plain success means the record was applied with nothing further to report. Compare the
    // records without a date below, which return additionalChangesMade.
    EXPECT_EQ(received->updateEntry(*entry), QMWebEntryUpdateResult::success);
    // On failure the message lists the keys of the entry's changed values, which points to the
    // field that was rewritten.
    EXPECT_FALSE(store.mainContext().hasChanges())
        << "changed: " << entry->changedValues().keys().join(QLatin1Char(',')).toStdString();
    // The pointer comparison shows that the template was resolved to the stored object with uuid
    // T1, not swapped for a new one with the same uuid.
    EXPECT_EQ(entry->template_(), origin);
    // Photo P1 is matched by its identifier; a second attachment here would mean that the moment
    // had been created again.
    EXPECT_EQ(entry->attachments().size(), 1);

    // The same texts composed differently are the same texts. (Sync saves
    // as automated changes, which stamp no editing device of their own.)
    setMakesAutomatedChanges(store.mainContext(), true);
    entry->setLastEditingDeviceName(QStringLiteral("Caf\u00e9"));
    QMTestStore::save(store.mainContext());
    QMWebEntry decomposed = *received;
    // The same word in two Unicode forms: the stored name ends in the single code point U+00E9
    // (four UTF-16 units in all), this one in "e" followed by the combining accent U+0301 (five
    // units). QString's == compares units and calls them different, so the update has to compare
    // them in a normalised form.
    decomposed.lastEditingDeviceName = QStringLiteral("Cafe\u0301");
    decomposed.updateEntry(*entry);
    EXPECT_FALSE(store.mainContext().hasChanges());
    // The stored spelling survives; the record's equivalent form is not written over it.
    EXPECT_EQ(entry->lastEditingDeviceName(), QStringLiteral("Caf\u00e9"));
}

TEST_F(QMWebEntryUpdateTest, an_unchanged_record_keeps_a_saved_place)
{
    QMEntry* entry = savedEntry();
    // A saved place holds more than the wire form carries: its label names
    // a region of its own.
    QMLocation* place = QMLocation::insertInManagedObjectContext(&store.mainContext());
    place->setLatitude(52.520008);
    place->setLongitude(13.404954);
    place->setUserLabel(QStringLiteral("Office"));
    place->setPlaceName(QStringLiteral("Tower"));
    place->setTimeZoneName(QStringLiteral("Europe/Berlin"));
    entry->setLocation(place, false, true);
    QMTestStore::save(store.mainContext());
    // Read back after the save, so the comparison at the end is with the object the entry really
    // holds, whether or not that is the one passed to setLocation().
    QMLocation* stored = entry->location();
    ASSERT_NE(stored, nullptr);

    std::optional<QMWebEntry> record = QMWebEntry::fromEntry(entry);
    ASSERT_TRUE(record);
    // encodedTree() answers a failed encoding with a JSON string in place of an object, and the
    // assertion below is there to stop the test on a record that did not decode. QByteArray copies
    // the characters, so the temporary string from dump() may go away after this statement.
    QMResult<QMWebEntry> received = QMWebEntry::fromJSONData(QByteArray(encodedTree(*record).dump().c_str()));
    ASSERT_TRUE(received.ok());
    received->updateEntry(*entry);
    EXPECT_FALSE(store.mainContext().hasChanges())
        << "changed: " << entry->changedValues().keys().join(QLatin1Char(',')).toStdString();
    // Identity matters here, not equality: a location rebuilt from the record would lack whatever
    // the wire form leaves out.
    EXPECT_EQ(entry->location(), stored);
}

// Applies one dateless record to two entries. The first has a creation date, which must survive;
// the second has none and must receive the current time. Both calls return additionalChangesMade.
TEST_F(QMWebEntryUpdateTest, a_record_without_date_keeps_the_stored_creation_date)
{
    QMEntry* entry = savedEntry();
    const QDateTime stored = entry->creationDate();
    ASSERT_TRUE(stored.isValid());
    QMWebEntry record = updateTestRecord(R"({"id":"X","body":"Body"})");
    EXPECT_EQ(record.updateEntry(*entry), QMWebEntryUpdateResult::additionalChangesMade);
    EXPECT_EQ(entry->creationDate(), stored) << "the stored date is never wiped";

    QMEntry* undated = savedEntry();
    undated->setCreationDate(QDateTime());
    // Logging has to be on before updateEntry() runs, or the message checked below might not be
    // recorded. Both objects work by scope and stay alive until the test ends.
    SyncLoggingOn logging;
    storeside::LogCapture log;
    // The lower bound is moved back one second, so that a loss of precision in the stored date
    // cannot put it before the bound.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    EXPECT_EQ(record.updateEntry(*undated), QMWebEntryUpdateResult::additionalChangesMade);
    EXPECT_GE(undated->creationDate(), before) << "only an entry without a date gets now";
    EXPECT_TRUE(log.messages().join(QLatin1Char('\n')).contains(QStringLiteral("Received a nil date for entry ")));
}

// One row of the field table: the JSON is applied to a fresh savedEntry(), then check must return
// true for the entry. The name becomes part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
struct QMWebEntryFieldCase {
    const char* name;
    const char* json;
    std::function<bool(QMEntry&)> check;
};

// Takes the store and savedEntry() from the fixture and GetParam() from the interface. The fixture
// already derives from testing::Test, so the interface without a Test base is the right one to
// add.
class QMWebEntryFieldTest : public QMWebEntryUpdateTest, public ::testing::WithParamInterface<QMWebEntryFieldCase> { };

TEST_P(QMWebEntryFieldTest, applies_the_field)
{
    QMEntry* entry = savedEntry();
    const QDateTime modified = entry->modifiedDate();
    entry->setModifiedDate(modified); // no-op; keeps the fixture honest
    QMWebEntry record = updateTestRecord(GetParam().json);
    record.updateEntry(*entry);
    EXPECT_TRUE(GetParam().check(*entry)) << GetParam().json;
}

// Every row carries a date, which keeps the missing-date path out of these cases. The rows show
// the main rule: a record describes the whole entry, so an absent star, prompt, tag list or
// duration clears the stored value. The edit date is the exception and stays when absent. To add a
// field, add a row for its presence and one for its absence.
INSTANTIATE_TEST_SUITE_P(Cases, QMWebEntryFieldTest,
    ::testing::Values(QMWebEntryFieldCase { "starred_absent_unstars", R"({"date":1700000000000})",
                          [](QMEntry& e) { return !e.starredValue() && !e.isPinnedValue() && !e.isAllDayValue(); } },
        QMWebEntryFieldCase {
            "prompt_absent_clears", R"({"date":1700000000000})", [](QMEntry& e) { return e.promptID().isNull(); } },
        QMWebEntryFieldCase { "edit_date_absent_keeps", R"({"date":1700000000000})",
            [](QMEntry& e) { return e.modifiedDate().isValid(); } },
        QMWebEntryFieldCase { "edit_date_present_writes", R"({"date":1700000000000,"userEditDate":1700000005000})",
            [](QMEntry& e) { return e.modifiedDate().toMSecsSinceEpoch() == 1700000005000; } },
        QMWebEntryFieldCase { "unknown_zone_clears", R"({"date":1700000000000,"timeZone":"Mars/Olympus"})",
            [](QMEntry& e) { return e.timeZone() != QTimeZone("Europe/Paris"); } },
        QMWebEntryFieldCase {
            "tags_absent_removes", R"({"date":1700000000000})", [](QMEntry& e) { return e.tags().isEmpty(); } },
        QMWebEntryFieldCase { "tags_empty_empties", R"({"date":1700000000000,"tags":[]})",
            [](QMEntry& e) { return e.tags().isEmpty(); } },
        QMWebEntryFieldCase { "date_written", R"({"date":1690000000500})",
            [](QMEntry& e) { return e.creationDate().toMSecsSinceEpoch() == 1690000000500; } },
        QMWebEntryFieldCase { "flags_written",
            R"({"date":1700000000000,"starred":true,"isPinned":true,"isAllDay":true})",
            [](QMEntry& e) { return e.starredValue() && e.isPinnedValue() && e.isAllDayValue(); } },
        QMWebEntryFieldCase { "rich_text_and_body", R"({"date":1700000000000,"richTextJSON":"{\"contents\":[]}"})",
            [](QMEntry& e) { return e.markdownText().isNull() && !e.richTextJSON().isNull(); } },
        QMWebEntryFieldCase { "durations_written", R"({"date":1700000000000,"duration":75,"editingTime":4.25})",
            [](QMEntry& e) { return e.duration() == 75 && e.editingTime() == 4.25; } },
        QMWebEntryFieldCase { "last_editing_device",
            R"({"date":1700000000000,"lastEditingDeviceID":"D9","entryType":"audio"})",
            [](QMEntry& e) {
                // savedEntry() stored "Mac" as the device name. The record brings an ID but no
                // name, so the name is cleared and does not stay behind beside a foreign ID.
                return e.lastEditingDeviceName().isNull() && e.lastEditingDeviceID() == QStringLiteral("D9")
                    && e.entryType() == QStringLiteral("audio");
            } },
        QMWebEntryFieldCase { "tags_trimmed_and_created", R"({"date":1700000000000,"tags":[" work ","new"]})",
            [](QMEntry& e) {
                // " work " loses its spaces and becomes "work", while "new" had no tag before.
                // Sorting makes the comparison independent of the order in which the tags come
                // back: new, work.
                QStringList names = e.tagNames();
                names.sort();
                return names == QStringList({ QStringLiteral("new"), QStringLiteral("work") });
            } },
        QMWebEntryFieldCase { "client_meta_absent_clears_devices", R"({"date":1700000000000})",
            [](QMEntry& e) { return e.creationDevice().isNull() && e.creationOSName().isNull(); } },
        QMWebEntryFieldCase { "client_meta_source_not_applied",
            R"({"date":1700000000000,"clientMeta":{"source":"elsewhere","creationDevice":"Box"}})",
            [](QMEntry& e) {
                // Both values come from the same clientMeta object, yet only the creation device
                // reaches the entry.
                return e.sourceString() != QStringLiteral("elsewhere") && e.creationDevice() == QStringLiteral("Box");
            } },
        QMWebEntryFieldCase { "duration_absent_clears", R"({"date":1700000000000})",
            [](QMEntry& e) { return !e.duration() && !e.editingTime(); } },
        QMWebEntryFieldCase { "placeholder_template", R"({"date":1700000000000,"templateID":"T-NEW"})",
            [](QMEntry& e) {
                return e.template_() && e.template_()->uuid() == QStringLiteral("T-NEW")
                    && e.template_()->isPlaceholder() == true;
            } },
        QMWebEntryFieldCase { "body_written", R"({"date":1700000000000,"body":"New text"})",
            [](QMEntry& e) { return e.markdownText() == QStringLiteral("New text"); } }),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the ways an attachment can relate to a record: OLD is in the body and the moments, EMB
// only in the body, GONE in neither, and NEW is in both but not yet in the store. Two further
// moments, one without an id and one of type "sticker", must produce nothing.
TEST_F(QMWebEntryUpdateTest, moments_create_update_and_detach_attachments)
{
    QMEntry* entry = savedEntry();
    QMPhoto* existing = QMPhoto::insertInManagedObjectContext(&store.mainContext());
    existing->setIdentifier(QStringLiteral("OLD"));
    existing->setEntry(entry);
    QMPhoto* embeddedOnly = QMPhoto::insertInManagedObjectContext(&store.mainContext());
    embeddedOnly->setIdentifier(QStringLiteral("EMB"));
    embeddedOnly->setEntry(entry);
    QMPhoto* dropped = QMPhoto::insertInManagedObjectContext(&store.mainContext());
    dropped->setIdentifier(QStringLiteral("GONE"));
    dropped->setEntry(entry);
    QMTestStore::save(store.mainContext());

    QMWebEntry record = updateTestRecord(R"json({"date":1700000000000,
        "body":"![](quillmark-moment://OLD) ![](quillmark-moment://EMB) ![](quillmark-moment://NEW)",
        "moments":[{"type":"image","id":"OLD","md5":"aaaa"},
                   {"type":"image","id":"NEW","md5":"bbbb","thumbnail":{"md5":"tttt","width":50,"height":40}},
                   {"type":"image"},{"type":"sticker","id":"S"}]})json");
    record.updateEntry(*entry);

    EXPECT_EQ(existing->md5(), QStringLiteral("aaaa")) << "updated in place";
    QMAttachment* created = entry->attachmentWithIdentifier(QStringLiteral("NEW"));
    ASSERT_NE(created, nullptr);
    // The record brings digests and sizes, not the image itself, so the new photo and its
    // thumbnail start out marked as having no data.
    EXPECT_EQ(created->hasData(), false);
    EXPECT_EQ(created->md5(), QStringLiteral("bbbb"));
    ASSERT_NE(created->thumbnail(), nullptr);
    EXPECT_EQ(created->thumbnail()->md5(), QStringLiteral("tttt"));
    EXPECT_EQ(created->thumbnail()->hasThumbnailData(), false);
    EXPECT_EQ(embeddedOnly->entry(), entry) << "the body still embeds it";
    EXPECT_EQ(dropped->entry(), nullptr) << "detached";
    EXPECT_FALSE(dropped->isDeleted()) << "never deleted";
    // OLD, EMB and NEW make three. GONE has left the entry, and the unusable moments added
    // nothing.
    EXPECT_EQ(entry->attachments().size(), 3);
}

// Applies two records in turn to one entry: the first sets place, activity, steps and music, the
// second mentions none of them and must remove them again.
TEST_F(QMWebEntryUpdateTest, detached_values_follow_the_record)
{
    QMEntry* entry = savedEntry();
    QMWebEntry withAll = updateTestRecord(
        R"({"date":1700000000000,"timeZone":"Asia/Tokyo","location":{"latitude":48.85,"longitude":2.35},
        "activity":"Running","steps":{"stepCount":10,"ignore":true},"music":{"track":"Song"}})");
    withAll.updateEntry(*entry);
    ASSERT_NE(entry->location(), nullptr);
    EXPECT_EQ(entry->location()->latitude(), 48.85);
    // The record keeps "activity" and "steps" under separate keys, but both end up in one user
    // activity object: the name from the first, the count and the ignore flag from the second.
    ASSERT_NE(entry->userActivity(), nullptr);
    EXPECT_EQ(entry->userActivity()->activityName(), QStringLiteral("Running"));
    EXPECT_EQ(entry->userActivity()->stepCount(), 10);
    EXPECT_EQ(entry->userActivity()->ignoreStepCount(), true);
    ASSERT_NE(entry->music(), nullptr);
    EXPECT_EQ(entry->music()->track(), QStringLiteral("Song"));
    EXPECT_EQ(entry->timeZone(), QTimeZone("Asia/Tokyo")) << "the record's zone is kept, not the location's";

    QMWebEntry withNone = updateTestRecord(R"({"date":1700000000000})");
    withNone.updateEntry(*entry);
    EXPECT_EQ(entry->location(), nullptr);
    EXPECT_EQ(entry->userActivity(), nullptr);
    EXPECT_EQ(entry->music(), nullptr);
    EXPECT_EQ(entry->weather(), nullptr);
}

// Without a managed object context updateEntry() stops after the creation date. The record also
// asks for a star, and the entry must stay unstarred.
TEST_F(QMWebEntryUpdateTest, an_entry_outside_a_context_only_takes_the_date)
{
    QMRegisterValueTransformers();
    // The holder owns the entry and has to outlive the raw pointer taken from it on the next line.
    QMDetachedObject loose = newDetachedInstance(QStringLiteral("Entry"));
    auto* entry = dynamic_cast<QMEntry*>(loose.get());
    ASSERT_NE(entry, nullptr);
    QMWebEntry record = updateTestRecord(R"({"date":1700000000000,"starred":true})");
    EXPECT_EQ(record.updateEntry(*entry), QMWebEntryUpdateResult::additionalChangesMade);
    EXPECT_EQ(entry->creationDate().toMSecsSinceEpoch(), 1700000000000);
    EXPECT_FALSE(entry->starredValue());
}
