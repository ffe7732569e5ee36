// The media grid fed from a filter's media: order, double cells for the
// first photo of starred entries, rows rebuilt on inserts and deletes but
// not on edits, the empty view, selections turned into navigation (a
// concealed entry revealed first) and the preview's files.

#include "MediaPaneFixture.h"

#include "Quillmark/Media/QMXMediaCollectionView.h"
#include "Quillmark/Media/QMXMediaCollectionViewCell.h"
#include "Quillmark/Media/QMXMediaDataSource.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMFakePlayer.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include <QTest>

namespace {

// Stands in for the app's navigation and writes each call into one list, so a test sees both the
// kind of call, read or show, and the order.
class RecordingNavigator : public QMXMediaDelegate::Navigator {
public:
    void readEntryForAttachment(QMAttachment* attachment) override { calls.append("read " + attachment->identifier()); }
    void selectAttachment(QMAttachment* attachment) override { calls.append("show " + attachment->identifier()); }
    QStringList calls;
};

// Wires a real grid in a shown window to the source and the delegate. Media run from the filter
// through the source into the grid, while clicks and keys run from the grid through the delegate
// to the recording navigator.
class QMXMediaDataSourceTest : public MediaPaneFixture {
protected:
    void SetUp() override
    {
        MediaPaneFixture::SetUp();
        // The window is the Qt parent of this view and of the grid and deletes both, so the
        // fixture keeps plain pointers to them.
        empty = new QWidget(&window);
        grid = new QMXMediaCollectionView(&window);
        grid->setGeometry(0, 0, 802, 600);
        grid->setSelectable(true);
        source = std::make_unique<QMXMediaDataSource>(filter, grid);
        source->setEmptyTimelineView(empty);
        // Made after the source, whose pointer it takes; TearDown() lets them go in the opposite
        // order.
        delegate = std::make_unique<QMXMediaDelegate>(source.get(), &navigator);
        grid->setDataSource(source.get());
        grid->setDelegate(delegate.get());
        window.resize(802, 600);
        window.show();
        // With everything connected, the empty view and the grid are brought to their first state
        // by hand.
        source->configureEmptyTimelineViewVisibility();
        grid->reloadData();
    }
    void TearDown() override
    {
        // The grid lives until the window is destroyed, after TearDown(), so it has to forget both
        // objects before they are deleted.
        grid->setDelegate(nullptr);
        grid->setDataSource(nullptr);
        delegate.reset();
        source.reset();
        QMConcealedJournalsManager::shared().reset();
        // The opener is static and would outlast the test, and the one set in the double-click
        // test refers to a local list.
        QMXMediaDataSource::setEntryWindowOpener({});
        MediaPaneFixture::TearDown();
    }
    QString rowsText() const
    {
        QStringList rows;
        for (const QMXMediaCollectionViewLayoutRowInfo& row : grid->collectionViewLayout()->rowInfos()) {
            QStringList columns;
            // The item index is read for filled columns alone; empty ones become a dash.
            for (const auto& contents : row.columnContents())
                columns.append(contents.filled ? source->attachmentForIndexPath(contents.itemIndex)->identifier()
                                               : QStringLiteral("-"));
            rows.append(QLatin1Char('[') + columns.join(QStringLiteral(", ")) + QLatin1Char(']'));
        }
        return rows.join(QLatin1Char(' '));
    }
    QPoint centreOf(const QString& name)
    {
        // The optional is opened unchecked, so the name must belong to an attachment that the grid
        // holds.
        const int index = *source->indexPathForAttachment(attachments.value(name));
        // Frames are in content coordinates, while clicks are in the viewport's, hence the scroll
        // offset. The centre of a double item falls into the gap between its columns, where hit
        // tests find nothing, so this suits single items.
        return grid->collectionViewLayout()->layoutAttributesForItemAtIndex(index).frame.center().toPoint()
            - QPoint(0, grid->scrollOffset());
    }

