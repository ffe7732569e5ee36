// Key paths to SQL. A final "length" after a string attribute measures its
// text with qm_length. A to-one step reads the foreign key of the current row
// (a correlated scalar subquery when the row is not itself in the FROM
// clause), so a missing object yields NULL all the way down the path. To-many
// steps become the FROM clause of a subquery the caller wraps in EXISTS or
// COUNT.

#include "platform/objectstore/sql/CompilerState.h"

#include "platform/objectstore/predicate/KeyPathSteps.h"

namespace platform::sqlcompiler {

namespace {

// Where the walk stands: an object given by its primary-key expression, and
// its row alias when the row is in scope.
struct Position {
    // Empty when the object is known only by its key; rowValue then fetches the row through a
    // subquery.
    QString alias;
    // An SQL expression, not a value: q1.Z_PK for a row in scope, otherwise the foreign key read
    // from the previous object, which is NULL when that object has no destination.
    QString pk;
    const EntityDescription* entity = nullptr;
};

// With isNull set the position is blank and its entity null, so callers test isNull before they
// walk the path.
struct Base {
    bool isNull = false;
    Position position;
};

// Finds the object a key path starts from. Variables are looked up in State, where Compiler::count
// binds them while it compiles a subquery's predicate; outside that predicate the same name is
// free again.
QMResult<Base> resolveBase(State& s, const Expression& base)
{
    switch (base.expressionType()) {
    case ExpressionType::EvaluatedObject:
        return Base { false, { s.self.alias, s.self.alias + QStringLiteral(".Z_PK"), s.self.entity } };
    case ExpressionType::Variable:
        if (const auto it = s.variables.constFind(base.variable()); it != s.variables.constEnd())
            return Base { false, { it->alias, it->alias + QStringLiteral(".Z_PK"), it->entity } };
        return Base { true, {} }; // a free variable is null
    default:
        return s.invalid(QStringLiteral("the key path %1 must start at SELF or a variable").arg(base.format()));
    }
}

// Reads one column of the object at `p`. Quoting aside, alias t0 and column C give t0.C, while no
// alias and pk t0.F give (SELECT q1.C FROM T q1 WHERE q1.Z_PK = t0.F). Only the second form uses
// up an alias.
QString rowValue(State& s, const Position& p, const QString& column)
{
    if (!p.alias.isEmpty())
        return p.alias + QLatin1Char('.') + SchemaMapping::quoted(column);
    const QString a = s.newAlias();
    return QStringLiteral("(SELECT %1.%2 FROM %3 %1 WHERE %1.Z_PK = %4)")
        .arg(a, SchemaMapping::quoted(column), SchemaMapping::quoted(s.mapping.tableName(p.entity)), p.pk);
}

// After a successful lookup at least one pointer is set. The walks below test `attribute` first
// and treat the step as a relationship otherwise.
struct Step {
    const AttributeDescription* attribute = nullptr;
    const RelationshipDescription* relationship = nullptr;
};

// Resolves one key against `entity`, which must not be null. `path` serves only to word the
// errors.
QMResult<Step> lookup(State& s, const EntityDescription* entity, const QString& key, const Expression& path)
{
    // @count is no key of a path: it arrives as an expression of its own, which Compiler::scalar
    // passes to count.
    if (key.isEmpty() || key.startsWith(QLatin1Char('@')))
        return s.invalid(QStringLiteral("\"%1\" cannot appear inside the key path %2").arg(key, path.format()));
    Step step { entity->attributeNamed(key), entity->relationshipNamed(key) };
    if (!step.attribute && !step.relationship)
        return s.invalid(
            QStringLiteral("entity \"%1\" has no property \"%2\" (in %3)").arg(entity->name(), key, path.format()));
    if (step.attribute && step.attribute->isTransient())
        return s.invalid(QStringLiteral("the transient attribute \"%1\" is not stored and cannot be used in a store "
                                        "query (in %2)")
                             .arg(key, path.format()));
    return step;
}

// The operand stays nullable: the column may be empty, or the object holding it missing.
Operand attributeOperand(const QString& sql, const AttributeDescription* attribute)
{
    Operand o;
    o.sql = sql;
    o.kind = valueKindForAttributeType(attribute->attributeType());
    o.attribute = attribute;
    return o;
}

// `nullable` is false for a row that is in scope through a join and true for a key read from a
// foreign key column.
Operand objectOperand(const QString& pk, const EntityDescription* entity, bool nullable)
{
    Operand o;
    o.sql = pk;
    o.kind = ValueKind::Object;
    o.objectEntity = entity;
    o.nullable = nullable;
    return o;
}

QMError afterAttribute(State& s, const QString& key, const Expression& path)
{
    return s.invalid(
        QStringLiteral("the attribute \"%1\" cannot be followed by more keys in %2").arg(key, path.format()));
}

// Whether the attribute at components[i] is followed by the final "length".
bool lengthFollows(const QStringList& components, qsizetype i)
{
    // For the three keys a, name, length this holds at i = 1, since 1 + 2 == 3. At the last key
    // the size test fails first, so components[i + 1] is never read past the end.
    return i + 2 == components.size() && components[i + 1] == kTextLengthKey;
}

// The UTF-16 length of a string attribute's text (qm_length, SQLFunctions.h).
QMResult<Operand> textLengthOperand(
    State& s, const QString& sql, const AttributeDescription* attribute, const Expression& path)
{
    // Only this function checks the attribute's type; keyPathHasToMany accepts "length" after any
    // attribute and leaves the refusal to the compile that follows.
    if (attribute->attributeType() != AttributeType::String)
        return s.invalid(QStringLiteral("\"length\" needs a string attribute; \"%1\" is not one (in %2)")
                             .arg(attribute->name(), path.format()));
    // `attribute` stays unset because the operand is a number computed from the column, not the
    // column's own value.
    Operand o;
    o.sql = QStringLiteral("qm_length(%1)").arg(sql);
    o.kind = ValueKind::Number;
    return o;
}

// An attribute's column as SQL compares it: packed texts through qm_text.
QString attributeValueSQL(State& s, const Position& position, const AttributeDescription* attribute)
{
    const QString column = rowValue(s, position, s.mapping.columnName(attribute));
    return attribute->storesCompressed() ? QStringLiteral("qm_text(%1)").arg(column) : column;
}

} // namespace

// Decides which of the two compile functions below suits the path. It builds no SQL and takes no
// alias, so calling it first does not change what they produce.
QMResult<bool> keyPathHasToMany(State& s, const Expression& path)
{
    const QMResult<Base> base = resolveBase(s, path.operand());
    if (!base)
        return base.error();
    // False sends the path to compileScalarKeyPath, which turns it into a null constant;
    // compileCollectionKeyPath would report an error instead.
    if (base->isNull)
        return false;
    const EntityDescription* entity = base->position.entity;
    const QStringList& components = path.keyPathComponents();
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QMResult<Step> step = lookup(s, entity, components[i], path);
        if (!step)
            return step.error();
        if (step->attribute) {
            if (i + 1 != components.size() && !lengthFollows(components, i))
                return afterAttribute(s, components[i], path);
            return false;
        }
        // Keys after the first to-many step are not looked at here; compileCollectionKeyPath
        // checks them.
        if (step->relationship->isToMany())
            return true;
        entity = step->relationship->destinationEntity();
    }
    return false;
}

