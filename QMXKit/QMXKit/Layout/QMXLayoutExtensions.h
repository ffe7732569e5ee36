#pragma once
// Constraint builders, size probes and placement measures of any widget
// (platform/ui/LayoutConstraints.h). The builders answer their constraints
// inactive; the caller activates them.
//
// Main thread only.

#include "platform/ui/LayoutConstraints.h"

#include <QSizeF>

class QWidget;

using QMXEdgeInsets = platform::EdgeInsets;

// "|-(left)-[view]-(right)-|" then "V:|-(top)-[view]-(bottom)-|", keeping
// only the constraints whose constant is 0 or more: an edge with a negative
// inset stays free.
platform::LayoutConstraints QMXConstraintsForPinningToSuperview(QWidget* view, const QMXEdgeInsets& insets);
// Centre x (y) equal to the superview's; needs a superview.
std::shared_ptr<platform::LayoutConstraint> QMXConstraintForCenteringHorizontallyInSuperview(QWidget* view);
std::shared_ptr<platform::LayoutConstraint> QMXConstraintForCenteringVerticallyInSuperview(QWidget* view);
// [centre x, centre y].
platform::LayoutConstraints QMXConstraintsForCenteringInSuperview(QWidget* view);
// Width and height against the size at the priority; a negative dimension
// gives no constraint for it.
platform::LayoutConstraints QMXConstraintsForSize(
    QWidget* view, const QSizeF& size, platform::LayoutRelation relation, float priority);
platform::LayoutConstraints QMXConstraintsForFixingToSize(QWidget* view, const QSizeF& size, float priority);
platform::LayoutConstraints QMXConstraintsForMinimumSize(QWidget* view, const QSizeF& size, float priority);
platform::LayoutConstraints QMXConstraintsForMaximumSize(QWidget* view, const QSizeF& size, float priority);
// [leading = other's leading, trailing = other's trailing].
platform::LayoutConstraints QMXConstraintsForHorizontallyAligningWithView(
    QWidget* view, QWidget* other, float priority);

// The view's frame inside its superview's bounds; zero without a superview.
QMXEdgeInsets QMXEdgeInsetsFromSuperview(const QWidget* view);

// The fitting size while the view is held at 100000 × 100000 with the
// priority; a dimension nothing held back answers platform::noIntrinsicMetric.
QSizeF QMXMaximumAllowedSizeWithGrowingPriority(QWidget* view, float priority);
QSizeF QMXMaximumAllowedSize(QWidget* view); // priority 500
QSizeF QMXMaximumAllowedSizeWithinWindow(QWidget* view); // priority 499
// The fitting size while held at 0 × 0 with the priority.
QSizeF QMXMinimumAllowedSizeWithShrinkingPriority(QWidget* view, float priority);
QSizeF QMXMinimumAllowedSize(QWidget* view); // priority 500
// The fitting size while held at `size` with the priority.
QSizeF QMXConstrainedSizeApproachingSize(QWidget* view, const QSizeF& size, float priority);

// The visible height of the view in its window's content, as a fraction of
// its height (0 to 1; 0 without a window or for a view of no height).
double QMXPercentVisibleInWindow(const QWidget* view);
