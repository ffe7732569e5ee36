// Book statistics: the page estimate, counts written back, tags sections, empty selections and
// superseded calculations.
#include "core/services/Books/QMBookStats.h"
#include "core/services/Books/tests/QMBookStatsFixture.h"

#include <memory>

namespace {

// Runs one calculation of the book and waits for it.
void recalculateAndWait(QMBookStats& stats, bool persist)
{
    // Atomic, so the waiting loop can read the flag whichever thread sets it.
    std::atomic<bool> done = false;
    stats.recalculate(persist, [&] { done = true; });
    // A failed assertion here leaves only this helper, and the calling test goes on. Spinning is
    // needed because the steps of a calculation run on the book's main-queue context.
    ASSERT_TRUE(QMBookStatsFixture::spinUntil([&] { return done.load(); }));
}

} // namespace

using QMBookStatsTest = QMBookStatsFixture;

// The first two rows differ only in the sections flag, which accounts for 19 against 15 pages.
// With all inputs zero the estimate is 3, the amount every written-out sum starts from. Heights
// 506 and 507 sit on either side of a step: the term after the 3 goes from 1 to 2.
TEST(QMBookStatsEstimate, page_estimate_table)
{
    const struct {
        double textHeight;
        qint64 months, entries, photos;
        bool sections;
        qint64 expected;
    } cases[] = {
        { 1012, 5, 23, 4, true, 19 },
        { 1012, 5, 23, 4, false, 15 },
        { 0, 0, 0, 0, true, 3 },
        { 1, 1, 1, 0, true, 3 + 1 + 1 + 1 + 0 },
        { 506, 0, 22, 2, true, 3 + 1 + 0 + 1 + 2 },
        { 507, 10, 45, 0, false, 3 + 2 + 8 + 3 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMBookStats::estimatedPages(c.textHeight, c.months, c.entries, c.photos, c.sections), c.expected)
            << c.textHeight << " " << c.months << " " << c.entries << " " << c.photos << " " << c.sections;
    }
}

// Checks one calculation twice: first in the stats object, then in the fields of the book, which
// persist set to true fills and saves.
TEST_F(QMBookStatsTest, book_statistics_count_the_selection_and_are_written_back)
{
    QMBook* book = travelBook2021();
    QMBookStats stats(book);
    recalculateAndWait(stats, true);

    EXPECT_EQ(stats.entryCount(), 3);
    EXPECT_EQ(stats.photoCount(), 3) << "every photo record counts, shared digests too";
    // The entries fall on 5 March, twice, and 10 April, which makes two months and two days.
    EXPECT_EQ(stats.monthCount(), 2);
    EXPECT_EQ(stats.dayCount(), 2);
    // The texts of the three entries have 3, 2 and 1 words.
    EXPECT_EQ(stats.wordCount(), 6);
    EXPECT_EQ(stats.journalCount(), 1);
    EXPECT_EQ(stats.cityCount(), 2) << "a labelled place is a place of its own";
    // The most frequent place comes first: two entries for Paris, one for Home.
    EXPECT_EQ(stats.commonCityNames(), (QStringList { QStringLiteral("Paris"), QStringLiteral("Home") }));
    EXPECT_EQ(stats.monthRangeString(), QStringLiteral("MARCH 2021 - APRIL 2021"));
    EXPECT_EQ(stats.abvMonthRangeString(), QStringLiteral("MAR 2021 - APR 2021"));
    // The height depends on the fonts of the machine, so no fixed number is expected. The estimate
    // below is therefore worked out from the measured height.
    EXPECT_GT(stats.textHeight(), 0);
    EXPECT_EQ(stats.estimatedNumberOfPages(), QMBookStats::estimatedPages(stats.textHeight(), 2, 3, 3, false));

    EXPECT_EQ(book->entryCountValue(), 3);
    EXPECT_EQ(book->photoCountValue(), 3);
    EXPECT_EQ(book->dayCountValue(), 2);
    EXPECT_EQ(book->wordCountValue(), 6);
    EXPECT_EQ(book->cityCountValue(), 2);
    EXPECT_EQ(book->pageCountValue(), stats.estimatedNumberOfPages());
    EXPECT_EQ(book->subtitle(), QStringLiteral("MARCH 2021 - APRIL 2021"));
    EXPECT_EQ(book->defaultSubtitle(), QStringLiteral("MARCH 2021 - APRIL 2021"));
    EXPECT_EQ(book->abbreviatedMonthString(), QStringLiteral("MAR 2021 - APR 2021"));
    EXPECT_EQ(book->coverImageAvailable(), std::optional<bool>(false));
    EXPECT_FALSE(context().hasChanges()) << "the results are saved";
}

