#pragma once
// The in-memory back end: decides a predicate for one object by walking its
// key paths through PredicateSubject, with the value rules of
// value/ComparisonRules.h and the key-path rules of Predicate.h - the same
// answers the SQL compiler's queries give for stored objects.
//
// A predicate that the SQL compiler would reject for the entity (a to-many
// key path compared directly, @count of an attribute, IN without a
// collection...) evaluates to false here rather than failing.

#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/predicate/PredicateSubject.h"

#include <QVariantMap>

namespace platform {

class PredicateEvaluator {
public:
    static bool evaluate(const Predicate& predicate, const PredicateSubject& object);
    // With free $variables taken from `variables` (null when absent).
    static bool evaluate(const Predicate& predicate, const PredicateSubject& object, const QVariantMap& variables);
};

} // namespace platform
