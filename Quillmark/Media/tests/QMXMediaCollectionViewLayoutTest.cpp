// The media grid's layout: column counts and cell sizes from the width,
// rows with 2 × 2 items, frames, hit tests and items in a rectangle.

#include "Quillmark/Media/QMXMediaCollectionViewLayout.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

namespace {

// Plays both roles the layout talks to: the host, which gives width and item count, and the
// delegate, which says which items want the double size. Tests change the fields directly, and the
// layout reads them when it next prepares.
class FakeGrid : public QMXMediaCollectionViewLayoutHost, public QMXMediaCollectionViewLayoutDelegate {
public:
    qreal layoutBoundsWidth() const override { return width; }
    int layoutNumberOfItems() const override { return count; }
    // The method is const but has to hand out a delegate that can be changed. The cast is sound
    // because the fixture's grid is not a const object.
    QMXMediaCollectionViewLayoutDelegate* layoutDelegate() const override { return const_cast<FakeGrid*>(this); }
    bool preferDoubleSizeForItemAtIndex(int item) override
    {
        // Counting the questions shows whether rows were rebuilt: a rebuild asks once per item,
        // while a mere resizing of the frames asks nothing.
        ++questions;
        return doubles.contains(item);
    }

    qreal width = 800;
    int count = 0;
    QSet<int> doubles;
    int questions = 0;
};

class QMXMediaCollectionViewLayoutTest : public testing::Test {
protected:
    // The host must be set before the first prepareLayout(), which takes its width and count from
    // there.
    void SetUp() override { layout.setHost(&grid); }
    // Items "0D 1 2" as in the rows table: D asks for the double size.
    void useItems(const QString& items)
    {
        // An item's index is its position in the text, and the digits are there for the reader.
        // Empty parts are skipped, so an empty string gives a grid without items.
        const QStringList words = items.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        grid.count = int(words.size());
        grid.doubles.clear();
        for (int i = 0; i < words.size(); ++i) {
            if (words.at(i).endsWith(QLatin1Char('D')))
                grid.doubles.insert(i);
        }
    }
    QString rowsText() const
    {
        // A double item shows up as its index twice in each of two neighbouring rows, and a dash
        // marks an empty column.
        QStringList rows;
        for (const QMXMediaCollectionViewLayoutRowInfo& row : layout.rowInfos())
            rows.append(row.columnsText());
        return rows.join(QLatin1Char(' '));
    }

    // Declared before the layout and so destroyed after it, because the layout is given a pointer
    // to it.
    FakeGrid grid;
    QMXMediaCollectionViewLayout layout;
};

TEST_F(QMXMediaCollectionViewLayoutTest, columns_and_cell_size_follow_the_width)
{
    struct Case {
        qreal width;
        int columns;
        qreal cell;
        qreal preparedWidth;
    };
    // A cell is (width - 2) / columns - 2, so 800 gives 798 / 4 - 2 = 197.5. At 446 two columns
    // have cells of 220; one point more brings a third column instead of wider cells. Zero and
    // negative widths are prepared as 222, while a small positive one such as 100 is kept and gets
    // one narrow column.
    const QList<Case> cases = {
        { 800, 4, 197.5, 800 },
        { 446, 2, 220, 446 },
        { 447, 3, 445.0 / 3 - 2, 447 },
        { 222, 1, 218, 222 },
        { 0, 1, 218, 222 },
        { -40, 1, 218, 222 },
        { 100, 1, 96, 100 },
    };
    grid.count = 3;
    for (const Case& c : cases) {
        grid.width = c.width;
        // Starts each case without the rows of the case before.
        layout.invalidateLayout();
        layout.prepareLayout();
        EXPECT_EQ(layout.columnCount(), c.columns) << c.width;
        EXPECT_DOUBLE_EQ(layout.actualCellSize(), c.cell) << c.width;
        EXPECT_DOUBLE_EQ(layout.preparedLayoutWidth(), c.preparedWidth) << c.width;
        // The columns and their gaps fill the width exactly.
        EXPECT_DOUBLE_EQ(c.columns * (layout.actualCellSize() + 2) + 2, c.preparedWidth) << c.width;
    }
}

TEST_F(QMXMediaCollectionViewLayoutTest, column_edges_at_800_points)
{
    grid.count = 4;
    layout.prepareLayout();
    // Columns are 199.5 apart, and both edges are rounded down. The second runs from 201.5 to 399
    // and becomes 201 to 399, so widths alternate between 197 and 198 while the error does not add
    // up across the row.
    const QList<std::pair<qreal, qreal>> edges = { { 2, 199 }, { 201, 399 }, { 401, 598 }, { 600, 798 } };
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(layout.minXOfContentInColumnAtIndex(column), edges.at(column).first) << column;
        EXPECT_EQ(layout.maxXOfContentInColumnAtIndex(column), edges.at(column).second) << column;
        EXPECT_EQ(layout.layoutAttributesForItemAtIndex(column).frame,
            QRectF(edges.at(column).first, 2, edges.at(column).second - edges.at(column).first, 197))
            << column;
    }
    // One row of 199.5 is rounded down to 199. The section's rectangle is 2 points higher than
    // that.
    EXPECT_EQ(layout.collectionViewContentSize(), QSizeF(800, 199));
    EXPECT_EQ(layout.rectForSectionAtIndex(0), QRectF(0, 0, 800, 201));
}

