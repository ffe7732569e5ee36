// Layout constraints between widgets, and the per-axis solver that places a parent's constrained
// children.
#include "platform/ui/LayoutConstraints.h"

#include <QEvent>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace {

// Places the children of a container from linear constraints on their edges. Activating a
// constraint hands it to a solver object living under the container, which lays the children out
// again then, when a constant changes, and when the container is resized or shown. Each child is
// solved by itself, one axis at a time: its two edges are a point (a, b) in a plane, each
// constraint cuts that plane, and the region left after cutting by priority gives the edges. The
// same solver, run on trial sizes without moving a widget, also yields a container's fitting size.
constexpr double constraintFar = 1e7;
// Widens each cut a little, so an equality leaves a thin band instead of a line. Two constraints
// that state the same edge position would otherwise risk missing each other through rounding and
// look like a conflict.
constexpr double constraintSlack = 1e-6;
const char* const constraintSolverName = "qm_layout_constraint_solver";

// None marks an attribute without an axis; as the `counted` argument of solve() it stands for both
// axes.
enum class ConstraintAxis { Horizontal, Vertical, None };

// Constraints are sorted into the horizontal and vertical solve by this. NotAnAttribute gives
// None, which matches neither axis.
ConstraintAxis axisOf(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Right:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Width:
    case LayoutAttribute::CenterX:
        return ConstraintAxis::Horizontal;
    case LayoutAttribute::Top:
    case LayoutAttribute::Bottom:
    case LayoutAttribute::Height:
    case LayoutAttribute::CenterY:
        return ConstraintAxis::Vertical;
    case LayoutAttribute::NotAnAttribute:
        break;
    }
    return ConstraintAxis::None;
}

// An attribute as p·min + q·max of the item's two edges on its axis.
struct EdgeCoefficients {
    double p = 0;
    double q = 0;
};

// Expresses an attribute through the two edges: Width is max − min, so (-1, 1), and CenterX is
// half of each. For edges 10 and 50 these give 40 and 30. Leading and Trailing equal Left and
// Right whatever the layout direction.
EdgeCoefficients coefficientsOf(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Top:
        return { 1, 0 };
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Bottom:
        return { 0, 1 };
    case LayoutAttribute::Width:
    case LayoutAttribute::Height:
        return { -1, 1 };
    case LayoutAttribute::CenterX:
    case LayoutAttribute::CenterY:
        return { 0.5, 0.5 };
    case LayoutAttribute::NotAnAttribute:
        break;
    }
    return {};
}

// p·a + q·b (relation) r, for one child's edges (a, b).
struct HalfPlane {
    double p = 0;
    double q = 0;
    LayoutRelation relation = LayoutRelation::Equal;
    double r = 0;
    float priority = LayoutPriority::required;
};

using ConstraintPoint = std::pair<double, double>;
using ConstraintPolygon = std::vector<ConstraintPoint>;

// Signed miss of a point: zero on the plane's border, negative below it and positive above. It is
// a distance in pixels only when a single edge or a width is measured; a multiplier scales it.
double planeValue(const HalfPlane& h, const ConstraintPoint& point)
{
    return h.p * point.first + h.q * point.second - h.r;
}

// Keeps the part of the polygon where p·a + q·b − r ≤ 0 (Sutherland–Hodgman).
ConstraintPolygon clipBelow(const ConstraintPolygon& polygon, double p, double q, double r)
{
    const HalfPlane h { p, q, LayoutRelation::LessThanOrEqual, r };
    ConstraintPolygon out;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const ConstraintPoint& current = polygon[i];
        const ConstraintPoint& next = polygon[(i + 1) % n];
        const double fc = planeValue(h, current);
        const double fn = planeValue(h, next);
        if (fc <= 0)
            out.push_back(current);
        // The edge crosses the border, so the crossing point is added. From (0, 0) to (10, 0) with
        // a ≤ 4, fc is -4 and fn is 6, so t is 0.4 and the new corner is (4, 0). A corner exactly
        // on the border was kept above and adds no second point.
        if ((fc < 0 && fn > 0) || (fc > 0 && fn < 0)) {
            const double t = fc / (fc - fn);
            out.push_back({ current.first + t * (next.first - current.first),
                current.second + t * (next.second - current.second) });
        }
    }
    return out;
}

