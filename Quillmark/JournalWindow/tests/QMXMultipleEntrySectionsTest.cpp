// What the multiple-entry view lists: at most 200 selected entries in list
// order, or an on-this-day selection grouped by year, newest first.

#include "JournalWindowTestSupport.h"

#include "Quillmark/MultipleEntries/QMXMultipleEntrySections.h"

#include "core/entities/Places/QMWallClockDate.h"

#include <algorithm>
#include <random>

using namespace journalwindowtest;

namespace {

class QMXMultipleEntrySectionsTest : public JournalWindowFixture {
protected:
    // Noon UTC falls on the same calendar date in every zone from twelve hours behind to just
    // under twelve ahead, so grouping by year does not depend on where the test runs.
    QMEntry* entryOn(int year, int month, int day)
    {
        return makeEntry(work, QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc()), QStringLiteral("e"));
    }
};

TEST_F(QMXMultipleEntrySectionsTest, two_hundred_fifty_selected_show_the_first_two_hundred_in_list_order)
{
    QList<QMEntry*> many;
    // One hour apart, so no two entries share a date and the expected order has no ties.
    for (int i = 0; i < 250; ++i)
        many.append(makeEntry(work, day2024(1, 1).addSecs(qint64(i) * 3600), QStringLiteral("Entry %1").arg(i)));
    QMTestStore::save(context());
    makeRoot({ work });
    QList<QMEntry*> shuffled = many;
    // The shuffle, with a fixed seed, makes sure that the order found later comes from the list
    // and not from the order of selecting.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    selection().selectEntries(shuffled);
    // The selection itself holds all 250; the cap belongs to the sections.
    ASSERT_EQ(selection().selected().size(), 250);

    const QList<QMXMultipleEntrySection> sections = QMXMultipleEntrySections::sectionsForSelection(&selection());
    ASSERT_EQ(sections.size(), 1);
    EXPECT_FALSE(sections.front().title.has_value()) << "one section without a header";
    QList<QMEntry*> newestFirst = many;
    std::reverse(newestFirst.begin(), newestFirst.end());
    // Newest first, the first 200 are Entry 249 down to Entry 50.
    EXPECT_EQ(sections.front().entries, newestFirst.mid(0, 200)) << "the list's order, newest first, capped";
}

TEST_F(QMXMultipleEntrySectionsTest, an_on_this_day_selection_is_grouped_by_year_newest_first)
{
    QMEntry* a2021 = entryOn(2021, 5, 4);
    QMEntry* b2023 = entryOn(2023, 5, 4);
    QMEntry* c2021 = entryOn(2021, 5, 4);
    QMEntry* undated = entryOn(2022, 1, 1);
    // Created in 2022, it would count as two years ago if any trace of that date were still used.
    undated->setPrimitiveCreationDate(QDateTime());

    // With 2024 as the current year, 2023 is one year back and 2021 three. Nothing falls in 2022,
    // and no empty section stands in for it.
    const QList<QMXMultipleEntrySection> sections
        = QMXMultipleEntrySections::sectionsFor({ b2023, a2021, undated, c2021 }, true, 2024);
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections.at(0).title, QStringLiteral("This Year"));
    EXPECT_EQ(sections.at(0).entries, QList<QMEntry*> { undated }) << "no creation date: the current year";
    EXPECT_EQ(sections.at(1).title, QStringLiteral("One Year Ago"));
    EXPECT_EQ(sections.at(1).entries, QList<QMEntry*> { b2023 });
    EXPECT_EQ(sections.at(2).title, QStringLiteral("Three Years Ago"));
    EXPECT_EQ(sections.at(2).entries, (QList<QMEntry*> { a2021, c2021 })) << "order kept inside a year";
    EXPECT_FALSE(sections.at(2).title->isEmpty());
}

TEST_F(QMXMultipleEntrySectionsTest, on_this_day_shows_every_entry_and_no_selection_shows_none)
{
    QList<QMEntry*> years;
    // The years cycle through 2024, 2023 and 2022, giving 69, 68 and 68 entries. The total of 205
    // is just over the cap of 200.
    for (int i = 0; i < 205; ++i)
        years.append(entryOn(2024 - (i % 3), 5, 4));
    int shown = 0;
    for (const QMXMultipleEntrySection& section : QMXMultipleEntrySections::sectionsFor(years, true, 2024))
        shown += int(section.entries.size());
    EXPECT_EQ(shown, 205) << "the cap is for ordinary selections only";
    EXPECT_TRUE(QMXMultipleEntrySections::sectionsForSelection(nullptr).isEmpty());

    makeRoot({ work });
    const QMWallClockDate may4(QDateTime(QDate(2024, 5, 4), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
    // The first two entries are from 2024 and 2023, so two sections result whatever the current
    // year is.
    selection().selectEntriesForOnThisDay({ years.at(0), years.at(1) }, may4);
    const QList<QMXMultipleEntrySection> fromSelection = QMXMultipleEntrySections::sectionsForSelection(&selection());
    ASSERT_EQ(fromSelection.size(), 2) << "the selection's on-this-day date groups by year";
    EXPECT_TRUE(fromSelection.at(0).title.has_value());
}

} // namespace
