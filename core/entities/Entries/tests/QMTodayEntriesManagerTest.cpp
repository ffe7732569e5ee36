// Today and on-this-day entries: the Gregorian search on 29 February and
// across years without entries, the slot picking round robin over years,
// slot titles, words and places, the day before and after, random draws,
// and the today cache written once and read back by a second process.

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Days/QMTodayEntriesManager.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include "platform/testsupport/SelfProcess.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cstdlib>

namespace {

// Entries are placed on chosen days, saved, and then asked for through a manager over the same
// context, with the results compared as ordered lists of uuids. The cache test goes further: it
// writes a model into a preferences suite of its own and starts this test binary again with the
// environment variable below set. That second process runs the disabled test, whose store is
// empty, so the slots it gets must come from the preferences. The record is accepted only while
// the journal date and the calendar day match, which is why both processes share the constants
// here and set their fake clocks to the same day.
const char* kTodayCacheReaderVariable = "QM_TODAY_CACHE_READER";
// Both processes open the suite by this name; a different name in either would hide the cached
// record from the other.
const QString kTodayPrefsSuite = QStringLiteral("com.quillmark.tests.today-entries");
// The journal's last change as the delegate reports it, in both processes.
const QDateTime kTodayJournalModified = QDateTime(QDate(2028, 2, 20), QTime(8, 0), QTimeZone::utc());

// Noon UTC falls on the same calendar day in zones from UTC-12 up to just below UTC+12, so most
// local settings do not shift an entry to a neighbouring day.
QDateTime todayNoon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc());
}

class TodayFixedModificationDate : public QMTodayEntriesManagerDelegate {
public:
    std::optional<QDateTime> journalLastModifiedDateForTodayEntriesManager(const QMTodayEntriesManager&) override
    {
        return date;
    }
    // Tests change this between calls to act out a changed journal, or clear it to act out a
    // journal without a date.
    std::optional<QDateTime> date = kTodayJournalModified;
};

// Installs the tests' own preferences suite for the scope and puts the
// process's earlier preferences back afterwards.
class TodayPrefsScope {
public:
    TodayPrefsScope()
    {
        // There may be no shared preferences yet. If there are, the shared pointer keeps them
        // alive while the suite stands in for them.
        if (QMPrefs* current = QMPrefs::sharedPrefs())
            m_previous = std::static_pointer_cast<QMPrefs>(current->shared_from_this());
        auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(kTodayPrefsSuite, QStringLiteral("QM"));
        EXPECT_TRUE(prefs.ok());
        // If the suite cannot be opened, the earlier preferences stay in place and the expectation
        // above has already failed the test.
        if (prefs.ok())
            QMPrefs::setSharedPrefs(*prefs);
    }
    ~TodayPrefsScope()
    {
        // Without earlier preferences there is nothing to put back, and the suite stays installed.
        if (m_previous)
            QMPrefs::setSharedPrefs(m_previous);
    }

private:
    std::shared_ptr<QMPrefs> m_previous;
};

class QMTodayEntriesManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(QStringLiteral("Diary"));
    }

    QMManagedObjectContext& context() { return store.mainContext(); }

    // Inserts without saving, so a test can decide whether the save, which also clears the today
    // cache, happens. The journal defaults to the fixture's, and each photo is a bare record
    // attached to the entry.
    QMEntry* addEntry(const QDateTime& date, const QString& uuid, int photos = 0, QMJournal* in = nullptr)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setUuid(uuid);
        entry->setJournal(in ? in : journal);
        entry->setCreationDate(date, QTimeZone::utc());
        for (int i = 0; i < photos; ++i) {
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
            photo->setEntry(entry);
        }
        return entry;
    }

    // Keeps the order of the entries, so comparing the lists checks the sorting as well as the
    // selection.
    static QStringList uuidsOf(const QList<QMEntry*>& entries)
    {
        QStringList uuids;
        for (QMEntry* entry : entries)
            uuids.append(entry->uuid());
        return uuids;
    }
    static QStringList uuidsOf(const QMTodayEntries& entries)
    {
        QStringList uuids;
        for (const auto& slot : entries.entrySlots)
            uuids.append(slot->uuid);
        return uuids;
    }

    QMTestStore store;
    QMJournal* journal = nullptr;
};

} // namespace