// Turns each relation into "below" cuts: ≥ is ≤ with all signs reversed, and an equality is both
// cuts in turn. An empty result means the plane can't be met within the region.
ConstraintPolygon clipByPlane(const ConstraintPolygon& polygon, const HalfPlane& h)
{
    switch (h.relation) {
    case LayoutRelation::LessThanOrEqual:
        return clipBelow(polygon, h.p, h.q, h.r + constraintSlack);
    case LayoutRelation::GreaterThanOrEqual:
        return clipBelow(polygon, -h.p, -h.q, -h.r + constraintSlack);
    case LayoutRelation::Equal:
        return clipBelow(clipBelow(polygon, h.p, h.q, h.r + constraintSlack), -h.p, -h.q, -h.r + constraintSlack);
    }
    return polygon;
}

// The points of the polygon nearest to meeting a plane it misses.
ConstraintPolygon nearestToPlane(const ConstraintPolygon& polygon, const HalfPlane& h)
{
    // Looking at corners is enough: the region is convex and lies wholly on one side of a plane it
    // misses, so a nearest point is always found at a corner.
    double best = std::numeric_limits<double>::max();
    for (const ConstraintPoint& point : polygon)
        best = std::min(best, std::abs(planeValue(h, point)));
    ConstraintPolygon out;
    for (const ConstraintPoint& point : polygon) {
        // The tolerance keeps corners that tie but for rounding. When an edge runs parallel to the
        // plane both its ends must survive, or lower priorities would lose the freedom to choose
        // along it.
        if (std::abs(planeValue(h, point)) <= best + 1e-9 * std::max(1.0, best))
            out.push_back(point);
    }
    return out;
}

// Works for convex polygons in either winding: the point is inside when it lies on the same side
// of every edge. A point on an edge's line has a cross product near zero and is not ruled out by
// that edge. Fewer than three corners enclose nothing, so those go to the edge search in
// nearestPointOf.
bool polygonContains(const ConstraintPolygon& polygon, const ConstraintPoint& point)
{
    if (polygon.size() < 3)
        return false;
    double sign = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const ConstraintPoint& a = polygon[i];
        const ConstraintPoint& b = polygon[(i + 1) % polygon.size()];
        const double cross
            = (b.first - a.first) * (point.second - a.second) - (b.second - a.second) * (point.first - a.first);
        if (std::abs(cross) < 1e-12)
            continue;
        if (sign == 0)
            sign = cross;
        else if ((cross > 0) != (sign > 0))
            return false;
    }
    return true;
}

// Returns the wanted point itself when it is allowed, else the closest point on the border. For
// wanted (0, 100) and a region where b − a is 60, that is (20, 80): both edges give way equally.
ConstraintPoint nearestPointOf(const ConstraintPolygon& polygon, const ConstraintPoint& wanted)
{
    if (polygon.empty())
        return wanted;
    if (polygonContains(polygon, wanted))
        return wanted;
    ConstraintPoint best = polygon.front();
    double bestDistance = std::numeric_limits<double>::max();
    const auto consider = [&](const ConstraintPoint& candidate) {
        const double d = std::hypot(candidate.first - wanted.first, candidate.second - wanted.second);
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    };
    for (size_t i = 0; i < polygon.size(); ++i) {
        const ConstraintPoint& a = polygon[i];
        const ConstraintPoint& b = polygon[(i + 1) % polygon.size()];
        const double dx = b.first - a.first;
        const double dy = b.second - a.second;
        const double length = dx * dx + dy * dy;
        // Projects the wanted point onto the edge's line, and the clamp keeps the result between
        // the two corners. A region shrunk to one corner has length 0, and t = 0 then picks that
        // corner without dividing by zero.
        double t = length > 0 ? ((wanted.first - a.first) * dx + (wanted.second - a.second) * dy) / length : 0;
        t = std::clamp(t, 0.0, 1.0);
        consider({ a.first + t * dx, a.second + t * dy });
    }
    return best;
}

