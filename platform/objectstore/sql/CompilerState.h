#pragma once
// State shared by the parts of the predicate compiler (private to sql/).

#include "platform/foundation/QMError.h"
#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/sql/PredicateCompiler.h"
#include "platform/objectstore/sql/SchemaMapping.h"
#include "platform/objectstore/value/Values.h"

#include <QHash>
#include <QVariantList>

#include <optional>

namespace platform::sqlcompiler {

// An object whose row is available under an alias.
struct ObjectRef {
    QString alias;
    const EntityDescription* entity = nullptr;
};

// A compiled scalar operand: a constant not yet bound (so the comparison can
// fold or transform it first) or an SQL expression.
struct Operand {
    bool isConstant = false;
    QVariant constant; // canonical
    QVariant raw; // as given (what a value transformer takes)
    QString sql;
    ValueKind kind = ValueKind::Null;
    // Object operands: the entity the key path declares (pk in `sql`).
    const EntityDescription* objectEntity = nullptr;
    // The attribute an SQL operand reads, if any.
    const AttributeDescription* attribute = nullptr;
    bool nullable = true;
    // Set when `sql` reads an attribute through one to-one step from a row
    // in scope: the step's foreign key and the destination's table, so that
    // a comparison with a constant can select the matching destinations
    // once instead of looking one up per row.
    struct ToOneStep {
        QString foreignKey; // the row's column, aliased
        QString table; // quoted
    };
    std::optional<ToOneStep> toOneStep;
    // Where a constant came from among the predicate's constants (and which
    // member of it), when the compile tracks them; -1: unknown.
    int constantIndex = -1;
    int memberIndex = -1;

    static Operand constantValue(const QVariant& value)
    {
        Operand o;
        o.isConstant = true;
        o.raw = value;
        o.constant = normalizedValue(value);
        o.kind = valueKind(o.constant);
        return o;
    }
};

// The rows of a collection key path: "FROM <from> WHERE <where>" lists one
// row per element; `element` reads the element's value in those rows.
struct Collection {
    QString from;
    QString where;
    Operand element;
    // The alias and entity of the last to-many step's objects.
    QString lastAlias;
    const EntityDescription* lastEntity = nullptr;
    bool endsInToMany = false;
    // More than one to-many step: the same object may appear in several rows.
    bool nested = false;
    // When set, "FROM <linkFrom> WHERE <linkWhere>" lists the same elements
    // without reading their rows (one join-table step), for counting them.
    QString linkFrom;
    QString linkWhere;
};

struct State {
    State(const SchemaMapping& m, int firstParameter)
        : mapping(m)
        , firstParameter(firstParameter)
    {
    }

    const SchemaMapping& mapping;
    int firstParameter;
    QVariantList parameters;
    int nextAlias = 1;
    ObjectRef self;
    QHash<QString, ObjectRef> variables;

    // When tracking (a compile whose SQL may be reused): the index of each
    // constant of the predicate by the address of its value, and where each
    // bound parameter came from. A parameter that is not one of them, as is,
    // folded or as text, makes the SQL unfit for reuse.
    const QHash<const void*, int>* constantIndexes = nullptr;
    QList<ParameterSource> sources;
    bool reusable = true;

    QString newAlias() { return QStringLiteral("q") + QString::number(nextAlias++); }
    int constantIndexOf(const QVariant& value) const
    {
        return constantIndexes ? constantIndexes->value(&value, -1) : -1;
    }
    // A numbered placeholder for a storage value.
    QString bind(const QVariant& storageValue, ParameterSource source = {})
    {
        parameters.append(storageValue);
        if (constantIndexes) {
            if (source.constant < 0)
                reusable = false;
            sources.append(source);
        }
        return QStringLiteral("?") + QString::number(firstParameter + parameters.size() - 1);
    }
    // A constant's value goes into the SQL's shape: the SQL holds for it alone.
    void dependsOnConstantValues() { reusable = false; }
    QMError invalid(const QString& message) const
    {
        return objectStoreError(PredicateInvalidError, message, self.entity ? self.entity->name() : QString());
    }
};

// Key paths (KeyPathCompiler.cpp).
// Whether the key path expression passes a to-many relationship.
QMResult<bool> keyPathHasToMany(State& state, const Expression& keyPath);
QMResult<Operand> compileScalarKeyPath(State& state, const Expression& keyPath);
QMResult<Collection> compileCollectionKeyPath(State& state, const Expression& keyPath);

} // namespace platform::sqlcompiler