// Walks the path key by key, keeping in `position` the SQL that names the current object. Each
// to-one step nests the previous key inside the next read, so a path a.b.c reads c where Z_PK
// equals a subquery for b, which in turn uses the row's own foreign key for a.
QMResult<Operand> compileScalarKeyPath(State& s, const Expression& path)
{
    const QMResult<Base> base = resolveBase(s, path.operand());
    if (!base)
        return base.error();
    if (base->isNull)
        return Operand::constantValue(QVariant());
    Position position = base->position;
    std::optional<Operand::ToOneStep> toOneStep;
    const QStringList& components = path.keyPathComponents();
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QMResult<Step> step = lookup(s, position.entity, components[i], path);
        if (!step)
            return step.error();
        if (step->attribute) {
            const QString column = attributeValueSQL(s, position, step->attribute);
            // Tested before the one-step case below, so a text length never carries a toOneStep.
            if (lengthFollows(components, i))
                return textLengthOperand(s, column, step->attribute, path);
            if (i + 1 != components.size())
                return afterAttribute(s, components[i], path);
            Operand o = attributeOperand(column, step->attribute);
            // Only an attribute at index 1 lies exactly one step away. At index 2 or later
            // toOneStep would still describe the first step, and a comparison would search the
            // wrong table.
            if (i == 1)
                o.toOneStep = toOneStep;
            return o;
        }
        const RelationshipDescription* r = step->relationship;
        // The left side of a comparison has been sorted by keyPathHasToMany before it gets here; a
        // right side or a lone expression has not.
        if (r->isToMany())
            return s.invalid(QStringLiteral("%1 passes the to-many relationship \"%2\"; compare it with ANY, ALL or "
                                            "NONE, or use @count or SUBQUERY")
                                 .arg(path.format(), r->name()));
        // The base row has an alias, so rowValue returns the plain column, and calling it again
        // below takes no extra alias.
        if (i == 0 && !position.alias.isEmpty())
            toOneStep = Operand::ToOneStep { rowValue(s, position, s.mapping.columnName(r)),
                SchemaMapping::quoted(s.mapping.tableName(r->destinationEntity())) };
        // The empty alias records that the destination's row is not in scope.
        position = Position { QString(), rowValue(s, position, s.mapping.columnName(r)), r->destinationEntity() };
    }
    // The path ended on an object, so its key is the value.
    return objectOperand(position.pk, position.entity, true);
}

