// Constraint builders, size probes and placement measures for widgets, the constraints answered
// inactive.
#include "QMXKit/Layout/QMXLayoutExtensions.h"

#include <QMainWindow>
#include <QWidget>

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutConstraints;
using platform::LayoutRelation;

LayoutConstraints QMXConstraintsForPinningToSuperview(QWidget* view, const QMXEdgeInsets& insets)
{
    // Both format strings refer to the superview through "|", so the view needs a parent.
    const QHash<QString, double> metrics { { QStringLiteral("l"), insets.left }, { QStringLiteral("r"), insets.right },
        { QStringLiteral("t"), insets.top }, { QStringLiteral("b"), insets.bottom } };
    const QHash<QString, QWidget*> views { { QStringLiteral("view"), view } };
    LayoutConstraints all = platform::constraintsWithVisualFormat(QStringLiteral("|-(l)-[view]-(r)-|"), metrics, views);
    const LayoutConstraints vertical
        = platform::constraintsWithVisualFormat(QStringLiteral("V:|-(t)-[view]-(b)-|"), metrics, views);
    all.insert(all.end(), vertical.begin(), vertical.end());
    // Filtering after the build lets one pair of formats serve every mix of edges. Insets of top
    // 8, left 0, bottom -1 and right 12 leave three constraints; 0 still pins.
    std::erase_if(all, [](const auto& c) { return c->constant() < 0; });
    return all;
}

std::shared_ptr<LayoutConstraint> QMXConstraintForCenteringHorizontallyInSuperview(QWidget* view)
{
    // The parent is read here, once: a view that is moved to another parent later needs new
    // constraints.
    return LayoutConstraint::make(
        view, LayoutAttribute::CenterX, LayoutRelation::Equal, view->parentWidget(), LayoutAttribute::CenterX, 1, 0);
}

std::shared_ptr<LayoutConstraint> QMXConstraintForCenteringVerticallyInSuperview(QWidget* view)
{
    return LayoutConstraint::make(
        view, LayoutAttribute::CenterY, LayoutRelation::Equal, view->parentWidget(), LayoutAttribute::CenterY, 1, 0);
}

LayoutConstraints QMXConstraintsForCenteringInSuperview(QWidget* view)
{
    return { QMXConstraintForCenteringHorizontallyInSuperview(view),
        QMXConstraintForCenteringVerticallyInSuperview(view) };
}

LayoutConstraints QMXConstraintsForSize(QWidget* view, const QSizeF& size, LayoutRelation relation, float priority)
{
    // (200, -1) gives a width constraint alone, and (-1, -1) an empty list. 0 is a real size and
    // is kept, which the minimum-size probe relies on.
    LayoutConstraints out;
    if (size.width() >= 0)
        out.push_back(LayoutConstraint::make(view, LayoutAttribute::Width, relation, nullptr,
            LayoutAttribute::NotAnAttribute, 1, size.width(), priority));
    if (size.height() >= 0)
        out.push_back(LayoutConstraint::make(view, LayoutAttribute::Height, relation, nullptr,
            LayoutAttribute::NotAnAttribute, 1, size.height(), priority));
    return out;
}

LayoutConstraints QMXConstraintsForFixingToSize(QWidget* view, const QSizeF& size, float priority)
{
    return QMXConstraintsForSize(view, size, LayoutRelation::Equal, priority);
}

LayoutConstraints QMXConstraintsForMinimumSize(QWidget* view, const QSizeF& size, float priority)
{
    return QMXConstraintsForSize(view, size, LayoutRelation::GreaterThanOrEqual, priority);
}

LayoutConstraints QMXConstraintsForMaximumSize(QWidget* view, const QSizeF& size, float priority)
{
    return QMXConstraintsForSize(view, size, LayoutRelation::LessThanOrEqual, priority);
}

LayoutConstraints QMXConstraintsForHorizontallyAligningWithView(QWidget* view, QWidget* other, float priority)
{
    return { LayoutConstraint::make(view, LayoutAttribute::Leading, LayoutRelation::Equal, other,
                 LayoutAttribute::Leading, 1, 0, priority),
        LayoutConstraint::make(
            view, LayoutAttribute::Trailing, LayoutRelation::Equal, other, LayoutAttribute::Trailing, 1, 0, priority) };
}

