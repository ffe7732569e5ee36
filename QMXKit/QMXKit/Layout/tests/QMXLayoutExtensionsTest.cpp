// The layout extensions: inactive constraints, negative dimensions left out, probes, insets and the
// visible fraction.
#include "QMXKit/Layout/QMXLayoutExtensions.h"

#include <QApplication>
#include <QMainWindow>
#include <QScrollArea>

#include <gtest/gtest.h>

using platform::LayoutAttribute;
using platform::LayoutRelation;

TEST(QMXLayoutExtensions, builders_answer_inactive_constraints_and_leave_out_negative_dimensions)
{
    QWidget parent;
    auto* view = new QWidget(&parent);
    // The insets run top, left, bottom, right, so the -1 stands for the left edge, while the 0 on
    // the right is a real distance and still gets a constraint. The results come in another order,
    // trailing edge first and then top and bottom, which the indexes below rely on.
    const auto pinned = QMXConstraintsForPinningToSuperview(view, { 10, -1, 10, 0 });
    ASSERT_EQ(pinned.size(), 3u) << "top, bottom and right; the left edge stays free";
    for (const auto& c : pinned)
        EXPECT_FALSE(c->isActive());
    EXPECT_EQ(pinned[0]->firstAttribute(), LayoutAttribute::Trailing);
    EXPECT_EQ(pinned[1]->firstAttribute(), LayoutAttribute::Top);
    EXPECT_EQ(pinned[2]->firstAttribute(), LayoutAttribute::Bottom);

    // A negative width or height leaves that dimension out, so the first row expects one
    // constraint; zero is a valid size, so the second row expects two.
    const struct {
        const char* name;
        platform::LayoutConstraints constraints;
        size_t count;
        LayoutRelation relation;
    } sizes[] = {
        { "maximum height only", QMXConstraintsForMaximumSize(view, QSizeF(-1, 120), 1000), 1,
            LayoutRelation::LessThanOrEqual },
        { "fixed at zero", QMXConstraintsForFixingToSize(view, QSizeF(0, 0), 1000), 2, LayoutRelation::Equal },
        { "minimum", QMXConstraintsForMinimumSize(view, QSizeF(5, 6), 250), 2, LayoutRelation::GreaterThanOrEqual },
    };
    for (const auto& c : sizes) {
        ASSERT_EQ(c.constraints.size(), c.count) << c.name;
        for (const auto& constraint : c.constraints) {
            EXPECT_EQ(constraint->relation(), c.relation) << c.name;
            // A size limit compares the view's own dimension with a constant, so there is no
            // second item.
            EXPECT_EQ(constraint->secondItem(), nullptr);
        }
    }
    // With the width left out, the height constraint moves up to index 0; where both dimensions
    // are given, index 1 exists as well.
    EXPECT_EQ(sizes[0].constraints[0]->firstAttribute(), LayoutAttribute::Height);
    EXPECT_EQ(sizes[0].constraints[0]->constant(), 120);
    EXPECT_EQ(sizes[1].constraints[0]->constant(), 0);
    EXPECT_EQ(sizes[2].constraints[1]->priority(), 250);

    const auto centred = QMXConstraintsForCenteringInSuperview(view);
    ASSERT_EQ(centred.size(), 2u);
    EXPECT_EQ(centred[0]->firstAttribute(), LayoutAttribute::CenterX);
    EXPECT_EQ(centred[1]->firstAttribute(), LayoutAttribute::CenterY);
    EXPECT_EQ(centred[1]->secondItem(), &parent);
    auto* other = new QWidget(&parent);
    const auto aligned = QMXConstraintsForHorizontallyAligningWithView(view, other, 300);
    EXPECT_EQ(aligned[0]->firstAttribute(), LayoutAttribute::Leading);
    EXPECT_EQ(aligned[1]->secondAttribute(), LayoutAttribute::Trailing);
    EXPECT_EQ(aligned[1]->priority(), 300);
}

