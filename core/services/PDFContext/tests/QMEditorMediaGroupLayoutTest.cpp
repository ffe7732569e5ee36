// The rows of a photo group: which items share a row, their frames, the lone
// portrait, per-item limits and the defaults a PDF context gives.

#include "core/services/PDFContext/QMEditorMediaGroupLayout.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/tests/QMPDFTestSupport.h"

#include "platform/text/tests/FontProcess.h"

#include <gtest/gtest.h>

namespace {

const QSizeF landscape(400, 300);
const QSizeF portrait(300, 400);

// Drops the paths and keeps the layout's order, so that expected frames can be compared by
// position.
std::vector<QRectF> framesOf(const QMEditorMediaGroupLayout& layout)
{
    std::vector<QRectF> frames;
    for (const auto& [path, frame] : layout.layoutFrames)
        frames.push_back(frame);
    return frames;
}

// Frames are compared within 0.01 because many are fractions, such as a row height of 599 / 1.5.
void expectFrames(const std::vector<QRectF>& actual, const std::vector<QRectF>& expected)
{
    // Guards the indexing below. A failed ASSERT leaves only this helper; the calling test goes on
    // with its next check.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 0.01);
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 0.01);
        EXPECT_NEAR(actual[i].width(), expected[i].width(), 0.01);
        EXPECT_NEAR(actual[i].height(), expected[i].height(), 0.01);
    }
}

} // namespace

TEST(QMEditorMediaGroupLayout, items_join_a_row_until_it_is_low_enough_and_a_lone_portrait_fills_the_width)
{
    // Two portraits have a width to height ratio of 0.75 each, 1.5 together. Of the 600 points one
    // goes to the gap, so the row is 599 / 1.5 = 399.33 high, each item is 299.5 wide and the
    // second starts at 300.5.
    const double h = 599 / 1.5;
    const struct {
        const char* name;
        std::vector<QSizeF> sizes;
        std::vector<QRectF> frames;
        QSizeF content;
    } cases[] = {
        { "one landscape", { landscape }, { { 0, 0, 600, 450 } }, { 600, 450 } },
        { "two landscapes: each already low enough", { landscape, landscape },
            { { 0, 0, 600, 450 }, { 0, 451, 600, 450 } }, { 600, 901 } },
        { "two portraits share a row", { portrait, portrait },
            { { 0, 0, 0.75 * h, h }, { 0.75 * h + 1, 0, 0.75 * h, h } }, { 600, h } },
        { "one portrait alone", { portrait }, { { 0, 0, 600, 800 } }, { 600, 800 } },
        { "a 0 × 0 item is left out", { QSizeF(0, 0), landscape }, { { 0, 0, 600, 450 } }, { 600, 450 } },
        { "no items", {}, {}, { 600, 0 } },
    };
    // At width 600 a landscape alone is 600 × 300 / 400 = 450 high, which just meets the
    // threshold, so the next item starts a new row at 450 + 1 = 451. A portrait alone would be 800
    // high, so it takes a second item if there is one; as the only item it keeps the 800 although
    // that is over the threshold.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMEditorMediaGroupLayout layout = QMEditorMediaGroupLayout::make(c.sizes, 600);
        EXPECT_EQ(layout.maxMultiItemRowHeight, 450);
        expectFrames(framesOf(layout), c.frames);
        EXPECT_NEAR(layout.contentSize().width(), c.content.width(), 0.01);
        EXPECT_NEAR(layout.contentSize().height(), c.content.height(), 0.01);
    }
}

TEST(QMEditorMediaGroupLayout, identifiers_stay_those_of_the_given_list_when_items_are_left_out)
{
    const QMEditorMediaGroupLayout layout = QMEditorMediaGroupLayout::make({ QSizeF(0, 0), portrait, portrait }, 600);
    // The size is asserted first because the lines below index into the vector.
    ASSERT_EQ(layout.layoutFrames.size(), 2u);
    // The 0 × 0 item at index 0 gets no frame, yet the portraits keep 1 and 2. Overrides and index
    // paths refer to these numbers, so renumbering after the removal would attach them to the
    // wrong items.
    EXPECT_EQ(layout.layoutFrames[0].first.item, 1);
    EXPECT_EQ(layout.layoutFrames[1].first.item, 2);
    ASSERT_EQ(layout.sanitizedPhotoSizes.size(), 2u);
    EXPECT_EQ(layout.sanitizedPhotoSizes.front().first, 1);
}

TEST(QMEditorMediaGroupLayout, an_item_without_width_gives_a_row_without_height)
{
    // Unlike a 0 × 0 item, one with a height but no width is kept. Its ratio is 0, so the sum of
    // ratios in the row is 0 too, and the height must come out as 0 and not as the result of a
    // division by that sum.
    const QMEditorMediaGroupLayout layout = QMEditorMediaGroupLayout::make({ QSizeF(0, 100), QSizeF(0, 100) }, 600);
    ASSERT_EQ(layout.layoutFrames.size(), 2u);
    for (const auto& [path, frame] : layout.layoutFrames)
        EXPECT_EQ(frame.height(), 0);
}