// One stats object is used for three calculations while the book changes in between. Each run must
// read the book's current tags and dates, though these changes are never saved.
TEST_F(QMBookStatsTest, tags_section_pages_and_empty_selections)
{
    QMBook* book = travelBook2021();
    book->setTags({ family, food });
    book->setMatchAllTagsValue(true);
    book->setIncludeMonthHeadingsValue(true);
    QMBookStats stats(book);
    recalculateAndWait(stats, false);
    EXPECT_EQ(stats.entryCount(), 1) << "all tags: only the morning entry";
    EXPECT_EQ(stats.monthRangeString(), QStringLiteral("MARCH 2021")) << "one month: the month alone";
    // The abbreviated text shortens month names only for a range; a single month is written in
    // full.
    EXPECT_EQ(stats.abvMonthRangeString(), QStringLiteral("MARCH 2021"));
    // The last argument is true because month headings were switched on. The other numbers belong
    // to the morning entry: one month, one entry, two photos.
    EXPECT_EQ(stats.estimatedNumberOfPages(), QMBookStats::estimatedPages(stats.textHeight(), 1, 1, 2, true));

    book->setMatchAllTagsValue(false);
    recalculateAndWait(stats, false);
    EXPECT_EQ(stats.entryCount(), 3) << "any tag";
    EXPECT_EQ(stats.estimatedNumberOfPages(), QMBookStats::estimatedPages(stats.textHeight(), 2, 3, 3, true));

    // The tags are cleared so that the empty list of date ranges alone makes the selection empty.
    book->setTags({});
    book->setDateSelection(QMBookDateSelection(QList<QMBookDateSelection::DateRange> {}));
    recalculateAndWait(stats, false);
    EXPECT_EQ(stats.entryCount(), 0);
    EXPECT_EQ(stats.photoCount(), 0);
    EXPECT_EQ(stats.monthCount(), 0);
    EXPECT_EQ(stats.dayCount(), 0);
    EXPECT_EQ(stats.wordCount(), 0);
    EXPECT_EQ(stats.textHeight(), 0);
    EXPECT_EQ(stats.cityCount(), 0);
    EXPECT_TRUE(stats.commonCityNames().isEmpty());
    // The book still has its journal, so this count does not drop to zero with the entries.
    EXPECT_EQ(stats.journalCount(), 1);
    // Month headings are still on, yet without months they add nothing to the basic three pages.
    EXPECT_EQ(stats.estimatedNumberOfPages(), 3);
    EXPECT_EQ(stats.monthRangeString(), QStringLiteral("MARCH 2021 - APRIL 2021")) << "texts keep the last values";
}

