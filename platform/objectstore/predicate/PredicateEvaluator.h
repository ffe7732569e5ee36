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
// looked up instead of compared with every member. Such an IN on one of the
// object's own text attributes that the whole predicate requires (itself or
// a term of an AND) is asked first, from the value alone: most objects of a
// look-up by identifiers fail there, before any other term is walked.
// Answers are evaluate()'s. Keeps what it read for as long as it lives: one
// thread at a time.
class PLATFORM_OBJECTSTORE_TESTING_EXPORT PreparedPredicate {
public:
    explicit PreparedPredicate(Predicate predicate);
    ~PreparedPredicate();
    PreparedPredicate(const PreparedPredicate&) = delete;
    PreparedPredicate& operator=(const PreparedPredicate&) = delete;

    bool evaluate(const PredicateSubject& object) const;

    struct MemberTexts;

private:
    // An IN the predicate requires, of the object's own attribute `key`
    // against a constant collection.
    struct RequiredMembership {
        Predicate comparison;
        QString key;
        // Its members, read on first use; and for the entity last asked
        // about, whether the key is a transformable attribute there.
        std::shared_ptr<const MemberTexts> members;
        const EntityDescription* lastEntity = nullptr;
        bool transformableThere = false;
    };
    void collectRequiredMemberships(const Predicate& p);
    // Whether `object`'s value of the membership's key is a text or URL
    // outside the members (the predicate is then false); false when the
    // value alone cannot tell.
    bool failsMembership(RequiredMembership& membership, const PredicateSubject& object) const;

    Predicate m_predicate;
    std::unique_ptr<QHash<const void*, MemberTexts>> m_members;
    mutable QList<RequiredMembership> m_requiredMemberships;
};

} // namespace platform
