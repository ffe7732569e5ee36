// The columns algorithm: column counts by width, highest-ending columns, header offsets, section
// starts and estimated sizes.
#include "core/services/FlowingColumns/QMFlowingColumnsLayoutAlgorithm.h"
#include "core/services/FlowingColumns/tests/QMFlowingColumnsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the algorithm's geometry and how much it measures, using a fake delegate that supplies
// item heights and records how often they are asked for. Expected positions rest on the default
// spacing of 10, padding of 16 and header row of 38; a usable width of 1000 then gives three
// columns of 316 at x 16, 342 and 668. This helper reads one item's frame, and a missing one fails
// the test but returns an empty rectangle, so the remaining checks still run.
QRectF frameOf(QMFlowingColumnsLayoutAlgorithm& algorithm, const QMIndexPath& indexPath)
{
    auto attrs = algorithm.layoutAttributesForItem(indexPath);
    EXPECT_TRUE(attrs.has_value()) << indexPath.sectionIndex() << "/" << indexPath.itemIndex();
    return attrs ? attrs->frame : QRectF();
}

} // namespace

// The expected count is the width divided by the maximum column width, rounded up: 1000 / 415
// gives 3, 415 gives 1 and 416 already 2. The columns share what padding and gaps leave: (1000 -
// 32 - 20) / 3 = 316, and each x is 316 + 10 further right. Widths or limits that are zero,
// negative or not finite give no columns.
TEST(QMFlowingColumnsLayoutAlgorithm, columns_follow_the_usable_width)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double width;
        double maxColumnWidth;
        qint64 columns;
        double columnWidth;
        std::vector<double> xs;
    } cases[] = {
        { 1000, 415, 3, 316, { 16, 342, 668 } },
        { 415, 415, 1, 383, { 16 } },
        { 416, 415, 2, 187, { 16, 213 } },
        { 830, 415, 2, 394, { 16, 420 } },
        { 0, 415, 0, 0, {} },
        { -100, 415, 0, 0, {} },
        { nan, 415, 0, 0, {} },
        { inf, 415, 0, 0, {} },
        { 1000, 0, 0, 0, {} },
        { 1000, -5, 0, 0, {} },
        // Too narrow for the padding: one column of negative width.
        { 20, 415, 1, -12, { 16 } },
    };
    for (const auto& c : cases) {
        FakeColumnsDelegate delegate;
        delegate.heights = { { 100 } };
        QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, c.width);
        // The setter only stores the value, so it has to come before prepare(), which fixes the
        // columns in the cache.
        algorithm.setMaxColumnWidth(c.maxColumnWidth);
        algorithm.prepare();
        // A cache exists even when the width allows no columns; zero columns is a valid state, not
        // a missing layout.
        ASSERT_TRUE(algorithm.hasCache());
        EXPECT_EQ(algorithm.columnCount(), c.columns) << c.width;
        EXPECT_EQ(algorithm.columnWidth(), c.columnWidth) << c.width;
        EXPECT_EQ(algorithm.columnXOffsets(), c.xs) << c.width;
    }
}

// An item's y is the bottom of its column plus the spacing of 10. In the first case the columns
// end at 110, 60 and 80, so the fourth item goes to x 342 at y 70. In the last they end at 510, 30
// and 30, so the fourth item takes the middle column and the fifth the right one.
TEST(QMFlowingColumnsLayoutAlgorithm, items_go_to_the_column_that_ends_highest)
{
    const struct {
        std::vector<double> heights;
        std::vector<QPointF> origins;
    } cases[] = {
        // Three columns fill left to right; the fourth item goes under the shortest.
        { { 100, 50, 70, 40 }, { { 16, 10 }, { 342, 10 }, { 668, 10 }, { 342, 70 } } },
        // Equal bottoms: the leftmost column wins.
        { { 60, 60, 60, 30, 30 }, { { 16, 10 }, { 342, 10 }, { 668, 10 }, { 16, 80 }, { 342, 80 } } },
        // A tall first item makes the next rows fill the other two columns.
        { { 500, 20, 20, 20, 20 }, { { 16, 10 }, { 342, 10 }, { 668, 10 }, { 342, 40 }, { 668, 40 } } },
    };
    for (const auto& c : cases) {
        FakeColumnsDelegate delegate;
        delegate.heights = { c.heights };
        QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
        algorithm.prepare();
        for (size_t i = 0; i < c.origins.size(); ++i) {
            const QRectF frame = frameOf(algorithm, path(0, qint64(i)));
            EXPECT_EQ(frame.topLeft(), c.origins[i]) << "item " << i;
            EXPECT_EQ(frame.size(), QSizeF(316, c.heights[i])) << "item " << i;
        }
    }
}

