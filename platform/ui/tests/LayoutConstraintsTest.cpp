// Layout constraints: pinned and centred children, priorities, fitting sizes, and visual formats.
#include "platform/ui/LayoutConstraints.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Lays out real child widgets by constraints and compares the resulting geometry, sizes and
// constraint fields with values worked out by hand. Two helpers keep the cases short: edge ties
// one attribute of a view to the same attribute of another plus a constant, and size compares an
// attribute with a constant alone. Constraints have no effect until they are activated, so a test
// builds them, activates them and then reads the widgets. Visual format strings are used to build
// constraints in some tests and are themselves checked in the last one.
std::shared_ptr<LayoutConstraint> edge(QWidget* view, LayoutAttribute attribute, LayoutRelation relation,
    QWidget* other, double constant, float priority = LayoutPriority::required)
{
    return LayoutConstraint::make(view, attribute, relation, other, attribute, 1, constant, priority);
}

std::shared_ptr<LayoutConstraint> size(QWidget* view, LayoutAttribute attribute, LayoutRelation relation,
    double constant, float priority = LayoutPriority::required)
{
    return LayoutConstraint::make(
        view, attribute, relation, nullptr, LayoutAttribute::NotAnAttribute, 1, constant, priority);
}

} // namespace

TEST(LayoutConstraints, pinned_and_centred_children_follow_their_parent)
{
    QWidget parent;
    parent.resize(200, 100);
    // Qt holds back the resize event of a hidden widget until it is shown, so the parent has to be
    // visible for the later resize to reach the layout at once.
    parent.show();
    auto* pinned = new QWidget(&parent);
    auto* centred = new QWidget(&parent);
    const LayoutConstraints constraints = constraintsWithVisualFormat(QStringLiteral("|-(l)-[view]-(r)-|"),
        { { QStringLiteral("l"), 10 }, { QStringLiteral("r"), 20 } }, { { QStringLiteral("view"), pinned } });
    ASSERT_EQ(constraints.size(), 2u);
    LayoutConstraints vertical = constraintsWithVisualFormat(
        QStringLiteral("V:|-(5)-[view]-(5)-|"), {}, { { QStringLiteral("view"), pinned } });
    // Copies the pointers, not the constraints. The order counts further down: 0 and 1 are
    // horizontal, 2 and 3 vertical, 4 and 5 the centring, 6 and 7 the fixed size.
    LayoutConstraints all = constraints;
    all.insert(all.end(), vertical.begin(), vertical.end());
    all.push_back(edge(centred, LayoutAttribute::CenterX, LayoutRelation::Equal, &parent, 0));
    all.push_back(edge(centred, LayoutAttribute::CenterY, LayoutRelation::Equal, &parent, 0));
    all.push_back(size(centred, LayoutAttribute::Width, LayoutRelation::Equal, 40));
    all.push_back(size(centred, LayoutAttribute::Height, LayoutRelation::Equal, 20));
    for (const auto& c : all)
        EXPECT_FALSE(c->isActive());
    activateConstraints(all);
    // Width is 200 - 10 - 20 = 170 and height 100 - 5 - 5 = 90.
    EXPECT_EQ(pinned->geometry(), QRect(10, 5, 170, 90));
    // Centring gives x = (200 - 40) / 2 = 80 and y = (100 - 20) / 2 = 40.
    EXPECT_EQ(centred->geometry(), QRect(80, 40, 40, 20));

    // Nothing is activated again: the new size alone must move the children. The pinned one
    // becomes 300 - 30 = 270 wide, and the centred one moves to x = (300 - 40) / 2 = 130.
    parent.resize(300, 60);
    EXPECT_EQ(pinned->geometry(), QRect(10, 5, 270, 50));
    EXPECT_EQ(centred->geometry(), QRect(130, 20, 40, 20));

    // A changed constant lays out again; a deactivated constraint no longer binds.
    constraints[0]->setConstant(30);
    // constraints[0] is the same object as all[0], so changing it here changes the active leading
    // constraint.
    EXPECT_EQ(pinned->geometry().left(), 30);
    deactivateConstraints({ all[4], all[5] });
    EXPECT_FALSE(all[4]->isActive());
    // With the centring gone, the width and height constraints are the two that remain.
    EXPECT_EQ(activeConstraintsOf(centred).size(), 2u);
}