TEST_F(QMTodayEntriesManagerTest, on_29_february_only_earlier_29_februaries_are_found)
{
    addEntry(todayNoon(2020, 2, 29), QStringLiteral("2020-02-29"));
    addEntry(todayNoon(2024, 2, 29), QStringLiteral("2024-02-29"));
    // The days on either side of 29 February in a common year must not stand in for it.
    addEntry(todayNoon(2027, 2, 28), QStringLiteral("2027-02-28"));
    addEntry(todayNoon(2027, 3, 1), QStringLiteral("2027-03-01"));
    addEntry(todayNoon(2028, 2, 29).addSecs(-3600), QStringLiteral("2028-02-29 early"));
    addEntry(todayNoon(2028, 2, 29), QStringLiteral("2028-02-29"));
    QMTestStore::save(context());

    QMTodayEntriesManager manager(context());
    // The newest year comes first. Both entries of 2028 are left out, even the one an hour before
    // the given time, because only earlier years count here.
    EXPECT_EQ(uuidsOf(manager.allEntriesForPastDayOfYearUpToDate(todayNoon(2028, 2, 29))),
        (QStringList { QStringLiteral("2024-02-29"), QStringLiteral("2020-02-29") }));
    // This year's entries come first, each day oldest first.
    EXPECT_EQ(uuidsOf(manager.allEntriesFromAllYearsOnDay(todayNoon(2028, 2, 29))),
        (QStringList { QStringLiteral("2028-02-29 early"), QStringLiteral("2028-02-29"), QStringLiteral("2024-02-29"),
            QStringLiteral("2020-02-29") }));
}

TEST_F(QMTodayEntriesManagerTest, journals_left_out_of_on_this_day_are_never_returned)
{
    QMJournal* quiet = QMJournal::insertInManagedObjectContext(&context());
    quiet->setName(QStringLiteral("Quiet"));
    // The journal's own setting decides; the entry itself is an ordinary match for the day.
    quiet->setShouldBeIncludedInOnThisDayValue(false);
    addEntry(todayNoon(2025, 6, 10), QStringLiteral("shown"));
    addEntry(todayNoon(2024, 6, 10), QStringLiteral("quiet"), 0, quiet);
    QMTestStore::save(context());

    QMTodayEntriesManager manager(context());
    EXPECT_EQ(uuidsOf(manager.allEntriesForPastDayOfYearUpToDate(todayNoon(2026, 6, 10))),
        QStringList { QStringLiteral("shown") });
    // Naming the journal outright does not override its setting: the search limited to it still
    // comes back empty.
    const QString quietURI = store.coordinator().URIRepresentation(quiet->objectID()).toString();
    EXPECT_TRUE(manager.allEntriesForPastDayOfYearUpToDate(todayNoon(2026, 6, 10), quietURI).isEmpty());
}