// Meets the planes from the highest priority down; a plane that cannot be
// met narrows the region to its nearest points instead. Returns the point
// of the region nearest to `wanted` and whether every plane at or above
// `threshold` was met.
ConstraintPoint solveEdges(
    std::vector<HalfPlane> planes, const ConstraintPoint& wanted, float threshold, double* violation)
{
    // The sort is stable, so among equal priorities the constraint added first is applied first
    // and wins a conflict.
    std::stable_sort(
        planes.begin(), planes.end(), [](const HalfPlane& a, const HalfPlane& b) { return a.priority > b.priority; });
    // The starting square bounds every answer, so edges can't lie beyond ±constraintFar. Clipping
    // needs a closed polygon to begin with.
    ConstraintPolygon region { { -constraintFar, -constraintFar }, { constraintFar, -constraintFar },
        { constraintFar, constraintFar }, { -constraintFar, constraintFar } };
    region = clipBelow(region, 1, -1, 0); // min ≤ max
    for (const HalfPlane& plane : planes) {
        // An example of a conflict: after Left = 10, a weaker Left = 30 clips the region to
        // nothing, so the points nearest to 30 are kept, still at about 10. The stronger
        // constraint is never given up for the weaker.
        ConstraintPolygon clipped = clipByPlane(region, plane);
        if (!clipped.empty())
            region = std::move(clipped);
        else
            region = nearestToPlane(region, plane);
    }
    const ConstraintPoint point = nearestPointOf(region, wanted);
    if (violation) {
        // How far the planes at or above the threshold are missed.
        double missed = 0;
        // Measured at the chosen point, after all cuts. The sum is added to what `violation`
        // already holds, so a caller can gather both axes in one variable that it has set to zero.
        for (const HalfPlane& plane : planes) {
            if (plane.priority < threshold)
                continue;
            const double f = planeValue(plane, point);
            if (plane.relation == LayoutRelation::LessThanOrEqual)
                missed += std::max(0.0, f);
            else if (plane.relation == LayoutRelation::GreaterThanOrEqual)
                missed += std::max(0.0, -f);
            else
                missed += std::abs(f);
        }
        *violation += missed;
    }
    return point;
}

// One child's solved edges on an axis: `a` is left or top, `b` right or bottom, still unrounded.
struct ChildEdges {
    double a = 0;
    double b = 0;
};

// Holds a container's active constraints and lays out its children. The container is its QObject
// parent, so the solver goes away with it and releases its share of the constraints.
class ConstraintSolver : public QObject {
public:
    explicit ConstraintSolver(QWidget* container)
        : QObject(container)
        , m_container(container)
    {
        // The name is how of() finds the solver again. The class has no Q_OBJECT, so a search by
        // type accepts any QObject, and no other direct child of a container may carry this name.
        setObjectName(QString::fromLatin1(constraintSolverName));
        container->installEventFilter(this);
    }

    // Looks at direct children only, so a solver belonging to a nested container isn't mistaken
    // for this one's. Null for a null container or one without active constraints so far.
    static ConstraintSolver* of(const QWidget* container)
    {
        return container ? container->findChild<ConstraintSolver*>(
                   QString::fromLatin1(constraintSolverName), Qt::FindDirectChildrenOnly)
                         : nullptr;
    }
    // The raw `new` needs no owner here: the constructor makes the container its parent.
    static ConstraintSolver* ensure(QWidget* container)
    {
        ConstraintSolver* solver = of(container);
        return solver ? solver : new ConstraintSolver(container);
    }

    // Neither add nor remove lays out. Callers do that afterwards, so several changes can share
    // one layout.
    void add(std::shared_ptr<LayoutConstraint> constraint) { m_constraints.push_back(std::move(constraint)); }
    void remove(const LayoutConstraint* constraint)
    {
        std::erase_if(m_constraints, [&](const auto& c) { return c.get() == constraint; });
    }
    const LayoutConstraints& constraints() const { return m_constraints; }

    // The children the constraints name, in the order they were first named.
    std::vector<QWidget*> children() const
    {
        std::vector<QWidget*> out;
        const auto note = [&](QWidget* w) {
            // Keeps direct children only, each once. The container can be an item of a constraint
            // too, but it is not placed by its own solver.
            if (w && w != m_container && w->parentWidget() == m_container
                && std::find(out.begin(), out.end(), w) == out.end())
                out.push_back(w);
        };
        // A child with constraints of its own size only keeps its frame;
        // those constraints count for its fitting size.
        for (const auto& c : m_constraints) {
            if (!c->secondItem())
                continue;
            note(c->firstItem());
            note(c->secondItem());
        }
        return out;
    }