// updateBook sets the subtitle to the month range unless it is a custom one. The cover image is
// marked unavailable when the subtitle or the counts change, and the page count is left alone
// while a print file is available.
TEST_F(QMBookStatsTest, writing_back_follows_subtitle_and_print_file_rules)
{
    QMBook* book = travelBook2021();
    QMBookStats stats(book);
    // Writing the results back first brings the book's counts in line with the stats, so in the
    // table only the entry count can differ.
    recalculateAndWait(stats, true);
    const QString range = stats.monthRangeString();

    const struct {
        const char* name;
        bool customSubtitle;
        QString subtitle;
        bool contentsAvailable;
        bool countsChanged;
        QString expectedSubtitle;
        std::optional<bool> expectedCoverImage;
        bool expectPageCountWritten;
    } cases[] = {
        { "unchanged counts, same subtitle", false, range, false, false, range, true, true },
        { "unchanged counts, other subtitle", false, QStringLiteral("Mine"), false, false, range, false, true },
        { "custom subtitle kept", true, QStringLiteral("Mine"), false, false, QStringLiteral("Mine"), true, true },
        { "custom subtitle, counts changed", true, QStringLiteral("Mine"), false, true, QStringLiteral("Mine"), false,
            true },
        { "changed counts, same subtitle", false, range, false, true, range, false, true },
        { "print file available", false, range, true, false, range, true, false },
    };
    // updateBook changes the fields it looks at, so every row sets all of them again. For
    // "unchanged counts, other subtitle", "Mine" is replaced by the range, which turns the cover
    // image from true to false.
    for (const auto& c : cases) {
        book->setCustomSubtitleValue(c.customSubtitle);
        book->setSubtitle(c.subtitle);
        book->setCoverImageAvailableValue(true);
        book->setContentsFileAvailableValue(c.contentsAvailable);
        // A marker far from any estimate for three entries, so a page count that is still 999
        // afterwards was not written.
        book->setPageCountValue(999);
        // 77 differs from the real count of 3 and stands for a book whose entries have changed
        // since the last calculation.
        book->setEntryCountValue(c.countsChanged ? 77 : qint32(stats.entryCount()));
        stats.updateBook(false);
        EXPECT_EQ(book->subtitle(), c.expectedSubtitle) << c.name;
        EXPECT_EQ(book->coverImageAvailable(), c.expectedCoverImage) << c.name;
        EXPECT_EQ(book->pageCountValue() != 999, c.expectPageCountWritten) << c.name;
        EXPECT_EQ(book->entryCountValue(), 3) << c.name;
        EXPECT_EQ(book->defaultSubtitle(), range) << c.name;
    }
}

// A calculation replaced by a newer one never calls its completion, so a caller must not rely on
// each call reporting back.
TEST_F(QMBookStatsTest, a_newer_calculation_supersedes_the_pending_one)
{
    QMBook* book = travelBook2021();
    QMBookStats stats(book);
    std::atomic<int> first = 0;
    std::atomic<int> second = 0;
    // The steps wait for the book's (main-queue) context, which runs only
    // when the loop below spins, so both start before either finishes.
    stats.recalculate(false, [&] { ++first; });
    stats.recalculate(false, [&] { ++second; });
    ASSERT_TRUE(spinUntil([&] { return second.load() == 1; }));
    // The first completion stays uncalled even though the second has finished, and the results are
    // those of the second run.
    EXPECT_EQ(first.load(), 0);
    EXPECT_EQ(stats.entryCount(), 3);
    // Later calculations are no longer superseded.
    recalculateAndWait(stats, false);
    EXPECT_EQ(first.load(), 0);
}

// Work announced with startOperation replaces a calculation begun while it is open. After
// endOperation a new calculation runs normally.
TEST_F(QMBookStatsTest, an_outside_operation_supersedes_only_until_it_ends)
{
    QMBook* book = travelBook2021();
    QMBookStats stats(book);
    std::atomic<int> during = 0;
    std::atomic<int> after = 0;
    stats.startOperation();
    stats.recalculate(false, [&] { ++during; });
    // No step of the first calculation has run yet, because nothing has spun the main queue.
    // Ending the operation must not bring that calculation back.
    stats.endOperation();
    stats.recalculate(false, [&] { ++after; });
    ASSERT_TRUE(spinUntil([&] { return after.load() == 1; }));
    EXPECT_EQ(during.load(), 0);
    EXPECT_EQ(stats.entryCount(), 3);
    recalculateAndWait(stats, false);
}