TEST_F(QMTodayEntriesManagerTest, slots_take_each_years_best_entry_before_a_second_one)
{
    struct Case {
        const char* name;
        QList<std::tuple<QDateTime, QString, int>> entries;
        qint64 slotCount;
        QStringList expected;
    };
    // Slots are dealt in rounds, one entry per year and newest year first, then listed by year.
    // With four entries in 2025, one in 2019 and four slots, the first round takes "2025 d" and
    // "2019", and the next two take "2025 c" and "2025 b", which gives d, c, b, 2019. Within a
    // year an entry with a photo goes first, even one two hours earlier; otherwise the later entry
    // wins.
    const QList<Case> cases = {
        { "five years, three slots: the three newest years, the photo entry first in its year",
            { { todayNoon(2025, 5, 4), "2025 plain", 0 }, { todayNoon(2025, 5, 4).addSecs(-7200), "2025 photo", 1 },
                { todayNoon(2024, 5, 4), "2024", 0 }, { todayNoon(2022, 5, 4), "2022", 0 },
                { todayNoon(2021, 5, 4), "2021", 0 }, { todayNoon(2020, 5, 4), "2020", 0 } },
            3, { "2025 photo", "2024", "2022" } },
        { "two years with four and one entries, four slots: one each, then the larger year",
            { { todayNoon(2025, 5, 4), "2025 a", 0 }, { todayNoon(2025, 5, 4).addSecs(600), "2025 b", 0 },
                { todayNoon(2025, 5, 4).addSecs(1200), "2025 c", 0 },
                { todayNoon(2025, 5, 4).addSecs(1800), "2025 d", 0 }, { todayNoon(2019, 5, 4), "2019", 0 } },
            4, { "2025 d", "2025 c", "2025 b", "2019" } },
        { "more slots than entries: every entry once", { { todayNoon(2023, 5, 4), "2023", 0 } }, 3, { "2023" } },
        { "no entry on the day", { { todayNoon(2023, 5, 5), "other day", 0 } }, 3, {} },
    };
    for (const Case& c : cases) {
        // A store for each case keeps the entries of one case out of the next.
        QMTestStore caseStore;
        QMJournal* diary = QMJournal::insertInManagedObjectContext(&caseStore.mainContext());
        for (const auto& [date, uuid, photos] : c.entries) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&caseStore.mainContext());
            entry->setUuid(uuid);
            entry->setJournal(diary);
            entry->setCreationDate(date, QTimeZone::utc());
            for (int i = 0; i < photos; ++i)
                QMPhoto::insertInManagedObjectContext(&caseStore.mainContext())->setEntry(entry);
        }
        QMTestStore::save(caseStore.mainContext());
        QMTodayEntriesManager manager(caseStore.mainContext());
        QMTodayEntries model;
        // The model carries the slot count in and the filled slots out, so the count must be set
        // before the call.
        model.numberOfSlots = c.slotCount;
        manager.entriesForPastDayOfYearUpToDate(todayNoon(2026, 5, 4), model);
        EXPECT_EQ(uuidsOf(model), c.expected) << c.name;
    }
}

