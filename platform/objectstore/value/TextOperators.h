#pragma once
// BEGINSWITH, ENDSWITH, CONTAINS and LIKE on text, shared by the in-memory
// evaluator and the SQL function the compiler calls, so that both back ends
// give the same answer for every string (including NUL characters).

#include "platform_objectstore_export.h"
#include "platform/objectstore/value/PredicateOperator.h"

#include <QString>

#include <vector>

namespace platform {

// A pattern prepared once (folded, and for LIKE split into code points) and
// matched against many values. An empty pattern matches every value for
// BEGINSWITH, ENDSWITH and CONTAINS, and only the empty string for LIKE.
class PLATFORM_OBJECTSTORE_TESTING_EXPORT TextPattern {
public:
    TextPattern(PredicateOperatorType op, ComparisonOptions options, const QString& pattern);

    bool matches(const QString& value) const;

private:
    PredicateOperatorType m_op;
    ComparisonOptions m_options;
    QString m_pattern;
    // LIKE only: code points, with wildcards marked.
    struct LikeToken {
        char32_t codePoint;
        enum Kind { Literal, AnyRun, AnyOne } kind;
    };
    std::vector<LikeToken> m_tokens;
};

PLATFORM_OBJECTSTORE_TESTING_EXPORT bool matchText(
    PredicateOperatorType op, ComparisonOptions options, const QString& value, const QString& pattern);

// `text` escaped so that LIKE matches it literally (backslash before `*`, `?`
// and `\`).
PLATFORM_OBJECTSTORE_TESTING_EXPORT QString escapedLikePattern(const QString& text);

} // namespace platform