    QWidget window;
    QWidget* empty = nullptr;
    QMXMediaCollectionView* grid = nullptr;
    RecordingNavigator navigator;
    std::unique_ptr<QMXMediaDataSource> source;
    std::unique_ptr<QMXMediaDelegate> delegate;
};

TEST_F(QMXMediaDataSourceTest, newest_first_with_the_starred_entrys_first_photo_double)
{
    // Newest entry first, and within JAN10 its media in their own order: v1, p1, p2. The later
    // tests use the resulting indexes as bare numbers: p3 is 1, a1 is 2, v1 is 3, p1 is 4 and p2
    // is 5.
    EXPECT_EQ(namesOf(*source->mediaController()), (QStringList { "d1", "p3", "a1", "v1", "p1", "p2" }));
    EXPECT_EQ(grid->numberOfItems(), 6);
    // 802 points: four columns. p1 is JAN10's first photo (v1 is a video,
    // p2 its second photo).
    EXPECT_EQ(rowsText(), QStringLiteral("[d1, p3, a1, v1] [p1, p1, p2, -] [p1, p1, -, -]"));
    EXPECT_TRUE(empty->isHidden());
    // Only what is in view has cells, each configured for its attachment.
    EXPECT_EQ(grid->visibleItems().size(), 6);
    for (auto it = grid->visibleItems().constBegin(); it != grid->visibleItems().constEnd(); ++it)
        EXPECT_EQ(it.value()->attachment(), source->attachmentForIndexPath(it.key()));
    // An attachment that is not among the filter's media has no index, and the answer is an empty
    // optional.
    EXPECT_EQ(source->indexPathForAttachment(attachments.value(QStringLiteral("h1"))), std::nullopt);
}

TEST_F(QMXMediaDataSourceTest, inserts_and_deletes_rebuild_edits_do_not)
{
    // The selection is the probe: a reload drops it, so finding it intact after the save means
    // that none took place.
    grid->setSelectionIndexPaths({ 1 });
    // An edit of an attachment's other values leaves the grid alone: the
    // selection (dropped by every reload) stays.
    attachments.value(QStringLiteral("p3"))->setWidthValue(640);
    save();
    EXPECT_EQ(grid->selectionIndexPaths(), QSet<int> { 1 });
    EXPECT_EQ(grid->numberOfItems(), 6);

    attach<QMPhoto>(QStringLiteral("JAN20"), 1, QStringLiteral("p4"));
    save();
    EXPECT_EQ(grid->numberOfItems(), 7);
    EXPECT_TRUE(grid->selectionIndexPaths().isEmpty());
    // p4 comes after a1 in JAN20 and pushes v1 into the second row. The double p1 then starts in
    // column 1, so the third row begins with an empty column.
    EXPECT_EQ(rowsText(), QStringLiteral("[d1, p3, a1, p4] [v1, p1, p1, p2] [-, p1, p1, -]"));

    context().deleteObject(attachments.value(QStringLiteral("d1")));
    save();
    EXPECT_EQ(namesOf(*source->mediaController()), (QStringList { "p3", "a1", "p4", "v1", "p1", "p2" }));
    EXPECT_EQ(grid->numberOfItems(), 6);

    // Unstarring the entry (an update of an entry) does not rebuild; the
    // next insert lays p1 out single.
    entries.value(QStringLiteral("JAN10"))->setStarredValue(false);
    // Saved on its own, before the insert, so that the change of the entry and the insert reach
    // the grid as separate events.
    save();
    attach<QMPhoto>(QStringLiteral("MAR05"), 2, QStringLiteral("p5"));
    save();
    EXPECT_EQ(rowsText(), QStringLiteral("[p3, p5, a1, p4] [v1, p1, p2, -]"));
}

TEST_F(QMXMediaDataSourceTest, empty_view_shows_exactly_while_nothing_matches)
{
    QMJournal* bare = QMJournal::insertInManagedObjectContext(&context());
    bare->setName(QStringLiteral("Bare"));
    save();
    // The new journal has no entries yet, so nothing can match.
    filter->criteria()->setJournals(QSet<QMJournal*> { bare });
    // Lets work waiting in the main queue run before the grid is looked at.
    drainMainQueue();
    EXPECT_EQ(grid->numberOfItems(), 0);
    EXPECT_FALSE(empty->isHidden());
    EXPECT_TRUE(grid->visibleItems().isEmpty());

    QMEntry* binned = insertEntry(bare, day2024(5, 1), QStringLiteral("BIN"));
    // Despite its name, nothing in this test puts this entry in the bin. Without an attachment it
    // adds nothing to the grid; the photo below does.
    Q_UNUSED(binned);
    save();
    attach<QMPhoto>(QStringLiteral("BIN"), 0, QStringLiteral("b1"));
    save();
    EXPECT_EQ(grid->numberOfItems(), 1);
    EXPECT_TRUE(empty->isHidden());
}

TEST_F(QMXMediaDataSourceTest, selections_navigate_by_what_made_them)
{
    using Trigger = QMXMediaCollectionViewDelegate::SelectionTrigger;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centreOf(QStringLiteral("p3")));
    // Item 2 is a1 and item 3 is v1. A click and the Enter key open the entry for reading, while a
    // selection made any other way just shows the attachment.
    grid->selectItems({ 2 }, Trigger::other);
    grid->selectItems({ 3 }, Trigger::enterKey);
    EXPECT_EQ(navigator.calls, (QStringList { "read p3", "show a1", "read v1" }));
    EXPECT_EQ(grid->selectionIndexPaths(), QSet<int> { 3 });

