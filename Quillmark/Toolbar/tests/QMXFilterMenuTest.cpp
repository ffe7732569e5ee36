// The filter menu: each item's effect on the window criteria and its
// checkmark, the region item's visibility, dates, activities, clearing, the
// year rows from a store, and the place and tags popovers writing the
// criteria.

#include "Quillmark/Toolbar/QMXFilterMenu.h"

#include "QMXKit/Pickers/QMXTagsPopover.h"
#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"

#include "core/services/Analytics/tests/QMUsageEventListener.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/testsupport/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimeZone>

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {

using C = QMFilteredEntriesCriteria;

// The tests trigger items of a filter menu and read the result from the criteria it shares with a
// results controller. Checkmarks are mostly read from a menu made after the change, which shows
// that the state lives in the criteria and not in the menu. The fixture gives each test a fresh
// store, one saved journal, a controller limited to that journal and a widget to anchor popovers.
// The year list test builds its own store and menu instead, because it needs entries in several
// years and journals.
class QMXFilterMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<QMTestStore>();
        journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(QStringLiteral("Work"));
        QMTestStore::save(context());
        filter = QMFilteredEntriesResultsController::create(&context());
        filter->criteria()->setJournals(QSet<QMJournal*> { journal });
        anchor.resize(120, 30);
    }

    QMManagedObjectContext& context() { return store->mainContext(); }
    C& criteria() { return *filter->criteria(); }
    // Every call builds a new menu over the same filter. Used as a temporary, the menu is
    // destroyed at the end of the statement, so only what its action wrote to the criteria carries
    // over to the next call.
    std::unique_ptr<QMXFilterMenu> makeMenu() { return std::make_unique<QMXFilterMenu>(filter, &anchor); }

    // Declared before the filter so that it is destroyed after it: the controller is created on
    // this store's context.
    std::unique_ptr<QMTestStore> store;
    QMJournal* journal = nullptr;
    std::shared_ptr<QMFilteredEntriesResultsController> filter;
    QWidget anchor;
};

TEST_F(QMXFilterMenuTest, menu_shows_fifteen_items_in_order_with_every_check_off)
{
    auto menu = makeMenu();
    QStringList shown;
    // Hidden actions are left out and separators become "-", so the list is what a user would see,
    // in order.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            shown.append(QStringLiteral("-"));
        else if (action->isVisible())
            shown.append(action->text());
    }
    // The Region item hides while no region is set.
    EXPECT_EQ(shown,
        (QStringList { "Filter by:", "Photo", "Audio", "Video", "PDF", "Place", "Favorite", "Tags", "Untagged", "Date",
            "Checklist", "Published", "Activity", "Music", "On This Day", "-", "Clear All Filters" }));
    // The visible list has 17 strings. Without the heading, the separator and "Clear All Filters"
    // 14 filters remain, and the hidden Region item makes 15.
    EXPECT_EQ(menu->filterMenuItems().size(), 15);
    // The first action is the "Filter by:" heading, which must not be selectable.
    EXPECT_FALSE(menu->actions().first()->isEnabled());
    for (QAction* item : menu->filterMenuItems())
        EXPECT_FALSE(item->isChecked()) << item->text().toStdString();
    EXPECT_FALSE(menu->filterMenuItems().value(FilterMenuItems::region)->isVisible());
}

// Raw values are the case names and not the menu titles, and they are case-sensitive: "pdf" is
// found, while the title "Photo" gives no value. "send" also converts, although the menu shows no
// item for it.
TEST_F(QMXFilterMenuTest, case_names_round_trip)
{
    EXPECT_EQ(filterMenuItemsRawValue(FilterMenuItems::onThisDay), QStringLiteral("onThisDay"));
    EXPECT_EQ(filterMenuItemsFromRawValue(QStringLiteral("pdf")), FilterMenuItems::pdf);
    EXPECT_EQ(filterMenuItemsFromRawValue(QStringLiteral("send")), FilterMenuItems::send);
    EXPECT_FALSE(filterMenuItemsFromRawValue(QStringLiteral("Photo")).has_value());
}

