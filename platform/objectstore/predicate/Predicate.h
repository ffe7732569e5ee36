#pragma once
// Predicates: an immutable, inspectable tree that says which objects to
// select. Built with typed builders (no format string is parsed):
//
//   using platform::Expression;
//   auto p = Expression::keyPath("journal.name").equalTo("Work", ComparisonOption::CaseInsensitive)
//         && Expression::keyPath("tags.name").any().beginsWith("tr")
//         && Expression::keyPath("tags.@count").greaterThan(2);
//
// Two back ends give the same answers for every predicate: the SQL compiler
// (sql/PredicateCompiler.h), which binds every value as a parameter, and the
// in-memory evaluator (evaluateWithObject), which works on any object graph
// behind PredicateSubject. The value rules both follow are in
// value/ComparisonRules.h; key paths follow these rules:
//   - A key path walks attributes and to-one relationships from the
//     evaluated object (or a variable); a missing to-one makes the value
//     null.
//   - A key path through a to-many relationship yields a collection and may
//     only appear as the left side of an ANY/ALL/NONE comparison, before
//     "@count", or as the collection of a SUBQUERY. ANY is false and ALL and
//     NONE are true for an empty collection. A missing to-one before a
//     to-many gives the empty collection.
//   - "@count" ends a key path whose last step is a to-many relationship and
//     counts the distinct objects reached; a SUBQUERY's count is the number
//     of distinct objects of its collection for which its predicate holds.
//   - "length" right after a string attribute ends a key path with the
//     length of the text in UTF-16 code units ("title.length"; null for a
//     null text).
//   - IN takes a constant collection on the right.
// Predicates are immutable values sharing their nodes, so copies are cheap
// and may be used from any thread.
// An empty AND is TRUEPREDICATE, an empty OR is FALSEPREDICATE. Substitution
// variables ($name) are replaced by withSubstitutionVariables(); a variable
// still unbound when the predicate runs is null.

#include "platform_objectstore_export.h"
#include "platform/objectstore/value/PredicateOperator.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace platform {

class Expression;
class PredicateSubject;
struct PredicateNode;

enum class PredicateType { True, False, And, Or, Not, Comparison };

// How the left side of a comparison is taken when it is a collection.
enum class ComparisonModifier { Direct, Any, All, None };

class PLATFORM_OBJECTSTORE_EXPORT Predicate {
public:
    // TRUEPREDICATE.
    Predicate();

    static Predicate truePredicate();
    static Predicate falsePredicate();
    static Predicate andPredicate(const QList<Predicate>& subpredicates);
    static Predicate orPredicate(const QList<Predicate>& subpredicates);
    static Predicate notPredicate(const Predicate& predicate);
    static Predicate comparison(const Expression& left, PredicateOperatorType op, const Expression& right,
        ComparisonModifier modifier = ComparisonModifier::Direct, ComparisonOptions options = {});

    PredicateType predicateType() const;
    // And, Or: the members; Not: the one negated predicate.
    const QList<Predicate>& subpredicates() const;
    // Comparison only.
    const Expression& leftExpression() const;
    const Expression& rightExpression() const;
    PredicateOperatorType predicateOperatorType() const;
    ComparisonModifier comparisonModifier() const;
    ComparisonOptions options() const;

    // A copy with every free $variable replaced by its value from `variables`
    // (null when absent). Variables bound by a SUBQUERY are left alone.
    Predicate withSubstitutionVariables(const QVariantMap& variables) const;

    // Readable text for logs, e.g. `journal.name ==[c] "Work" AND ANY
    // tags.name BEGINSWITH "tr"`. Not meant to be parsed back.
    QString format() const;

    // The in-memory back end (see PredicateEvaluator.h).
    bool evaluateWithObject(const PredicateSubject& object) const;
    bool evaluateWithObject(const PredicateSubject& object, const QVariantMap& substitutionVariables) const;

    // Structural equality.
    bool operator==(const Predicate& other) const;

    // `a && b && c` makes one AND of three (likewise for ||).
    friend PLATFORM_OBJECTSTORE_EXPORT Predicate operator&&(const Predicate& a, const Predicate& b);
    friend PLATFORM_OBJECTSTORE_EXPORT Predicate operator||(const Predicate& a, const Predicate& b);
    friend Predicate operator!(const Predicate& p) { return notPredicate(p); }

private:
    friend struct PredicateNode;
    explicit Predicate(std::shared_ptr<const PredicateNode> node);
    std::shared_ptr<const PredicateNode> m_node;
};

} // namespace platform

#include "platform/objectstore/predicate/Expression.h"