// With no book there is nothing to wait for: the completion is called before recalculate returns,
// which is why a plain bool and no spinning are enough. Asking to persist does no harm either.
TEST_F(QMBookStatsTest, recalculating_without_a_book_still_completes)
{
    QMBookStats stats(nullptr);
    bool done = false;
    stats.recalculate(true, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(stats.entryCount(), 0);
}

// Here the entries are named by identifier and there is no book. The third argument makes the
// constructor finish the calculation before it returns, so the results can be read at once.
TEST_F(QMBookStatsTest, explicit_entries_in_waiting_mode)
{
    bool completed = false;
    QMBookStats stats(context(), { march5Evening->objectID(), workMarch7->objectID(), may1->objectID() }, true,
        [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(stats.entryCount(), 3);
    // The entries come from two journals. Without a book this count follows from the entries
    // themselves.
    EXPECT_EQ(stats.journalCount(), 2);
    EXPECT_EQ(stats.photoCount(), 1);
    // March and May count as two months; April lies inside the printed range but has no entry. The
    // days are 5 March, 7 March and 1 May.
    EXPECT_EQ(stats.monthCount(), 2);
    EXPECT_EQ(stats.dayCount(), 3);
    EXPECT_EQ(stats.wordCount(), 2 + 2 + 4);
    // Paris and Berlin; the entry of 1 May has no place and adds none.
    EXPECT_EQ(stats.cityCount(), 2);
    EXPECT_EQ(stats.monthRangeString(), QStringLiteral("MARCH 2021 - MAY 2021"));
    EXPECT_EQ(stats.estimatedNumberOfPages(), QMBookStats::estimatedPages(stats.textHeight(), 2, 3, 1, false));
}

// The book counts the words a reader sees, as the entry's own count does:
// no link address, no list number.
TEST_F(QMBookStatsTest, words_are_those_a_reader_sees)
{
    QMEntry* marked = QMEntry::insertInManagedObjectContext(&context());
    marked->setJournal(work);
    marked->setCreationDate(utc(2021, 6, 2), QTimeZone::utc());
    marked->setMarkdownText(
        QStringLiteral("Read [the guide](https://example.org/guide) first.\n\n1. pack the bag\n2. sleep well tonight"));
    QMTestStore::save(context());
    // The ten words are "Read the guide first", "pack the bag" and "sleep well tonight". Checking
    // the entry's own count first shows that a later mismatch comes from the book statistics.
    ASSERT_EQ(marked->wordCount(), 10);
    bool completed = false;
    QMBookStats stats(context(), { marked->objectID(), may1->objectID() }, true, [&] { completed = true; });
    ASSERT_TRUE(completed);
    EXPECT_EQ(stats.wordCount(), 10 + 4);
}

// Place number n gets n + 1 entries, from one for City 0 to thirteen for the nameless place, so no
// two places are equally frequent and the order is certain.
TEST_F(QMBookStatsTest, common_places_keep_the_twelve_most_frequent)
{
    QList<QMEntry*> entries;
    for (int place = 0; place < 13; ++place) {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
        location->setLocalityName(place == 12 ? QString() : QStringLiteral("City %1").arg(place));
        for (int i = 0; i <= place; ++i) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
            entry->setJournal(work);
            // Each nameless entry gets a location record of its own. They must still be counted as
            // one group, or the city count would be 25 and not 13.
            entry->setLocation(place == 12 ? QMLocation::insertInManagedObjectContext(&context()) : location);
            entry->setCreationDate(utc(2022, 1, 1 + i % 28), QTimeZone::utc());
            entries.append(entry);
        }
    }
    QMTestStore::save(context());
    QList<platform::ManagedObjectID> ids;
    for (QMEntry* entry : entries)
        ids.append(entry->objectID());
    QMBookStats stats(context(), ids, true);
    EXPECT_EQ(stats.entryCount(), ids.size());
    EXPECT_EQ(stats.cityCount(), 13);
    // The nameless group is the most frequent: it takes a slot but gives no
    // name, so City 0 (the rarest) is left out and only eleven names remain.
    QStringList expected;
    // City 11 with twelve entries comes first and City 1 with two comes last.
    for (int place = 11; place >= 1; --place)
        expected.append(QStringLiteral("City %1").arg(place));
    EXPECT_EQ(stats.commonCityNames(), expected);
}

// The stats object goes out of scope while its calculation is still waiting. The destructor must
// return without a deadlock, and neither the completion nor the write-back may happen.
TEST_F(QMBookStatsTest, destroying_a_pending_calculation_on_the_main_thread_skips_it)
{
    QMBook* book = travelBook2021();
    // Declared outside the block, so the flag outlives the stats object and can be read after its
    // destruction.
    std::atomic<bool> completed = false;
    {
        // Its steps wait for the book's main-queue context, which only the
        // destructor serves here.
        QMBookStats stats(book);
        stats.recalculate(true, [&] { completed = true; });
    }
    EXPECT_FALSE(completed.load());
    // The book was never calculated before, so its count has no value at all, which is different
    // from zero.
    EXPECT_FALSE(book->entryCount().has_value()) << "nothing written back";
}
