// The collage's layout: proportional rows and columns, per-cell rounding,
// reading-order numbering, and views cut at their frames.

#include "widgets/QMCollage.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// The tests lay out shares of a given size with collageCells and compare the resulting frames with
// sizes worked out by hand, then check the same rules through the widgets built on it. The pure
// layout comes first, then the order in which the collage asks its callback for content, then the
// placing of real child widgets. In both directions the gaps are taken off before the shares
// divide what is left, and each cell is rounded on its own, so a row can end up longer than its
// space.
QList<double> lengths(const QList<CollageCell>& cells, bool widths)
{
    QList<double> result;
    for (const CollageCell& cell : cells)
        result.append(widths ? cell.frame.width() : cell.frame.height());
    return result;
}

TEST(QMCollageTest, cell_sizes_follow_the_shares_rounded_per_cell)
{
    struct Case {
        const char* name;
        QList<CollageRow> rows;
        QSizeF size;
        bool vertical;
        QList<double> widths;
        QList<double> heights;
    };
    // The photo shares are chosen to come out exact: 329 less two gaps is 327, which is 155 + 86 +
    // 86. Three equal cells in 100 get 98 / 3 = 32.67 each and round to 33. In the column case 298
    // is shared 2:1:1, giving 149, 74.5 and 74.5, and the halves round up to 75; the two stacked
    // cells get 99 / 2 = 49.5, so 50 each.
    const Case cases[] = {
        { "one cell takes everything", { { 1, { 1 } } }, { 120, 80 }, false, { 120 }, { 80 } },
        { "medium, three photos", { { 1, { 155, 86, 86 } } }, { 329, 155 }, false, { 155, 86, 86 }, { 155, 155, 155 } },
        { "medium, four photos", { { 1, { 155, 81, 47, 43 } } }, { 329, 155 }, false, { 155, 81, 47, 43 },
            { 155, 155, 155, 155 } },
        { "large, two rows", { { 189, { 1 } }, { 155, { 155, 86, 86 } } }, { 329, 345 }, false, { 329, 155, 86, 86 },
            { 189, 155, 155, 155 } },
        { "three equal cells round up each", { { 1, { 1, 1, 1 } } }, { 100, 50 }, false, { 33, 33, 33 },
            { 50, 50, 50 } },
        { "columns 2:1:1, last with two cells", { { 2, { 1 } }, { 1, { 1 } }, { 1, { 1, 1 } } }, { 300, 100 }, true,
            { 149, 75, 75, 75 }, { 100, 100, 50, 50 } },
    };
    for (const Case& c : cases) {
        const QList<CollageCell> cells = collageCells(c.rows, 1, c.size, c.vertical);
        // Exact comparison of doubles holds here because each cell length has been rounded to a
        // whole number.
        EXPECT_EQ(lengths(cells, true), c.widths) << c.name;
        EXPECT_EQ(lengths(cells, false), c.heights) << c.name;
    }
}

TEST(QMCollageTest, rows_stack_with_the_gap_and_fill_the_space)
{
    const QList<CollageCell> cells = collageCells({ { 189, { 1 } }, { 155, { 155, 86, 86 } } }, 1, { 329, 345 }, false);
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells[0].frame, QRectF(0, 0, 329, 189));
    // The second row starts at 189 + 1 = 190. Along it the cells start at 155 + 1 = 156 and 156 +
    // 86 + 1 = 243, and the last one ends at 329, flush with the edge.
    EXPECT_EQ(cells[1].frame, QRectF(0, 190, 155, 155));
    EXPECT_EQ(cells[2].frame, QRectF(156, 190, 86, 155));
    EXPECT_EQ(cells[3].frame, QRectF(243, 190, 86, 155));
    // A row one point longer than the space stays centred on it.
    const QList<CollageCell> over = collageCells({ { 1, { 1, 1, 1 } } }, 1, { 100, 50 }, false);
    // Three cells of 33 and two gaps make 101 in a space of 100, so the extra point is split: half
    // before the left edge, half past the right.
    EXPECT_DOUBLE_EQ(over.first().frame.left(), -0.5);
    EXPECT_DOUBLE_EQ(over.last().frame.right(), 100.5);
}

TEST(QMCollageTest, content_is_asked_in_reading_order_with_positions_restarting_per_row)
{
    EXPECT_EQ(collageItemIndexForStartOfRow({ { 1, { 1 } }, { 1, { 1, 1, 1 } } }, 0), 0);
    EXPECT_EQ(collageItemIndexForStartOfRow({ { 1, { 1 } }, { 1, { 1, 1, 1 } } }, 1), 1);
    // Row 2 is one past the last row, and the answer is then the number of cells in all, 1 + 3 =
    // 4.
    EXPECT_EQ(collageItemIndexForStartOfRow({ { 1, { 1 } }, { 1, { 1, 1, 1 } } }, 2), 4);

    QList<QPair<int, int>> asked;
    // The item number runs on through the whole collage while the position starts again at 0 in
    // each row. The list is compared straight after construction, so the callback has to run
    // inside the constructor.
    VCollage collage({ { 189, { 1 } }, { 155, { 155, 86, 86 } } }, 1, [&](int item, int position) {
        asked.append({ item, position });
        return new QLabel(QString::number(item));
    });
    const QList<QPair<int, int>> expected { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 2 } };
    EXPECT_EQ(asked, expected);
}

TEST(QMCollageTest, cell_views_are_placed_in_their_frames_and_cut_there)
{
    HCollage collage({ { 2, { 1 } }, { 1, { 1 } }, { 1, { 1, 1 } } }, 1, [](int, int) {
        auto* big = new QLabel;
        big->setMinimumSize(500, 500); // larger than any cell
        return big;
    });
    collage.resize(300, 100);
    collage.show(); // a hidden widget gets its resize when shown
    ASSERT_EQ(collage.cellFrames().size(), 4);
    // The columns need 149 + 75 + 75 and two gaps, 301 in a width of 300, and the last column 50 +
    // 1 + 50 = 101 in a height of 100. Widget geometry is in whole pixels, so the half-point
    // offsets of the layout are gone and the starts are 0, 150 and 226.
    EXPECT_EQ(collage.cellFrames()[0]->geometry(), QRect(0, 0, 149, 100));
    EXPECT_EQ(collage.cellFrames()[1]->geometry(), QRect(150, 0, 75, 100));
    EXPECT_EQ(collage.cellFrames()[2]->geometry(), QRect(226, 0, 75, 50));
    EXPECT_EQ(collage.cellFrames()[3]->geometry(), QRect(226, 51, 75, 50));
    for (QWidget* a : collage.cellFrames())
        for (QWidget* b : collage.cellFrames())
            EXPECT_TRUE(a == b || !a->geometry().intersects(b->geometry()));
    // The oversized view is centred in its frame, which cuts it.
    for (int i = 0; i < 4; ++i) {
        QWidget* view = collage.cellViews()[i];
        EXPECT_EQ(view->parentWidget(), collage.cellFrames()[i]);
        EXPECT_EQ(view->geometry().center(), collage.cellFrames()[i]->rect().center());
        // Bounding the visible size to the frame leaves it unchanged only if it is no larger in
        // either direction, so this holds when nothing of the 500 by 500 view shows outside its
        // frame.
        EXPECT_EQ(view->visibleRegion().boundingRect().size().boundedTo(collage.cellFrames()[i]->size()),
            view->visibleRegion().boundingRect().size());
    }
}

} // namespace