    // Arrow keys move the selection and show the entry, grid in front.
    navigator.calls.clear();
    // Key events need the focus on the grid. Left then moves from item 3 to item 2 and counts as
    // showing, not reading.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(grid->selectionIndexPaths(), QSet<int> { 2 });
    EXPECT_EQ(navigator.calls, QStringList { "show a1" });
}

TEST_F(QMXMediaDataSourceTest, a_concealed_entry_is_revealed_before_it_navigates)
{
    work->setConcealValue(true);
    save();
    grid->reloadData();
    // Index 1 is p3. The grid has cells just for what is in view, so the pointer is checked before
    // use.
    QMXMediaCollectionViewCell* cell = grid->itemAtIndex(1);
    ASSERT_NE(cell, nullptr);
    cell->updateConcealView();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centreOf(QStringLiteral("p3")));
    // The first click is spent on lifting the veil: the entry is marked as revealed and the
    // navigator hears nothing.
    EXPECT_TRUE(navigator.calls.isEmpty());
    EXPECT_TRUE(QMConcealedJournalsManager::shared().shouldRevealEntry(entries.value(QStringLiteral("MAR05"))));
    // The same cell again: now it opens.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centreOf(QStringLiteral("p3")));
    // This click lands on the same cell as the first, so the grid has to report it even if the
    // item is already selected.
    EXPECT_EQ(navigator.calls, QStringList { "read p3" });
}

TEST_F(QMXMediaDataSourceTest, double_click_opens_the_entry_window_and_preview_takes_files)
{
    QList<QMAttachment*> opened;
    QMXMediaDataSource::setEntryWindowOpener([&](QMAttachment* attachment) { opened.append(attachment); });
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centreOf(QStringLiteral("a1")));
    // Comparing the whole list also makes sure that one double click opens one window, not two.
    EXPECT_EQ(opened, QList<QMAttachment*> { attachments.value(QStringLiteral("a1")) });

    ASSERT_TRUE(attachments.value(QStringLiteral("p1"))->importDataBytes(QByteArray("one")).ok());
    ASSERT_TRUE(attachments.value(QStringLiteral("v1"))->importDataBytes(QByteArray("two")).ok());
    save();
    // p2 has no file: left out; the order is the one asked.
    const QList<QUrl> urls = delegate->quickLookItemsForIndexes(*grid, { 3, 4, 5 });
    // Indexes 3, 4 and 5 are v1, p1 and p2. Leaving out p2 makes the result shorter than the
    // request, so positions in the two lists need not agree.
    EXPECT_EQ(urls,
        (QList<QUrl> {
            attachments.value(QStringLiteral("v1"))->dataURL(), attachments.value(QStringLiteral("p1"))->dataURL() }));
    EXPECT_FALSE(urls.first().isEmpty());
}

} // namespace