// The first row starts at the content header's height plus the vertical offset, plus either the
// header row of 38 or, without section headers, the spacing of 10. So 40 + 5 + 38 = 83, and 0 - 10
// + 10 = 0.
TEST(QMFlowingColumnsLayoutAlgorithm, first_row_starts_below_headers_and_offsets)
{
    const struct {
        bool useHeaders;
        double globalHeader;
        double verticalOffset;
        double firstY;
    } cases[] = {
        { false, 0, 0, 10 },
        { true, 0, 0, 38 },
        { true, 40, 0, 78 },
        { false, 40, 0, 50 },
        { true, 40, 5, 83 },
        // Flush with the section top without headers.
        { false, 0, -10, 0 },
    };
    for (const auto& c : cases) {
        FakeColumnsDelegate delegate;
        delegate.heights = { { 100, 100 } };
        QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
        algorithm.setUseHeaders(c.useHeaders);
        algorithm.setGlobalHeaderHeight(c.globalHeader);
        algorithm.setVerticalOffset(c.verticalOffset);
        algorithm.prepare();
        EXPECT_EQ(frameOf(algorithm, path(0, 0)).y(), c.firstY) << c.useHeaders << " " << c.globalHeader;
    }
}

// The tallest item decides where the next section starts, not the last one: section 0 ends with an
// item of 70, but its item of 250 sets the boundary.
TEST(QMFlowingColumnsLayoutAlgorithm, a_section_starts_at_the_lowest_item_of_the_one_before)
{
    FakeColumnsDelegate delegate;
    delegate.heights = { { 100, 250, 70 }, { 30 }, {}, { 40 } };
    QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
    algorithm.setUseHeaders(true);
    algorithm.prepare();
    // Section 0's lowest bottom is 38 + 250, with no spacing added.
    EXPECT_EQ(algorithm.sectionYOffset(1), 288);
    EXPECT_EQ(frameOf(algorithm, path(1, 0)).y(), 288 + 38);
    // The empty section 2 still keeps its header row, so section 3 starts below it.
    const double top2 = algorithm.sectionYOffset(2);
    EXPECT_EQ(top2, 288 + 38 + 30);
    // The empty section spans just its header row, from 356 to 394, and the item of section 3
    // follows its own header at 432.
    EXPECT_EQ(algorithm.sectionYOffset(3), top2 + 38);
    EXPECT_EQ(frameOf(algorithm, path(3, 0)).y(), top2 + 38 + 38);
    // Four entries are the tops of the four sections. The optional fifth, the bottom of the last
    // section, has not been asked for here.
    EXPECT_EQ(algorithm.computedSectionYOffsets().size(), 4u);
}

TEST(QMFlowingColumnsLayoutAlgorithm, content_size_estimates_what_is_not_measured)
{
    FakeColumnsDelegate twelve;
    twelve.heights = { std::vector<double>(12, 100) };
    QMFlowingColumnsLayoutAlgorithm prepared(&twelve, 1000);
    prepared.prepare();
    // Each unmeasured item counts as the estimated 300 plus 10 spacing. Twelve of them over three
    // columns make four rows, 4 * 310 + 10 = 1250, and the delegate is not asked for any height.
    EXPECT_EQ(prepared.collectionViewContentSize(), QSizeF(1000, 10 + 310.0 * 12 / 3));
    EXPECT_EQ(twelve.heightQuestions, 0);

    // Without a cache the query lays out and measures every item.
    FakeColumnsDelegate measured;
    measured.heights = { { 100, 50, 70, 40 } };
    QMFlowingColumnsLayoutAlgorithm fresh(&measured, 1000);
    // The lowest item bottom is 110, reached by item 0 and also by item 3 (70 + 40), and one
    // spacing is added below it.
    EXPECT_EQ(fresh.collectionViewContentSize(), QSizeF(1000, 110 + 10));
    EXPECT_EQ(measured.heightQuestions, 4);

    const struct {
        std::vector<std::vector<double>> heights;
        double width;
        double height;
    } empty[] = {
        { {}, 1000, 10 },
        { { {}, {} }, 1000, 10 },
        // No columns: nothing placed, and no estimate spread over zero columns.
        { { { 100, 100 } }, 0, 10 },
    };
    for (const auto& c : empty) {
        FakeColumnsDelegate delegate;
        delegate.heights = c.heights;
        QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, c.width);
        const QSizeF size = algorithm.collectionViewContentSize();
        EXPECT_EQ(size, QSizeF(c.width, c.height));
        EXPECT_TRUE(std::isfinite(size.height()));
    }
}

