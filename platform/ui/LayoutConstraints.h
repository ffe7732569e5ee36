#pragma once
// Layout constraints between widgets: "this widget's leading edge equals its
// parent's plus 10", "its width is at most 120", each with a priority, as
// the system's views lay themselves out. Qt's layouts know nothing of them;
// a widget whose children carry active constraints gets a small solver
// (attached on first activation) that places those children whenever the
// widget is resized or a constraint changes.
//
// The solver works per axis and per child: the child's two edges on that
// axis are its unknowns, every active constraint that names the child (with
// the parent, a sibling already placed or no second item) bounds them, and
// the constraints are taken from the highest priority down. A constraint
// that cannot be met beside those above it is met as nearly as it can be.
// A child with a size hint resists shrinking below it at priority 750 and
// growing beyond it at 250. Constraints between siblings are met by placing
// the children in order twice. This covers edges, centres, widths and
// heights against the parent, a sibling or a constant; it is no general
// linear solver (multipliers other than 1 apply only to constant-free
// size-to-size constraints).
//
// Coordinates are the parent's: y grows downwards (flipped). Leading is
// left, trailing right.
//
// Main thread only.

#include "platform_ui_export.h"
#include <QHash>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace platform {

enum class LayoutAttribute {
    NotAnAttribute,
    Left,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY
};
enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

namespace LayoutPriority {
constexpr float required = 1000;
constexpr float defaultHigh = 750;
// The priority at which a window keeps its size.
constexpr float windowSizeStayPut = 500;
constexpr float defaultLow = 250;
constexpr float fittingSizeCompression = 50;
} // namespace LayoutPriority

// Stands for an unconstrained dimension in results.
constexpr double noIntrinsicMetric = -1;

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

class PLATFORM_UI_EXPORT LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    // first.attribute relation second.secondAttribute × multiplier + constant;
    // without a second item: first.attribute relation constant.
    static std::shared_ptr<LayoutConstraint> make(QWidget* first, LayoutAttribute attribute, LayoutRelation relation,
        QWidget* second, LayoutAttribute secondAttribute, double multiplier, double constant,
        float priority = LayoutPriority::required);

    QWidget* firstItem() const { return m_first.data(); }
    LayoutAttribute firstAttribute() const { return m_attribute; }
    LayoutRelation relation() const { return m_relation; }
    QWidget* secondItem() const { return m_second.data(); }
    LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    double multiplier() const { return m_multiplier; }
    double constant() const { return m_constant; }
    // Changing the constant of an active constraint lays out again.
    void setConstant(double constant);
    float priority() const { return m_priority; }
    void setPriority(float priority) { m_priority = priority; }

    bool isActive() const { return m_active; }
    // Activating a constraint whose items are gone does nothing.
    void setActive(bool active);

private:
    friend PLATFORM_UI_EXPORT void activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>&);
    friend PLATFORM_UI_EXPORT void deactivateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>&);
    LayoutConstraint() = default;
    // Joins or leaves the solver of its container without laying out;
    // false when nothing changed.
    bool attach();
    bool detach();

    QPointer<QWidget> m_first;
    LayoutAttribute m_attribute = LayoutAttribute::NotAnAttribute;
    LayoutRelation m_relation = LayoutRelation::Equal;
    QPointer<QWidget> m_second;
    LayoutAttribute m_secondAttribute = LayoutAttribute::NotAnAttribute;
    double m_multiplier = 1;
    double m_constant = 0;
    float m_priority = LayoutPriority::required;
    bool m_active = false;
    QPointer<QWidget> m_container;
};

using LayoutConstraints = std::vector<std::shared_ptr<LayoutConstraint>>;

// Every constraint of the list at once (one layout pass).
PLATFORM_UI_EXPORT void activateConstraints(const LayoutConstraints& constraints);
PLATFORM_UI_EXPORT void deactivateConstraints(const LayoutConstraints& constraints);

// The constraints of a visual format of one view between its parent's
// edges: "|-(l)-[view]-(r)-|", "V:|-(t)-[view]-(b)-|", with ">=" or "<="
// before a spacing and metrics named in `metrics` or written as numbers.
// Inactive. An unreadable format gives none.
PLATFORM_UI_EXPORT LayoutConstraints constraintsWithVisualFormat(const QString& format,
    const QHash<QString, double>& metrics, const QHash<QString, QWidget*>& views,
    float priority = LayoutPriority::required);

// The active constraints that name the widget, as first or second item.
PLATFORM_UI_EXPORT LayoutConstraints activeConstraintsOf(const QWidget* widget);

// The smallest size the widget's own active constraints (those of its
// width and height with no second item) and its content (its children's
// constraints, else its minimum size hint) allow.
PLATFORM_UI_EXPORT QSizeF fittingSize(QWidget* widget);

// Places the constrained children of the widget now (otherwise it happens
// on resize and after constraint changes).
PLATFORM_UI_EXPORT void layoutConstrainedChildren(QWidget* widget);

} // namespace platform
