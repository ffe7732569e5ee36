// Rewriting a predicate through a relationship, and testing a predicate against one stored object.
#include "core/model/Store/QMPredicateRelationship.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/model/EntityDescription.h"

using platform::Expression;
using platform::ExpressionType;
using platform::Predicate;
using platform::PredicateType;

// Moves a predicate from the entity it was written for to one that reaches that entity through a
// relationship, and separately asks the store whether one object matches a predicate. The
// rewriting recurses on two levels: the predicate function descends through AND, OR and NOT to the
// comparisons, and hands both sides of each to the expression function, which puts the prefix
// before whatever starts at SELF. Both build new values and leave their input as it was.
Expression prefixed(const Expression& expression, const QString& prefix)
{
    switch (expression.expressionType()) {
    case ExpressionType::EvaluatedObject:
        return Expression::keyPath(prefix);
    case ExpressionType::KeyPath:
        // A path that starts elsewhere, such as at a subquery's variable, does not depend on SELF
        // and must not gain the prefix.
        if (expression.operand().expressionType() != ExpressionType::EvaluatedObject)
            return expression;
        // With the prefix "entry", the path "title" becomes "entry.title".
        return Expression::keyPath(prefix + QLatin1Char('.') + expression.keyPathString());
    case ExpressionType::Count:
        return prefixed(expression.operand(), prefix).count();
    case ExpressionType::Subquery:
        return Expression::subquery(
            prefixed(expression.operand(), prefix), expression.variable(), expression.predicate());
    case ExpressionType::ConstantValue:
    case ExpressionType::Variable:
        break;
    }
    return expression;
}

Predicate predicateForRelationshipWithPrefix(const Predicate& predicate, const QString& prefix)
{
    switch (predicate.predicateType()) {
    case PredicateType::Comparison:
        return Predicate::comparison(prefixed(predicate.leftExpression(), prefix), predicate.predicateOperatorType(),
            prefixed(predicate.rightExpression(), prefix), predicate.comparisonModifier(), predicate.options());
    case PredicateType::And:
    case PredicateType::Or:
    case PredicateType::Not: {
        QList<Predicate> members;
        for (const Predicate& member : predicate.subpredicates())
            members.append(predicateForRelationshipWithPrefix(member, prefix));
        if (predicate.predicateType() == PredicateType::And)
            return Predicate::andPredicate(members);
        if (predicate.predicateType() == PredicateType::Or)
            return Predicate::orPredicate(members);
        // NOT has a single member; value(0) gives a default-made predicate instead of failing when
        // the list is empty.
        return Predicate::notPredicate(members.value(0));
    }
    case PredicateType::True:
    case PredicateType::False:
        break;
    }
    return predicate;
}

bool evaluateWithManagedObject(const Predicate& predicate, platform::ManagedObject* object)
{
    if (!object || !object->entity())
        return false;
    platform::ManagedObjectContext* context = object->managedObjectContext();
    if (!context)
        return false;
    bool matches = false;
    // The call returns only after the block has run, so capturing the locals by reference is
    // sound.
    context->performAndWait([&] {
        platform::FetchRequest request;
        request.entityName = object->entity()->name();
        request.fetchLimit = 1;
        // The ID comparison narrows the fetch to this one object, so the count is 0 or 1.
        request.predicate
            = Predicate::andPredicate({ predicate, Expression::evaluatedObject().equalTo(object->objectID()) });
        const QMResult<qint64> count = context->countForFetchRequest(request);
        // The count is read only after ok(); a failed count leaves the answer false.
        matches = count.ok() && *count > 0;
    });
    return matches;
}