TEST(QMEditorMediaGroupLayout, limits_shrink_their_row_and_overrides_replace_or_add)
{
    const QMEditorMediaGroupLayout layout = QMEditorMediaGroupLayout::make({ portrait }, 600);
    // The limit of 400 halves the 800 high portrait, and the width follows the ratio: 400 × 0.75 =
    // 300. The row is not stretched back to 600 and stays at the left edge.
    const QMEditorMediaGroupLayout limited = layout.layoutWithOverrides({ { 0, 400 } }, false);
    expectFrames(framesOf(limited), { { 0, 0, 300, 400 } });
    expectFrames(framesOf(layout), { { 0, 0, 600, 800 } }); // the receiver is unchanged

    // Each landscape has its own row of 450 here, so a limit on one item leaves the heights of the
    // others alone.
    const QMEditorMediaGroupLayout three = QMEditorMediaGroupLayout::make({ landscape, landscape, landscape }, 600);
    const QMEditorMediaGroupLayout first = three.layoutWithOverrides({ { 0, 200 } }, false);
    // With true the new limit joins the ones already held: item 0 keeps 200 and item 2 gets 100.
    const QMEditorMediaGroupLayout both = first.layoutWithOverrides({ { 2, 100 } }, true);
    EXPECT_EQ(
        both.perItemIdentifierMaxHeightOverrides, (QMEditorMediaGroupLayout::MaxHeights { { 0, 200 }, { 2, 100 } }));
    EXPECT_NEAR(both.layoutFrames[0].second.height(), 200, 0.01);
    EXPECT_NEAR(both.layoutFrames[2].second.height(), 100, 0.01);
    // With false the given limits replace the whole set. Item 2 is passed again, but item 0 loses
    // its 200 and goes back to 450.
    const QMEditorMediaGroupLayout replaced = both.layoutWithOverrides({ { 2, 100 } }, false);
    EXPECT_EQ(replaced.perItemIdentifierMaxHeightOverrides.size(), 1u);
    EXPECT_NEAR(replaced.layoutFrames[0].second.height(), 450, 0.01);
}

TEST(QMEditorMediaGroupLayout, with_an_item_maximum_a_row_grows_only_while_adding_does_not_lower_it)
{
    // 300 high each alone; two would be lower (224.6), so each starts a row.
    expectFrames(framesOf(QMEditorMediaGroupLayout::make({ landscape, landscape }, 600, 300.0, 450.0)),
        { { 0, 0, 400, 300 }, { 0, 301, 400, 300 } });
    // At 100 the maximum holds however many share the row: all three do.
    expectFrames(framesOf(QMEditorMediaGroupLayout::make({ landscape, landscape, landscape }, 600, 100.0, 450.0)),
        { { 0, 0, 400 / 3.0, 100 }, { 400 / 3.0 + 1, 0, 400 / 3.0, 100 }, { 800 / 3.0 + 2, 0, 400 / 3.0, 100 } });
}

// The threshold follows the width only in narrow views: 1.05 times the width, rounded to a whole
// number. At 600 that would be 630, and the result is 450, as it is at 250000.
TEST(QMEditorMediaGroupLayout, the_width_is_capped_but_the_default_threshold_uses_the_given_width)
{
    const QMEditorMediaGroupLayout wide = QMEditorMediaGroupLayout::make({ landscape }, 250000);
    EXPECT_EQ(wide.editorWidth, 100000);
    EXPECT_EQ(wide.maxMultiItemRowHeight, 450);
    EXPECT_EQ(QMEditorMediaGroupLayout::make({}, 300).maxMultiItemRowHeight, 315) << "1.05 × 300";
    EXPECT_EQ(QMEditorMediaGroupLayout::make({}, 301).maxMultiItemRowHeight, 316) << "316.05 rounds to 316";
    EXPECT_EQ(QMEditorMediaGroupLayout::make({}, 10).maxMultiItemRowHeight, 11) << "10.5 rounds away from zero";
}

TEST(QMEditorMediaGroupLayout, a_current_pdf_context_gives_its_style_s_limits)
{
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMPDFContext> context = pdftest::makeContext();
        for (const bool fitMore : { true, false }) {
            SCOPED_TRACE(fitMore);
            // The style is copied, changed and set before the context is pushed, so the limits are
            // in place when the layout asks for them.
            QMPDFContextStyle style = context->style();
            style.fitMorePhotosOnPage = fitMore;
            style.maxItemHeight = 321;
            context->setStyle(style);
            ASSERT_TRUE(context->pushContext().ok());
            // No limits are passed here, so make() takes them from the current context. It has to
            // run between the push and the pop to see them.
            const QMEditorMediaGroupLayout layout = QMEditorMediaGroupLayout::make({ landscape }, 600);
            QMPDFContext::popContext();
            EXPECT_EQ(layout.maxMultiItemRowHeight,
                fitMore ? style.paper.smallerMaxRowHeight : style.paper.largerMaxRowHeight);
            EXPECT_EQ(layout.maxItemHeight, 321);
            // The same call after the pop falls back to the default threshold and has no item
            // maximum.
            const QMEditorMediaGroupLayout outside = QMEditorMediaGroupLayout::make({ landscape }, 600);
            EXPECT_EQ(outside.maxMultiItemRowHeight, 450) << "outside the context again";
            EXPECT_EQ(outside.maxItemHeight, std::nullopt);
            // The 60 passed in takes the place of the 450 that the same width gives by default.
            EXPECT_EQ(QMEditorMediaGroupLayout::make({ landscape }, 600, 50.0, 60.0).maxMultiItemRowHeight, 60)
                << "a given threshold wins";
        }
    });
}
