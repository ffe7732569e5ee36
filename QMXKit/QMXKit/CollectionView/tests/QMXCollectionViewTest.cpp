// The collection view on the offscreen platform with the flowing-columns
// layout: only what meets the visible area exists, items are reused while
// scrolling, pinned headers follow the scroll position, a new width lays
// out anew, a click selects and a wheel over an item scrolls.

#include "QMXKit/CollectionView/QMXCollectionView.h"

#include "core/services/FlowingColumns/QMFlowingColumnsLayout.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Drives a real QMXCollectionView through one fixture, with Source acting as data source, delegate
// and layout delegate at once. The heights table is the model: its outer size gives the sections,
// its inner sizes the item counts and its numbers the item heights. A test fills the table, calls
// show() to size the window and lay out, then compares widget frames and the counters in Source
// with values worked out by hand. After a change to the table, a test must reload the view or
// invalidate the layout, or the old frames stay.
QMIndexPath path(qint64 section, qint64 item)
{
    return QMIndexPath::indexPathWithSection(section, item);
}

class TextItem : public QMXCollectionViewItem {
protected:
    QWidget* loadView() override
    {
        // Source casts this view to QLabel without a check, so the type made here must stay a
        // QLabel.
        auto* label = new QLabel;
        label->setAutoFillBackground(true);
        return label;
    }
};

struct Source : QMXCollectionViewDataSource, QMXCollectionViewDelegate, QMFlowingColumnsLayoutDelegate {
    std::vector<std::vector<double>> heights;
    // Counts runs of the registered factory, while itemsAsked counts requests from the view; the
    // gap between the two is what reuse saves.
    int itemsMade = 0;
    int itemsAsked = 0;
    int headersAsked = 0;
    std::vector<QSet<QMIndexPath>> selections;

    std::optional<qint64> numberOfSections(QMXCollectionView*) override { return qint64(heights.size()); }
    qint64 numberOfItemsInSection(QMXCollectionView*, qint64 section) override
    {
        // The section is not range-checked, so it must be below the count numberOfSections() gave.
        return qint64(heights[size_t(section)].size());
    }
    QMXCollectionViewItem* itemForRepresentedObjectAtIndexPath(
        QMXCollectionView* view, const QMIndexPath& indexPath) override
    {
        ++itemsAsked;
        auto* item = view->makeItem(QStringLiteral("Text"), indexPath);
        // A reused item still carries the path and text of its last place, so both are set on
        // every request.
        item->setRepresentedObject(QVariant::fromValue(indexPath));
        static_cast<QLabel*>(item->view())
            ->setText(QStringLiteral("%1/%2").arg(indexPath.sectionIndex()).arg(indexPath.itemIndex()));
        return item;
    }
    QWidget* viewForSupplementaryElement(
        QMXCollectionView* view, const QString& kind, const QMIndexPath& indexPath) override
    {
        ++headersAsked;
        auto* header = static_cast<QLabel*>(view->makeSupplementaryView(kind, QStringLiteral("Header"), indexPath));
        header->setText(QStringLiteral("Section %1").arg(indexPath.sectionIndex()));
        return header;
    }
    void collectionViewDidSelectItems(QMXCollectionView*, const QSet<QMIndexPath>& indexPaths) override
    {
        selections.push_back(indexPaths);
    }
    double collectionViewItemHeight(QMCollectionViewLayoutHost*, const QMIndexPath& indexPath, double) override
    {
        // The offered width is ignored, so a new width changes the columns but never an item's
        // height.
        return heights[size_t(indexPath.sectionIndex())][size_t(indexPath.itemIndex())];
    }
};

class QMXCollectionViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        view.setDataSource(&source);
        view.setDelegate(&source);
        view.registerItem(QStringLiteral("Text"), [this] {
            ++source.itemsMade;
            return new TextItem;
        });
        view.registerSupplementaryView(
            QMFlowingColumnsLayout::sectionHeader(), QStringLiteral("Header"), [] { return new QLabel; });
        auto owned = std::make_unique<QMFlowingColumnsLayout>();
        // The plain pointer is taken before the move; the view owns the layout from then on, and
        // the pointer holds only while the view keeps it.
        layout = owned.get();
        view.setCollectionViewLayout(std::move(owned));
    }
    void show(int width, int height)
    {
        // Room for the scroll bar is added so that the viewport gets exactly the asked width,
        // which the expected frames depend on.
        view.resize(width + view.verticalScrollBar()->sizeHint().width(), height);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.layoutIfNeeded();
        ASSERT_EQ(view.viewport()->width(), width);
    }
    QRect geometryOf(const QMIndexPath& indexPath)
    {
        QMXCollectionViewItem* item = view.itemAtIndexPath(indexPath);
        // An item that is not on screen gives an empty rectangle, so a comparison fails instead of
        // reading through null.
        return item ? item->view()->geometry() : QRect();
    }

    // Declared before the view and so destroyed after it, since the view holds plain pointers to
    // it.
    Source source;
    QMXCollectionView view;
    QMFlowingColumnsLayout* layout = nullptr;
};

} // namespace

