// The calendar's scroll area tells an active gesture from its momentum
// glide by the wheel's phases and the scroll bar's hold; an empty
// intrinsically-zero label takes no room.

#include "Quillmark/Calendar/CalendarTableView.h"
#include "Quillmark/Calendar/IntrinsicallyZeroTextField.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

void wheel(QWidget* target, Qt::ScrollPhase phase)
{
    QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(0, -12), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, phase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(MomentumAwareScrollView, the_wheels_phases_set_active_and_momentum_scrolling)
{
    CalendarTableView table;
    table.resize(300, 300);
    table.show();
    QWidget* viewport = table.viewport();
    struct Step {
        Qt::ScrollPhase phase;
        bool active;
        bool momentum;
    };
    const Step gesture[] = {
        { Qt::ScrollBegin, true, false },
        { Qt::ScrollUpdate, true, false },
        { Qt::ScrollMomentum, false, true },
        { Qt::ScrollMomentum, false, true },
        { Qt::ScrollEnd, false, false },
        { Qt::NoScrollPhase, false, false },
    };
    for (const Step& step : gesture) {
        wheel(viewport, step.phase);
        EXPECT_EQ(table.isActivelyScrolling(), step.active) << int(step.phase);
        EXPECT_EQ(table.isMomentumScrolling(), step.momentum) << int(step.phase);
    }
    // Holding the scroll bar is a live scroll until it is let go.
    emit table.verticalScrollBar()->sliderPressed();
    EXPECT_TRUE(table.isMomentumScrolling());
    emit table.verticalScrollBar()->sliderReleased();
    EXPECT_FALSE(table.isMomentumScrolling());
    EXPECT_FALSE(table.isActivelyScrolling());
}

TEST(IntrinsicallyZeroTextField, an_empty_label_takes_no_room)
{
    IntrinsicallyZeroTextField label;
    EXPECT_EQ(label.sizeHint(), QSize(0, 0));
    EXPECT_EQ(label.minimumSizeHint(), QSize(0, 0));
    label.setText(QStringLiteral("3 entries"));
    EXPECT_GT(label.sizeHint().width(), 0);
    EXPECT_GT(label.sizeHint().height(), 0);
    QLabel plain(QStringLiteral("3 entries"));
    EXPECT_EQ(label.sizeHint(), plain.sizeHint());
}