namespace {

TEST_F(QMXMediaDataSourceTest, space_previews_the_selected_files_from_the_lowest_index)
{
    ASSERT_TRUE(attachments.value(QStringLiteral("p1"))->importDataBytes(QByteArray("one")).ok());
    ASSERT_TRUE(attachments.value(QStringLiteral("v1"))->importDataBytes(QByteArray("two")).ok());
    save();
    // p1 (4), v1 (3) and p2 (5, no file), selected out of order.
    grid->setSelectionIndexPaths({ 4, 5, 3 });
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_NE(grid->qlProvider(), nullptr);
    // The selection is a set without an order, so the preview sorts it: 3, then 4, while 5 drops
    // out for want of a file.
    EXPECT_EQ(grid->qlProvider()->urls,
        (QList<QUrl> {
            attachments.value(QStringLiteral("v1"))->dataURL(), attachments.value(QStringLiteral("p1"))->dataURL() }));
    const QRect first = grid->collectionViewLayout()->layoutAttributesForItemAtIndex(3).frame.toAlignedRect();
    // The expected rectangle is the layout's frame with no scroll offset taken off, unlike in
    // centreOf(), so it holds while the grid is not scrolled.
    EXPECT_EQ(grid->qlProvider()->sourceFrameWithinView, first);
    platform::QuickLookPanel* panel = platform::QuickLookPanel::shared();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->dataSource(), grid->qlProvider().get());
    EXPECT_EQ(panel->currentPreviewItem(), attachments.value(QStringLiteral("v1"))->dataURL());

    // A second preview hands the panel the new provider.
    grid->setSelectionIndexPaths({ 4 });
    grid->quickLookPreviewItems();
    // The panel is compared by plain pointer. Each preview makes a new provider, so the panel has
    // to be given the new one and not stay with the one replaced.
    EXPECT_EQ(panel->dataSource(), grid->qlProvider().get());
    EXPECT_EQ(grid->qlProvider()->urls.size(), 1);
    // The panel is shared by the process and would go on pointing to a provider that this test's
    // grid holds, so it is closed and detached here.
    panel->orderOut();
    panel->setDataSource(nullptr);

    // Nothing selected: nothing previewed.
    const auto kept = grid->qlProvider();
    grid->setSelectionIndexPaths({});
    grid->quickLookPreviewItems();
    // The same provider object as before, so an empty selection did not even replace it with an
    // empty one.
    EXPECT_EQ(grid->qlProvider(), kept);
}

} // namespace

namespace {

TEST_F(QMXMediaDataSourceTest, the_video_under_the_pointer_plays_and_stops_when_it_leaves)
{
    // Set up after the grid has loaded. That is early enough, because v1 has no file until the
    // next line and a video without one gets no player.
    QMFakePlayerFactory players;
    ASSERT_TRUE(attachments.value(QStringLiteral("v1"))->importDataBytes(QByteArray("movie")).ok());
    save();
    // The file's arrival configures the shown cell again: it gets its player.
    ASSERT_EQ(players.made.size(), 1);
    const QPointer<QMFakePlayer> player = players.made.first();
    // The move carries no button, so hovering alone has to start playback. It goes to the
    // viewport, whose coordinates centreOf() returns.
    QTest::mouseMove(grid->viewport(), centreOf(QStringLiteral("v1")));
    EXPECT_EQ(grid->hoveredItem(), std::optional<int>(3));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(player->muted);
    QTest::mouseMove(grid->viewport(), centreOf(QStringLiteral("p3")));
    EXPECT_EQ(grid->hoveredItem(), std::optional<int>(1));
    // The player is paused, not discarded: v1's cell is still in view and can start it again.
    EXPECT_TRUE(player->isPaused());
}

} // namespace
