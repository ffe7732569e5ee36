#pragma once
// The SQL of fetch predicates, kept by shape: predicates that differ only in
// their constants (the same look-up by another identifier) share one
// compiled SQL text, and only their parameters are made again from the new
// constants. A store asks the same few shapes thousands of times in a sync
// or an import, and compiling each again cost more than running it.
//
// The shape is the predicate's tree (types, operators, modifiers, options,
// key paths, variables) with each constant reduced to what the compiler
// decides on: its kind and types, an object's entity and whether its
// identifier is temporary, a collection's size and its members' shapes.
// Constants are numbered in the order the tree lists them, depth first,
// left side before right side. SQL that depends on a constant's value (a
// comparison of two constants, a value transformed for storage, a long key
// list sent as one JSON parameter) is never kept; such predicates are
// compiled each time.
//
// Safe to use from several threads at once; the mapping must outlive it.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/sql/PredicateCompiler.h"

#include <QByteArray>
#include <QHash>

#include <atomic>
#include <mutex>

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT PredicateSQLCache {
public:
    explicit PredicateSQLCache(const SchemaMapping& mapping)
        : m_mapping(mapping)
    {
    }
    PredicateSQLCache(const PredicateSQLCache&) = delete;
    PredicateSQLCache& operator=(const PredicateSQLCache&) = delete;

    // What PredicateCompiler::compile(predicate, entity) gives (alias "t0",
    // parameters from ?1).
    QMResult<CompiledPredicate> compile(const Predicate& predicate, const EntityDescription* entity);

    // Compiles answered from a kept shape (tests read it).
    qint64 reuseCount() const { return m_reuses.load(std::memory_order_relaxed); }

private:
    struct Kept {
        QString sql;
        QList<ParameterSource> sources;
        // False: this shape's SQL depends on its constants' values.
        bool reusable = false;
    };
    // Shapes kept at most; the table starts afresh when full.
    static constexpr qsizetype kMaxShapes = 512;

    const SchemaMapping& m_mapping;
    std::mutex m_mutex;
    QHash<QByteArray, Kept> m_kept;
    std::atomic<qint64> m_reuses { 0 };
};

} // namespace platform