TEST_F(QMXMediaCollectionViewLayoutTest, rows_with_double_items)
{
    struct Case {
        qreal width;
        const char* items;
        const char* rows;
        int contentRows;
    };
    // Items are placed from left to right, and a double size is granted where two columns side by
    // side are free. In "0 1D 2D 3 4" item 1 takes columns 1 and 2, leaving one column for item 2,
    // which becomes single. Items 3 and 4 then fill the columns around the lower half of item 1. A
    // double item begun in the last row adds one more row for its lower half.
    const QList<Case> cases = {
        { 800, "0D 1 2 3 4D 5", "[0, 0, 1, 2] [0, 0, 3, 4] [5, -, -, -]", 3 },
        { 800, "0 1 2 3 4D", "[0, 1, 2, 3] [4, 4, -, -] [4, 4, -, -]", 3 },
        { 800, "0D 1D 2", "[0, 0, 1, 1] [0, 0, 1, 1] [2, -, -, -]", 3 },
        { 800, "0 1D 2D 3 4", "[0, 1, 1, 2] [3, 1, 1, 4]", 2 },
        { 800, "0D 1D", "[0, 0, 1, 1] [0, 0, 1, 1]", 2 },
        { 800, "0 1 2 3D", "[0, 1, 2, 3]", 1 },
        // One column: no double items.
        { 222, "0D 1D 2", "[0] [1] [2]", 3 },
        { 446, "0 1D 2D", "[0, 1] [2, 2] [2, 2]", 3 },
        { 800, "", "", 0 },
    };
    for (const Case& c : cases) {
        grid.width = c.width;
        useItems(QString::fromLatin1(c.items));
        layout.invalidateLayout();
        layout.prepareLayout();
        EXPECT_EQ(rowsText(), QString::fromLatin1(c.rows)) << c.items;
        // The whole height is rounded once, not each row: three rows at 800 points give 598.5 and
        // so 598, where three rounded rows would give 597.
        EXPECT_EQ(layout.preparedLayoutHeight(), std::floor(c.contentRows * (layout.actualCellSize() + 2))) << c.items;
        // Every item has a frame, and a double item's covers both gaps.
        for (int item = 0; item < grid.count; ++item) {
            const QRectF frame = layout.layoutAttributesForItemAtIndex(item).frame;
            // This asks just for a frame that is not empty; the exact rectangle of a double item
            // is checked in the next test.
            EXPECT_FALSE(frame.isEmpty()) << c.items << " item " << item;
        }
    }
}

TEST_F(QMXMediaCollectionViewLayoutTest, a_double_item_covers_the_gaps_between_its_cells)
{
    useItems(QStringLiteral("0D 1 2 3"));
    layout.prepareLayout();
    // The width is 197 for column 0, 2 for the gap and 198 for column 1, 397 in all; the height
    // adds up the same way.
    EXPECT_EQ(layout.layoutAttributesForItemAtIndex(0).frame, QRectF(2, 2, 397, 397));
    EXPECT_EQ(layout.layoutAttributesForItemAtIndex(3).frame, QRectF(401, 201, 197, 198));
    EXPECT_EQ(layout.layoutAttributesForItemAtIndex(0).alpha, 1);
    // An index past the last item is answered with an empty frame, not with a stop.
    EXPECT_TRUE(layout.layoutAttributesForItemAtIndex(9).frame.isEmpty());
}

