#pragma once
// The in-memory back end: decides a predicate for one object by walking its
// key paths through PredicateSubject, with the value rules of
// value/ComparisonRules.h and the key-path rules of Predicate.h - the same
// answers the SQL compiler's queries give for stored objects.
//
// A predicate that the SQL compiler would reject for the entity (a to-many
// key path compared directly, @count of an attribute, IN without a
// collection...) evaluates to false here rather than failing.

#include "platform_objectstore_export.h"
#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/predicate/PredicateSubject.h"

#include <QHash>
#include <QVariantMap>

#include <memory>

namespace platform {

class PLATFORM_OBJECTSTORE_TESTING_EXPORT PredicateEvaluator {
public:
    static bool evaluate(const Predicate& predicate, const PredicateSubject& object);
    // With free $variables taken from `variables` (null when absent).
    static bool evaluate(const Predicate& predicate, const PredicateSubject& object, const QVariantMap& variables);
};

// One predicate asked of many objects (a fetch checking a context's unsaved
// objects): the constant collection on the right of each IN is read once
// into a set of its members' folded texts, so a text or URL on the left is
// looked up instead of compared with every member. Answers are evaluate()'s.
// Keeps what it read for as long as it lives: one thread at a time.
class PLATFORM_OBJECTSTORE_TESTING_EXPORT PreparedPredicate {
public:
    explicit PreparedPredicate(Predicate predicate);
    ~PreparedPredicate();
    PreparedPredicate(const PreparedPredicate&) = delete;
    PreparedPredicate& operator=(const PreparedPredicate&) = delete;

    bool evaluate(const PredicateSubject& object) const;

    struct MemberTexts;

private:
    Predicate m_predicate;
    std::unique_ptr<QHash<const void*, MemberTexts>> m_members;
};

} // namespace platform
