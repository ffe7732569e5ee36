/*
 * Stores the contents of the Predicate and Expression handles as plain structs. A node is filled
 * in as an ordinary value, then wrap() moves it into shared const storage, and of() reads it back
 * through the handle.
 */
#pragma once
// The node types behind Predicate and Expression (private to this folder).

#include "platform/objectstore/predicate/Predicate.h"

namespace platform {

struct ExpressionNode {
    ExpressionType type = ExpressionType::ConstantValue;
    QVariant constant;
    QString variable;
    QStringList components;
    // KeyPath base, Subquery collection or Count operand; empty otherwise.
    std::shared_ptr<Expression> operand;
    // The condition a Subquery tests on the objects of its collection.
    std::shared_ptr<Predicate> predicate;

    static Expression wrap(ExpressionNode node)
    {
        return Expression(std::make_shared<const ExpressionNode>(std::move(node)));
    }
    static const ExpressionNode& of(const Expression& e) { return *e.m_node; }
};

struct PredicateNode {
    PredicateType type = PredicateType::True;
    QList<Predicate> subpredicates;
    Expression left;
    Expression right;
    PredicateOperatorType op = PredicateOperatorType::EqualTo;
    ComparisonModifier modifier = ComparisonModifier::Direct;
    ComparisonOptions options;

    static Predicate wrap(PredicateNode node)
    {
        return Predicate(std::make_shared<const PredicateNode>(std::move(node)));
    }
    // The node's address also identifies an IN comparison in the evaluator's table of prepared
    // members.
    static const PredicateNode& of(const Predicate& p) { return *p.m_node; }
};

} // namespace platform
