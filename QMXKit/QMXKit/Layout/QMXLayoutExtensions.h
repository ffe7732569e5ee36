#pragma once
// Constraint builders, size probes and placement measures of any widget
// (platform/ui/LayoutConstraints.h). The builders answer their constraints
// inactive; the caller activates them.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/LayoutConstraints.h"

#include <QSizeF>

class QWidget;

using QMXEdgeInsets = platform::EdgeInsets;

// "|-(left)-[view]-(right)-|" then "V:|-(top)-[view]-(bottom)-|", keeping
// only the constraints whose constant is 0 or more: an edge with a negative
// inset stays free.
QMXKIT_TESTING_EXPORT platform::LayoutConstraints QMXConstraintsForPinningToSuperview(
    QWidget* view, const QMXEdgeInsets& insets);
// Centre x (y) equal to the superview's; needs a superview.
QMXKIT_TESTING_EXPORT std::shared_ptr<platform::LayoutConstraint> QMXConstraintForCenteringHorizontallyInSuperview(
    QWidget* view);
QMXKIT_TESTING_EXPORT std::shared_ptr<platform::LayoutConstraint> QMXConstraintForCenteringVerticallyInSuperview(
    QWidget* view);
// [centre x, centre y].
QMXKIT_TESTING_EXPORT platform::LayoutConstraints QMXConstraintsForCenteringInSuperview(QWidget* view);
// Width and height against the size at the priority; a negative dimension
// gives no constraint for it.
QMXKIT_TESTING_EXPORT platform::LayoutConstraints QMXConstraintsForSize(
    QWidget* view, const QSizeF& size, platform::LayoutRelation relation, float priority);
QMXKIT_TESTING_EXPORT platform::LayoutConstraints QMXConstraintsForFixingToSize(
    QWidget* view, const QSizeF& size, float priority);
QMXKIT_TESTING_EXPORT platform::LayoutConstraints QMXConstraintsForMinimumSize(
    QWidget* view, const QSizeF& size, float priority);
QMXKIT_TESTING_EXPORT platform::LayoutConstraints QMXConstraintsForMaximumSize(
    QWidget* view, const QSizeF& size, float priority);
// [leading = other's leading, trailing = other's trailing].
QMXKIT_TESTING_EXPORT platform::LayoutConstraints QMXConstraintsForHorizontallyAligningWithView(
    QWidget* view, QWidget* other, float priority);

// The view's frame inside its superview's bounds; zero without a superview.
QMXKIT_TESTING_EXPORT QMXEdgeInsets QMXEdgeInsetsFromSuperview(const QWidget* view);

// The fitting size while the view is held at 100000 × 100000 with the
// priority; a dimension nothing held back answers platform::noIntrinsicMetric.
QMXKIT_TESTING_EXPORT QSizeF QMXMaximumAllowedSizeWithGrowingPriority(QWidget* view, float priority);
QMXKIT_TESTING_EXPORT QSizeF QMXMaximumAllowedSize(QWidget* view); // priority 500
QMXKIT_TESTING_EXPORT QSizeF QMXMaximumAllowedSizeWithinWindow(QWidget* view); // priority 499
// The fitting size while held at 0 × 0 with the priority.
QMXKIT_TESTING_EXPORT QSizeF QMXMinimumAllowedSizeWithShrinkingPriority(QWidget* view, float priority);
QMXKIT_TESTING_EXPORT QSizeF QMXMinimumAllowedSize(QWidget* view); // priority 500
// The fitting size while held at `size` with the priority.
QMXKIT_TESTING_EXPORT QSizeF QMXConstrainedSizeApproachingSize(QWidget* view, const QSizeF& size, float priority);

// The visible height of the view in its window's content, as a fraction of
// its height (0 to 1; 0 without a window or for a view of no height).
QMXKIT_TESTING_EXPORT double QMXPercentVisibleInWindow(const QWidget* view);