// Builds the rows of a path with at least one to-many step. The first such step supplies FROM and
// a WHERE tied to the outer row; later ones are appended as joins. To-one steps add no join and
// only change the key the next step links to.
QMResult<Collection> compileCollectionKeyPath(State& s, const Expression& path)
{
    const QMResult<Base> base = resolveBase(s, path.operand());
    if (!base)
        return base.error();
    if (base->isNull)
        return s.invalid(QStringLiteral("%1 starts at an unbound variable").arg(path.format()));
    Position position = base->position;
    Collection c;
    // Whether a to-many step has been passed.
    bool started = false;
    const QStringList& components = path.keyPathComponents();
    for (qsizetype i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        const QMResult<Step> step = lookup(s, position.entity, components[i], path);
        if (!step)
            return step.error();
        // The attribute of a joined row is read by alias; after a further to-one step it is read
        // through a subquery for each row.
        if (step->attribute) {
            const QString column = attributeValueSQL(s, position, step->attribute);
            if (lengthFollows(components, i)) {
                QMResult<Operand> length = textLengthOperand(s, column, step->attribute, path);
                if (!length)
                    return length.error();
                c.element = *length;
                break;
            }
            if (!last)
                return afterAttribute(s, components[i], path);
            c.element = attributeOperand(column, step->attribute);
            break;
        }
        const RelationshipDescription* r = step->relationship;
        const EntityDescription* destination = r->destinationEntity();
        if (!r->isToMany()) {
            // Ahead of the first to-many step this key ends up in the link condition. If it is
            // NULL the condition matches no row, and the collection is empty.
            position = Position { QString(), rowValue(s, position, s.mapping.columnName(r)), destination };
            if (last)
                c.element = objectOperand(position.pk, destination, true);
            continue;
        }

        // The mapping decides whether members point back with a foreign key or are listed in a
        // join table.
        const SchemaMapping::ToManyStorage storage = s.mapping.toManyStorage(r);
        const QString a = s.newAlias();
        const QString destinationTable = SchemaMapping::quoted(s.mapping.tableName(destination));
        QString restriction = s.mapping.entityRestriction(destination, a);
        if (!restriction.isEmpty())
            restriction = QStringLiteral(" AND ") + restriction;
        if (storage.kind == SchemaMapping::ToManyStorage::InverseForeignKey) {
            // For a first step from t0 this gives FROM T q1 WHERE q1.F = t0.Z_PK. A second one
            // adds JOIN U q2 ON q2.G = q1.Z_PK.
            const QString link
                = QStringLiteral("%1.%2 = %3").arg(a, SchemaMapping::quoted(storage.foreignKeyColumn), position.pk);
            if (!started) {
                c.from = destinationTable + QLatin1Char(' ') + a;
                c.where = link + restriction;
            } else {
                c.from += QStringLiteral(" JOIN %1 %2 ON %3%4").arg(destinationTable, a, link, restriction);
            }
        } else {
            // The join table needs an alias of its own: `link` ties its rows to the source object
            // and `member` ties them to the destination.
            const QString j = s.newAlias();
            const QString joinTable = SchemaMapping::quoted(storage.table);
            const QString link
                = QStringLiteral("%1.%2 = %3").arg(j, SchemaMapping::quoted(storage.sourceColumn), position.pk);
            const QString member
                = QStringLiteral("%1.Z_PK = %2.%3").arg(a, j, SchemaMapping::quoted(storage.memberColumn));
            if (!started) {
                c.from = QStringLiteral("%1 %2 JOIN %3 %4 ON %5").arg(joinTable, j, destinationTable, a, member);
                c.where = link + restriction;
                // Every join row names a member of the destination's table
                // (saves and deletes keep them in step), so when all of that
                // table qualifies the join rows alone list the members.
                if (last && restriction.isEmpty()) {
                    // `link` names only the join table's alias, so it still holds when the
                    // destination is left out.
                    c.linkFrom = joinTable + QLatin1Char(' ') + j;
                    c.linkWhere = link;
                }
            } else {
                c.from += QStringLiteral(" JOIN %1 %2 ON %3 JOIN %4 %5 ON %6%7")
                              .arg(joinTable, j, link, destinationTable, a, member, restriction);
            }
        }
        // Reads `started` before it is set: false at the first to-many step, true from the second
        // on.
        c.nested = started;
        started = true;
        // The element's row is now in scope, so the next key reads its columns directly.
        position = Position { a, a + QStringLiteral(".Z_PK"), destination };
        c.lastAlias = a;
        c.lastEntity = destination;
        if (last) {
            c.element = objectOperand(position.pk, destination, false);
            c.endsInToMany = true;
        }
    }
    // Reached without a to-many step by paths of attributes and to-one steps alone, whose `from`
    // would be empty.
    if (!started)
        return s.invalid(QStringLiteral("%1 is not a collection").arg(path.format()));
    return c;
}

} // namespace platform::sqlcompiler