TEST_F(QMXMediaCollectionViewLayoutTest, a_width_change_rebuilds_rows_only_for_a_new_column_count)
{
    useItems(QStringLiteral("0D 1 2 3 4 5"));
    layout.prepareLayout();
    // One question for each of the six items: the baseline for the counts below.
    ASSERT_EQ(grid.questions, 6);
    const QRectF before = layout.layoutAttributesForItemAtIndex(5).frame;

    grid.width = 780; // still 4 columns
    // The width is compared with the one last prepared, still 800 here, as prepareLayout() has not
    // run since. The next line moves the origin at the same width, which is plain scrolling and
    // must not cost a new layout.
    EXPECT_TRUE(layout.shouldInvalidateLayoutForBoundsChange(QRectF(0, 0, 780, 300)));
    EXPECT_FALSE(layout.shouldInvalidateLayoutForBoundsChange(QRectF(0, 500, 800, 300)));
    // Called without invalidating first: the preparation notices the new width by itself and moves
    // the frames, but keeps the rows.
    layout.prepareLayout();
    EXPECT_EQ(grid.questions, 6);
    EXPECT_EQ(rowsText(), QStringLiteral("[0, 0, 1, 2] [0, 0, 3, 4] [5, -, -, -]"));
    EXPECT_NE(layout.layoutAttributesForItemAtIndex(5).frame, before);
    EXPECT_DOUBLE_EQ(layout.actualCellSize(), 778.0 / 4 - 2);

    // With two columns item 0 fills both, and for two rows, so the other items start in the third
    // row. The old rows are of no use and all six items are asked again.
    grid.width = 446; // 2 columns
    layout.prepareLayout();
    EXPECT_EQ(grid.questions, 12);
    EXPECT_EQ(rowsText(), QStringLiteral("[0, 0] [0, 0] [1, 2] [3, 4] [5, -]"));

    // Invalidation alone drops the rows; the next preparation asks again.
    layout.invalidateLayout();
    EXPECT_TRUE(layout.rowInfos().isEmpty());
    layout.prepareLayout();
    // The width has not changed since the last preparation, so these six questions come from the
    // invalidation alone.
    EXPECT_EQ(grid.questions, 18);
}

TEST_F(QMXMediaCollectionViewLayoutTest, hit_tests)
{
    // [0, 0, 1, 2] [0, 0, 3, -]: the last row's last column is empty.
    useItems(QStringLiteral("0D 1 2 3"));
    layout.prepareLayout();
    struct Case {
        QPointF point;
        std::optional<int> item;
    };
    // Points are matched to columns and rows, not to item frames. Item 0's frame spans x from 2 to
    // 399, yet (200, 300) misses, since 199 to 201 is a gap between columns. (420, 300) lies in
    // column 2, from 401 to 598, and in row 1, from 201 to 399, which is item 3.
    const QList<Case> cases = {
        { { 10, 10 }, 0 }, { { 300, 300 }, 0 }, // the double item's lower right cell
        { { 200, 300 }, std::nullopt }, // the gap between its columns counts as a gap
        { { 420, 10 }, 1 }, { { 650, 100 }, 2 }, { { 420, 300 }, 3 },
        { { 650, 300 }, std::nullopt }, // empty column of the last row
        { { 200, 10 }, std::nullopt }, // the 2-point gap left of column 1
        { { 1, 10 }, std::nullopt }, // the margin left of column 0
        { { 900, 10 }, std::nullopt }, // beyond the last column
        { { 10, -5 }, std::nullopt }, // above the content
        { { 10, 500 }, std::nullopt }, // below the last row
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout.indexPathOfItemAtPoint(c.point), c.item) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(layout.rowForYPosition(-1), -1);
    EXPECT_EQ(layout.rowForItemIndex(3), 1);
    // Index 4 is one past the last item: -1 for a row number, as for a point above the content,
    // and a null pointer where a row itself is asked for.
    EXPECT_EQ(layout.rowForItemIndex(4), -1);
    EXPECT_EQ(layout.rowInfoForRowIndex(2), nullptr);
    // Addresses are compared, so the result has to be the element of the layout's own list, not a
    // copy. Item 0 lies in rows 0 and 1; the upper one is found.
    EXPECT_EQ(layout.rowInfoForItemIndex(0), &layout.rowInfos().at(0));
}

