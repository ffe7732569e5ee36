// Layout queries: content headers, result order, empty areas, pinned section headers, offsets past
// the end and header padding.
#include "core/services/FlowingColumns/QMFlowingColumnsLayout.h"
#include "core/services/FlowingColumns/QMFlowingColumnsLayoutAlgorithm.h"
#include "core/services/FlowingColumns/tests/QMFlowingColumnsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Attrs = QMCollectionViewLayoutAttributes;

// Three one-column sections of one item each: with headers 38 high, the
// tops are 0, 38 + h0 and so on.
struct StackedSections {
    // Declared before the algorithm, which holds its address, so it is built first and destroyed
    // last. At a width of 400 one column is 400 - 32 = 368 wide, within the maximum of 415, so
    // items stack.
    FakeColumnsDelegate delegate;
    QMFlowingColumnsLayoutAlgorithm algorithm { &delegate, 400 };

    // Heights and header switches are set before prepare(), so the cache is built with them in
    // place. The scroll offset can be set later, because it is read when a query runs.
    explicit StackedSections(std::vector<std::vector<double>> heights, bool sticky = true)
    {
        delegate.heights = std::move(heights);
        algorithm.setUseHeaders(true);
        algorithm.setUseStickySectionHeaders(sticky);
        algorithm.prepare();
    }
};

} // namespace

TEST(QMFlowingColumnsQueries, content_header_only_where_the_rectangle_reaches_it)
{
    // The content header covers y 0 up to its height. With a height of 40, a rectangle from 39
    // overlaps it by one, while one from 40 only touches its edge and gets no header. A height of
    // 0 gives none even at the top.
    const struct {
        double globalHeader;
        double rectY;
        bool expectHeader;
    } cases[] = {
        { 0, 0, false },
        { 40, 0, true },
        { 40, 39, true },
        { 40, 40, false },
        { 40, 200, false },
    };
    for (const auto& c : cases) {
        FakeColumnsDelegate delegate;
        // The fourth item keeps the last case from being empty: under a header of 40 it starts at
        // 40 + 10 + 100 + 10 = 160 and ends at 260, so a rectangle from 200 still reaches it.
        delegate.heights = { { 100, 100, 100, 100 } };
        QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
        algorithm.setGlobalHeaderHeight(c.globalHeader);
        algorithm.prepare();
        const auto attrs = algorithm.layoutAttributesForElementsInRect(QRectF(0, c.rectY, 1000, 300));
        // Must stop the test here, because front() on an empty vector is undefined.
        ASSERT_FALSE(attrs.empty());
        // Looking at the first entry is enough, since the content header comes before the items.
        const bool first = attrs.front().category == Attrs::Category::Supplementary;
        EXPECT_EQ(first, c.expectHeader) << c.globalHeader << " " << c.rectY;
        if (first) {
            EXPECT_EQ(attrs.front().representedElementKind, QMFlowingColumnsLayout::collectionViewHeader());
            EXPECT_EQ(attrs.front().frame, QRectF(0, 0, 1000, c.globalHeader));
        }
    }
    FakeColumnsDelegate delegate;
    delegate.heights = { { 100 } };
    QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
    algorithm.prepare();
    EXPECT_FALSE(
        algorithm.layoutAttributesForSupplementaryView(QMFlowingColumnsLayout::collectionViewHeader(), path(0, 0)));
    // An unknown kind gives no attributes instead of a failure.
    EXPECT_FALSE(algorithm.layoutAttributesForSupplementaryView(QStringLiteral("Other"), path(0, 0)));
}

TEST(QMFlowingColumnsQueries, result_order_is_header_items_then_section_headers)
{
    FakeColumnsDelegate delegate;
    delegate.heights = { { 100, 60 }, { 80 } };
    QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
    algorithm.setGlobalHeaderHeight(20);
    algorithm.setUseHeaders(true);
    algorithm.prepare();
    const auto attrs = algorithm.layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 1000));
    std::vector<std::pair<QString, QMIndexPath>> seen;
    for (const auto& a : attrs)
        seen.emplace_back(a.representedElementKind, a.indexPath);
    // The content header and the header of section 0 share path(0, 0), so the kind has to be
    // compared as well to tell them apart.
    const std::vector<std::pair<QString, QMIndexPath>> expected {
        { QMFlowingColumnsLayout::collectionViewHeader(), path(0, 0) },
        { QString(), path(0, 0) },
        { QString(), path(0, 1) },
        { QString(), path(1, 0) },
        { QMFlowingColumnsLayout::sectionHeader(), path(0, 0) },
        { QMFlowingColumnsLayout::sectionHeader(), path(1, 0) },
    };
    EXPECT_EQ(seen, expected);
    // Section 1 starts at the bottom of section 0's tallest item: 20 + 38 + 100.
    EXPECT_EQ(attrs[5].frame, QRectF(0, 158, 1000, 38));
    EXPECT_EQ(attrs[5].zIndex, 16);
    // With headers on, the first row starts right below the header, without the gap of 10 that a
    // section without headers has at its top.
    EXPECT_EQ(attrs[3].frame.y(), 158 + 38);
}