TEST_F(QMXFilterMenuTest, toggle_items_flip_their_criterion_and_show_it_checked_next_time)
{
    const struct {
        FilterMenuItems item;
        // A pointer to the criterion's getter, so that one loop can check every toggle against its
        // own property.
        bool (C::*read)() const;
    } cases[] = {
        { FilterMenuItems::photo, &C::hasPhoto },
        { FilterMenuItems::audio, &C::hasAudio },
        { FilterMenuItems::video, &C::hasVideo },
        { FilterMenuItems::pdf, &C::hasPDF },
        { FilterMenuItems::favorite, &C::starred },
        { FilterMenuItems::untagged, &C::noTags },
        { FilterMenuItems::checklist, &C::hasChecklist },
        { FilterMenuItems::publish, &C::published },
        { FilterMenuItems::music, &C::hasMusic },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(filterMenuItemsRawValue(c.item).toStdString());
        // Starts from a criterion that is off. The temporary menu turns it on, a second menu must
        // show it checked, and triggering that one turns it off again, so each case leaves the
        // criteria as it found them.
        makeMenu()->filterMenuItems().value(c.item)->trigger();
        EXPECT_TRUE((criteria().*c.read)());
        auto next = makeMenu();
        EXPECT_TRUE(next->filterMenuItems().value(c.item)->isChecked());
        next->filterMenuItems().value(c.item)->trigger();
        EXPECT_FALSE((criteria().*c.read)());
    }
}

