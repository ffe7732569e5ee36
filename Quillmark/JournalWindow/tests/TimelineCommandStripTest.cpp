// The timeline's tiles in the journal window's command strip: one per
// entry, oldest at the left, the day of the month on the rightmost tile of
// a run of one day, the journal's colour; a click selects the tile's entry,
// and a change of the entries reloads the tiles.

#include "Quillmark/JournalWindow/tests/CommandStripWindowFixture.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"

#include "QMXKit/Controls/InteractionTableView.h"
#include "Quillmark/Timeline/QMXTimelineScrubberDataSource.h"

#include "platform/ui/CommandStrip.h"
#include "platform/ui/ScrubberTouchBarItem.h"

#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace journalwindowtest;

namespace {

// The strip hands out its items by this identifier, so the lookup in tiles() fails if the timeline
// registers its scrubber under another one.
const QString tilesIdentifier = QStringLiteral("com.quillmark.touch-bar.timeline-scrubber");

class TimelineCommandStripTest : public CommandStripWindowFixture {
protected:
    // Gives null when the strip shows no such item or one of another type, so callers check it
    // before use.
    platform::ScrubberTouchBarItem* tiles()
    {
        // Settling comes first, so the lookup sees the strip as it stands after a save or a click
        // and not an item about to be replaced.
        settle();
        return dynamic_cast<platform::ScrubberTouchBarItem*>(strip().shownItem(tilesIdentifier));
    }
    QMXTimeLineViewController* timeline() { return rootController->journalContents()->timeline(); }
    // The tiles' labels from left to right. A missing item gives an empty list, so a comparison
    // fails instead of the test crashing.
    QStringList labels()
    {
        QStringList shownLabels;
        platform::ScrubberTouchBarItem* item = tiles();
        QListView* row = item ? item->scrubberView() : nullptr;
        for (int index = 0; row && index < row->model()->rowCount(); ++index)
            shownLabels.append(row->model()->index(index, 0).data().toString());
        return shownLabels;
    }
};

TEST_F(TimelineCommandStripTest, the_tiles_run_from_the_oldest_entry_and_name_each_day_once)
{
    ASSERT_TRUE(tiles()) << strip().shownIdentifiers().join(u',').toStdString();
    EXPECT_EQ(labels(), (QStringList { "1", "2", "3" }));

    // A later entry on the 3rd: the day's number moves to the newest tile.
    QDateTime later = day2024(3, 3).addSecs(3 * 3600);
    makeEntry(work, later, QStringLiteral("Evening"));
    // Only the day of the month counts: 1 February leaves its number to
    // 1 March beside it.
    makeEntry(work, day2024(2, 1), QStringLiteral("February"));
    QMTestStore::save(context());
    settle();
    // From the left the tiles are 1 February, 1, 2 and 3 March, and the evening of the 3rd. A tile
    // stays blank when its right neighbour has the same day number.
    EXPECT_EQ(labels(), (QStringList { "", "1", "2", "", "3" }));
}

TEST_F(TimelineCommandStripTest, a_tile_shows_its_journals_colour)
{
    work->setColor(QColor(Qt::red));
    QMTestStore::save(context());
    settle();
    QListView* row = tiles() ? tiles()->scrubberView() : nullptr;
    ASSERT_TRUE(row);
    ASSERT_EQ(row->model()->rowCount(), 3);
    // The colour is compared with what the journal gives back, not with Qt::red, so a conversion
    // inside the journal doesn't matter.
    const QColor shown = row->model()->index(0, 0).data(Qt::UserRole + 1).value<QColor>();
    EXPECT_EQ(shown, work->color());
}

TEST_F(TimelineCommandStripTest, a_click_on_a_tile_selects_its_entry)
{
    QListView* row = tiles() ? tiles()->scrubberView() : nullptr;
    ASSERT_TRUE(row);
    struct Case {
        int tile;
        int entry;
    };
    // The order 0, 2, 1 makes every click change the selection, so a click without effect can't
    // pass on the selection left by the one before.
    for (const Case c : { Case { 0, 0 }, Case { 2, 2 }, Case { 1, 1 } }) {
        const QRect tile = row->visualRect(row->model()->index(c.tile, 0));
        ASSERT_TRUE(tile.isValid());
        // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not
        // to the list view itself.
        QTest::mouseClick(row->viewport(), Qt::LeftButton, {}, tile.center());
        settle();
        EXPECT_EQ(selection().selected(), QSet<QMEntry*> { workEntries.at(c.entry) }) << "tile " << c.tile;
    }
}

TEST_F(TimelineCommandStripTest, the_tiles_follow_the_list_as_it_scrolls)
{
    // 28 days of 3 entries make 84, and the fixture's 3 bring the count to 87.
    for (int day = 1; day <= 28; ++day) {
        for (int hour = 0; hour < 3; ++hour)
            makeEntry(work, day2024(1, day).addSecs(hour * 3600), QStringLiteral("January %1").arg(day));
    }
    QMTestStore::save(context());
    settle();
    platform::ScrubberTouchBarItem* item = tiles();
    ASSERT_TRUE(item);
    ASSERT_EQ(item->numberOfItems(), 87);
    InteractionTableView* table = timeline()->table();
    QScrollBar* scroll = table->verticalScrollBar();
    // Without room to scroll, setValue() would move nothing and the two ends couldn't be told
    // apart.
    ASSERT_GT(scroll->maximum(), 0);
    // The table runs from the newest entry down and the tiles from the oldest rightwards, so the
    // table's bottom must centre a low tile index.
    scroll->setValue(scroll->maximum());
    settle();
    const int atBottom = item->centeredItem();
    EXPECT_GE(atBottom, 0);
    EXPECT_LT(atBottom, 20) << "the oldest entries stand at the left";
    scroll->setValue(0);
    settle();
    EXPECT_GT(item->centeredItem(), 87 - 20) << "the newest entries stand at the right";
}

TEST(QMXTimelineScrubberDataSource, maps_result_indexes_to_tiles_from_the_right)
{
    QMTestStore store;
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
    journal->setName(QStringLiteral("J"));
    auto filter = QMFilteredEntriesResultsController::create(&store.mainContext());
    // Nothing is saved or fetched yet: with no tiles, an entry index still maps to 0 and not to
    // -1.
    QMXTimelineScrubberDataSource empty(filter, nullptr, {});
    EXPECT_EQ(empty.numberOfItems(), 0);
    EXPECT_EQ(empty.itemIndexForEntryIndex(0), 0);

    for (int day = 1; day <= 4; ++day) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setJournal(journal);
        entry->setCreationDate(day2024(5, day), QTimeZone::utc());
    }
    QMTestStore::save(store.mainContext());
    // The fetch follows the save, so the source made next counts all four entries.
    filter->performFetch();
    QMXTimelineScrubberDataSource source(filter, nullptr, {});
    ASSERT_EQ(source.numberOfItems(), 4);
    // With 4 tiles, entry i belongs on tile 3 - i. Indexes outside the results go to the nearest
    // end: 9 would give -6 and becomes 0, -2 would give 5 and becomes 3.
    const std::pair<qint64, int> cases[] = { { 0, 3 }, { 1, 2 }, { 3, 0 }, { 9, 0 }, { -2, 3 } };
    for (const auto& [entryIndex, tile] : cases)
        EXPECT_EQ(source.itemIndexForEntryIndex(entryIndex), tile) << entryIndex;
    EXPECT_EQ(source.tileAt(4).label, QString()) << "past the end: an empty tile";
}

} // namespace