TEST(QMFlowingColumnsQueries, a_rectangle_below_everything_gives_nothing)
{
    FakeColumnsDelegate delegate;
    delegate.heights = { { 100 } };
    QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
    algorithm.setUseHeaders(true);
    algorithm.prepare();
    // The only section ends at 38 + 100 = 138, so neither its item nor its header reaches down to
    // 5000.
    EXPECT_TRUE(algorithm.layoutAttributesForElementsInRect(QRectF(0, 5000, 1000, 100)).empty());
}

TEST(QMFlowingColumnsQueries, pinned_headers_stay_on_top_until_the_next_section_pushes_them)
{
    // Tops: 0, 50, 300, 520 (each section is its header plus one item).
    const std::vector<std::vector<double>> heights { { 12 }, { 212 }, { 182 }, { 400 } };
    // A pinned header follows the offset until the next section's top leaves less than 38 for it.
    // At 500 it would end at 538, past section 3's top at 520, so it is pushed up to 520 - 38 =
    // 482. At 400 it ends at 438 and stays at the offset. A section counts as pinned only once its
    // top is strictly before the offset, which is why 300 still gives section 1.
    const struct {
        double offsetY;
        qint64 section;
        double headerY;
        std::optional<qint64> pinned;
    } cases[] = {
        { 500, 2, 482, 2 },
        { 400, 2, 400, 2 },
        { 300, 2, 300, 1 }, // section 1 is the pinned one; section 2 sits at its top
        { 310, 1, 50, 2 }, // not pinned: at its own top
        { 600, 3, 600, 3 },
    };
    for (const auto& c : cases) {
        StackedSections s(heights);
        // Set after prepare() on purpose: scrolling needs no new layout, as the pinned place is
        // worked out from the delegate's offset at query time.
        s.delegate.offset = QPointF(0, c.offsetY);
        // The cases rest on these tops, 50 + 38 + 212 = 300 and 300 + 38 + 182 = 520, so a wrong
        // one ends the test before misleading results follow.
        ASSERT_EQ(s.algorithm.sectionYOffset(2), 300);
        ASSERT_EQ(s.algorithm.sectionYOffset(3), 520);
        EXPECT_EQ(s.algorithm.indexOfLastSectionBeforeContentOffset(), c.pinned) << c.offsetY;
        const auto header = s.algorithm.sectionHeaderAttributes(path(c.section, 0));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frame.y(), c.headerY) << c.offsetY;
    }

    // Above the content header the pinned header of section 0 sits at its bottom.
    FakeColumnsDelegate delegate;
    delegate.heights = heights;
    delegate.offset = QPointF(0, 10);
    QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 400);
    algorithm.setUseHeaders(true);
    algorithm.setUseStickySectionHeaders(true);
    algorithm.setGlobalHeaderHeight(30);
    algorithm.prepare();
    EXPECT_EQ(algorithm.indexOfLastSectionBeforeContentOffset(), 0);
    // The offset of 10 is still inside the content header, and a pinned header never rises above
    // its section's own top, here 30. Section 0 counts as the pinned one even though its top is
    // below the offset.
    EXPECT_EQ(algorithm.sectionHeaderAttributes(path(0, 0))->frame.y(), 30);
}

TEST(QMFlowingColumnsQueries, last_section_before_an_offset_past_the_end_is_zero)
{
    StackedSections s(std::vector<std::vector<double>> { { 12 }, { 212 } });
    // The tops 0 and 50 and the end at 300 all lie before this offset. The answer is then 0, not
    // the index of the last section.
    s.delegate.offset = QPointF(0, 99999);
    EXPECT_EQ(s.algorithm.indexOfLastSectionBeforeContentOffset(), 0);
    // The bottom of the last section was kept as one extra entry.
    EXPECT_EQ(s.algorithm.computedSectionYOffsets().size(), 3u);

    // Without prepare() there is no cache, and both queries answer with nothing. Callers must keep
    // that apart from section 0, which is a real answer.
    QMFlowingColumnsLayoutAlgorithm noCache(&s.delegate, 400);
    EXPECT_FALSE(noCache.indexOfLastSectionBeforeContentOffset());
    EXPECT_FALSE(noCache.sectionHeaderAttributes(path(0, 0)));
}