TEST_F(QMXFilterMenuTest, turning_a_filter_on_reports_its_type_and_turning_it_off_reports_nothing)
{
    const struct {
        FilterMenuItems item;
        const char* type; // none: no type reports it
    } cases[] = {
        { FilterMenuItems::photo, "photo" },
        { FilterMenuItems::audio, "audio" },
        { FilterMenuItems::video, "video" },
        { FilterMenuItems::pdf, "pdf" },
        { FilterMenuItems::favorite, "favorite" },
        { FilterMenuItems::untagged, nullptr },
        { FilterMenuItems::checklist, "checklist" },
        { FilterMenuItems::publish, "published" },
        { FilterMenuItems::music, "music" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(filterMenuItemsRawValue(c.item).toStdString());
        // Made anew for each case, so the events counted below are not mixed with those of the
        // case before.
        QMUsageEventListener listener;
        makeMenu()->filterMenuItems().value(c.item)->trigger();
        // The second trigger switches the filter off. Two triggers with exactly one event
        // therefore show that only switching on is reported.
        makeMenu()->filterMenuItems().value(c.item)->trigger();
        const auto applied = listener.named(QStringLiteral("mac_filter_applied"));
        if (!c.type) {
            EXPECT_TRUE(applied.isEmpty());
            continue;
        }
        // Must stop the test on failure, since the next line reads the first event.
        ASSERT_EQ(applied.size(), 1);
        EXPECT_EQ(applied[0].value(QStringLiteral("filter_type")), QString::fromLatin1(c.type));
    }
}

TEST_F(QMXFilterMenuTest, region_item_shows_only_with_a_region_and_clears_it)
{
    // Center latitude and longitude, then the span in degrees. The test depends only on a region
    // being set, not on where it is.
    criteria().setRegion(MKCoordinateRegion { { 38.7, -9.1 }, { 0.5, 0.5 } });
    auto menu = makeMenu();
    QAction* region = menu->filterMenuItems().value(FilterMenuItems::region);
    EXPECT_TRUE(region->isVisible());
    EXPECT_TRUE(region->isChecked());
    // The item is visible only while checked, so triggering it can only remove the region. A new
    // menu then has to hide it again.
    region->trigger();
    EXPECT_FALSE(criteria().hasRegionSet());
    EXPECT_FALSE(makeMenu()->filterMenuItems().value(FilterMenuItems::region)->isVisible());
}

TEST_F(QMXFilterMenuTest, date_check_is_on_with_either_bound_and_a_year_choice_sets_one_gmt_year)
{
    criteria().setEndDate(QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_TRUE(makeMenu()->filterMenuItems().value(FilterMenuItems::date)->isChecked());
    // An invalid date removes the bound, so the next check sees a start date alone.
    criteria().setEndDate(QDateTime());
    criteria().setStartDate(QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc()));
    auto menu = makeMenu();
    EXPECT_TRUE(menu->filterMenuItems().value(FilterMenuItems::date)->isChecked());
    // Removes the last bound, so that the dates checked below can come only from the year choice.
    criteria().setStartDate(QDateTime());

    YearPickerMenu* picker = menu->yearPicker();
    picker->selectedYear = QDateTime(QDate(2022, 1, 1), QTime(0, 0), QTimeZone::utc());
    picker->menuNeedsUpdate();
    // The picker has no rows in an empty store: send its choice directly.
    QAction* sender = picker->actions().first();
    picker->selectedYear = QDateTime(QDate(2022, 1, 1), QTime(0, 0), QTimeZone::utc());
    // Calls the handler directly because triggering the sender would go through selectedItem(),
    // where position 0 means "All" and would reset the year just set.
    menu->performAction(QStringLiteral("datePickerChangedSelectionWithItem:"), platform::ActionSender(sender));
    EXPECT_EQ(criteria().startDate(), QDateTime(QDate(2022, 1, 1), QTime(0, 0), QTimeZone::utc()));
    // The end bound is the first instant of the following year: choosing 2022 gives 2022-01-01 to
    // 2023-01-01, both at midnight UTC.
    EXPECT_EQ(criteria().endDate().toUTC(), QDateTime(QDate(2023, 1, 1), QTime(0, 0), QTimeZone::utc()));

    // "All" clears both.
    sender->trigger();
    EXPECT_FALSE(criteria().startDate().isValid());
    EXPECT_FALSE(criteria().endDate().isValid());
}

TEST_F(QMXFilterMenuTest, on_this_day_alternates_between_today_and_nothing)
{
    makeMenu()->filterMenuItems().value(FilterMenuItems::onThisDay)->trigger();
    // Stops here if no day was set, since the next line dereferences the optional.
    ASSERT_TRUE(criteria().matchesOnThisDay().has_value());
    EXPECT_EQ(criteria().matchesOnThisDay()->dateInLocalTimeZone().date(), QDate::currentDate());
    auto menu = makeMenu();
    EXPECT_TRUE(menu->filterMenuItems().value(FilterMenuItems::onThisDay)->isChecked());
    // This menu was built while the day was set, so its item is checked and the trigger clears the
    // day instead of setting it again.
    menu->filterMenuItems().value(FilterMenuItems::onThisDay)->trigger();
    EXPECT_FALSE(criteria().matchesOnThisDay().has_value());
}

TEST_F(QMXFilterMenuTest, activities_set_the_shown_name_and_all_clears_it)
{
    auto menu = makeMenu();
    QMenu* activities = menu->activitySubmenu();
    QStringList titles;
    for (QAction* action : activities->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles,
        (QStringList {
            "All", "-", "Stationary", "Walking", "Running", "Biking", "Eating", "Automotive", "Flying", "Train" }));
    EXPECT_TRUE(activities->actions().first()->isChecked());

    // Counting "All" at 0 and the separator at 1, Stationary is 2, Walking 3 and Running 4.
    activities->actions().at(4)->trigger();
    EXPECT_EQ(criteria().activityName(), QStringLiteral("Running"));
    auto next = makeMenu();
    EXPECT_TRUE(next->filterMenuItems().value(FilterMenuItems::activity)->isChecked());
    // "All" is checked only while no activity is set, so it must lose its check once Running has
    // one.
    EXPECT_FALSE(next->activitySubmenu()->actions().first()->isChecked());
    EXPECT_TRUE(next->activitySubmenu()->actions().at(4)->isChecked());
    // "All" is not stored as a name: it leaves the activity name empty, which is the unfiltered
    // state.
    next->activitySubmenu()->actions().first()->trigger();
    EXPECT_TRUE(criteria().activityName().isEmpty());
}

TEST_F(QMXFilterMenuTest, clear_all_keeps_journals_and_order_and_clears_the_rest)
{
    criteria().setSortAscending(true);
    criteria().setStarred(true);
    criteria().setHasPhoto(true);
    criteria().setActivityName(QStringLiteral("Walking"));
    criteria().setStartDate(QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc()));
    makeMenu()->clearAllFiltersItem()->trigger();
    // The ascending order is still set at this point, so this passes only if sorting does not
    // count as a criterion.
    EXPECT_FALSE(criteria().hasCriteriaOtherThenJournals());
    // The journals are optional. If clearing had dropped them, the empty fallback would fail the
    // comparison instead of dereferencing nothing.
    EXPECT_EQ(criteria().journals().value_or(QSet<QMJournal*>()), QSet<QMJournal*> { journal });
    EXPECT_TRUE(criteria().sortAscending());
}

