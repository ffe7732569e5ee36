// The on-this-day model: the empty-day message and links, an empty current year, and year titles.
#include "Quillmark/OnThisDay/QMXOnThisDayModel.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace otdmodeltest {

using Kind = QMIOnThisDaySection::Kind;

// The fixture dates entries and picks the loaded day in this one zone, so no conversion can move
// an entry to a neighbouring day and spoil a month-and-day match.
const QTimeZone kLocal = QTimeZone::systemTimeZone();

// The default hour is noon, the same hour the tests expect from a year section's date().
QDateTime at(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), kLocal);
}

class QMXOnThisDayModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(QStringLiteral("Diary"));
    }
    QMManagedObjectContext& context() { return store.mainContext(); }

    // The place is a latitude and longitude pair. Without one the entry gets no location record at
    // all, which is a different case from a location at (0, 0). The entry is only inserted here;
    // load() does the saving.
    QMEntry* entry(const QDateTime& date, std::optional<std::pair<double, double>> place = std::nullopt)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal);
        entry->setCreationDate(date, kLocal);
        if (place) {
            QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
            location->setLatitude(place->first);
            location->setLongitude(place->second);
            entry->setLocation(location);
        }
        return entry;
    }

    // Loads the day as the view does: fetch, colours, sections.
    QMXOnThisDayModel load(const QDateTime& day, const QDateTime& now)
    {
        // Everything the test inserted is saved before the fetch reads the context.
        QMTestStore::save(context());
        QMXOnThisDayModel model;
        model.currentDate = day;
        model.fetchEntries(context());
        // Colours are given to the years of the fetched entries, so this step has to follow the
        // fetch.
        model.updateYearColors();
        model.buildSections(now);
        return model;
    }

    // Reduces the sections to their kinds, so that one comparison covers both number and order.
    // Comparing whole sections would not do for years with entries, since two builds of the same
    // year are unequal.
    static QList<Kind> kinds(const QMXOnThisDayModel& model)
    {
        QList<Kind> result;
        for (const QMIOnThisDaySection& section : model.sections)
            result.append(section.kind);
        return result;
    }

    QMTestStore store;
    QMJournal* journal = nullptr;
};

TEST_F(QMXOnThisDayModelTest, a_day_without_entries_shows_the_message_and_two_date_links)
{
    // One day off the loaded 5 March, so the store is not empty and the result rests on the day
    // match alone.
    entry(at(2020, 3, 6));
    const QMXOnThisDayModel model = load(at(2024, 3, 5), at(2024, 3, 5));
    EXPECT_TRUE(model.entries.isEmpty());
    EXPECT_EQ(kinds(model), (QList<Kind> { Kind::EmptyMessage, Kind::ThisYearDayView, Kind::PrevYearDayView }));
    EXPECT_EQ(model.sections, QMIOnThisDaySection::defaultSections());
    EXPECT_FALSE(model.shouldShowMap);
    EXPECT_TRUE(model.entryAnnotations().isEmpty());
}

TEST_F(QMXOnThisDayModelTest, earlier_years_only_give_an_empty_current_year_first)
{
    // The years 2019 and 2022 have entries and 2024 has none, yet 2024 still gets a section. The
    // order is map, 2024, 2022, 2019, and the titles are differences from now: 2024 - 2022 = 2 and
    // 2024 - 2019 = 5.
    QMEntry* older = entry(at(2019, 3, 5, 9), std::pair { 48.85, 2.35 });
    QMEntry* newer = entry(at(2022, 3, 5, 10));
    const QMXOnThisDayModel model = load(at(2024, 3, 5), at(2024, 3, 5, 15));
    ASSERT_EQ(kinds(model), (QList<Kind> { Kind::Map, Kind::Entries, Kind::Entries, Kind::Entries }));
    const auto& thisYear = *model.sections[1].section;
    EXPECT_EQ(thisYear.title(), QStringLiteral("This Year"));
    EXPECT_EQ(thisYear.detail(), QStringLiteral("Today"));
    EXPECT_TRUE(thisYear.entries().isEmpty());
    // A section's date is noon of its day, not the time of an entry: 2022 below also gives 12:00
    // though its entry is from 10:00.
    EXPECT_EQ(thisYear.date(), at(2024, 3, 5, 12));
    const auto& twoAgo = *model.sections[2].section;
    EXPECT_EQ(twoAgo.title(), QStringLiteral("Two Years Ago"));
    EXPECT_EQ(twoAgo.detail(), QStringLiteral("2022"));
    EXPECT_EQ(twoAgo.entries(), (QList<QMEntry*> { newer }));
    EXPECT_EQ(twoAgo.date(), at(2022, 3, 5, 12));
    EXPECT_EQ(model.sections[3].section->title(), QStringLiteral("Five Years Ago"));
    EXPECT_EQ(model.sections[3].section->entries(), (QList<QMEntry*> { older }));
    // Only located years are coloured; the rest fall back to the brand blue.
    EXPECT_EQ(model.colorForYear(2019), QMJournal::colorOptions().first());
    EXPECT_EQ(model.colorForYear(2022), qmi_quillmarkBlue());
    // One pin for two entries, because the 2022 entry has no location.
    const QList<QMXOnThisDayAnnotation> pins = model.entryAnnotations();
    ASSERT_EQ(pins.size(), 1);
    EXPECT_DOUBLE_EQ(pins[0].latitude, 48.85);
    EXPECT_EQ(pins[0].color, QMJournal::colorOptions().first());
    EXPECT_TRUE(pins[0].isSmall);
}