TEST(QMFlowingColumnsQueries, header_x_follows_the_padding)
{
    // x is the padding less 16, but not below 0: 30 gives 14, and 10 gives 0 rather than -6. The
    // width stays at the full 1000 even when the header is shifted.
    const struct {
        double padding;
        double x;
    } cases[] = { { 16, 0 }, { 30, 14 }, { 10, 0 } };
    for (const auto& c : cases) {
        FakeColumnsDelegate delegate;
        delegate.heights = { { 10 } };
        QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
        algorithm.setHorizontalPadding(c.padding);
        algorithm.setUseHeaders(true);
        algorithm.prepare();
        const auto header = algorithm.sectionHeaderAttributes(path(0, 0));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frame, QRectF(c.x, 0, 1000, 38)) << c.padding;
    }
}

TEST(QMFlowingColumnsQueries, bounds_test_answers_true_only_for_a_new_width)
{
    FakeColumnsDelegate delegate;
    delegate.heights = { { 10 }, { 10 } };
    delegate.bounds = QRectF(0, 0, 1000, 500);
    QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
    // Before the first prepare() there is nothing to keep, so even unchanged bounds answer true.
    EXPECT_TRUE(algorithm.shouldInvalidateLayoutForBoundsChange(QRectF(0, 0, 1000, 500)));
    algorithm.prepare();
    // Scrolling by 300 never asks for a new layout, even with sticky headers, while a width that
    // differs by 1 does, whether narrower or wider.
    const struct {
        QRectF bounds;
        bool sticky;
        bool expected;
    } cases[] = {
        { QRectF(0, 0, 1000, 500), false, false },
        { QRectF(0, 300, 1000, 500), false, false },
        { QRectF(0, 300, 1000, 500), true, false },
        { QRectF(0, 0, 999, 500), false, true },
        { QRectF(0, 300, 1200, 500), true, true },
    };
    for (const auto& c : cases) {
        algorithm.setUseStickySectionHeaders(c.sticky);
        EXPECT_EQ(algorithm.shouldInvalidateLayoutForBoundsChange(c.bounds), c.expected) << c.bounds.width();
        // The question itself drops nothing, even when the answer is true; the caller has to
        // invalidate. Switching sticky headers on the prepared algorithm keeps the cache as well.
        EXPECT_TRUE(algorithm.hasCache());
    }
}

TEST(QMFlowingColumnsQueries, sticky_context_names_headers_around_the_visible_section)
{
    FakeColumnsDelegate delegate;
    delegate.heights = std::vector<std::vector<double>>(10, std::vector<double> { 62 });
    QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 400);
    algorithm.setUseHeaders(true);
    algorithm.setUseStickySectionHeaders(true);
    algorithm.prepare();
    // Each section is 100 high; offset 550 is inside section 5.
    delegate.offset = QPointF(0, 550);
    const auto context = algorithm.stickyHeaderInvalidationContext();
    QSet<QMIndexPath> expected;
    // Section 5 is the one at the offset, and the range runs from three sections before it to two
    // after it, 2 to 7. The old and new pinned headers of a short scroll both fall inside.
    for (qint64 section = 2; section < 8; ++section)
        expected.insert(path(section, 0));
    EXPECT_EQ(context.invalidatedSupplementaryIndexPaths().value(QMFlowingColumnsLayout::sectionHeader()), expected);
    // No item is named, so moving the sticky headers leaves the items' layout alone.
    EXPECT_FALSE(context.invalidatedItemIndexPaths());
}

