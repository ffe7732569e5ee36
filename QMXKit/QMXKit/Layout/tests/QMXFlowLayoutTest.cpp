// The flow layout wraps its items into lines as wide as the widget allows,
// gives hidden widgets no room, and asks for the height its lines take.

#include "QMXKit/Layout/QMXFlowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

TEST(QMXFlowLayout, items_wrap_into_lines_as_wide_as_the_widget_allows)
{
    QWidget page;
    auto* flow = new QMXFlowLayout(&page, 10, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    std::vector<QWidget*> items;
    for (int i = 0; i < 5; ++i) {
        auto* item = new QWidget(&page);
        item->setFixedSize(60, 30);
        flow->addWidget(item);
        items.push_back(item);
    }
    // Shown, so that only a widget hidden on purpose counts as hidden.
    page.show();
    EXPECT_EQ(flow->sizeHint(), QSize(5 * 60 + 4 * 10, 30)) << "one line when there is room";
    EXPECT_EQ(flow->minimumSize(), QSize(60, 30)) << "as narrow as one item";

    const struct {
        int width;
        std::vector<int> lineOfItem;
    } cases[] = {
        { 340, { 0, 0, 0, 0, 0 } }, { 200, { 0, 0, 0, 1, 1 } }, // three fill it to the pixel
        { 199, { 0, 0, 1, 1, 2 } }, { 40, { 0, 1, 2, 3, 4 } }, // narrower than an item: one per line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const int lines = c.lineOfItem.back() + 1;
        const int height = lines * 30 + (lines - 1) * 8;
        EXPECT_EQ(flow->heightForWidth(c.width), height);
        flow->setGeometry(QRect(0, 0, c.width, height));
        int x = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0 && c.lineOfItem[i] != c.lineOfItem[i - 1])
                x = 0;
            EXPECT_EQ(items[i]->geometry(), QRect(x, c.lineOfItem[i] * 38, 60, 30)) << i;
            x += 70;
        }
    }

    // A hidden item leaves no gap, and the line closes up.
    items[1]->hide();
    flow->setGeometry(QRect(0, 0, 200, 68));
    EXPECT_EQ(items[2]->geometry().topLeft(), QPoint(70, 0));
    EXPECT_EQ(items[3]->geometry().topLeft(), QPoint(140, 0));
    EXPECT_EQ(items[4]->geometry().topLeft(), QPoint(0, 38));
    EXPECT_EQ(flow->sizeHint().width(), 4 * 60 + 3 * 10);
}
