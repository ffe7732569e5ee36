// One day-page section in flowing columns: every item in the column that
// ends highest, 12 points apart, the columns filling the width.

#include "Quillmark/DayView/QMXIndividualDayColumns.h"

#include "Quillmark/Toolbar/tests/QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(QMXIndividualDayColumnsTest, items_go_to_the_shortest_column_and_fill_the_width)
{
    const QList<double> heights = { 100, 40, 30, 20 };
    const QList<QRectF> frames
        = QMXIndividualDayColumns::frames(int(heights.size()), 600, [&](int item, double) { return heights[item]; });
    ASSERT_EQ(frames.size(), 4);
    // Two columns side by side, 12 apart, filling 600 points.
    EXPECT_DOUBLE_EQ(frames[0].left(), 0);
    EXPECT_DOUBLE_EQ(frames[1].top(), frames[0].top());
    EXPECT_DOUBLE_EQ(frames[1].left(), frames[0].right() + 12);
    EXPECT_NEAR(frames[1].right(), 600, 0.5);
    // The third and fourth stack under the short second item.
    EXPECT_DOUBLE_EQ(frames[2].left(), frames[1].left());
    EXPECT_DOUBLE_EQ(frames[2].top(), frames[1].bottom() + 12);
    EXPECT_DOUBLE_EQ(frames[3].top(), frames[2].bottom() + 12);
    EXPECT_DOUBLE_EQ(frames[3].left(), frames[1].left());
    for (int item = 0; item < 4; ++item)
        EXPECT_DOUBLE_EQ(frames[item].height(), heights[item]);
}

TEST(QMXIndividualDayColumnsTest, the_column_width_reaches_the_heights_and_narrow_pages_have_one_column)
{
    double askedWidth = -1;
    const QList<QRectF> frames = QMXIndividualDayColumns::frames(2, 300, [&](int, double width) {
        askedWidth = width;
        return 50.0;
    });
    ASSERT_EQ(frames.size(), 2);
    EXPECT_DOUBLE_EQ(askedWidth, frames[0].width());
    EXPECT_DOUBLE_EQ(frames[1].left(), frames[0].left()) << "one column";
    EXPECT_DOUBLE_EQ(frames[1].top(), frames[0].bottom() + 12);
    EXPECT_TRUE(QMXIndividualDayColumns::frames(0, 300, [](int, double) { return 1.0; }).isEmpty());
    EXPECT_TRUE(QMXIndividualDayColumns::frames(3, 0, [](int, double) { return 1.0; }).isEmpty());
}

} // namespace