TEST_F(QMXCollectionViewTest, only_the_visible_items_exist_and_scrolling_reuses_them)
{
    source.heights = { std::vector<double>(3000, 100) };
    show(1000, 600);
    // Rows every 110 points from 10: six rows of three meet 600 points.
    EXPECT_EQ(view.indexPathsForVisibleItems().size(), 18);
    EXPECT_EQ(source.itemsMade, 18);
    // Three columns fill the width: 16 + 3 x 316 + 2 x 10 + 16 = 1000. Item 4 is second in the
    // second row, at x = 16 + 316 + 10 = 342 and y = 10 + 110 = 120.
    EXPECT_EQ(geometryOf(path(0, 0)), QRect(16, 10, 316, 100));
    EXPECT_EQ(geometryOf(path(0, 4)), QRect(342, 120, 316, 100));
    // The content is an estimate beyond what was measured, not a measure of every item.
    EXPECT_LT(layout->layoutAlgorithm().laidOutItemCount(0), 40);
    // 3000 items in three columns make 1000 rows of 110 points, about 110000 in all.
    EXPECT_GT(view.contentSize().height(), 100000);

    for (int step = 1; step <= 20; ++step)
        view.scrollToY(step * 250);
    // Leaves six items, or two rows, beyond the first 18, because some scroll positions meet one
    // row more than others.
    EXPECT_LE(source.itemsMade, 24) << "items leaving the view are reused";
    EXPECT_GE(source.itemsAsked, 18 * 2);
    const QList<QMIndexPath> visible = view.indexPathsForVisibleItems();
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_FALSE(visible.contains(path(0, 0)));
    // Item k sits in row k / 3, at 10 + 110 x row in the content.
    for (const QMIndexPath& indexPath : visible) {
        const int row = int(indexPath.itemIndex() / 3);
        // Frames are in viewport coordinates, so the final scroll of 20 x 250 = 5000 is taken off:
        // item 135 is in row 45, at 10 + 4950 - 5000 = -40.
        EXPECT_EQ(geometryOf(indexPath).y(), 10 + 110 * row - 5000) << indexPath.itemIndex();
        EXPECT_EQ(view.itemAtIndexPath(indexPath)->representedObject().value<QMIndexPath>(), indexPath);
    }
}

TEST_F(QMXCollectionViewTest, pinned_headers_follow_the_scroll_position)
{
    // Each section: a 38-point header and one 962-point item, 1000 in all.
    source.heights = { { 962 }, { 962 }, { 962 } };
    // Both switches are set before show(), so the first layout already has the headers.
    layout->setUseHeaders(true);
    layout->setUseStickySectionHeaders(true);
    show(400, 300);
    const QString kind = QMFlowingColumnsLayout::sectionHeader();
    ASSERT_TRUE(view.supplementaryViewAt(kind, path(0, 0)));
    EXPECT_EQ(view.supplementaryViewAt(kind, path(0, 0))->geometry(), QRect(0, 0, 400, 38));
    // Scrolling down measures the sections, as a reader would reach them.
    for (int y = 0; y <= 3000; y += 250)
        view.scrollToY(y);
    // Three sections of 1000 points and ten more; an exact match needs measured heights, not
    // estimates.
    ASSERT_EQ(view.contentSize().height(), 3010);

    // At 1980 the offset is 1979 and section 2 starts at 2000, so the 38-point header of section 1
    // must begin at 1962, which is -18 in the viewport.
    const struct {
        int scroll;
        qint64 section;
        int viewportY;
    } cases[] = {
        { 500, 0, -1 }, // pinned at the content offset (one point above the visible top)
        { 1500, 1, -1 },
        { 1980, 1, -18 }, // pushed up by section 2, whose top is 21 points below the offset
        { 2400, 2, -1 },
    };
    for (const auto& c : cases) {
        view.scrollToY(c.scroll);
        // Looked up again after each scroll, as header widgets are reused and an earlier pointer
        // may now show another section.
        QWidget* header = view.supplementaryViewAt(kind, path(c.section, 0));
        ASSERT_TRUE(header) << c.scroll;
        EXPECT_TRUE(header->isVisible());
        EXPECT_EQ(header->geometry().y(), c.viewportY) << c.scroll;
    }
}