TEST(QMXLayoutExtensions, probes_and_insets_read_what_the_constraints_allow)
{
    // A widget without parent or constraints is the empty case: both maximum dimensions come back
    // as the "no metric" value, and the insets are all zero.
    QWidget free;
    EXPECT_EQ(QMXMaximumAllowedSize(&free), QSizeF(platform::noIntrinsicMetric, platform::noIntrinsicMetric));
    EXPECT_EQ(QMXEdgeInsetsFromSuperview(&free), QMXEdgeInsets {});

    QWidget pane;
    auto* content = new QWidget(&pane);
    // The pins tie the pane's size to its content, so limits set on the content show up in the
    // pane with the insets added: at most 300 + 6 + 6 = 312 wide, at least 100 + 12 = 112 by 50 +
    // 4 + 4 = 58. No maximum height is set, hence no metric there.
    platform::activateConstraints(QMXConstraintsForPinningToSuperview(content, { 4, 6, 4, 6 }));
    platform::activateConstraints(QMXConstraintsForMaximumSize(content, QSizeF(300, -1), 1000));
    platform::activateConstraints(QMXConstraintsForMinimumSize(content, QSizeF(100, 50), 1000));
    const QSizeF maximum = QMXMaximumAllowedSize(&pane);
    EXPECT_EQ(maximum.width(), 312);
    EXPECT_EQ(maximum.height(), platform::noIntrinsicMetric);
    EXPECT_EQ(QMXMinimumAllowedSize(&pane), QSizeF(112, 58));
    // 200 by 70 lies within both limits, so the wished size is met exactly.
    EXPECT_EQ(QMXConstrainedSizeApproachingSize(&pane, QSizeF(200, 70), 500), QSizeF(200, 70));
    // The four are the pins; the content's own size limits are not counted for the pane. A probe
    // that left a constraint behind would raise the number.
    EXPECT_EQ(platform::activeConstraintsOf(&pane).size(), 4u) << "the probes leave nothing behind";

    // At 400 wide the pins ask for a content of 400 - 12 = 388, more than its maximum of 300, so
    // the two conflict on purpose.
    pane.resize(400, 100);
    pane.show();
    const QMXEdgeInsets insets = QMXEdgeInsetsFromSuperview(content);
    EXPECT_EQ(insets.top, 4);
    EXPECT_EQ(insets.left, 6);
    EXPECT_EQ(insets.bottom, 4);
    EXPECT_EQ(insets.right, 6) << "the required pin wins over the width limit";
}

TEST(QMXLayoutExtensions, the_visible_fraction_counts_height_only)
{
    QMainWindow window;
    auto* content = new QWidget;
    window.setCentralWidget(content);
    window.resize(300, 200);
    window.show();
    // Lets the window lay out its central widget, since the content's height is read next and the
    // cases at the lower edge are built from it.
    QApplication::processEvents();
    // Made after the window was shown and never shown itself, so the fraction has to come from
    // geometry, not from the widget's visibility.
    auto* view = new QWidget(content);
    const int h = content->height();
    // Height alone counts: the frame at x = -50 is half cut off at the side and still gives 1. The
    // one at h - 10 has 10 of its 40 rows inside, which gives 0.25.
    const struct {
        QRect frame;
        double fraction;
    } cases[] = {
        { QRect(0, 0, 100, 40), 1.0 }, { QRect(-50, 0, 100, 40), 1.0 }, // cut off at the side
        { QRect(0, -20, 100, 40), 0.5 }, // half scrolled out above
        { QRect(0, h - 10, 100, 40), 0.25 }, { QRect(0, -100, 100, 40), 0.0 }, // entirely above
    };
    for (const auto& c : cases) {
        view->setGeometry(c.frame);
        EXPECT_DOUBLE_EQ(QMXPercentVisibleInWindow(view), c.fraction) << c.frame.y();
    }
    QWidget alone;
    EXPECT_EQ(QMXPercentVisibleInWindow(&alone), 0);
    // A view without height has nothing to divide by; the answer is 0 rather than 0 / 0.
    view->setGeometry(0, 0, 100, 0);
    EXPECT_EQ(QMXPercentVisibleInWindow(view), 0);
}