TEST_F(QMXFilterMenuTest, tags_popover_writes_tags_and_matching_mode_and_outlives_the_menu)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
    entry->setJournal(journal);
    entry->addTagsObject(QMTag::createTagWithName(QStringLiteral("red"), context()));
    entry->addTagsObject(QMTag::createTagWithName(QStringLiteral("blue"), context()));
    QMTestStore::save(context());
    // Set before the popover opens, so the picker has to take its starting mode from the criteria:
    // 1 stands for matching all tags, and 0, used below, for not requiring all.
    criteria().setMatchAllTags(true);
    anchor.show();

    auto menu = makeMenu();
    menu->filterMenuItems().value(FilterMenuItems::tag)->trigger();
    // A guarded pointer turns null if the popover is deleted, so it can be held past the life of
    // the menu that opened it.
    QPointer<QMXTagsPopover> popover = menu->tagsPopover();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(popover->isShown());
    QMXTagsPopoverViewController* picker = popover->tagsController();
    EXPECT_EQ(picker->matchingMode(), 1u);
    EXPECT_TRUE(picker->showMatchingModeControl());
    // Destroys the menu while its popover is still open. The picker's changes below must reach the
    // criteria without it, so the popover's handlers cannot depend on the menu being alive.
    menu.reset();

    picker->toggleTag(QMXTagsPopoverTagItem::make(QMTag::existingTagWithName(QStringLiteral("red"), context())));
    ASSERT_TRUE(criteria().tags().has_value());
    EXPECT_EQ(criteria().tags()->size(), 1);
    EXPECT_EQ((*criteria().tags()->begin())->name(), QStringLiteral("red"));
    picker->matchingModeChanged(picker, 0);
    EXPECT_FALSE(criteria().matchAllTags());

    // Reopening pre-selects the criteria's tags and shows the check.
    popover->close();
    auto next = makeMenu();
    EXPECT_TRUE(next->filterMenuItems().value(FilterMenuItems::tag)->isChecked());
    next->filterMenuItems().value(FilterMenuItems::tag)->trigger();
    ASSERT_TRUE(next->tagsPopover());
    // Lets events queued by the opening run before the selection is read.
    QCoreApplication::processEvents();
    // Only red was chosen. Blue is also on the entry but must not be selected.
    EXPECT_EQ(next->tagsPopover()->tagsController()->selectedTags().size(), 1);
    // A second choice closes the shown popover.
    next->filterMenuItems().value(FilterMenuItems::tag)->trigger();
    // Accepts either outcome of closing: the popover is gone, or it still exists but is hidden.
    EXPECT_FALSE(next->tagsPopover() && next->tagsPopover()->isShown());
}

