// Predicate operands: constants, key paths, SELF, variables, SUBQUERY and @count, and key-path
// values.
#include "platform/objectstore/predicate/Expression.h"

#include "platform/objectstore/predicate/PredicateNodes.h"
#include "platform/objectstore/value/Values.h"

namespace platform {

namespace {

// Builds immutable expression trees: each Expression holds a shared pointer to a const node, so
// copies share it and deriving a new expression never alters an old one. The value constructors
// funnel through makeConstant, while keyPath and valueForKeyPath both go through applyPath, which
// keeps key paths in one flat shape. Accessors read the node's fields without checking its type,
// so callers look at expressionType() first. Formatting and equality walk the tree through
// operands and, for SUBQUERY, into its predicate.
Expression makeConstant(const QVariant& value)
{
    ExpressionNode node;
    node.type = ExpressionType::ConstantValue;
    // Kept as given (a transformable attribute's transformer needs the
    // original type); comparisons normalize. Null forms all become null.
    node.constant = isNullValue(value) ? QVariant() : value;
    return ExpressionNode::wrap(std::move(node));
}

// `components` applied to `base`, splitting off a final "@count".
Expression applyPath(const Expression& base, QStringList components)
{
    // Only a final "@count" is split off; elsewhere it stays an ordinary component. "tags.@count"
    // on SELF becomes a Count over the key path [tags], while a bare "@count" leaves no components
    // and counts the base itself.
    bool counted = false;
    if (!components.isEmpty() && components.last() == QStringLiteral("@count")) {
        components.removeLast();
        counted = true;
    }
    Expression result = base;
    if (!components.isEmpty()) {
        ExpressionNode node;
        node.type = ExpressionType::KeyPath;
        // Extending a key path merges the components instead of nesting, so a key path built here
        // never has another key path as its operand. `journal` extended by "name" becomes
        // [journal, name] over SELF, equal to keyPath("journal.name").
        if (base.expressionType() == ExpressionType::KeyPath) {
            node.components = base.keyPathComponents() + components;
            node.operand = std::make_shared<Expression>(base.operand());
        } else {
            node.components = components;
            node.operand = std::make_shared<Expression>(base);
        }
        result = ExpressionNode::wrap(std::move(node));
    }
    return counted ? result.count() : result;
}

} // namespace

Expression::Expression()
    : Expression(QVariant())
{
}
Expression::Expression(std::shared_ptr<const ExpressionNode> node)
    : m_node(std::move(node))
{
}
Expression::Expression(const QVariant& value)
    : Expression(makeConstant(value))
{
}
Expression::Expression(std::nullptr_t)
    : Expression(QVariant())
{
}
// Without this overload a string literal would select the bool constructor, because
// pointer-to-bool is a standard conversion and wins over the one to QString.
Expression::Expression(const char* text)
    : Expression(QVariant(QString::fromUtf8(text)))
{
}
Expression::Expression(const QString& text)
    : Expression(QVariant(text))
{
}
// Widened so that 5 and qint64(5) are stored with the same type.
Expression::Expression(int value)
    : Expression(QVariant::fromValue<qint64>(value))
{
}
Expression::Expression(qint64 value)
    : Expression(QVariant::fromValue<qint64>(value))
{
}
Expression::Expression(double value)
    : Expression(QVariant(value))
{
}
Expression::Expression(bool value)
    : Expression(QVariant(value))
{
}
Expression::Expression(const QDateTime& value)
    : Expression(QVariant(value))
{
}
Expression::Expression(const QUuid& value)
    : Expression(QVariant(value))
{
}
Expression::Expression(const QUrl& value)
    : Expression(QVariant(value))
{
}
Expression::Expression(const QByteArray& value)
    : Expression(QVariant(value))
{
}
Expression::Expression(const ManagedObjectID& value)
    : Expression(QVariant::fromValue(value))
{
}
Expression::Expression(const QVariantList& values)
    : Expression(QVariant(values))
{
}
Expression::Expression(const QStringList& values)
    : Expression(QVariant(values))
{
}
Expression::Expression(const QList<ManagedObjectID>& values)
    : Expression([&] {
        // Each ID is wrapped separately, giving the constant the same QVariantList form as other
        // mixed collections.
        QVariantList list;
        for (const ManagedObjectID& id : values)
            list.append(QVariant::fromValue(id));
        return QVariant(list);
    }())
{
}

Expression Expression::constant(const QVariant& value)
{
    return makeConstant(value);
}

Expression Expression::keyPath(const QString& path)
{
    // The split keeps empty parts, so an empty path gives one empty component, not SELF.
    return applyPath(evaluatedObject(), path.split(QLatin1Char('.')));
}

Expression Expression::evaluatedObject()
{
    ExpressionNode node;
    node.type = ExpressionType::EvaluatedObject;
    return ExpressionNode::wrap(std::move(node));
}

Expression Expression::variable(const QString& name)
{
    ExpressionNode node;
    node.type = ExpressionType::Variable;
    node.variable = name;
    return ExpressionNode::wrap(std::move(node));
}

Expression Expression::subquery(const Expression& collection, const QString& variable, const Predicate& predicate)
{
    ExpressionNode node;
    node.type = ExpressionType::Subquery;
    // The name is stored without its "$", which format() adds.
    node.variable = variable;
    node.operand = std::make_shared<Expression>(collection);
    node.predicate = std::make_shared<Predicate>(predicate);
    return ExpressionNode::wrap(std::move(node));
}

Expression Expression::valueForKeyPath(const QString& path) const
{
    return applyPath(*this, path.split(QLatin1Char('.')));
}

Expression Expression::count() const
{
    ExpressionNode node;
    node.type = ExpressionType::Count;
    node.operand = std::make_shared<Expression>(*this);
    return ExpressionNode::wrap(std::move(node));
}

QuantifiedExpression Expression::any() const
{
    return { *this, ComparisonModifier::Any };
}

QuantifiedExpression Expression::all() const
{
    return { *this, ComparisonModifier::All };
}

QuantifiedExpression Expression::none() const
{
    return { *this, ComparisonModifier::None };
}

ExpressionType Expression::expressionType() const
{
    return m_node->type;
}

const QVariant& Expression::constantValue() const
{
    // The reference points into the shared node and is valid only while some expression still
    // holds that node.
    return m_node->constant;
}

const QString& Expression::variable() const
{
    return m_node->variable;
}

const QStringList& Expression::keyPathComponents() const
{
    return m_node->components;
}

QString Expression::keyPathString() const
{
    return m_node->components.join(QLatin1Char('.'));
}

Expression Expression::operand() const
{
    // Without an operand this yields a null constant, so callers can inspect or recurse into the
    // result without a null check.
    return m_node->operand ? *m_node->operand : Expression();
}

Predicate Expression::predicate() const
{
    return m_node->predicate ? *m_node->predicate : Predicate();
}

QString Expression::format() const
{
    switch (m_node->type) {
    case ExpressionType::ConstantValue:
        return describeValue(m_node->constant);
    case ExpressionType::EvaluatedObject:
        return QStringLiteral("SELF");
    case ExpressionType::Variable:
        return QStringLiteral("$") + m_node->variable;
    case ExpressionType::KeyPath: {
        // SELF is left implicit: `journal.name` prints bare, but a path from a variable prints its
        // base, as in `$t.name`.
        const Expression base = operand();
        if (base.expressionType() == ExpressionType::EvaluatedObject)
            return keyPathString();
        return base.format() + QLatin1Char('.') + keyPathString();
    }
    case ExpressionType::Subquery:
        // The three-argument arg() fills the markers in one pass, so a "%2" inside the formatted
        // collection is not replaced.
        return QStringLiteral("SUBQUERY(%1, $%2, %3)").arg(operand().format(), m_node->variable, predicate().format());
    case ExpressionType::Count:
        return operand().format() + QStringLiteral(".@count");
    }
    return {};
}

bool Expression::operator==(const Expression& other) const
{
    // Copies share a node, so this settles the common case without walking the tree.
    if (m_node == other.m_node)
        return true;
    const ExpressionNode& a = *m_node;
    const ExpressionNode& b = *other.m_node;
    if (a.type != b.type || a.variable != b.variable || a.components != b.components)
        return false;
    if (a.type == ExpressionType::ConstantValue) {
        // Types are compared as well because QVariant's own == converts between numeric types and
        // would call qint64 1 and double 1.0 equal.
        const QVariant x = normalizedValue(a.constant);
        const QVariant y = normalizedValue(b.constant);
        if (x.metaType() != y.metaType() || x != y)
            return false;
    }
    // Presence is compared first so neither side is dereferenced when null; then the operands are
    // compared by content, not by pointer.
    if (bool(a.operand) != bool(b.operand) || (a.operand && !(*a.operand == *b.operand)))
        return false;
    if (bool(a.predicate) != bool(b.predicate) || (a.predicate && !(*a.predicate == *b.predicate)))
        return false;
    return true;
}

} // namespace platform
