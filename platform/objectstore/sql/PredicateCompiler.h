#pragma once
// The SQL back end of predicates: turns a predicate on an entity into a
// boolean SQL expression plus its parameters, for a statement such as
//
//   SELECT t0.Z_PK FROM "ZENTRY" t0 WHERE <restriction> AND (<sql>)
//
// where <restriction> is SchemaMapping::entityRestriction(entity, "t0").
//
// Contracts:
//   - Every constant is a numbered parameter (?N); no value ever becomes SQL
//     text, so the SQL of two predicates that differ only in their constants
//     is identical (a collection's size is part of its shape).
//   - The expression is true exactly for the objects the in-memory evaluator
//     accepts: comparisons follow value/ComparisonRules.h; SQL's NULL is
//     turned into the two-valued rule (IS / IS NOT for equality, and forms
//     that cannot yield NULL wherever a result is negated).
//   - Text operators and [c]/[d] folding call qm_match / qm_fold
//     (SQLFunctions.h), so the connection must come from SQLiteConnection or
//     have registerObjectStoreFunctions() applied.
//   - Key paths: to-one steps become correlated scalar subqueries on primary
//     keys; ANY/ALL/NONE become EXISTS / NOT EXISTS subqueries, @count and
//     SUBQUERY(...).@count become COUNT subqueries. The fragment introduces
//     table aliases q1, q2, ...; the caller's aliases must not use that form.
//   - Fails with PredicateInvalidError for predicates the store cannot run:
//     unknown keys, transient attributes, a to-many key path compared
//     directly, @count not after a to-many relationship, IN without a
//     constant collection, a SUBQUERY not followed by @count.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/sql/SchemaMapping.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

namespace platform {

struct CompiledPredicate {
    QString sql;
    // Storage values (ValueCodec.h) for ?first, ?first+1, ...
    QVariantList parameters;
};

// Where a parameter of a compiled predicate comes from: constant number
// `constant` of the predicate (numbered as PredicateSQLCache.h lists them), or
// member `member` of that collection, bound in one of the compiler's forms.
struct ParameterSource {
    enum class Form {
        Stored, // storageValueForKind of the value
        Folded, // its text folded with `options`
        Text, // its text
    };
    int constant = -1;
    int member = -1;
    Form form = Form::Stored;
    ComparisonOptions options;
};

// A compile that also tells whether its SQL holds for every predicate of
// the same shape, and if so where each parameter comes from.
struct TrackedPredicate {
    CompiledPredicate compiled;
    bool reusable = false;
    QList<ParameterSource> sources; // one per parameter, when reusable
};

// A value expression compiled for a SELECT list, an ORDER BY term or a
// GROUP BY term: a key path along attributes and to-one relationships, SELF,
// "<to-many>.@count" or SUBQUERY(...).@count.
struct CompiledExpression {
    QString sql;
    QVariantList parameters;
    // The attribute whose stored value `sql` yields (decode it with
    // ValueCodec.h); null otherwise.
    const AttributeDescription* attribute = nullptr;
    // Set when `sql` yields an object's Z_PK: the entity the key path declares
    // (the concrete entity may be a sub-entity).
    const EntityDescription* objectEntity = nullptr;
};

// Stateless apart from the mapping, which must outlive the compiler; safe to
// use from several threads at once.
class PLATFORM_OBJECTSTORE_EXPORT PredicateCompiler {
public:
    explicit PredicateCompiler(const SchemaMapping& mapping)
        : m_mapping(mapping)
    {
    }

    // `entity` must belong to the mapping's model; its row is `alias` (an
    // SQL identifier).
    // Parameters are numbered from `firstParameter` so the fragment can join
    // a statement that has parameters of its own.
    QMResult<CompiledPredicate> compile(const Predicate& predicate, const EntityDescription* entity,
        const QString& alias = QStringLiteral("t0"), int firstParameter = 1) const;

    // As compile() (alias "t0", parameters from 1), given the index of each
    // of the predicate's constants by the address of its value.
    QMResult<TrackedPredicate> compileTracked(const Predicate& predicate, const EntityDescription* entity,
        const QHash<const void*, int>& constantIndexes) const;

    // The same key-path rules as in predicates; constants are bound as
    // parameters. Fails with PredicateInvalidError for a to-many key path
    // without @count, unknown keys and transient attributes.
    QMResult<CompiledExpression> compileExpression(const Expression& expression, const EntityDescription* entity,
        const QString& alias = QStringLiteral("t0"), int firstParameter = 1) const;

private:
    const SchemaMapping& m_mapping;
};

} // namespace platform