// With no delegate to ask, prepare() must still build a cache, and the queries must answer with
// nothing rather than dereference the null pointer.
TEST(QMFlowingColumnsLayoutAlgorithm, without_delegate_one_empty_section)
{
    QMFlowingColumnsLayoutAlgorithm algorithm(nullptr, 1000);
    algorithm.prepare();
    ASSERT_TRUE(algorithm.hasCache());
    EXPECT_EQ(algorithm.laidOutItemCount(0), 0);
    EXPECT_FALSE(algorithm.layoutAttributesForItem(path(0, 0)));
    EXPECT_TRUE(algorithm.layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 1000)).empty());
}

// An index outside the sections must not be clamped to a real one, which would show up as height
// questions or placed items.
TEST(QMFlowingColumnsLayoutAlgorithm, missing_section_changes_nothing)
{
    FakeColumnsDelegate delegate;
    delegate.heights = { { 100 }, { 100 }, { 100 } };
    QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
    algorithm.prepare();
    algorithm.ensureLayoutOfSection(5);
    algorithm.ensureLayoutOfSection(-1);
    EXPECT_EQ(delegate.heightQuestions, 0);
    for (qint64 section = 0; section < 3; ++section)
        EXPECT_EQ(algorithm.laidOutItemCount(section), 0);
    // Section 1 can only be placed once section 0's bottom is known, so section 0 is laid out as
    // well, while section 2 stays untouched.
    algorithm.ensureLayoutOfSection(1);
    EXPECT_EQ(algorithm.laidOutItemCount(0), 1);
    EXPECT_EQ(algorithm.laidOutItemCount(1), 1);
    EXPECT_EQ(algorithm.laidOutItemCount(2), 0);
}

TEST(QMFlowingColumnsLayoutAlgorithm, a_rectangle_query_measures_only_down_to_its_bottom)
{
    FakeColumnsDelegate delegate;
    delegate.heights = { std::vector<double>(1000, 100) };
    QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
    algorithm.prepare();
    const auto attrs = algorithm.layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 300));
    // Rows start at 10, 120, 230, 340: the first item of the fourth row
    // starts below 300 and ends the run.
    EXPECT_EQ(delegate.heightQuestions, 10);
    // One fewer than was measured: the tenth item starts at 340, below the rectangle, and is kept
    // in the cache but not returned.
    ASSERT_EQ(attrs.size(), 9u);
    for (size_t i = 0; i < attrs.size(); ++i)
        EXPECT_EQ(attrs[i].indexPath, path(0, qint64(i)));

    // Scrolling further measures the next rows only.
    delegate.heightQuestions = 0;
    algorithm.layoutAttributesForElementsInRect(QRectF(0, 300, 1000, 220));
    // Rows at 340 and 450 start above the new bottom of 520, and item 15 at 560 ends the run. With
    // items 0 to 9 already placed, that leaves items 10 to 15, six questions, within the bound of
    // 8.
    EXPECT_LE(delegate.heightQuestions, 8);
    EXPECT_LT(algorithm.laidOutItemCount(0), 30);
}

TEST(QMFlowingColumnsLayoutAlgorithm, the_single_item_query_measures_again_each_time)
{
    FakeColumnsDelegate delegate;
    delegate.heights = { { 100, 50 } };
    QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
    algorithm.prepare();
    algorithm.layoutAttributesForItem(path(0, 0));
    algorithm.layoutAttributesForItem(path(0, 0));
    // Exactly two, one per query: prepare() measures nothing, and the second query does not settle
    // for the stored size.
    EXPECT_EQ(delegate.questionsByPath.value(path(0, 0)), 2);
    // Paths with no index, a negative section or beyond the counts give none.
    EXPECT_FALSE(algorithm.layoutAttributesForItem(QMIndexPath()));
    EXPECT_FALSE(algorithm.layoutAttributesForItem(path(-1, 0)));
    EXPECT_FALSE(algorithm.layoutAttributesForItem(path(0, 7)));
    EXPECT_FALSE(algorithm.layoutAttributesForItem(path(3, 0)));
}

// The identifier is created with each cache, so an equal one proves the cache was kept and a
// different one that it was rebuilt.
TEST(QMFlowingColumnsLayoutAlgorithm, a_new_width_drops_the_cache)
{
    FakeColumnsDelegate delegate;
    delegate.heights = { { 100 } };
    QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
    algorithm.prepare();
    const QUuid first = algorithm.cacheIdentifier();
    algorithm.setUsableWidth(1000);
    EXPECT_EQ(algorithm.cacheIdentifier(), first);
    algorithm.setUsableWidth(600);
    // Setting the width only drops the cache. The new columns, 600 / 415 rounded up to 2, exist
    // after the next prepare().
    EXPECT_FALSE(algorithm.hasCache());
    algorithm.prepare();
    EXPECT_NE(algorithm.cacheIdentifier(), first);
    EXPECT_EQ(algorithm.columnCount(), 2);
}
