// A click anywhere on the clickable background, over a child too, reaches
// the background and goes on to its parent; the child gets nothing.

#include "Quillmark/MultipleEntries/QMXClickableBackgroundView.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct ClickCounter : QWidget {
    int presses = 0;
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

} // namespace

TEST(QMXClickableBackgroundView, clicks_on_children_go_to_the_parent)
{
    ClickCounter parent;
    parent.resize(300, 200);
    auto* background = new QMXClickableBackgroundView(&parent);
    background->setGeometry(0, 0, 300, 200);
    auto* button = new QPushButton(QStringLiteral("Inside"), background);
    button->setGeometry(20, 20, 100, 40);
    QSignalSpy pressed(button, &QPushButton::pressed);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    EXPECT_EQ(parent.childAt(QPoint(50, 40)), background) << "the child is not hit";
    // Through the window, as the pointer would: the widget under it gets the click.
    QTest::mouseClick(parent.windowHandle(), Qt::LeftButton, {}, QPoint(50, 40));
    QTest::mouseClick(parent.windowHandle(), Qt::LeftButton, {}, QPoint(250, 150));
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(parent.presses, 2);
    EXPECT_EQ(background->cursor().shape(), Qt::PointingHandCursor);
}