    void layout()
    {
        // Setting a child's geometry can lead back here, for instance through a handler that
        // resizes the container. A nested call returns at once.
        if (m_laying)
            return;
        m_laying = true;
        const QSize size = m_container->size();
        // No violation is asked for: layout applies the best frames found even when some
        // constraints can't be met.
        const auto placed = solve(size.width(), size.height(), LayoutPriority::required, nullptr);
        for (const auto& [child, rect] : placed)
            child->setGeometry(rect);
        m_laying = false;
    }

    // The children's frames for a container of this size; `met` tells
    // whether every constraint at or above `threshold` was met.
    // `counted` limits the violation to one axis (None: both).
    std::vector<std::pair<QWidget*, QRect>> solve(double width, double height, float threshold, double* violation,
        ConstraintAxis counted = ConstraintAxis::None) const
    {
        // Works on a copy of the frames and touches no widget, which lets contentRange try out
        // sizes freely.
        double missed = 0;
        QHash<QWidget*, QRect> frames;
        const std::vector<QWidget*> kids = children();
        for (QWidget* child : kids)
            frames.insert(child, child->geometry());
        // Children are solved one after another against the frames known so far. In the first pass
        // a child tied to a later sibling sees that sibling's old frame; the second pass solves it
        // again with the new one. Only the second pass counts misses, since those of the first
        // come from provisional frames.
        for (int pass = 0; pass < 2; ++pass) {
            for (QWidget* child : kids) {
                double childMissed = 0;
                double ignored = 0;
                const bool countX = counted != ConstraintAxis::Vertical;
                const bool countY = counted != ConstraintAxis::Horizontal;
                const ChildEdges x = solveAxis(
                    child, ConstraintAxis::Horizontal, width, frames, threshold, countX ? &childMissed : &ignored);
                const ChildEdges y = solveAxis(
                    child, ConstraintAxis::Vertical, height, frames, threshold, countY ? &childMissed : &ignored);
                if (pass == 1)
                    missed += childMissed;
                // Both edges are rounded and the width taken from the difference, rather than
                // rounding the width itself. Edges 10.4 and 20.6 give left 10 and width 11, so a
                // neighbour starting at 20.6 also rounds to 21 and leaves no gap.
                const int left = qRound(x.a);
                const int top = qRound(y.a);
                frames.insert(child, QRect(left, top, std::max(0, qRound(x.b) - left), std::max(0, qRound(y.b) - top)));
            }
        }
        if (violation)
            *violation = missed;
        std::vector<std::pair<QWidget*, QRect>> out;
        for (QWidget* child : kids)
            out.emplace_back(child, frames.value(child));
        return out;
    }

protected:
    // Qt sends the resize event once the widget has its new size, so layout() can read it from the
    // container. Returning false lets the container handle the event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_container && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            layout();
        return false;
    }