TEST(QMFlowingColumnsQueries, partial_invalidation_keeps_what_comes_before)
{
    FakeColumnsDelegate delegate;
    // In three columns these make one row, three rows and one row, so the change in section 1 has
    // laid-out items both before and after it.
    delegate.heights = { { 10, 10, 10 }, std::vector<double>(7, 20), { 30, 30 } };
    QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
    algorithm.setUseHeaders(true);
    algorithm.prepare();
    algorithm.collectionViewContentSize();
    // Layout happens on demand, so this tall rectangle makes every section get measured and placed
    // before the invalidation.
    algorithm.layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 10000));
    ASSERT_EQ(algorithm.laidOutItemCount(2), 2);
    ASSERT_EQ(algorithm.computedSectionYOffsets().size(), 3u);
    const QUuid cache = algorithm.cacheIdentifier();

    QMCollectionViewLayoutInvalidationContext context;
    // The later item is named first: the cut must come at the smallest path, item 4, whatever the
    // order.
    context.invalidateItems({ path(1, 6), path(1, 4) });
    algorithm.invalidateLayout(context);

    // The same identifier shows that the cache was trimmed and not built anew.
    EXPECT_EQ(algorithm.cacheIdentifier(), cache);
    EXPECT_FALSE(algorithm.hasMeasuredSize(path(1, 4)));
    EXPECT_FALSE(algorithm.hasMeasuredSize(path(1, 6)));
    // Item 5 loses its place but keeps its measured height, because only the named items are
    // measured again. Everything from item 4 on is placed again.
    EXPECT_TRUE(algorithm.hasMeasuredSize(path(1, 5)));
    EXPECT_TRUE(algorithm.hasMeasuredSize(path(1, 3)));
    EXPECT_EQ(algorithm.laidOutItemCount(0), 3);
    EXPECT_EQ(algorithm.laidOutItemCount(1), 4);
    EXPECT_EQ(algorithm.laidOutItemCount(2), 0);
    // Only the top of section 0 is kept. The tops of sections 1 and 2 are worked out again when
    // next needed.
    EXPECT_EQ(algorithm.computedSectionYOffsets().size(), 1u);

    // The call widens the caller's context from the two named items to everything that may move.
    // Section 1's header lies before the change, so only section 2's is added.
    QSet<QMIndexPath> items { path(1, 4), path(1, 5), path(1, 6), path(2, 0), path(2, 1) };
    EXPECT_EQ(*context.invalidatedItemIndexPaths(), items);
    EXPECT_EQ(context.invalidatedSupplementaryIndexPaths().value(QMFlowingColumnsLayout::sectionHeader()),
        QSet<QMIndexPath>({ path(2, 0) }));

    // A taller item 4 moves everything after it on the next query.
    delegate.heights[1][4] = 200;
    // No prepare() is needed: asking for an item in section 2 first lays out the rest of section
    // 1. Item 6 goes into a shorter column, from 116 + 20 + 10 = 146 to 166, so item 4 alone sets
    // the section's bottom.
    const auto moved = algorithm.layoutAttributesForItem(path(2, 0));
    ASSERT_TRUE(moved);
    // Section 1 starts at 48; its second row at 48 + 38 + 20 + 10, where item 4 now ends 200 lower.
    EXPECT_EQ(algorithm.sectionYOffset(2), 316);
    EXPECT_EQ(moved->frame.y(), 316 + 38);
    algorithm.layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 10000));
    EXPECT_EQ(algorithm.laidOutItemCount(1), 7);
}

TEST(QMFlowingColumnsQueries, invalidation_without_items_or_beyond_the_counts)
{
    FakeColumnsDelegate delegate;
    delegate.heights = { { 10, 10 }, { 10 } };
    QMFlowingColumnsLayoutAlgorithm algorithm(&delegate, 1000);
    algorithm.prepare();
    algorithm.layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 1000));
    const QUuid cache = algorithm.cacheIdentifier();

    // A context that names no items and one that names an empty set both leave the cache and the
    // placed items as they were.
    QMCollectionViewLayoutInvalidationContext none;
    algorithm.invalidateLayout(none);
    QMCollectionViewLayoutInvalidationContext empty;
    empty.invalidateItems({});
    algorithm.invalidateLayout(empty);
    EXPECT_EQ(algorithm.cacheIdentifier(), cache);
    EXPECT_EQ(algorithm.laidOutItemCount(0), 2);
    EXPECT_EQ(algorithm.laidOutItemCount(1), 1);
    EXPECT_FALSE(none.invalidatedItemIndexPaths());

    // One path is past the two sections, the other past the single item of section 1. With either,
    // the counts no longer fit the cache, so all of it is dropped.
    for (const auto& beyond : { path(5, 0), path(1, 3) }) {
        // The round before dropped the cache, so each path needs a prepared algorithm to start
        // from.
        algorithm.prepare();
        QMCollectionViewLayoutInvalidationContext context;
        context.invalidateItems({ beyond });
        algorithm.invalidateLayout(context);
        EXPECT_FALSE(algorithm.hasCache());
    }
}