TEST(QMTodayEntriesSlotTest, titles_words_and_places)
{
    const QDateTime now = QDateTime(QDate(2026, 7, 15), QTime(12, 0), QTimeZone::systemTimeZone());
    struct TitleCase {
        QDateTime entry;
        QString expected;
    };
    // Titles count whole years up to now, 15 July 2026. From 16 July 2016 it is one day short of
    // ten years, hence 9. Less than one whole year gives "TODAY", even when the calendar year
    // differs, and an invalid date gives no title.
    const QList<TitleCase> titles = {
        { todayNoon(2025, 7, 15), QStringLiteral("ONE YEAR AGO") },
        { todayNoon(2026, 3, 1), QStringLiteral("TODAY") },
        { todayNoon(2023, 7, 15), QStringLiteral("3 YEARS AGO") },
        // Eleven months ago, in the previous calendar year: not a whole year.
        { todayNoon(2025, 8, 15), QStringLiteral("TODAY") },
        { todayNoon(2016, 7, 16), QStringLiteral("9 YEARS AGO") },
        { QDateTime(), QString() },
    };
    for (const TitleCase& c : titles)
        EXPECT_EQ(QMTodayEntriesSlot::titleForEntryWithGMTDate(c.entry, now), c.expected)
            << c.entry.toString().toStdString();

    QMTodayEntriesSlot undated;
    // Without a date the title is a single space, not an empty string.
    EXPECT_EQ(undated.title(), QStringLiteral(" "));
    // An unset word count gives no text, while a count of 0 gives "0 words", so the two must stay
    // distinct.
    EXPECT_EQ(undated.wordsString(), QString());
    undated.wordCount = 0;
    EXPECT_EQ(undated.wordsString(), QStringLiteral("0 words"));
    undated.wordCount = 7;
    EXPECT_EQ(undated.wordsString(), QStringLiteral("7 words"));

    QMTestStore memory;
    struct PlaceCase {
        QString userLabel, placeName, address, locality, area;
        QString expected;
    };
    // The user's label wins over everything. A place name equal to the address says nothing more
    // than the address, so locality and area are shown instead, and an empty locality drops out
    // together with its comma. A place name that differs from the address is used as it is.
    const QList<PlaceCase> places = {
        { "Home", "12 Quay Road", "12 Quay Road", "Harbourtown", "North", "Home" },
        { "", "12 Quay Road", "12 Quay Road", "Harbourtown", "North", "Harbourtown, North" },
        { "", "12 Quay Road", "12 Quay Road", "", "North", "North" },
        { "", "Lighthouse", "12 Quay Road", "Harbourtown", "North", "Lighthouse" },
    };
    for (const PlaceCase& c : places) {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&memory.mainContext());
        // Leaves the label unset, rather than set to an empty string, in the cases without one.
        if (!c.userLabel.isEmpty())
            location->setUserLabel(c.userLabel);
        location->setPlaceName(c.placeName);
        location->setAddress(c.address);
        location->setLocalityName(c.locality);
        location->setAdministrativeArea(c.area);
        EXPECT_EQ(QMTodayEntriesSlot::locationStringForLocation(location), c.expected) << c.placeName.toStdString();
    }
    EXPECT_EQ(QMTodayEntriesSlot::locationStringForLocation(nullptr), QString());
}

TEST_F(QMTodayEntriesManagerTest, day_before_and_after_and_random_draws)
{
    QMTodayEntriesManager manager(context());
    const QDateTime day = QDateTime(QDate(2026, 4, 10), QTime(15, 0), QTimeZone::systemTimeZone());
    // The borders come from the manager's own calendar, so the entries below sit exactly on the
    // edges it uses, whatever the system's time zone.
    const QDateTime dayStart = manager.calendar().startOfDay(day);
    const QDateTime nextStart = manager.calendar().startOfDay(day.addDays(1));
    addEntry(dayStart.addMSecs(-1), QStringLiteral("just before"), 1);
    addEntry(nextStart, QStringLiteral("midnight after"));
    addEntry(nextStart.addMSecs(1), QStringLiteral("just after"));
    QMTestStore::save(context());

    EXPECT_EQ(manager.dateOfLastEntryPriorToDate(day), dayStart.addMSecs(-1));
    // The search after the day excludes its closing midnight: the entry at nextStart is passed
    // over for the one a millisecond later.
    EXPECT_EQ(manager.dateOfFirstEntryAfterDate(day), nextStart.addMSecs(1));

    // Only "just before" has a photo, so with true it is the sole candidate. Draws may repeat, so
    // three requests return it three times.
    const QList<QMEntry*> three = manager.randomEntries(3, true, {});
    EXPECT_EQ(uuidsOf(three), QStringList(3, QStringLiteral("just before")));
    EXPECT_TRUE(manager.randomEntries(3, true, { QStringLiteral("just before") }).isEmpty());
    EXPECT_TRUE(manager.randomEntries(0, true, {}).isEmpty());
    const auto randomSlot = manager.entrySlotForRandomEntryWhileExcludingEntryUUIDs({});
    ASSERT_TRUE(randomSlot);
    EXPECT_TRUE(randomSlot->isRandom);
    EXPECT_EQ(randomSlot->title(), QStringLiteral("RANDOM PHOTO"));
    // With the one candidate excluded there is no slot at all, so callers must be ready for an
    // empty result.
    EXPECT_FALSE(manager.entrySlotForRandomEntryWhileExcludingEntryUUIDs({ QStringLiteral("just before") }));
}