TEST_F(QMXFilterMenuTest, place_popover_sets_location_or_named_region_one_at_a_time)
{
    QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
    location->setPlaceName(QStringLiteral("Harbour"));
    QMNamedRegion* region = QMNamedRegion::insertInManagedObjectContext(&context());
    region->setName(QStringLiteral("Old Town"));
    QMTestStore::save(context());
    anchor.show();

    // Starting with a named region lets the first choice below prove that picking a location
    // removes it.
    criteria().setNamedRegion(region);
    auto menu = makeMenu();
    menu->filterMenuItems().value(FilterMenuItems::place)->trigger();
    ASSERT_TRUE(menu->placePopover());
    QMXTagsPopoverViewController* picker = menu->placePopover()->tagsController();
    QCoreApplication::processEvents();
    // Only a location is pre-selected.
    EXPECT_TRUE(picker->selectedTags().isEmpty());
    // The criteria take one place at a time, so the picker must be limited to a single choice.
    EXPECT_FALSE(picker->allowsMultipleSelection);

    // Each choice must set its own criterion and clear the other. The location replaces the
    // initial region here, and choosing the region afterwards has to undo that.
    picker->toggleTag(QMXTagPickerItem::itemWithLocation(location, 1));
    EXPECT_EQ(criteria().location(), location);
    EXPECT_EQ(criteria().namedRegion(), nullptr);
    picker->toggleTag(QMXTagPickerItem::itemWithNamedRegion(region, 1));
    EXPECT_EQ(criteria().location(), nullptr);
    EXPECT_EQ(criteria().namedRegion(), region);
}

TEST(QMXFilterMenuYearsTest, years_of_the_journals_count_entries_passing_the_other_filters)
{
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("filter-menu-years"));
    QMTestStore store(QDir(directory).filePath(QStringLiteral("store.sqlite")));
    auto& ctx = store.mainContext();
    QMJournal* mine = QMJournal::insertInManagedObjectContext(&ctx);
    mine->setName(QStringLiteral("Mine"));
    QMJournal* elsewhere = QMJournal::insertInManagedObjectContext(&ctx);
    elsewhere->setName(QStringLiteral("Elsewhere"));
    const struct {
        int year;
        bool starred;
        QMJournal* journal;
    } rows[] = { { 2021, false, mine }, { 2022, true, mine }, { 2022, true, mine }, { 2022, false, mine },
        { 2024, true, mine }, { 2019, true, elsewhere } };
    // In the journal "Mine", 2021 has one unstarred entry, 2022 has two starred and one unstarred,
    // and 2024 has one starred. The only 2019 entry belongs to the other journal.
    for (const auto& r : rows) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&ctx);
        entry->setJournal(r.journal);
        entry->setStarredValue(r.starred);
        // Noon on 1 June in UTC is far from a year boundary, so no time zone can move an entry
        // into a neighboring year.
        entry->setCreationDate(QDateTime(QDate(r.year, 6, 1), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
    }
    QMTestStore::save(ctx);
    auto filter = QMFilteredEntriesResultsController::create(&ctx);
    filter->criteria()->setJournals(QSet<QMJournal*> { mine });
    filter->criteria()->setStarred(true);
    // A date range of the window does not narrow the year list.
    filter->criteria()->setStartDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc()));
    QWidget anchor;
    QMXFilterMenu menu(filter, &anchor);
    QStringList years;
    for (const auto& row : menu.dataInYearPickerMenu(menu.yearPicker()))
        years.append(
            QStringLiteral("%1:%2").arg(row.date.toUTC().toString(QStringLiteral("yyyy-MM-dd"))).arg(row.count));
    // Newest year first. The star filter lowers 2022 from 3 to 2 and 2021 from 1 to 0, but 2021
    // keeps its row because the journal has an entry there. 2019 has no row, as its entry is in a
    // journal that is not selected.
    EXPECT_EQ(years, (QStringList { "2024-01-01:1", "2022-01-01:2", "2021-01-01:0" }));

    // The menu is never opened here, so the rebuild that opening would start is called by hand.
    // The total is the sum of the rows: 1 + 2 + 0 = 3.
    menu.yearPicker()->menuNeedsUpdate();
    EXPECT_EQ(menu.yearPicker()->actions().first()->text(), QStringLiteral("All\t3"));
    // The start date checks the 2024 row.
    EXPECT_TRUE(menu.yearPicker()->actions().at(2)->isChecked());
}

} // namespace