TEST_F(QMXCollectionViewTest, a_new_width_lays_out_anew_and_scrolling_keeps_the_cache)
{
    source.heights = { std::vector<double>(60, 100) };
    show(1000, 600);
    // The identifier stands for one prepared cache: unchanged after a scroll, replaced after a new
    // width.
    const QUuid cache = layout->layoutAlgorithm().cacheIdentifier();
    view.scrollToY(300);
    EXPECT_EQ(layout->layoutAlgorithm().cacheIdentifier(), cache);
    view.scrollToY(0);

    view.resize(600 + view.verticalScrollBar()->sizeHint().width(), 600);
    view.layoutIfNeeded();
    EXPECT_NE(layout->layoutAlgorithm().cacheIdentifier(), cache);
    EXPECT_EQ(layout->layoutAlgorithm().columnCount(), 2);
    // At 600 points two columns fit: 16 + 279 + 10 + 279 + 16 = 600.
    EXPECT_EQ(geometryOf(path(0, 1)).x(), 16 + 279 + 10);
}

TEST_F(QMXCollectionViewTest, invalidating_one_item_moves_the_ones_after_it)
{
    source.heights = { { 100, 100, 100, 100, 100, 100 } };
    show(1000, 600);
    ASSERT_EQ(geometryOf(path(0, 3)).y(), 120);
    const QUuid cache = layout->layoutAlgorithm().cacheIdentifier();
    // The model changes first, because the layout reads the new height from it when it measures
    // item 0 again.
    source.heights[0][0] = 300;
    QMCollectionViewLayoutInvalidationContext context;
    context.invalidateItems({ path(0, 0) });
    layout->invalidateLayout(context);
    view.layoutIfNeeded();
    EXPECT_EQ(layout->layoutAlgorithm().cacheIdentifier(), cache);
    EXPECT_EQ(geometryOf(path(0, 0)).height(), 300);
    // Item 3 no longer fits under item 0: it goes under item 1, and the rest follow.
    EXPECT_EQ(geometryOf(path(0, 3)), QRect(342, 120, 316, 100));
    EXPECT_EQ(geometryOf(path(0, 4)), QRect(668, 120, 316, 100));
    // Item 0 now ends at 310, while items 3 and 4 both end at 220; on that tie item 5 takes the
    // left one of the two columns, at 220 + 10 = 230.
    EXPECT_EQ(geometryOf(path(0, 5)), QRect(342, 230, 316, 100));
}

TEST_F(QMXCollectionViewTest, a_click_selects_the_item_and_a_wheel_over_it_scrolls)
{
    source.heights = { std::vector<double>(60, 100) };
    show(1000, 600);
    QMXCollectionViewItem* item = view.itemAtIndexPath(path(0, 4));
    ASSERT_TRUE(item);
    QTest::mouseClick(item->view(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(source.selections.size(), 1u);
    EXPECT_EQ(source.selections[0], QSet<QMIndexPath>({ path(0, 4) }));
    EXPECT_TRUE(item->isSelected());
    view.deselectItems({ path(0, 4) });
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(view.selectionIndexPaths().isEmpty());

    const QPoint inside(30, 30);
    // One notch down, sent straight to the item's view, so the scroll depends on the collection
    // handling events of its items. Twenty rows of 110 points leave room to scroll in a height of
    // 600.
    QWheelEvent wheel(QPointF(inside), QPointF(item->view()->mapToGlobal(inside)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(item->view(), &wheel);
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
}

TEST_F(QMXCollectionViewTest, reload_asks_the_data_source_again)
{
    source.heights = { { 100, 100 } };
    show(1000, 600);
    EXPECT_EQ(view.indexPathsForVisibleItems().size(), 2);
    source.heights = { { 100, 100, 100, 100 }, { 50 } };
    view.reloadData();
    EXPECT_EQ(view.indexPathsForVisibleItems().size(), 5);
    // Two items came from the first layout and three more were needed for the five now shown, so
    // the factory ran five times in total.
    EXPECT_EQ(source.itemsMade, 5) << "the two shown before were reused";
    source.heights = {};
    view.reloadData();
    EXPECT_TRUE(view.indexPathsForVisibleItems().isEmpty());
}