TEST_F(QMTodayEntriesManagerTest, one_month_ago_takes_the_oldest_entry_with_an_attachment)
{
    auto clock
        = std::make_shared<timing_test::FakeClock>(QDateTime(QDate(2026, 9, 20), QTime(12, 0), QTimeZone::utc()));
    // The entry at 11:00 is the oldest of the day but has no photo, so the choice falls between
    // those at 12:00 and 13:00, and the earlier one wins.
    addEntry(todayNoon(2026, 8, 20).addSecs(-3600), QStringLiteral("no attachment"));
    addEntry(todayNoon(2026, 8, 20), QStringLiteral("older photo"), 1);
    addEntry(todayNoon(2026, 8, 20).addSecs(3600), QStringLiteral("newer photo"), 1);
    QMTestStore::save(context());
    QMTodayEntriesManager manager(context(), nullptr, clock);
    const auto slot = manager.entrySlotForOneMonthAgo();
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->uuid, QStringLiteral("older photo"));
    EXPECT_EQ(slot->title(), QStringLiteral("ONE MONTH AGO"));
}

// The second process: reads the model the first one cached, from a store
// without any entry, so only the cache can answer.
TEST(QMTodayEntriesCacheProcess, DISABLED_ReadCachedModel)
{
    // Skips unless the cache test started this process, since on its own there may be no record to
    // read.
    if (!std::getenv(kTodayCacheReaderVariable))
        GTEST_SKIP();
    TodayPrefsScope prefs;
    QMTestStore empty;
    TodayFixedModificationDate delegate;
    // An hour later than the first process but still the same day, so the record has to count.
    auto clock = std::make_shared<timing_test::FakeClock>(todayNoon(2028, 2, 28).addSecs(3600));
    QMTodayEntriesManager manager(empty.mainContext(), &delegate, clock);
    const std::shared_ptr<QMTodayEntries> cached = manager.todayEntries(3);
    ASSERT_TRUE(cached);
    QStringList uuids;
    QStringList titles;
    for (const auto& slot : cached->entrySlots) {
        uuids.append(slot->uuid);
        titles.append(slot->title());
    }
    // Three slots were asked for but the cached day had two entries, so two slots come back.
    EXPECT_EQ(uuids, (QStringList { QStringLiteral("2027"), QStringLiteral("2024") }));
    EXPECT_EQ(titles, (QStringList { QStringLiteral("ONE YEAR AGO"), QStringLiteral("4 YEARS AGO") }));
    // The count comes from the text "three small words" in the other process, which shows that the
    // word count is cached with the slot.
    EXPECT_EQ(cached->entrySlots.value(0)->wordsString(), QStringLiteral("3 words"));
}

