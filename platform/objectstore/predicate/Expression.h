#pragma once
// The operands of a comparison predicate: constants, key paths, the
// evaluated object (SELF), variables, SUBQUERY and @count.

#include "platform_objectstore_export.h"
#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <cstddef>
#include <memory>

namespace platform {

struct ExpressionNode;
class QuantifiedExpression;

enum class ExpressionType {
    // A value as given (null forms become an invalid QVariant), or a
    // collection for IN.
    ConstantValue,
    // Key-path components applied to operand() (SELF or a variable).
    KeyPath,
    // SELF.
    EvaluatedObject,
    // $name: a substitution variable, or the one a SUBQUERY binds.
    Variable,
    // SUBQUERY(operand(), $variable(), predicate()).
    Subquery,
    // operand().@count.
    Count,
};

// The comparison builders every left-hand side offers.
template <typename Self> class ComparisonBuilder {
public:
    Predicate equalTo(const Expression& rhs, ComparisonOptions options = {}) const
    {
        return make(PredicateOperatorType::EqualTo, rhs, options);
    }
    Predicate notEqualTo(const Expression& rhs, ComparisonOptions options = {}) const
    {
        return make(PredicateOperatorType::NotEqualTo, rhs, options);
    }
    Predicate lessThan(const Expression& rhs, ComparisonOptions options = {}) const
    {
        return make(PredicateOperatorType::LessThan, rhs, options);
    }
    Predicate lessThanOrEqualTo(const Expression& rhs, ComparisonOptions options = {}) const
    {
        return make(PredicateOperatorType::LessThanOrEqualTo, rhs, options);
    }
    Predicate greaterThan(const Expression& rhs, ComparisonOptions options = {}) const
    {
        return make(PredicateOperatorType::GreaterThan, rhs, options);
    }
    Predicate greaterThanOrEqualTo(const Expression& rhs, ComparisonOptions options = {}) const
    {
        return make(PredicateOperatorType::GreaterThanOrEqualTo, rhs, options);
    }
    Predicate beginsWith(const Expression& rhs, ComparisonOptions options = {}) const
    {
        return make(PredicateOperatorType::BeginsWith, rhs, options);
    }
    Predicate endsWith(const Expression& rhs, ComparisonOptions options = {}) const
    {
        return make(PredicateOperatorType::EndsWith, rhs, options);
    }
    Predicate contains(const Expression& rhs, ComparisonOptions options = {}) const
    {
        return make(PredicateOperatorType::Contains, rhs, options);
    }
    Predicate like(const Expression& rhs, ComparisonOptions options = {}) const
    {
        return make(PredicateOperatorType::Like, rhs, options);
    }
    Predicate in(const Expression& rhs, ComparisonOptions options = {}) const
    {
        return make(PredicateOperatorType::In, rhs, options);
    }

private:
    Predicate make(PredicateOperatorType op, const Expression& rhs, ComparisonOptions options) const
    {
        const Self& self = static_cast<const Self&>(*this);
        return Predicate::comparison(self.comparisonOperand(), op, rhs, self.comparisonModifier(), options);
    }
};

class PLATFORM_OBJECTSTORE_EXPORT Expression : public ComparisonBuilder<Expression> {
public:
    // A null constant.
    Expression();
    // Constants, implicitly, so builders take plain values.
    Expression(const QVariant& value);
    Expression(std::nullptr_t);
    Expression(const char* text);
    Expression(const QString& text);
    Expression(int value);
    Expression(qint64 value);
    Expression(double value);
    Expression(bool value);
    Expression(const QDateTime& value);
    Expression(const QUuid& value);
    Expression(const QUrl& value);
    Expression(const QByteArray& value);
    Expression(const ManagedObjectID& value);
    Expression(const QVariantList& values);
    Expression(const QStringList& values);
    Expression(const QList<ManagedObjectID>& values);

    static Expression constant(const QVariant& value);
    // "journal.name"; a final "@count" component makes a Count expression.
    static Expression keyPath(const QString& path);
    static Expression evaluatedObject();
    static Expression variable(const QString& name);
    // Objects of `collection` (a key path ending in a to-many relationship)
    // for which `predicate` holds, with each one bound to $variable.
    static Expression subquery(const Expression& collection, const QString& variable, const Predicate& predicate);

    // This expression followed by a key path: `$t` -> `$t.name`,
    // `journal` -> `journal.name`. A final "@count" counts.
    Expression valueForKeyPath(const QString& path) const;
    Expression count() const;

    // ANY / ALL / NONE over this (collection) expression.
    QuantifiedExpression any() const;
    QuantifiedExpression all() const;
    QuantifiedExpression none() const;

    ExpressionType expressionType() const;
    const QVariant& constantValue() const;
    // The variable's name (Variable, Subquery).
    const QString& variable() const;
    const QStringList& keyPathComponents() const;
    QString keyPathString() const;
    // KeyPath: its base (SELF or a variable); Subquery: the collection;
    // Count: what is counted.
    Expression operand() const;
    // Subquery only.
    Predicate predicate() const;

    QString format() const;
    // Structural equality; constants compare in canonical form.
    bool operator==(const Expression& other) const;

    // For ComparisonBuilder.
    const Expression& comparisonOperand() const { return *this; }
    ComparisonModifier comparisonModifier() const { return ComparisonModifier::Direct; }

private:
    friend struct ExpressionNode;
    explicit Expression(std::shared_ptr<const ExpressionNode> node);
    std::shared_ptr<const ExpressionNode> m_node;
};

class PLATFORM_OBJECTSTORE_EXPORT QuantifiedExpression : public ComparisonBuilder<QuantifiedExpression> {
public:
    QuantifiedExpression(Expression expression, ComparisonModifier modifier)
        : m_expression(std::move(expression))
        , m_modifier(modifier)
    {
    }
    const Expression& comparisonOperand() const { return m_expression; }
    ComparisonModifier comparisonModifier() const { return m_modifier; }

private:
    Expression m_expression;
    ComparisonModifier m_modifier;
};

} // namespace platform