private:
    // The value of an item's attribute that is not the child being solved.
    std::optional<double> knownValue(QWidget* item, LayoutAttribute attribute, ConstraintAxis axis,
        double containerExtent, const QHash<QWidget*, QRect>& frames) const
    {
        // Children's frames are in the container's coordinates, so the container itself runs from
        // 0 to its extent. An item that is neither the container nor a child being placed has no
        // value, and the caller skips the constraint.
        double lo = 0;
        double hi = 0;
        if (item == m_container) {
            hi = containerExtent;
        } else if (frames.contains(item)) {
            const QRect r = frames.value(item);
            lo = axis == ConstraintAxis::Horizontal ? r.left() : r.top();
            // Adds the width to the left edge instead of using QRect::right(), which is one less
            // than left + width.
            hi = lo + (axis == ConstraintAxis::Horizontal ? r.width() : r.height());
        } else {
            return std::nullopt;
        }
        const EdgeCoefficients k = coefficientsOf(attribute);
        return k.p * lo + k.q * hi;
    }

    // Collects what limits this child on one axis as planes over its edges, with every other
    // item's attribute replaced by a number, then solves them together with its size hint.
    ChildEdges solveAxis(QWidget* child, ConstraintAxis axis, double containerExtent,
        const QHash<QWidget*, QRect>& frames, float threshold, double* violation) const
    {
        std::vector<HalfPlane> planes;
        for (const auto& c : m_constraints) {
            if (axisOf(c->firstAttribute()) != axis)
                continue;
            if (c->secondItem() && axisOf(c->secondAttribute()) != axis)
                continue; // across axes: not handled
            const EdgeCoefficients first = coefficientsOf(c->firstAttribute());
            // With the child on both sides there is no outside value to solve against, so such a
            // constraint is left out.
            if (c->firstItem() == child && c->secondItem() == child) {
                continue;
            } else if (c->firstItem() == child) {
                // Without a second item the constant stands alone, as in Width = 120. With one,
                // the right side is multiplier · value + constant.
                double rhs = c->constant();
                if (c->secondItem()) {
                    const auto v = knownValue(c->secondItem(), c->secondAttribute(), axis, containerExtent, frames);
                    if (!v)
                        continue;
                    rhs += c->multiplier() * *v;
                }
                planes.push_back({ first.p, first.q, c->relation(), rhs, c->priority() });
            } else if (c->secondItem() == child) {
                const auto v = knownValue(c->firstItem(), c->firstAttribute(), axis, containerExtent, frames);
                // With a multiplier of 0 the child's edges drop out, and nothing is left to limit.
                if (!v || c->multiplier() == 0)
                    continue;
                // v rel m·x + k  ⇔  m·x rel' v − k
                const EdgeCoefficients second = coefficientsOf(c->secondAttribute());
                // The child is on the right-hand side here, so the relation turns round when the
                // sides are swapped. A sibling whose Left is 100 and must be ≥ child.Right + 8
                // becomes child.Right ≤ 92. The multiplier stays with the child's edges, so its
                // sign needs no handling.
                LayoutRelation flipped = c->relation();
                if (flipped != LayoutRelation::Equal)
                    flipped = flipped == LayoutRelation::LessThanOrEqual ? LayoutRelation::GreaterThanOrEqual
                                                                         : LayoutRelation::LessThanOrEqual;
                const double m = c->multiplier();
                planes.push_back({ m * second.p, m * second.q, flipped, *v - c->constant(), c->priority() });
            }
        }
        // A size hint resists compression at 750 and stretching at 250.
        const QSize hint = child->sizeHint();
        const double hinted = axis == ConstraintAxis::Horizontal ? hint.width() : hint.height();
        // An invalid hint, as a plain widget without a layout gives, adds no planes; the child's
        // present size is then what it aims for.
        if (hinted >= 0 && hint.isValid()) {
            planes.push_back({ -1, 1, LayoutRelation::GreaterThanOrEqual, hinted, LayoutPriority::defaultHigh });
            planes.push_back({ -1, 1, LayoutRelation::LessThanOrEqual, hinted, LayoutPriority::defaultLow });
        }
        // The wanted point is the present position with the hinted size. It decides only what the
        // constraints leave open: a child held by nothing but its left edge takes its width from
        // here or from the hint.
        const QRect current = frames.value(child);
        const double start = axis == ConstraintAxis::Horizontal ? current.left() : current.top();
        const double extent = hinted >= 0 && hint.isValid()
            ? hinted
            : (axis == ConstraintAxis::Horizontal ? current.width() : current.height());
        const ConstraintPoint point = solveEdges(planes, { start, start + extent }, threshold, violation);
        return { point.first, point.second };
    }

    QWidget* m_container;
    LayoutConstraints m_constraints;
    bool m_laying = false;
};

// Picks the widget whose solver holds the constraint. Between a parent and its child it is the
// parent, between siblings their common parent; a constraint on one widget alone goes to its
// parent, or to the widget itself when it has none. Null when there is no first item, or when two
// items are given, neither the other's parent, and the first has no parent.
QWidget* containerFor(QWidget* first, QWidget* second)
{
    if (!first)
        return nullptr;
    if (!second)
        return first->parentWidget() ? first->parentWidget() : first;
    if (second == first->parentWidget())
        return second;
    if (first == second->parentWidget())
        return first;
    return first->parentWidget();
}