TEST_F(QMTodayEntriesManagerTest, the_cache_is_written_once_and_read_by_a_second_process)
{
    TodayPrefsScope prefs;
    // The suite can hold a record from an earlier run. The clearing must follow the scope above,
    // or it would hit the process's ordinary preferences.
    QMTodayEntriesManager::clearCache();
    QMEntry* lastYear = addEntry(todayNoon(2027, 2, 28), QStringLiteral("2027"));
    lastYear->setMarkdownText(QStringLiteral("three small words"));
    addEntry(todayNoon(2024, 2, 28), QStringLiteral("2024"));
    QMTestStore::save(context());

    TodayFixedModificationDate delegate;
    auto clock = std::make_shared<timing_test::FakeClock>(todayNoon(2028, 2, 28));
    QMTodayEntriesManager manager(context(), &delegate, clock);
    const std::shared_ptr<QMTodayEntries> built = manager.todayEntries(3);
    EXPECT_EQ(uuidsOf(*built), (QStringList { QStringLiteral("2027"), QStringLiteral("2024") }));
    // These exact bytes serve as the yardstick below: unchanged bytes mean no second write, and
    // putting them back restores the valid record.
    const QByteArray written = QMPrefs::shared().todayEntriesData();
    ASSERT_FALSE(written.isEmpty());

    // Read from the cache: an entry that arrives without a save (which would
    // clear it) is not seen, and the record is not written again (a new one
    // would carry the later caching time).
    clock->advance(600.0);
    // Would fill the third slot if the model were built again, so its absence from the result
    // shows that the cache answered.
    addEntry(todayNoon(2026, 2, 28), QStringLiteral("unsaved"));
    EXPECT_EQ(uuidsOf(*manager.todayEntries(3)), uuidsOf(*built));
    EXPECT_EQ(QMPrefs::shared().todayEntriesData(), written);

    // Another process sees the same record; its clock is an hour later the
    // same day.
    const testsupport::SelfRun run
        = testsupport::runSelf(QStringLiteral("QMTodayEntriesCacheProcess.DISABLED_ReadCachedModel"),
            { { QString::fromLatin1(kTodayCacheReaderVariable), QStringLiteral("1") } });
    ASSERT_TRUE(run.helperPassed()) << run.output.toStdString();

    // A new journal date, no delegate date, or the next day: the record
    // (put back each time) no longer counts and the model is built again.
    struct Invalidation {
        const char* name;
        std::optional<QDateTime> journalDate;
        QDateTime now;
        QStringList expected;
    };
    // The first two cases still ask for 28 February, so the rebuilt model now includes the unsaved
    // 2026 entry between 2027 and 2024. The last asks for 29 February 2028, and as no earlier year
    // has an entry on that date, its list is empty.
    const QList<Invalidation> invalidations = {
        { "journal changed", kTodayJournalModified.addSecs(60), todayNoon(2028, 2, 28),
            { QStringLiteral("2027"), QStringLiteral("unsaved"), QStringLiteral("2024") } },
        { "no journal date", std::nullopt, todayNoon(2028, 2, 28),
            { QStringLiteral("2027"), QStringLiteral("unsaved"), QStringLiteral("2024") } },
        { "next day", kTodayJournalModified, todayNoon(2028, 2, 29), {} },
    };
    for (const Invalidation& c : invalidations) {
        // The previous round built a new model and may have stored it, so each round has to start
        // from the original record to test one change at a time.
        QMPrefs::shared().setTodayEntriesData(written);
        delegate.date = c.journalDate;
        clock->setCurrentDate(c.now);
        EXPECT_EQ(uuidsOf(*manager.todayEntries(3)), c.expected) << c.name;
    }

    // An entry save empties all four today values.
    QMPrefs& shared = QMPrefs::shared();
    shared.setTodayWordsCountsData(QByteArrayLiteral("words"));
    shared.setTodayPhotosCountsData(QByteArrayLiteral("photos"));
    shared.setTodayEntriesCountsData(QByteArrayLiteral("entries"));
    // Without content beforehand, the emptiness checked after the save would prove nothing.
    ASSERT_FALSE(shared.todayEntriesData().isEmpty());
    addEntry(todayNoon(2025, 2, 28), QStringLiteral("saved"));
    QMTestStore::save(context());
    for (const QByteArray& value : { shared.todayEntriesData(), shared.todayWordsCountsData(),
             shared.todayPhotosCountsData(), shared.todayEntriesCountsData() })
        EXPECT_TRUE(value.isEmpty()) << value.constData();

    // Every save clears it again, not only the first one on this thread.
    shared.setTodayEntriesData(written);
    // The new entry lies on 1 March, outside the cached day, and its save clears the record all
    // the same.
    addEntry(todayNoon(2025, 3, 1), QStringLiteral("saved again"));
    QMTestStore::save(context());
    EXPECT_TRUE(shared.todayEntriesData().isEmpty());
}