TEST_F(QMXOnThisDayModelTest, titles_count_from_the_present_year_and_this_years_entries_lead)
{
    // This entry is from a year after the loaded day's own (2023) and must still be listed. With
    // now in June 2024 it falls under "This Year", and 2023 becomes "One Year Ago".
    entry(at(2024, 3, 5, 8));
    entry(at(2023, 3, 5, 8));
    // A day of another year shown: titles still count from now.
    const QMXOnThisDayModel model = load(at(2023, 3, 5), at(2024, 6, 1));
    ASSERT_EQ(kinds(model), (QList<Kind> { Kind::Entries, Kind::Entries }));
    EXPECT_EQ(model.sections[0].section->title(), QStringLiteral("This Year"));
    EXPECT_EQ(model.sections[0].section->entries().size(), 1);
    EXPECT_EQ(model.sections[1].section->title(), QStringLiteral("One Year Ago"));
    EXPECT_FALSE(model.shouldShowMap);
}

TEST_F(QMXOnThisDayModelTest, null_island_alone_gives_no_map)
{
    // The entry does have a location record, but one at exactly (0, 0) counts as no place: it
    // brings up no map and gives its year no colour.
    entry(at(2021, 3, 5), std::pair { 0.0, 0.0 });
    const QMXOnThisDayModel model = load(at(2024, 3, 5), at(2024, 3, 5));
    EXPECT_FALSE(model.shouldShowMap);
    EXPECT_NE(model.sections.first().kind, Kind::Map);
    EXPECT_TRUE(model.yearColorMap.isEmpty());
}

TEST_F(QMXOnThisDayModelTest, twenty_located_years_share_eighteen_colours)
{
    // Twenty years, 2004 to 2023, each with a place, are two more than the eighteen colours
    // checked below.
    for (int year = 2004; year < 2024; ++year)
        entry(at(year, 3, 5), std::pair { 10.0, 10.0 });
    const QMXOnThisDayModel model = load(at(2024, 3, 5), at(2024, 3, 5));
    const QList<QColor>& palette = QMJournal::colorOptions();
    // Colours are handed out from the newest year back: 2023 gets palette[0], 2022 gets
    // palette[1], and so on to 2006 with palette[17].
    for (int k = 0; k < 18; ++k)
        EXPECT_EQ(model.colorForYear(2023 - k), palette[k]) << 2023 - k;
    // Years beyond the eighteenth all take the first colour instead of starting the palette again;
    // a second round would give 2004 palette[1].
    EXPECT_EQ(model.colorForYear(2005), palette[0]);
    EXPECT_EQ(model.colorForYear(2004), palette[0]);
}

TEST_F(QMXOnThisDayModelTest, two_loads_give_equal_items_but_new_sections)
{
    entry(at(2021, 3, 5));
    const QMXOnThisDayModel first = load(at(2024, 3, 5), at(2024, 3, 5));
    const QMXOnThisDayModel second = load(at(2024, 3, 5), at(2024, 3, 5));
    ASSERT_EQ(first.sections.size(), second.sections.size());
    // The last section is the one for 2021. Sections with entries from separate loads are unequal
    // even when their content is the same, while their item identifiers are equal, so items can be
    // matched across a reload and sections cannot.
    EXPECT_FALSE(first.sections.last() == second.sections.last());
    EXPECT_EQ(first.itemIdentifiers(first.sections.last()), second.itemIdentifiers(second.sections.last()));
    ASSERT_EQ(first.itemIdentifiers(first.sections.last()).size(), 1);
    // The map section is not part of this model, which has no located entry, but its item can
    // still be asked for.
    EXPECT_EQ(
        first.itemIdentifiers(QMIOnThisDaySection::map()).first().kind, QMIOnThisDaySection::ItemIdentifier::Kind::Map);
    // The model has two sections, the empty 2024 and 2021, so index 5 is past the end and must
    // give an empty result.
    EXPECT_FALSE(first.sectionAt(5));
}

TEST_F(QMXOnThisDayModelTest, no_date_changes_nothing)
{
    // A matching kind of entry is stored, so the empty result below comes from the missing date
    // and not from an empty store. The steps are written out because load() would set a date.
    entry(at(2021, 3, 5));
    QMTestStore::save(context());
    QMXOnThisDayModel model;
    model.fetchEntries(context());
    model.buildSections(at(2024, 3, 5));
    EXPECT_TRUE(model.entries.isEmpty());
    EXPECT_EQ(model.sections, QMIOnThisDaySection::defaultSections());
}

} // namespace otdmodeltest