TEST(LayoutConstraints, priorities_decide_between_constraints_that_cannot_all_hold)
{
    QWidget parent;
    parent.resize(100, 50);
    auto* child = new QWidget(&parent);
    activateConstraints({
        edge(child, LayoutAttribute::Leading, LayoutRelation::Equal, &parent, 0),
        edge(child, LayoutAttribute::Top, LayoutRelation::Equal, &parent, 0),
        size(child, LayoutAttribute::Height, LayoutRelation::Equal, 10),
        size(child, LayoutAttribute::Width, LayoutRelation::LessThanOrEqual, 60, 800),
        size(child, LayoutAttribute::Width, LayoutRelation::Equal, 90, 700), // loses to the 800 limit
    });
    // The limit of 60 at priority 800 holds fully. The wish for 90 at 700 is not dropped but
    // brought as close as the limit lets it, so the width is 60 and not something smaller.
    EXPECT_EQ(child->width(), 60) << "met as nearly as it can be";

    // A label resists shrinking below its text at 750 but not a required limit.
    auto* label = new QLabel(QStringLiteral("a rather long title"), &parent);
    // Taken from the label itself, because the text's width depends on the font in use.
    const int natural = label->sizeHint().width();
    activateConstraints({
        edge(label, LayoutAttribute::Leading, LayoutRelation::Equal, &parent, 0),
        edge(label, LayoutAttribute::Top, LayoutRelation::Equal, &parent, 20),
        size(label, LayoutAttribute::Width, LayoutRelation::LessThanOrEqual, natural + 40, 760),
    });
    // The limit leaves 40 pixels to spare and no constraint asks for them, so the label must not
    // grow into them.
    EXPECT_EQ(label->width(), natural) << "hugging keeps it at its text's width";
    // Required by default, so it beats the label's resistance of 750 and cuts the text off at 30.
    auto limit = size(label, LayoutAttribute::Width, LayoutRelation::LessThanOrEqual, 30);
    limit->setActive(true);
    EXPECT_EQ(label->width(), 30);
}

TEST(LayoutConstraints, a_parent_reads_its_fitting_size_from_its_constraints)
{
    QWidget parent;
    auto* child = new QWidget(&parent);
    activateConstraints(
        constraintsWithVisualFormat(QStringLiteral("|-(8)-[view]-(8)-|"), {}, { { QStringLiteral("view"), child } }));
    // With a margin of 8 on both sides, the parent's width can run from 8 + 50 + 8 = 66 to 8 + 120
    // + 8 = 136.
    activateConstraints({ size(child, LayoutAttribute::Width, LayoutRelation::GreaterThanOrEqual, 50),
        size(child, LayoutAttribute::Width, LayoutRelation::LessThanOrEqual, 120) });
    const struct {
        const char* name;
        LayoutRelation relation;
        double width;
        float priority;
        double expected;
    } cases[] = {
        { "nothing of its own: the content's smallest", LayoutRelation::GreaterThanOrEqual, 0, LayoutPriority::required,
            66 },
        { "asked wider than the content allows", LayoutRelation::Equal, 100000, 500, 136 },
        { "within the content's range", LayoutRelation::Equal, 100, 500, 100 },
        { "asked narrower than the content allows", LayoutRelation::Equal, 0, 500, 66 },
    };
    for (const auto& c : cases) {
        // The width asked of the parent at 500 gives way to the required constraints of the
        // content: 100000 ends at 136 and 0 at 66, while 100 lies within the range and is met.
        auto own = size(&parent, LayoutAttribute::Width, c.relation, c.width, c.priority);
        own->setActive(true);
        EXPECT_DOUBLE_EQ(fittingSize(&parent).width(), c.expected) << c.name;
        // Taken out again so that the next case does not meet this one's width as well.
        own->setActive(false);
    }
    // No constraint speaks of the vertical direction, so the fitting height is zero.
    EXPECT_DOUBLE_EQ(fittingSize(&parent).height(), 0);
}

TEST(LayoutConstraints, visual_formats_read_relations_metrics_and_refuse_what_they_cannot)
{
    QWidget parent;
    auto* view = new QWidget(&parent);
    const QHash<QString, QWidget*> views { { QStringLiteral("v"), view } };
    // Reads a bound by name from the metrics and one as a negative number, and passes a priority
    // other than the default to show that it arrives in the constraint.
    const LayoutConstraints c = constraintsWithVisualFormat(
        QStringLiteral("|-(>=a)-[v]-(<=-2)-|"), { { QStringLiteral("a"), 4 } }, views, 760);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0]->firstItem(), view);
    EXPECT_EQ(c[0]->firstAttribute(), LayoutAttribute::Leading);
    EXPECT_EQ(c[0]->relation(), LayoutRelation::GreaterThanOrEqual);
    EXPECT_EQ(c[0]->secondItem(), &parent);
    EXPECT_EQ(c[0]->constant(), 4);
    EXPECT_EQ(c[0]->priority(), 760);
    // The trailing one reads parent.trailing <= view.trailing - 2.
    EXPECT_EQ(c[1]->firstItem(), &parent);
    EXPECT_EQ(c[1]->firstAttribute(), LayoutAttribute::Trailing);
    EXPECT_EQ(c[1]->relation(), LayoutRelation::LessThanOrEqual);
    EXPECT_EQ(c[1]->constant(), -2);
    // One unknown name empties the whole result. The trailing part could be read on its own, but
    // half a layout is not handed back.
    EXPECT_TRUE(constraintsWithVisualFormat(QStringLiteral("|-(x)-[v]-(1)-|"), {}, views).empty()) << "unknown metric";
    EXPECT_TRUE(constraintsWithVisualFormat(QStringLiteral("|-(1)-[w]-(1)-|"), {}, views).empty()) << "unknown view";
    // A view with no neighbour, edge or size in the format has nothing to be tied to, so no
    // constraint comes out.
    EXPECT_TRUE(constraintsWithVisualFormat(QStringLiteral("[v]"), {}, views).empty());
}