// The smallest and largest extents of the container along an axis at which
// its children's constraints at or above `threshold` can all be met.
std::pair<double, double> contentRange(
    const ConstraintSolver& solver, QWidget* container, ConstraintAxis axis, float threshold)
{
    // Total miss with this axis set to a trial extent and the other at its present size. Passing
    // `axis` on leaves misses along the other axis out of the answer.
    const auto missed = [&](double extent) {
        double violation = 0;
        const QSize other = container->size();
        if (axis == ConstraintAxis::Horizontal)
            solver.solve(extent, other.height(), threshold, &violation, axis);
        else
            solver.solve(other.width(), extent, threshold, &violation, axis);
        return violation;
    };
    // Half a pixel of miss is allowed, and the rounding of the results below makes up for it. Two
    // required margins of 10 already pass just above 19.5, which rounds to the true minimum of 20.
    const auto feasible = [&](double extent) { return missed(extent) < 0.5; };
    constexpr double top = 100000;
    // An extent that works: the present one, or the one that misses least
    // (the constraints miss by a convex amount as the extent grows).
    double found = axis == ConstraintAxis::Horizontal ? container->width() : container->height();
    if (!feasible(found)) {
        // Ternary search for the least miss: each round drops the outer third on the worse side.
        // On a tie the upper third goes, so the search leans to smaller extents.
        double lo = 0;
        double hi = top;
        for (int i = 0; i < 100 && hi - lo > 0.01; ++i) {
            const double a = lo + (hi - lo) / 3;
            const double b = hi - (hi - lo) / 3;
            (missed(a) <= missed(b) ? hi : lo) = missed(a) <= missed(b) ? b : a;
        }
        found = std::round((lo + hi) / 2);
        if (!feasible(found))
            return { 0, top }; // nothing can be met: no bound from the content
    }
    double minimum = 0;
    if (!feasible(0)) {
        // Bisection with `hi` always feasible and `lo` not. It relies on the feasible extents
        // forming one unbroken range that contains `found`.
        double lo = 0;
        double hi = found;
        while (hi - lo > 0.01) {
            const double mid = (lo + hi) / 2;
            (feasible(mid) ? hi : lo) = mid;
        }
        minimum = std::round(hi);
    }
    double maximum = top;
    if (!feasible(top)) {
        // The mirror image: `lo` stays feasible and `hi` not, so `lo` is the value to round.
        double lo = found;
        double hi = top;
        while (hi - lo > 0.01) {
            const double mid = (lo + hi) / 2;
            (feasible(mid) ? lo : hi) = mid;
        }
        maximum = std::round(lo);
    }
    return { minimum, maximum };
}

// One limit on a widget's extent along an axis. An equality acts as a lower and an upper limit at
// once.
struct SizeBound {
    LayoutRelation relation;
    double value;
    float priority;
};

// Gathers limits from the widget's own size constraints and from its content, narrows a range by
// them from the highest priority down, and returns the range's lower end: the smallest extent that
// fits.
double fittingExtent(QWidget* widget, ConstraintAxis axis)
{
    std::vector<SizeBound> bounds;
    const LayoutAttribute own = axis == ConstraintAxis::Horizontal ? LayoutAttribute::Width : LayoutAttribute::Height;
    for (const auto& c : activeConstraintsOf(widget)) {
        if (c->firstItem() == widget && !c->secondItem() && c->firstAttribute() == own)
            bounds.push_back({ c->relation(), c->constant(), c->priority() });
    }
    if (const ConstraintSolver* solver = ConstraintSolver::of(widget); solver && !solver->children().empty()) {
        const auto [hardMin, hardMax] = contentRange(*solver, widget, axis, LayoutPriority::required);
        bounds.push_back({ LayoutRelation::GreaterThanOrEqual, hardMin, LayoutPriority::required });
        bounds.push_back({ LayoutRelation::LessThanOrEqual, hardMax, LayoutPriority::required });
        // At this threshold the children's resistance to compression counts as well, as their
        // hints enter at the same priority. A child with hint 80 and required margins of 10 gives
        // a hard minimum of 20 and a soft one of 100, so the result is 100.
        const auto [softMin, softMax] = contentRange(*solver, widget, axis, LayoutPriority::defaultHigh);
        bounds.push_back({ LayoutRelation::GreaterThanOrEqual, softMin, LayoutPriority::defaultHigh });
        bounds.push_back({ LayoutRelation::LessThanOrEqual, softMax, LayoutPriority::defaultHigh });
    } else {
        // Without constrained children the widget's own minimum hint stands in for content. A hint
        // of 0 or less, such as the invalid size of a plain widget, sets no limit.
        const QSize minimum = widget->minimumSizeHint();
        const double m = axis == ConstraintAxis::Horizontal ? minimum.width() : minimum.height();
        if (m > 0)
            bounds.push_back({ LayoutRelation::GreaterThanOrEqual, m, LayoutPriority::defaultHigh });
    }
    std::stable_sort(
        bounds.begin(), bounds.end(), [](const SizeBound& a, const SizeBound& b) { return a.priority > b.priority; });
    double lo = 0;
    double hi = constraintFar;
    for (const SizeBound& bound : bounds) {
        double newLo = lo;
        double newHi = hi;
        if (bound.relation != LayoutRelation::LessThanOrEqual)
            newLo = std::max(lo, bound.value);
        if (bound.relation != LayoutRelation::GreaterThanOrEqual)
            newHi = std::min(hi, bound.value);
        // A limit that would empty the range pins it to the end nearer that limit instead. With at
        // least 100 already settled, a weaker "at most 80" gives exactly 100; with at most 200
        // settled, a weaker "at least 300" gives 200. Later limits then can't move it.
        if (newLo <= newHi) {
            lo = newLo;
            hi = newHi;
        } else {
            // Met as nearly as it can be.
            lo = hi = bound.value < lo ? lo : hi;
        }
    }
    return lo;
}

} // namespace

