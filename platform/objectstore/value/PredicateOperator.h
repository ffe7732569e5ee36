#pragma once
// The operators of a comparison predicate and their options. Shared by the
// predicate tree, the value comparison rules and both back ends.

#include <QFlags>

namespace platform {

enum class PredicateOperatorType {
    EqualTo,
    NotEqualTo,
    LessThan,
    LessThanOrEqualTo,
    GreaterThan,
    GreaterThanOrEqualTo,
    BeginsWith,
    EndsWith,
    Contains,
    // Whole-string match with `*` (any run of characters) and `?` (exactly
    // one character); a backslash makes the next character literal.
    Like,
    // Membership in a constant collection.
    In,
};

enum class ComparisonOption : unsigned {
    // Case folding ("[c]"): full Unicode case folding of both sides.
    CaseInsensitive = 1,
    // Diacritic folding ("[d]"): combining marks removed after canonical
    // decomposition.
    DiacriticInsensitive = 2,
};
Q_DECLARE_FLAGS(ComparisonOptions, ComparisonOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(ComparisonOptions)

// Whether the operator works on text only (BEGINSWITH, ENDSWITH, CONTAINS, LIKE).
inline bool isTextOperator(PredicateOperatorType op)
{
    return op == PredicateOperatorType::BeginsWith || op == PredicateOperatorType::EndsWith
        || op == PredicateOperatorType::Contains || op == PredicateOperatorType::Like;
}

inline bool isOrderingOperator(PredicateOperatorType op)
{
    return op == PredicateOperatorType::LessThan || op == PredicateOperatorType::LessThanOrEqualTo
        || op == PredicateOperatorType::GreaterThan || op == PredicateOperatorType::GreaterThanOrEqualTo;
}

} // namespace platform
