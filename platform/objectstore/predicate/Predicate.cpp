// Building predicate trees: comparisons, true and false, and compound predicates.
#include "platform/objectstore/predicate/Predicate.h"

#include "platform/objectstore/predicate/PredicateNodes.h"

#include <QSet>

namespace platform {

namespace {

// Builds predicate trees from shared immutable nodes, prints them, compares them and replaces
// their variables. The factories and the && and || operators fill in a node and wrap it; nothing
// is simplified or evaluated on the way. Substitution is a pair of mutually recursive functions,
// one for predicates and one for expressions, that copy nodes along the way and carry the set of
// names bound by enclosing SUBQUERYs. Formatting and equality also recurse, crossing into
// Expression for the two sides of a comparison.
const Predicate& truePredicateValue()
{
    // Built on first use and then shared, so default-constructed predicates cost no node of their
    // own.
    static const Predicate p = PredicateNode::wrap(PredicateNode {});
    return p;
}

QString operatorText(PredicateOperatorType op)
{
    switch (op) {
    case PredicateOperatorType::EqualTo:
        return QStringLiteral("==");
    case PredicateOperatorType::NotEqualTo:
        return QStringLiteral("!=");
    case PredicateOperatorType::LessThan:
        return QStringLiteral("<");
    case PredicateOperatorType::LessThanOrEqualTo:
        return QStringLiteral("<=");
    case PredicateOperatorType::GreaterThan:
        return QStringLiteral(">");
    case PredicateOperatorType::GreaterThanOrEqualTo:
        return QStringLiteral(">=");
    case PredicateOperatorType::BeginsWith:
        return QStringLiteral("BEGINSWITH");
    case PredicateOperatorType::EndsWith:
        return QStringLiteral("ENDSWITH");
    case PredicateOperatorType::Contains:
        return QStringLiteral("CONTAINS");
    case PredicateOperatorType::Like:
        return QStringLiteral("LIKE");
    case PredicateOperatorType::In:
        return QStringLiteral("IN");
    }
    return {};
}

QString modifierText(ComparisonModifier modifier)
{
    switch (modifier) {
    case ComparisonModifier::Direct:
        return {};
    case ComparisonModifier::Any:
        return QStringLiteral("ANY ");
    case ComparisonModifier::All:
        return QStringLiteral("ALL ");
    case ComparisonModifier::None:
        return QStringLiteral("NONE ");
    }
    return {};
}

QString optionsText(ComparisonOptions options)
{
    // The order is fixed, so both options always print as "[cd]"; with none set the brackets are
    // dropped too.
    QString flags;
    if (options.testFlag(ComparisonOption::CaseInsensitive))
        flags += QLatin1Char('c');
    if (options.testFlag(ComparisonOption::DiacriticInsensitive))
        flags += QLatin1Char('d');
    return flags.isEmpty() ? QString() : QStringLiteral("[") + flags + QStringLiteral("]");
}

bool isCompoundOfSeveral(const Predicate& p)
{
    // A compound with one member prints as just that member, and an empty one as a single keyword,
    // so neither needs parentheses inside another compound.
    return (p.predicateType() == PredicateType::And || p.predicateType() == PredicateType::Or)
        && p.subpredicates().size() > 1;
}

// Declared ahead because the two overloads call each other: a comparison holds expressions, and a
// SUBQUERY expression holds a predicate.
Expression substitute(const Expression& e, const QVariantMap& variables, const QSet<QString>& bound);

Predicate substitute(const Predicate& p, const QVariantMap& variables, const QSet<QString>& bound)
{
    switch (p.predicateType()) {
    case PredicateType::True:
    case PredicateType::False:
        return p;
    case PredicateType::And:
    case PredicateType::Or:
    case PredicateType::Not: {
        // Works on a copy of the node, since the original is const and may be shared with other
        // predicates.
        PredicateNode node = PredicateNode::of(p);
        for (Predicate& sub : node.subpredicates)
            sub = substitute(sub, variables, bound);
        return PredicateNode::wrap(std::move(node));
    }
    case PredicateType::Comparison: {
        PredicateNode node = PredicateNode::of(p);
        node.left = substitute(node.left, variables, bound);
        node.right = substitute(node.right, variables, bound);
        return PredicateNode::wrap(std::move(node));
    }
    }
    return p;
}

Expression substitute(const Expression& e, const QVariantMap& variables, const QSet<QString>& bound)
{
    switch (e.expressionType()) {
    case ExpressionType::ConstantValue:
    case ExpressionType::EvaluatedObject:
        return e;
    case ExpressionType::Variable:
        // A name bound by an enclosing SUBQUERY refers to its current element, so it stays a
        // variable even if the map has an entry for it.
        if (bound.contains(e.variable()))
            return e;
        // A name absent from the map gives an invalid QVariant, so the variable becomes a null
        // constant and not an error.
        return Expression::constant(variables.value(e.variable()));
    case ExpressionType::KeyPath: {
        // Key paths from SELF or a bound variable need no change: inside a SUBQUERY over $t,
        // `$t.name` is kept.
        const Expression base = e.operand();
        if (base.expressionType() == ExpressionType::Variable && !bound.contains(base.variable()))
            return Expression(); // a key path from a substituted value: null
        return e;
    }
    case ExpressionType::Count: {
        ExpressionNode node = ExpressionNode::of(e);
        node.operand = std::make_shared<Expression>(substitute(e.operand(), variables, bound));
        return ExpressionNode::wrap(std::move(node));
    }
    case ExpressionType::Subquery: {
        ExpressionNode node = ExpressionNode::of(e);
        // The collection is evaluated outside the SUBQUERY's scope, so it uses the outer set; only
        // the predicate sees the new name. With c, t and x in the map, SUBQUERY($c, $t, $t == $x)
        // has $c and $x replaced while both uses of $t remain.
        node.operand = std::make_shared<Expression>(substitute(e.operand(), variables, bound));
        QSet<QString> inner = bound;
        inner.insert(e.variable());
        node.predicate = std::make_shared<Predicate>(substitute(e.predicate(), variables, inner));
        return ExpressionNode::wrap(std::move(node));
    }
    }
    return e;
}

} // namespace

Predicate::Predicate()
    : Predicate(truePredicateValue())
{
}

Predicate::Predicate(std::shared_ptr<const PredicateNode> node)
    : m_node(std::move(node))
{
}

Predicate Predicate::truePredicate()
{
    return truePredicateValue();
}

Predicate Predicate::falsePredicate()
{
    PredicateNode node;
    node.type = PredicateType::False;
    return PredicateNode::wrap(std::move(node));
}

Predicate Predicate::andPredicate(const QList<Predicate>& subpredicates)
{
    // An empty list is kept as an And node. It prints as TRUEPREDICATE but is not equal to
    // truePredicate(), because equality compares node types.
    PredicateNode node;
    node.type = PredicateType::And;
    node.subpredicates = subpredicates;
    return PredicateNode::wrap(std::move(node));
}

Predicate Predicate::orPredicate(const QList<Predicate>& subpredicates)
{
    PredicateNode node;
    node.type = PredicateType::Or;
    node.subpredicates = subpredicates;
    return PredicateNode::wrap(std::move(node));
}

Predicate Predicate::notPredicate(const Predicate& predicate)
{
    PredicateNode node;
    node.type = PredicateType::Not;
    // A Not node made here has exactly one subpredicate, which format() reads back as the first.
    node.subpredicates = { predicate };
    return PredicateNode::wrap(std::move(node));
}

Predicate Predicate::comparison(const Expression& left, PredicateOperatorType op, const Expression& right,
    ComparisonModifier modifier, ComparisonOptions options)
{
    PredicateNode node;
    node.type = PredicateType::Comparison;
    node.left = left;
    node.right = right;
    node.op = op;
    node.modifier = modifier;
    node.options = options;
    return PredicateNode::wrap(std::move(node));
}

Predicate operator&&(const Predicate& a, const Predicate& b)
{
    // Only the left side is flattened. `a && b && c` groups from the left and becomes one And of
    // three, while `a && (b && c)` keeps a nested And and compares unequal to it. Being
    // overloaded, the operator does not short-circuit: both operands are always built.
    QList<Predicate> members = a.predicateType() == PredicateType::And ? a.subpredicates() : QList<Predicate> { a };
    members.append(b);
    return Predicate::andPredicate(members);
}

Predicate operator||(const Predicate& a, const Predicate& b)
{
    // Flattens the left side as && does, but only for an Or: `a && b || c` becomes an Or of the
    // And and c.
    QList<Predicate> members = a.predicateType() == PredicateType::Or ? a.subpredicates() : QList<Predicate> { a };
    members.append(b);
    return Predicate::orPredicate(members);
}

PredicateType Predicate::predicateType() const
{
    return m_node->type;
}

const QList<Predicate>& Predicate::subpredicates() const
{
    return m_node->subpredicates;
}

const Expression& Predicate::leftExpression() const
{
    // Only comparison() sets the two sides, operator, modifier and options; for other types the
    // node's defaults come back.
    return m_node->left;
}

const Expression& Predicate::rightExpression() const
{
    return m_node->right;
}

PredicateOperatorType Predicate::predicateOperatorType() const
{
    return m_node->op;
}

ComparisonModifier Predicate::comparisonModifier() const
{
    return m_node->modifier;
}

ComparisonOptions Predicate::options() const
{
    return m_node->options;
}

Predicate Predicate::withSubstitutionVariables(const QVariantMap& variables) const
{
    // Starts with no bound names and returns a new tree, so one predicate with variables can serve
    // as a template for many sets of values.
    return substitute(*this, variables, {});
}

QString Predicate::format() const
{
    const PredicateNode& n = *m_node;
    switch (n.type) {
    case PredicateType::True:
        return QStringLiteral("TRUEPREDICATE");
    case PredicateType::False:
        return QStringLiteral("FALSEPREDICATE");
    case PredicateType::And:
    case PredicateType::Or: {
        // An empty AND holds for everything and an empty OR for nothing, so they print as those
        // constants.
        if (n.subpredicates.isEmpty())
            return n.type == PredicateType::And ? QStringLiteral("TRUEPREDICATE") : QStringLiteral("FALSEPREDICATE");
        QStringList parts;
        for (const Predicate& sub : n.subpredicates)
            parts.append(
                isCompoundOfSeveral(sub) ? QStringLiteral("(") + sub.format() + QStringLiteral(")") : sub.format());
        return parts.join(n.type == PredicateType::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    }
    case PredicateType::Not:
        // The parentheses are unconditional, so the member needs no check for being a compound.
        return QStringLiteral("NOT (") + n.subpredicates.value(0).format() + QStringLiteral(")");
    case PredicateType::Comparison:
        // The modifier text brings its own trailing space and the options attach directly to the
        // operator, as in `ANY tags.name CONTAINS[c] $q`.
        return modifierText(n.modifier) + n.left.format() + QLatin1Char(' ') + operatorText(n.op)
            + optionsText(n.options) + QLatin1Char(' ') + n.right.format();
    }
    return {};
}

bool Predicate::operator==(const Predicate& other) const
{
    if (m_node == other.m_node)
        return true;
    const PredicateNode& a = *m_node;
    const PredicateNode& b = *other.m_node;
    // Subpredicates are compared in order, so `a AND b` differs from `b AND a` although both mean
    // the same.
    if (a.type != b.type || a.subpredicates != b.subpredicates)
        return false;
    // For the other types the type and the subpredicates are the whole content, so the comparison
    // fields are not consulted.
    if (a.type != PredicateType::Comparison)
        return true;
    return a.op == b.op && a.modifier == b.modifier && a.options == b.options && a.left == b.left && a.right == b.right;
}

} // namespace platform