// Only fills in the constraint; it has no effect until it is activated.
std::shared_ptr<LayoutConstraint> LayoutConstraint::make(QWidget* first, LayoutAttribute attribute,
    LayoutRelation relation, QWidget* second, LayoutAttribute secondAttribute, double multiplier, double constant,
    float priority)
{
    std::shared_ptr<LayoutConstraint> c(new LayoutConstraint());
    c->m_first = first;
    c->m_attribute = attribute;
    c->m_relation = relation;
    c->m_second = second;
    // Clearing the attribute when there is no second item lets attach() tell a constraint made
    // without one from a constraint whose second widget has since been destroyed.
    c->m_secondAttribute = second ? secondAttribute : LayoutAttribute::NotAnAttribute;
    c->m_multiplier = multiplier;
    c->m_constant = constant;
    c->m_priority = priority;
    return c;
}

// Takes effect at once on an active constraint. An inactive one just stores the value for later,
// and an unchanged value costs no layout.
void LayoutConstraint::setConstant(double constant)
{
    if (m_constant == constant)
        return;
    m_constant = constant;
    if (m_active && m_container) {
        if (ConstraintSolver* solver = ConstraintSolver::of(m_container))
            solver->layout();
    }
}

// Registers the constraint without laying out and tells whether anything changed. It needs a
// shared_ptr to this object to exist already, as make() ensures, since shared_from_this() fails
// otherwise.
bool LayoutConstraint::attach()
{
    if (m_active)
        return false;
    QWidget* container = containerFor(m_first.data(), m_second.data());
    // The second test refuses a constraint whose second widget is gone; it would otherwise be read
    // as a plain constant.
    if (!container || (m_second.isNull() && m_secondAttribute != LayoutAttribute::NotAnAttribute))
        return false;
    // The solver keeps an active constraint alive, as a view keeps its own.
    ConstraintSolver::ensure(container)->add(shared_from_this());
    m_container = container;
    m_active = true;
    return true;
}

bool LayoutConstraint::detach()
{
    if (!m_active)
        return false;
    m_active = false;
    QWidget* container = m_container.data();
    m_container = nullptr;
    if (ConstraintSolver* solver = ConstraintSolver::of(container)) {
        // Removing the solver's reference while it is the last would destroy this object in the
        // middle of the call. Once `keep` goes out of scope the object may be gone, so nothing
        // after this block may touch a member.
        const auto keep = shared_from_this(); // the solver may hold the last reference
        solver->remove(this);
    }
    return true;
}

void LayoutConstraint::setActive(bool active)
{
    // A local copy, because detach() clears m_container and may release the last reference to this
    // object. After a detach only locals are used.
    QPointer<QWidget> container = m_container;
    if (active ? attach() : detach()) {
        if (active)
            container = m_container;
        if (ConstraintSolver* solver = ConstraintSolver::of(container))
            solver->layout();
    }
}

// Attaches everything before the first layout, so no child is placed by half of the set. Null
// entries and constraints that are already active are passed over.
void activateConstraints(const LayoutConstraints& constraints)
{
    std::vector<QPointer<QWidget>> containers;
    for (const auto& c : constraints) {
        if (c && c->attach())
            containers.push_back(c->m_container);
    }
    for (const auto& container : containers) {
        if (ConstraintSolver* solver = ConstraintSolver::of(container))
            solver->layout();
    }
}