QMXEdgeInsets QMXEdgeInsetsFromSuperview(const QWidget* view)
{
    // A null view is accepted and answered like one without a parent.
    const QWidget* parent = view ? view->parentWidget() : nullptr;
    if (!parent)
        return {};
    // Widgets are flipped: y grows downwards.
    const QRect f = view->geometry();
    const QRect b = parent->rect();
    // QRect's bottom() and right() name the last pixel inside, one less than the edge. A view at
    // (10, 20) of 100 × 50 in a 200 × 100 parent gives top 20, left 10, bottom 100 - 70 = 30 and
    // right 200 - 110 = 90. An edge that sticks out of the parent gives a negative inset.
    return { double(f.top()), double(f.left()), double(b.bottom() + 1 - (f.bottom() + 1)),
        double(b.right() + 1 - (f.right() + 1)) };
}

namespace {

// Shared by the maximum, minimum and approaching probes. The temporary constraints pull the view
// towards the size, and the fitting size shows how far the other constraints let it go; the
// priority decides which of them win. A negative dimension is not held at all.
QSizeF probedFittingSize(QWidget* view, const QSizeF& size, float priority)
{
    const LayoutConstraints held = QMXConstraintsForFixingToSize(view, size, priority);
    platform::activateConstraints(held);
    const QSizeF fitting = platform::fittingSize(view);
    // Must follow the measurement, and without it the view would stay held at the probed size and
    // distort later layouts.
    platform::deactivateConstraints(held);
    return fitting;
}

} // namespace

QSizeF QMXMaximumAllowedSizeWithGrowingPriority(QWidget* view, float priority)
{
    constexpr double far = 100000;
    QSizeF size = probedFittingSize(view, QSizeF(far, far), priority);
    // An exact comparison, because a dimension that comes back as the very number asked for met no
    // limit; anything else is the limit itself. A view capped at 300 wide and free in height
    // answers 300 and noIntrinsicMetric.
    if (size.width() == far)
        size.setWidth(platform::noIntrinsicMetric);
    if (size.height() == far)
        size.setHeight(platform::noIntrinsicMetric);
    return size;
}

QSizeF QMXMaximumAllowedSize(QWidget* view)
{
    return QMXMaximumAllowedSizeWithGrowingPriority(view, platform::LayoutPriority::windowSizeStayPut);
}

QSizeF QMXMaximumAllowedSizeWithinWindow(QWidget* view)
{
    // One below the priority at which a window keeps its size, so the pull cannot outweigh the
    // window, unlike QMXMaximumAllowedSize, which pulls at that same priority.
    return QMXMaximumAllowedSizeWithGrowingPriority(view, platform::LayoutPriority::windowSizeStayPut - 1);
}

QSizeF QMXMinimumAllowedSizeWithShrinkingPriority(QWidget* view, float priority)
{
    // Zero is held as a real size, so what remains is the least that the stronger constraints
    // allow.
    return probedFittingSize(view, QSizeF(0, 0), priority);
}

QSizeF QMXMinimumAllowedSize(QWidget* view)
{
    return QMXMinimumAllowedSizeWithShrinkingPriority(view, platform::LayoutPriority::windowSizeStayPut);
}

QSizeF QMXConstrainedSizeApproachingSize(QWidget* view, const QSizeF& size, float priority)
{
    return probedFittingSize(view, size, priority);
}

double QMXPercentVisibleInWindow(const QWidget* view)
{
    // window() answers the widget itself for a top-level view, so a view that is its own window
    // counts as having none.
    if (!view || !view->window() || view->window() == view)
        return 0;
    const QWidget* window = view->window();
    const QWidget* content = window;
    // In a main window only the central widget counts, so the part of a view under toolbars or a
    // status bar is not visible.
    if (const auto* main = qobject_cast<const QMainWindow*>(window); main && main->centralWidget())
        content = main->centralWidget();
    // Keeps the division at the end away from a zero height.
    if (view->height() <= 0)
        return 0;
    // The view and the content are both mapped to window coordinates, without which the two
    // rectangles could not be intersected.
    const QRect r(view->mapTo(window, QPoint(0, 0)), view->size());
    const QRect frame
        = content == window ? window->rect() : QRect(content->mapTo(window, QPoint(0, 0)), content->size());
    const QRect visible = r.intersected(frame);
    // Width matters only in that some of it must show: a view pushed out sideways gives 0. A view
    // 200 high with 50 inside the content gives 0.25, even if only part of its width is visible.
    return visible.isEmpty() ? 0 : double(visible.height()) / double(r.height());
}