TEST_F(QMXMediaCollectionViewLayoutTest, items_in_a_rectangle)
{
    // Rows of 199.5: [0, 1, 2, 3] [4, 4, 5, 6] [4, 4, 7, -].
    useItems(QStringLiteral("0 1 2 3 4D 5 6 7"));
    layout.prepareLayout();
    struct Case {
        QRectF rect;
        QList<int> items;
    };
    // Each item is reported once and in rising order, though item 4 fills four cells. The slice
    // from y 420 to 470 lies wholly in the third row, which starts at 399. The rectangle at (800,
    // 100) with extent -800 by -100 is the first case written from its opposite corner.
    const QList<Case> cases = {
        { { 0, 0, 800, 100 }, { 0, 1, 2, 3 } },
        { { 0, 0, 100, 100 }, { 0 } },
        // The last row alone: the double item's lower half is found too.
        { { 0, 420, 800, 50 }, { 4, 7 } },
        { { 0, 0, 800, 5000 }, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { { 0, -300, 800, 250 }, {} },
        { { 0, 700, 800, 100 }, {} },
        { { 600, 420, 150, 100 }, {} }, // the empty column of the last row
        // A negative extent finds what its standardised form finds.
        { { 800, 100, -800, -100 }, { 0, 1, 2, 3 } },
        { { 100, 470, -100, -50 }, { 4 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout.indexPathsForItemsInRect(c.rect), c.items)
            << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x" << c.rect.height();
        // The attributes must name the same items in the same order as the index search.
        QList<int> attributed;
        for (const auto& attributes : layout.layoutAttributesForElementsInRect(c.rect))
            attributed.append(attributes.item);
        EXPECT_EQ(attributed, c.items);
    }
}

TEST_F(QMXMediaCollectionViewLayoutTest, no_items_no_rows_and_nothing_in_any_rectangle)
{
    // The count is still the fake grid's 0. Preparing an empty grid is valid, and the queries
    // after it give empty answers.
    layout.prepareLayout();
    EXPECT_TRUE(layout.rowInfos().isEmpty());
    EXPECT_EQ(layout.preparedLayoutHeight(), 0);
    EXPECT_TRUE(layout.indexPathsForItemsInRect(QRectF(0, 0, 800, 800)).isEmpty());
    EXPECT_EQ(layout.indexPathOfItemAtPoint(QPointF(10, 10)), std::nullopt);
}

TEST(QMXMediaCollectionViewLayoutRowInfoTest, placing_carrying_and_describing)
{
    QMXMediaCollectionViewLayoutRowInfo row(4);
    // An empty row answers 0 to both, which is also a real item index; filledColumnCount() tells
    // such a row from one holding item 0.
    EXPECT_EQ(row.firstItemIndex(), 0);
    EXPECT_EQ(row.lastItemIndex(), 0);
    // The second argument is the span. The item goes into the next free columns from the left, and
    // the result tells whether there was room.
    EXPECT_TRUE(row.addItemIndex(7, 1));
    EXPECT_TRUE(row.addItemIndex(8, 1));
    // The address in the middle changes from run to run, so the start and the end are checked
    // apart.
    EXPECT_TRUE(row.description().startsWith(QStringLiteral("<QMXPhotosCollectionViewLayoutRowInfo: 0x")));
    EXPECT_TRUE(row.description().endsWith(QStringLiteral("> [7, 8, -, -]")));
    // A span of 0 places nothing but succeeds.
    EXPECT_TRUE(row.addItemIndex(9, 0));
    EXPECT_EQ(row.columnsText(), QStringLiteral("[7, 8, -, -]"));
    // The cached bounds follow a change.
    EXPECT_EQ(row.lastItemIndex(), 8);
    EXPECT_TRUE(row.addItemIndex(10, 2));
    EXPECT_EQ(row.lastItemIndex(), 10);
    EXPECT_EQ(row.firstItemIndex(), 7);
    // The pair is first column and number of columns. An item that is not in the row gives a count
    // of 0, as the next line shows.
    EXPECT_EQ(row.columnRangeOfItemIndex(10), std::make_pair(2, 2));
    EXPECT_EQ(row.columnRangeOfItemIndex(3), std::make_pair(0, 0));
    EXPECT_FALSE(row.addItemIndex(11, 1));

    // The double item is carried into the same columns of the next row, and the single items 7 and
    // 8 are not. No rows remain to it there, so the row after that starts empty.
    const auto next = QMXMediaCollectionViewLayoutRowInfo::rowFollowing(row);
    EXPECT_EQ(next.columnsText(), QStringLiteral("[-, -, 10, 10]"));
    EXPECT_EQ(next.columnContents().at(2).remainingRows, 0);
    EXPECT_EQ(QMXMediaCollectionViewLayoutRowInfo::rowFollowing(next).filledColumnCount(), 0);
    // Equal contents: same item, whatever rows remain.
    EXPECT_EQ(next.columnContents().at(2), row.columnContents().at(2));
    EXPECT_NE(next.columnContents().at(0), row.columnContents().at(0));
    EXPECT_EQ(next.columnContents().at(0), QMXMediaCollectionViewLayoutRowInfo::Contents::empty());
}

TEST(QMXMediaCollectionViewLayoutRowInfoDeathTest, asking_an_empty_column_for_its_item_stops)
{
    QMXMediaCollectionViewLayoutRowInfo row(3);
    row.addItemIndex(4, 1);
    EXPECT_EQ(row.itemIndexAtColumn(0), 4);
    // Asking for the item of an empty column ends the process, so callers have to check that the
    // column is filled first. EXPECT_DEATH runs the call in a child process and looks for the
    // message in its error output.
    EXPECT_DEATH(row.itemIndexAtColumn(1), "There is no itemIndex at column 1");
}

} // namespace