void deactivateConstraints(const LayoutConstraints& constraints)
{
    // Guarded pointers, because a layout can run widget code that deletes one of the containers
    // still waiting; of() then gets null and the entry is skipped.
    std::vector<QPointer<QWidget>> containers;
    for (const auto& c : constraints) {
        if (!c)
            continue;
        // Read before detaching, which clears it.
        QPointer<QWidget> container = c->m_container;
        if (c->detach())
            containers.push_back(container);
    }
    for (const auto& container : containers) {
        if (ConstraintSolver* solver = ConstraintSolver::of(container))
            solver->layout();
    }
}

// Understands one form only: a single view between both edges of its parent, such as
// "H:|-(>=8)-[list]-(margin)-|". Anything else, an unknown view or one without a parent gives an
// empty list. The constraints come back inactive.
LayoutConstraints constraintsWithVisualFormat(
    const QString& format, const QHash<QString, double>& metrics, const QHash<QString, QWidget*>& views, float priority)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:(H|V):)?\|-\((>=|<=|==)?([A-Za-z_][A-Za-z0-9_]*|-?[0-9.]+)\)-\[([A-Za-z_][A-Za-z0-9_]*)\]-\((>=|<=|==)?([A-Za-z_][A-Za-z0-9_]*|-?[0-9.]+)\)-\|$)"));
    const QRegularExpressionMatch match = pattern.match(format);
    if (!match.hasMatch())
        return {};
    QWidget* view = views.value(match.captured(4));
    if (!view || !view->parentWidget())
        return {};
    const auto valueOf = [&](const QString& token, bool* ok) {
        // A metric's name goes before a number. A token that is neither, such as an unknown name
        // or "1.2.3", fails the conversion, and the whole format is then refused.
        if (metrics.contains(token)) {
            *ok = true;
            return metrics.value(token);
        }
        return token.toDouble(ok);
    };
    const auto relationOf = [](const QString& text) {
        if (text == QLatin1String(">="))
            return LayoutRelation::GreaterThanOrEqual;
        if (text == QLatin1String("<="))
            return LayoutRelation::LessThanOrEqual;
        return LayoutRelation::Equal;
    };
    bool okLead = false;
    bool okTrail = false;
    const double lead = valueOf(match.captured(3), &okLead);
    const double trail = valueOf(match.captured(6), &okTrail);
    if (!okLead || !okTrail)
        return {};
    // A format without a prefix is horizontal.
    const bool vertical = match.captured(1) == QLatin1String("V");
    const LayoutAttribute start = vertical ? LayoutAttribute::Top : LayoutAttribute::Leading;
    const LayoutAttribute end = vertical ? LayoutAttribute::Bottom : LayoutAttribute::Trailing;
    QWidget* parent = view->parentWidget();
    // The trailing constraint has the parent first, so its gap is a positive constant and a
    // relation reads as written: with ">=8" the parent's end is at least 8 past the view's.
    return {
        // view.start (rel) parent.start + lead
        LayoutConstraint::make(view, start, relationOf(match.captured(2)), parent, start, 1, lead, priority),
        // parent.end (rel) view.end + trail
        LayoutConstraint::make(parent, end, relationOf(match.captured(5)), view, end, 1, trail, priority),
    };
}

// Looks in two places, since a constraint sits either with the widget's own solver, when it ties
// the widget to its children, or with the parent's.
LayoutConstraints activeConstraintsOf(const QWidget* widget)
{
    LayoutConstraints out;
    if (!widget)
        return out;
    const auto collect = [&](const QWidget* container) {
        if (const ConstraintSolver* solver = ConstraintSolver::of(container)) {
            for (const auto& c : solver->constraints()) {
                if ((c->firstItem() == widget || c->secondItem() == widget)
                    && std::find(out.begin(), out.end(), c) == out.end())
                    out.push_back(c);
            }
        }
    };
    collect(widget);
    collect(widget->parentWidget());
    return out;
}

// The axes are worked out independently, each with the other at the widget's present size. A null
// widget gives an invalid size.
QSizeF fittingSize(QWidget* widget)
{
    if (!widget)
        return {};
    return { fittingExtent(widget, ConstraintAxis::Horizontal), fittingExtent(widget, ConstraintAxis::Vertical) };
}

// Lays out on request, for changes the solver doesn't watch, such as a child's new size hint. It
// does nothing for a widget without a solver.
void layoutConstrainedChildren(QWidget* widget)
{
    if (ConstraintSolver* solver = ConstraintSolver::of(widget))
        solver->layout();
}

} // namespace platform
