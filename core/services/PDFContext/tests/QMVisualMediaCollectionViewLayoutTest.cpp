// The group view's layout over a precomputed media group layout.

#include "core/services/PDFContext/QMVisualMediaCollectionViewLayout.h"

#include <gtest/gtest.h>

namespace {

using IndexPath = QMVisualMediaCollectionViewLayout::IndexPath;

// Frame i becomes item i of section 0. The spacing is fixed at 4, which the drop mark's expected
// positions below depend on.
QMEditorMediaGroupLayout framesLayout(const std::vector<QRectF>& frames, double width = 600, double padding = 0)
{
    QMEditorMediaGroupLayout layout;
    layout.editorWidth = width;
    layout.padding = padding;
    layout.interItemSpacing = 4;
    for (size_t i = 0; i < frames.size(); ++i)
        layout.layoutFrames.emplace_back(IndexPath { qsizetype(i), 0 }, frames[i]);
    return layout;
}

} // namespace

// No layout answers a rectangle query with nullopt, whereas a layout with no item in the rectangle
// answers with an empty list, as the next test shows.
TEST(QMVisualMediaCollectionViewLayout, without_a_layout_there_is_nothing)
{
    QMVisualMediaCollectionViewLayout layout;
    EXPECT_EQ(layout.collectionViewContentSize(), QSizeF(0, 0));
    EXPECT_EQ(layout.layoutAttributesForElementsInRect(QRectF(0, 0, 1000, 1000)), std::nullopt);
    EXPECT_EQ(layout.layoutAttributesForItem(IndexPath { 0, 0 }), std::nullopt);
    EXPECT_EQ(layout.layoutAttributesForInterItemGap(IndexPath { 0, 0 }), std::nullopt);
}

TEST(QMVisualMediaCollectionViewLayout, content_size_and_items_come_from_the_frames)
{
    QMVisualMediaCollectionViewLayout layout;
    int invalidations = 0;
    // Installed before the first `setLayoutInfo`, so that call is counted too; each call is
    // expected to notify once.
    layout.invalidationHandler = [&] { ++invalidations; };
    layout.setLayoutInfo(framesLayout({}, 500, 7));
    EXPECT_EQ(invalidations, 1);
    EXPECT_EQ(layout.collectionViewContentSize(), QSizeF(500, 7)) << "no frames: the padding";

    layout.setLayoutInfo(
        framesLayout({ QRectF(0, 0, 298, 200), QRectF(302, 0, 298, 200), QRectF(0, 204, 600, 300) }, 600, 5));
    EXPECT_EQ(invalidations, 2);
    // The width is the editor's; the height is the lowest frame edge plus the padding: 204 + 300 +
    // 5 = 509.
    EXPECT_EQ(layout.collectionViewContentSize(), QSizeF(600, 509));
    const auto top = layout.layoutAttributesForElementsInRect(QRectF(0, 0, 600, 100));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->size(), 2u);
    // Starts at 600, below the last frame's bottom edge at 504, so nothing meets it.
    const auto none = layout.layoutAttributesForElementsInRect(QRectF(0, 600, 600, 100));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(layout.layoutAttributesForItem(IndexPath { 2, 0 })->frame, QRectF(0, 204, 600, 300));
    EXPECT_EQ(layout.layoutAttributesForItem(IndexPath { 3, 0 }), std::nullopt);
}

TEST(QMVisualMediaCollectionViewLayout, the_drop_mark_sits_between_items_or_inside_the_last_one)
{
    QMVisualMediaCollectionViewLayout layout;
    layout.setLayoutInfo(framesLayout({ QRectF(0, 0, 298, 200), QRectF(302, 0, 298, 200) }));
    // The mark fills the spacing before an item: 302 - 4 = 298 for the second. The first would
    // start at -4 and is held at 0 with its full width. An index equal to the item count is still
    // valid and means after the last item, where the mark is 3 wide and ends at the item's edge,
    // 597 + 3 = 600. One index further gives none.
    const struct {
        qsizetype before;
        std::optional<QRectF> frame;
    } cases[] = {
        { 0, QRectF(0, 0, 4, 200) }, // clamped at the left edge
        { 1, QRectF(298, 0, 4, 200) }, // the spacing before the second
        { 2, QRectF(597, 0, 3, 200) }, // past the last: inside its right edge
        { 3, std::nullopt },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.before);
        const auto gap = layout.layoutAttributesForInterItemGap(IndexPath { row.before, 0 });
        // Stops the test on a mismatch, so `*row.frame` below is read only when the row has a
        // frame.
        ASSERT_EQ(gap.has_value(), row.frame.has_value());
        if (gap) {
            EXPECT_EQ(gap->frame, *row.frame);
            EXPECT_EQ(gap->indexPath.item, row.before);
        }
    }
    // A layout that is set but has no frames has no last item to mark, so even index 0 gives none.
    QMVisualMediaCollectionViewLayout empty;
    empty.setLayoutInfo(framesLayout({}));
    EXPECT_EQ(empty.layoutAttributesForInterItemGap(IndexPath { 0, 0 }), std::nullopt);
}
