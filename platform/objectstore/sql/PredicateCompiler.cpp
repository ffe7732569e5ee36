// Compiling a predicate on an entity into a boolean SQL expression with numbered parameters.
#include "platform/objectstore/sql/PredicateCompiler.h"

#include "platform/objectstore/model/ValueTransformer.h"
#include "platform/objectstore/sql/CompilerState.h"
#include "platform/objectstore/sql/ValueCodec.h"
#include "platform/objectstore/value/ComparisonRules.h"
#include "platform/objectstore/model/ModelValidation.h"
#include "platform/objectstore/value/ManagedObjectID.h"
#include "platform/objectstore/value/TextFolding.h"

#include <limits>
#include <optional>

namespace platform {

using namespace sqlcompiler;

namespace {

// SQLite has no separate boolean type; these integers can stand wherever a condition can, also
// under NOT and AND.
const QString kTrue = QStringLiteral("1");
const QString kFalse = QStringLiteral("0");

QString truth(bool value)
{
    return value ? kTrue : kFalse;
}

// Serves the ordering operators. compare writes equality with IS and IS NOT before it gets here,
// because = gives NULL as soon as one side is NULL.
QString sqlOperator(PredicateOperatorType op)
{
    switch (op) {
    case PredicateOperatorType::LessThan:
        return QStringLiteral("<");
    case PredicateOperatorType::LessThanOrEqualTo:
        return QStringLiteral("<=");
    case PredicateOperatorType::GreaterThan:
        return QStringLiteral(">");
    case PredicateOperatorType::GreaterThanOrEqualTo:
        return QStringLiteral(">=");
    default:
        return QStringLiteral("=");
    }
}

// Turns a predicate tree into SQL by recursion. Operands come from `scalar` or
// compileCollectionKeyPath, `compare` and `membership` join them, and aliases, parameters and
// variables live in the one State, so nested subqueries cannot reuse each other's names. Methods
// that call State::bind have a lasting effect: the parameter stays even if the returned SQL is
// thrown away, until `compacted` drops it.
class Compiler {
public:
    explicit Compiler(State& state)
        : s(state)
    {
    }

    // The way in for compileExpression, which wants an operand rather than a condition.
    QMResult<Operand> value(const Expression& e) { return scalar(e); }

    // `negated` tells whether an odd number of NOTs lies above. It flips at each Not and passes
    // unchanged through And and Or. Without a negation a NULL may remain, since a WHERE clause
    // drops such a row just as it drops a false one.
    QMResult<QString> predicate(const Predicate& p, bool negated)
    {
        switch (p.predicateType()) {
        case PredicateType::True:
            return kTrue;
        case PredicateType::False:
            return kFalse;
        case PredicateType::And:
        case PredicateType::Or: {
            const bool isAnd = p.predicateType() == PredicateType::And;
            // An empty And holds for every object and an empty Or for none; the join below would
            // leave bare parentheses.
            if (p.subpredicates().isEmpty())
                return truth(isAnd);
            QStringList parts;
            for (const Predicate& sub : p.subpredicates()) {
                QMResult<QString> part = predicate(sub, negated);
                if (!part)
                    return part.error();
                parts.append(*part);
            }
            return QStringLiteral("(") + parts.join(isAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR "))
                + QStringLiteral(")");
        }
        case PredicateType::Not: {
            // On an empty list value(0) yields a default-constructed predicate instead of reading
            // out of range.
            QMResult<QString> inner = predicate(p.subpredicates().value(0), !negated);
            if (!inner)
                return inner.error();
            return QStringLiteral("NOT (") + *inner + QStringLiteral(")");
        }
        case PredicateType::Comparison:
            return comparison(p, negated);
        }
        return kFalse;
    }

private:
    // `negated`: the result is negated further up, so it must never be NULL
    // (NOT NULL is NULL, where the two-valued rule wants true).
    QMResult<QString> comparison(const Predicate& p, bool negated)
    {
        const Expression& left = p.leftExpression();
        const PredicateOperatorType op = p.predicateOperatorType();
        const ComparisonModifier modifier = p.comparisonModifier();

        // The right side is compiled first and only as a scalar, so a to-many path there is an
        // error. Its parameters may get lower numbers than the left side's although they stand
        // later in the SQL; `compacted` puts them in order.
        QMResult<Operand> right = scalar(p.rightExpression());
        if (!right)
            return right.error();

        bool leftIsCollection = false;
        // Only a key path can be a collection; a count or a constant goes straight to the scalar
        // branch.
        if (left.expressionType() == ExpressionType::KeyPath) {
            QMResult<bool> toMany = keyPathHasToMany(s, left);
            if (!toMany)
                return toMany.error();
            leftIsCollection = *toMany;
        }
        if (!leftIsCollection) {
            QMResult<Operand> l = scalar(left);
            if (!l)
                return l.error();
            // NONE over a single value is its negation, hence the flipped flag for the inner
            // comparison. ANY and ALL over a single value are the plain comparison.
            if (modifier == ComparisonModifier::None) {
                QMResult<QString> inner = compare(*l, op, *right, p.options(), !negated);
                if (!inner)
                    return inner.error();
                return QStringLiteral("NOT (") + *inner + QStringLiteral(")");
            }
            return compare(*l, op, *right, p.options(), negated);
        }

        // With several elements and no modifier there is no single truth value to give.
        if (modifier == ComparisonModifier::Direct)
            return s.invalid(QStringLiteral("%1 is a collection; compare it with ANY, ALL or NONE").arg(left.format()));
        QMResult<Collection> collection = compileCollectionKeyPath(s, left);
        if (!collection)
            return collection.error();
        const bool all = modifier == ComparisonModifier::All;
        // Only ALL negates the condition itself. Take ALL x > 3 with an element whose x is NULL:
        // the condition becomes COALESCE(x > ?1, 0), which is 0, so NOT makes it 1, the row counts
        // as a counterexample and ALL is false. Left as NULL, the row would be skipped and ALL
        // would be true.
        QMResult<QString> condition = compare(collection->element, op, *right, p.options(), all);
        if (!condition)
            return condition.error();
        const QString rows = QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(collection->from, collection->where);
        // For an empty collection ANY is false, while NONE and ALL are true. ALL is written as "no
        // element fails the condition".
        switch (modifier) {
        case ComparisonModifier::Any:
            return QStringLiteral("EXISTS (%1 AND (%2))").arg(rows, *condition);
        case ComparisonModifier::None:
            return QStringLiteral("NOT EXISTS (%1 AND (%2))").arg(rows, *condition);
        default:
            return QStringLiteral("NOT EXISTS (%1 AND NOT (%2))").arg(rows, *condition);
        }
    }

    // Compiles an expression that stands for one value. Constants are not bound here, because
    // `compare` may still transform, fold or decide them.
    QMResult<Operand> scalar(const Expression& e)
    {
        switch (e.expressionType()) {
        case ExpressionType::ConstantValue: {
            Operand o = Operand::constantValue(e.constantValue());
            // constantIndexOf searches by address, so it must be given the expression's own value;
            // o.raw is a copy at another address and would not be found.
            o.constantIndex = s.constantIndexOf(e.constantValue());
            return o;
        }
        case ExpressionType::EvaluatedObject:
            return objectRow(s.self);
        case ExpressionType::Variable:
            if (const auto it = s.variables.constFind(e.variable()); it != s.variables.constEnd())
                return objectRow(*it);
            return Operand::constantValue(QVariant()); // free variables are null
        case ExpressionType::KeyPath:
            return compileScalarKeyPath(s, e);
        case ExpressionType::Count:
            return count(e.operand());
        case ExpressionType::Subquery:
            return s.invalid(QStringLiteral("%1 can only be counted (append @count)").arg(e.format()));
        }
        return s.invalid(QStringLiteral("unsupported expression %1").arg(e.format()));
    }

    // An object whose row is in scope. Its key cannot be NULL, so comparisons with it need no
    // COALESCE for its sake.
    static Operand objectRow(const ObjectRef& ref)
    {
        Operand o;
        o.sql = ref.alias + QStringLiteral(".Z_PK");
        o.kind = ValueKind::Object;
        o.objectEntity = ref.entity;
        o.nullable = false;
        return o;
    }

    // Compiles @count over a to-many path, or over a SUBQUERY, whose operand is that path and
    // whose predicate filters its elements.
    QMResult<Operand> count(const Expression& counted)
    {
        const bool isSubquery = counted.expressionType() == ExpressionType::Subquery;
        const Expression path = isSubquery ? counted.operand() : counted;
        if (path.expressionType() != ExpressionType::KeyPath)
            return s.invalid(QStringLiteral("%1.@count needs a to-many key path").arg(counted.format()));
        QMResult<Collection> c = compileCollectionKeyPath(s, path);
        if (!c)
            return c.error();
        // A path ending in an attribute or a to-one step lists values rather than the members of a
        // relationship.
        if (!c->endsInToMany)
            return s.invalid(QStringLiteral("%1 does not end in a to-many relationship").arg(path.format()));
        QString where = c->where;
        if (isSubquery) {
            // The variable is bound only after the path is compiled, so a path starting at a
            // variable of the same name still means the outer one.
            const QString name = counted.variable();
            const auto previous = s.variables.constFind(name);
            // An outer subquery may use the same name. Its binding is copied before the insert,
            // which overwrites the entry, and is put back afterwards.
            const std::optional<ObjectRef> saved
                = previous != s.variables.constEnd() ? std::optional<ObjectRef>(*previous) : std::nullopt;
            s.variables.insert(name, ObjectRef { c->lastAlias, c->lastEntity });
            // The predicate becomes one more WHERE condition, where NULL excludes the element as
            // false does, so no negation is passed. The binding is restored before the error
            // check, so both outcomes leave the variables as they were.
            QMResult<QString> inner = predicate(counted.predicate(), false);
            if (saved)
                s.variables.insert(name, *saved);
            else
                s.variables.remove(name);
            if (!inner)
                return inner.error();
            where += QStringLiteral(" AND (") + *inner + QStringLiteral(")");
        }
        Operand o;
        // A subquery cannot take this shortcut: its predicate refers to the element's alias, which
        // the join table alone does not provide.
        if (!isSubquery && !c->linkFrom.isEmpty()) {
            o.sql = QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2)").arg(c->linkFrom, c->linkWhere);
            o.kind = ValueKind::Number;
            o.nullable = false;
            return o;
        }
        // With two to-many steps, an object reached through two intermediate objects fills two
        // rows, and DISTINCT counts it once. A single step uses COUNT(*).
        o.sql = QStringLiteral("(SELECT COUNT(%1) FROM %2 WHERE %3)")
                    .arg(c->nested ? QStringLiteral("DISTINCT ") + c->lastAlias + QStringLiteral(".Z_PK")
                                   : QStringLiteral("*"),
                        c->from, where);
        o.kind = ValueKind::Number;
        // COUNT gives 0 for no rows, never NULL.
        o.nullable = false;
        return o;
    }

    // The constant in the form a transformable attribute stores.
    // With `members`, each member of a collection (the right side of IN).
    QMStatus transformConstant(Operand& constant, const AttributeDescription* attribute, bool members)
    {
        // Does nothing unless a non-null constant meets a transformable attribute, so `compare`
        // can call it for both sides without checking first.
        if (!constant.isConstant || !attribute || attribute->attributeType() != AttributeType::Transformable
            || !constant.raw.isValid())
            return {};
        const auto transformer = ValueTransformer::valueTransformerForName(attribute->valueTransformerName());
        if (!transformer)
            return s.invalid(QStringLiteral("no value transformer named \"%1\" is registered")
                                 .arg(attribute->valueTransformerName()));
        // A null member passes through unchanged, so that IN can still match a missing value.
        auto transform = [&](const QVariant& v) -> QMResult<QVariant> {
            if (!v.isValid())
                return v;
            QMResult<QByteArray> bytes = transformer->transformedValue(v);
            if (!bytes)
                return s.invalid(QStringLiteral("cannot transform %1 for \"%2\": %3")
                                     .arg(describeValue(v), attribute->name(), bytes.error().localizedDescription()));
            return QVariant(*bytes);
        };
        if (members) {
            // Left as it is for `membership` to reject with its own message.
            if (constant.kind != ValueKind::Collection)
                return {};
            QVariantList transformed;
            for (const QVariant& m : constant.raw.toList()) {
                QMResult<QVariant> t = transform(m);
                if (!t)
                    return t.error();
                transformed.append(*t);
            }
            // The new operand has no constant index: what gets bound is the transformer's output,
            // not a constant of the predicate, so a tracked compile does not offer its SQL for
            // reuse.
            constant = Operand::constantValue(transformed);
        } else {
            // The transformer is given the value as the predicate holds it, not the canonical
            // form.
            QMResult<QVariant> t = transform(constant.raw);
            if (!t)
                return t.error();
            constant = Operand::constantValue(*t);
        }
        return {};
    }

    // The root entity an object operand's primary key lives under; null when
    // it can never name a stored row.
    const EntityDescription* objectRoot(const Operand& o) const
    {
        if (!o.isConstant)
            return o.objectEntity ? o.objectEntity->rootEntity() : nullptr;
        const auto id = o.constant.value<ManagedObjectID>();
        // A temporary ID belongs to an object without a stored row, so no key in the table can
        // equal it.
        if (id.isTemporaryID())
            return nullptr;
        const EntityDescription* entity = s.mapping.model().entityNamed(id.entityName());
        return entity ? entity->rootEntity() : nullptr;
    }

    // Whether the two values can be equal or ordered at all. Object keys are compared as bare
    // numbers, and key 5 under one root entity is a different object from key 5 under another, so
    // the roots must match as well.
    bool compatible(const Operand& a, const Operand& b) const
    {
        if (!kindsAreComparable(a.kind, b.kind))
            return false;
        if (a.kind != ValueKind::Object)
            return true;
        const EntityDescription* ra = objectRoot(a);
        // The test of `ra` keeps two unknown roots from counting as the same one.
        return ra && ra == objectRoot(b);
    }

    // Records which constant, which member of it and which conversion led to a bound value.
    // Without a known index the source stays empty.
    static ParameterSource sourceOf(const Operand& o, ParameterSource::Form form, ComparisonOptions options = {})
    {
        if (o.constantIndex < 0)
            return {};
        return ParameterSource { o.constantIndex, o.memberIndex, form, options };
    }

    // Gives an operand as SQL and binds it when it is a constant, so each call for a constant adds
    // a parameter.
    QString sqlFor(const Operand& o, bool fold, ComparisonOptions options)
    {
        if (o.isConstant) {
            // A constant is folded once here, while a column is folded per row by qm_fold; both
            // take the same options, so the two results can be compared directly.
            const QVariant value = fold ? QVariant(foldText(textOfValue(o.constant), options)) : o.constant;
            return s.bind(storageValueForKind(value),
                fold ? sourceOf(o, ParameterSource::Form::Folded, options)
                     : sourceOf(o, ParameterSource::Form::Stored));
        }
        if (fold)
            return QStringLiteral("qm_fold(%1, %2)").arg(o.sql).arg(options.toInt());
        return o.sql;
    }

    // `path.attribute == constant` (or !=) through one to-one step, as the
    // destinations matching it selected once: a long list's rows then each
    // look their key up among them rather than run a look-up of their own.
    // The unary plus keeps the plan a scan in the list's order, as with the
    // per-row look-up. A row without a destination, or whose key names no
    // row, matches no destination either way (never null, so a negation
    // selects it, as before). None when neither side has that form.
    std::optional<QString> equalityThroughToOneStep(
        const Operand& l, PredicateOperatorType op, const Operand& r, bool fold, ComparisonOptions options)
    {
        // Folded and ordering comparisons keep the per-row form that `compare` builds.
        if (fold || (op != PredicateOperatorType::EqualTo && op != PredicateOperatorType::NotEqualTo))
            return std::nullopt;
        // toOneStep is set only on SQL operands, so at most one of the two sides can supply the
        // step.
        const bool leftStep = l.toOneStep && r.isConstant;
        if (!leftStep && !(r.toOneStep && l.isConstant))
            return std::nullopt;
        const Operand& read = leftStep ? l : r;
        const Operand& constant = leftStep ? r : l;
        const QString a = s.newAlias();
        // The column is read under a new alias instead of through read.sql, which is a subquery
        // tied to the outer row. toOneStep is set only together with `attribute`, so that pointer
        // is valid here.
        const QString value = a + QLatin1Char('.') + SchemaMapping::quoted(s.mapping.columnName(read.attribute));
        const QString compared = read.attribute->storesCompressed() ? QStringLiteral("qm_text(%1)").arg(value) : value;
        // Quoting aside, a row t0 gives COALESCE(+t0.F IN (SELECT q2.Z_PK FROM T q2 WHERE q2.C IS
        // ?1), 0). When t0.F is NULL and the list is not empty, IN gives NULL, which COALESCE
        // turns into 0.
        const QString member = QStringLiteral("COALESCE(+%1 IN (SELECT %2.Z_PK FROM %3 %2 WHERE %4 IS %5), 0)")
                                   .arg(read.toOneStep->foreignKey, a, read.toOneStep->table, compared,
                                       sqlFor(constant, false, options));
        return op == PredicateOperatorType::EqualTo ? member : QStringLiteral("NOT ") + member;
    }

    // Takes its operands by value because transformConstant may replace them. The order of the
    // cases matters: each relies on the earlier ones having returned.
    QMResult<QString> compare(Operand l, PredicateOperatorType op, Operand r, ComparisonOptions options, bool negated)
    {
        // Transforming comes first, so that every later step sees the bytes the attribute stores.
        if (QMStatus t = transformConstant(r, l.attribute, op == PredicateOperatorType::In); !t)
            return t.error();
        if (QMStatus t = transformConstant(l, r.attribute, false); !t)
            return t.error();

        // IN has its own rules for null and for constants, so it leaves before the general cases.
        if (op == PredicateOperatorType::In)
            return membership(l, r, options, negated);
        // Decided now with the in-memory rules. The result is a fixed 1 or 0, so the SQL holds for
        // these values alone.
        if (l.isConstant && r.isConstant) {
            s.dependsOnConstantValues();
            return truth(evaluateComparison(op, options, l.constant, r.constant));
        }

        const bool leftNull = l.isConstant && l.kind == ValueKind::Null;
        const bool rightNull = r.isConstant && r.kind == ValueKind::Null;
        if (leftNull || rightNull) {
            // The other side is SQL, as two constants were settled above. Null equals only null,
            // and no other operator holds for it. Taking nulls out here also matters to
            // equalityThroughToOneStep: a row without a destination has to match == null, which
            // that form would deny.
            const Operand& other = leftNull ? r : l;
            if (op == PredicateOperatorType::EqualTo)
                return other.sql + QStringLiteral(" IS NULL");
            if (op == PredicateOperatorType::NotEqualTo)
                return other.sql + QStringLiteral(" IS NOT NULL");
            return kFalse;
        }

        if (isTextOperator(op)) {
            // A text operator on a number or an object is false rather than an error.
            if (!kindIsTextual(l.kind) || !kindIsTextual(r.kind))
                return kFalse;
            auto text = [&](const Operand& o) {
                return o.isConstant
                    ? s.bind(QVariant(textOfValue(o.constant)), sourceOf(o, ParameterSource::Form::Text))
                    : o.sql;
            };
            // C++ does not fix which `text` call runs first. Either order works, because each
            // placeholder carries the number of its own value.
            return QStringLiteral("qm_match(%1, %2, %3, %4)")
                .arg(static_cast<int>(op))
                .arg(options.toInt())
                .arg(text(l), text(r));
        }

        // Values that cannot be compared are equal only if both are NULL. A constant here is known
        // not to be null, so with one the answer is fixed: == is 0 and != is 1 for every row, for
        // example against a temporary ID.
        if (!compatible(l, r)) {
            const bool bothSQL = !l.isConstant && !r.isConstant;
            if (op == PredicateOperatorType::EqualTo)
                return bothSQL ? QStringLiteral("(%1 IS NULL AND %2 IS NULL)").arg(l.sql, r.sql) : kFalse;
            if (op == PredicateOperatorType::NotEqualTo)
                return bothSQL ? QStringLiteral("(%1 IS NOT NULL OR %2 IS NOT NULL)").arg(l.sql, r.sql) : kTrue;
            return kFalse;
        }
        // Kinds without an order make <, <=, > and >= false.
        if (isOrderingOperator(op) && !kindIsOrderable(l.kind))
            return kFalse;

        // Without options, or for other kinds, values are compared exactly as stored.
        const bool fold = kindIsTextual(l.kind) && options;
        // Tried before the sqlFor calls below, which would bind the constant a second time.
        if (std::optional<QString> once = equalityThroughToOneStep(l, op, r, fold, options))
            return *once;
        const QString ls = sqlFor(l, fold, options);
        const QString rs = sqlFor(r, fold, options);
        // IS treats NULL as a value: NULL IS NULL is 1 and NULL IS ?1 with a text bound is 0.
        // Neither it nor IS NOT ever yields NULL, so no COALESCE is needed.
        if (op == PredicateOperatorType::EqualTo)
            return ls + QStringLiteral(" IS ") + rs;
        if (op == PredicateOperatorType::NotEqualTo)
            return ls + QStringLiteral(" IS NOT ") + rs;
        const QString expression = QStringLiteral("%1 %2 %3").arg(ls, sqlOperator(op), rs);
        // For a row whose N is NULL, NOT (t0.N > ?1) would be NULL and drop the row. With COALESCE
        // the inner part is 0, and the negation selects it.
        if (negated && (l.nullable || r.nullable))
            return QStringLiteral("COALESCE(%1, 0)").arg(expression);
        return expression;
    }

    // `l` among the members of the JSON array `json` (`listed` of them), read
    // back by json_each; a null member and a negation's nulls as the listed
    // form has them.
    QString jsonMembership(const Operand& l, const QByteArray& json, qsizetype listed, bool hasNull, bool negated)
    {
        const QString isNull = l.sql + QStringLiteral(" IS NULL");
        // Nothing usable was listed: either all members were null or they could not be compared
        // with `l`.
        if (listed == 0)
            return hasNull ? isNull : kFalse;
        // The array is bound without a source, as it is no single constant of the predicate, so a
        // tracked compile will not offer this SQL for reuse.
        QString expression = QStringLiteral("%1 IN (SELECT value FROM json_each(%2))")
                                 .arg(l.sql, s.bind(QVariant(QString::fromUtf8(json))));
        // NULL IN a list that is not empty is NULL. Null members are kept out of the array,
        // because a NULL inside it would turn every miss into NULL as well.
        if (negated && l.nullable)
            expression = QStringLiteral("COALESCE(%1, 0)").arg(expression);
        return hasNull ? QStringLiteral("(%1 OR %2)").arg(expression, isNull) : expression;
    }

    // A long list of whole numbers (object keys above all) as one JSON
    // array parameter read back by json_each: SQLite's cost of numbered
    // placeholders grows with the square of their count, and a list of a
    // journal's entries can hold hundreds of thousands. A null member
    // matches a null value, as in the listed form; none when the list is
    // short or holds anything else, which the listed form then takes.
    std::optional<QString> integerList(const Operand& l, const QVariantList& members, bool negated)
    {
        // A list of 64 still takes the listed form; 65 is the first length to become JSON.
        constexpr qsizetype kShortList = 64;
        if (members.size() <= kShortList)
            return std::nullopt;
        QByteArray json;
        // A rough guess at the final size that saves repeated growth; longer numbers still fit, as
        // the array grows when needed.
        json.reserve(members.size() * 8);
        json += '[';
        qsizetype listed = 0;
        bool hasNull = false;
        for (const QVariant& value : members) {
            const Operand member = Operand::constantValue(value);
            if (member.kind == ValueKind::Null) {
                hasNull = true;
                continue;
            }
            // One unsuitable member gives up the whole list. Nothing has been bound yet, so the
            // caller can start over with another form.
            if (member.kind != ValueKind::Number && member.kind != ValueKind::Object)
                return std::nullopt;
            const QVariant stored = storageValueForKind(member.constant);
            // The type is checked after conversion to the storage form, as that is what the column
            // is compared with.
            switch (stored.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UInt:
            case QMetaType::UShort:
            case QMetaType::UChar:
                break;
            case QMetaType::ULongLong:
                // toLongLong below is signed, so 9223372036854775807 is the largest value that can
                // pass; a larger one goes to the listed form.
                if (stored.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                    return std::nullopt;
                break;
            default:
                return std::nullopt; // doubles keep their exact comparison rules
            }
            // An object under another root entity can never match, and its bare key number could
            // hit a wrong row if it were listed.
            if (!compatible(l, member))
                continue;
            // The comma goes before every entry but the first. Members 4, null, 7 end as [4,7]
            // with `listed` 2 and hasNull true.
            if (listed++)
                json += ',';
            json += QByteArray::number(stored.toLongLong());
        }
        json += ']';
        return jsonMembership(l, json, listed, hasNull, negated);
    }

    // A long list of texts compared as stored (identifiers above all) the
    // same way, for a text attribute: a search's matches can run to tens
    // of thousands of identifiers.
    std::optional<QString> textList(const Operand& l, const QVariantList& members, bool negated)
    {
        constexpr qsizetype kShortList = 64;
        // Only a string operand qualifies, so `compatible` need not be asked for each member as
        // integerList does.
        if (members.size() <= kShortList || l.kind != ValueKind::String)
            return std::nullopt;
        QByteArray json;
        json.reserve(members.size() * 40);
        json += '[';
        qsizetype listed = 0;
        bool hasNull = false;
        for (const QVariant& value : members) {
            const Operand member = Operand::constantValue(value);
            if (member.kind == ValueKind::Null) {
                hasNull = true;
                continue;
            }
            // A member of another kind sends the whole list to the listed form, which drops the
            // ones that cannot match.
            if (member.kind != ValueKind::String)
                return std::nullopt;
            const QVariant stored = storageValueForKind(member.constant);
            // What UTF-8 cannot carry as it is bound stays with the listed form.
            if (stored.typeId() != QMetaType::QString || !stored.toString().isValidUtf16())
                return std::nullopt;
            if (listed++)
                json += ',';
            appendJSONString(json, stored.toString().toUtf8());
        }
        json += ']';
        return jsonMembership(l, json, listed, hasNull, negated);
    }

    // `utf8` as a JSON string: quotes, backslashes and control characters
    // escaped, the rest as it is.
    static void appendJSONString(QByteArray& json, const QByteArray& utf8)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        json += '"';
        for (const char c : utf8) {
            // Where char is signed, the bytes of non-ASCII characters are negative and would pass
            // for control characters below; the cast prevents that.
            const auto byte = static_cast<unsigned char>(c);
            if (byte == '"' || byte == '\\') {
                json += '\\';
                json += c;
            } else if (byte < 0x20) {
                json += "\\u00";
                json += kHex[byte >> 4];
                json += kHex[byte & 0xF];
            } else {
                json += c;
            }
        }
        json += '"';
    }

    // Compiles IN. The right side must be a constant because the shape of the SQL depends on its
    // members.
    QMResult<QString> membership(const Operand& l, const Operand& r, ComparisonOptions options, bool negated)
    {
        if (!r.isConstant)
            return s.invalid(QStringLiteral("IN needs a constant collection on its right side"));
        // Nothing is a member of a null collection. This gives a plain 0, so a negation selects
        // every row.
        if (r.kind == ValueKind::Null)
            return kFalse;
        if (r.kind != ValueKind::Collection)
            return s.invalid(
                QStringLiteral("IN needs a collection on its right side, not %1").arg(describeValue(r.constant)));
        if (l.isConstant) {
            s.dependsOnConstantValues();
            return truth(evaluateComparison(PredicateOperatorType::In, options, l.constant, r.constant));
        }

        const bool fold = kindIsTextual(l.kind) && options;
        // The JSON forms compare values as stored, so a folded comparison always uses
        // placeholders, whose members sqlFor folds one by one.
        if (!fold) {
            if (const std::optional<QString> list = integerList(l, r.constant.toList(), negated))
                return *list;
            if (const std::optional<QString> list = textList(l, r.constant.toList(), negated))
                return *list;
        }
        QStringList placeholders;
        bool hasNull = false;
        const QVariantList members = r.constant.toList();
        for (qsizetype index = 0; index < members.size(); ++index) {
            Operand member = Operand::constantValue(members.at(index));
            // Each member is a new operand, so it has to be told which constant it belongs to and
            // its place there. The index counts null members too.
            if (r.constantIndex >= 0) {
                member.constantIndex = r.constantIndex;
                member.memberIndex = int(index);
            }
            // SQL's IN never matches NULL with NULL, so a null member becomes an IS NULL test of
            // its own.
            if (member.kind == ValueKind::Null) {
                hasNull = true;
                continue;
            }
            // A member that cannot be compared is left out instead of raising an error.
            if (compatible(l, member))
                placeholders.append(sqlFor(member, fold, options));
        }
        QStringList parts;
        if (!placeholders.isEmpty()) {
            // For the members 1, null, 3 the result is (t0.N IN (?1, ?2) OR t0.N IS NULL).
            QString expression = sqlFor(l, fold, options) + QStringLiteral(" IN (")
                + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
            if (negated && l.nullable)
                expression = QStringLiteral("COALESCE(%1, 0)").arg(expression);
            parts.append(expression);
        }
        if (hasNull)
            parts.append(l.sql + QStringLiteral(" IS NULL"));
        // An empty collection, or one in which no member could match, selects nothing.
        if (parts.isEmpty())
            return kFalse;
        if (parts.size() == 1)
            return parts.first();
        return QStringLiteral("(") + parts.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    }

    // Not owned: the State has to outlive the compiler, and its parameters are read after the
    // compile.
    State& s;
};

// Renumbers the ?N placeholders in order of first use and drops parameters
// no longer referenced (a branch decided at compile time may have bound
// constants it then discarded). The SQL holds no string literals, so every
// '?' is a placeholder.
CompiledPredicate compacted(const QString& sql, const QVariantList& parameters, int first, QList<int>* kept = nullptr)
{
    // With first = 1, the SQL "?3 … ?1 … ?3" and the values a, b, c, the result is "?1 … ?2 … ?1"
    // with the values c, a, and `kept` holds 2, 0. The value b is dropped.
    CompiledPredicate out;
    QHash<int, int> renumbered;
    out.sql.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql.at(i) != QLatin1Char('?')) {
            out.sql += sql.at(i);
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && sql.at(end).isDigit())
            ++end;
        const int number = sql.mid(i + 1, end - i - 1).toInt();
        auto it = renumbered.find(number);
        if (it == renumbered.end()) {
            // The new number is taken from the size before the append, so it matches the position
            // the value gets on the next line.
            it = renumbered.insert(number, first + static_cast<int>(out.parameters.size()));
            // State::bind gave the value at index i the number first + i; this reverses it and
            // needs the same `first`.
            out.parameters.append(parameters.at(number - first));
            if (kept)
                kept->append(number - first);
        }
        out.sql += QLatin1Char('?') + QString::number(*it);
        // The loop's own increment then moves on to the character after the digits.
        i = end - 1;
    }
    return out;
}

} // namespace

// Compiles a condition on the rows the caller's query has under `alias`. Numbering starts at
// firstParameter, so the caller can keep lower numbers for its own values: with 3, two constants
// become ?3 and ?4.
QMResult<CompiledPredicate> PredicateCompiler::compile(
    const Predicate& predicate, const EntityDescription* entity, const QString& alias, int firstParameter) const
{
    // Compares pointers, so an entity of the same name from a different model is refused.
    if (!entity || m_mapping.model().entityNamed(entity->name()) != entity)
        return objectStoreError(
            PredicateInvalidError, QStringLiteral("the entity to compile a predicate for is not part of the model"));
    // The alias goes into the SQL unquoted, so only a plain identifier is accepted. SQLite numbers
    // parameters from 1.
    if (!isASCIIIdentifier(alias) || firstParameter < 1)
        return objectStoreError(PredicateInvalidError,
            QStringLiteral("\"%1\" is not a table alias, or %2 not a parameter number").arg(alias).arg(firstParameter));
    State state(m_mapping, firstParameter);
    state.self = ObjectRef { alias, entity };
    Compiler compiler(state);
    // Starts without a negation: at the top a NULL result leaves the row out just as 0 does.
    QMResult<QString> sql = compiler.predicate(predicate, false);
    if (!sql)
        return sql.error();
    return compacted(*sql, state.parameters, firstParameter);
}

// Like compile, but also reports where each parameter came from. The keys of constantIndexes are
// addresses inside `predicate`, so it must be the very object the indexes were made for, not a
// copy.
QMResult<TrackedPredicate> PredicateCompiler::compileTracked(
    const Predicate& predicate, const EntityDescription* entity, const QHash<const void*, int>& constantIndexes) const
{
    // Alias and first parameter number are fixed, so neither makes the SQL differ from one compile
    // to the next.
    const QString alias = QStringLiteral("t0");
    if (!entity || m_mapping.model().entityNamed(entity->name()) != entity)
        return objectStoreError(
            PredicateInvalidError, QStringLiteral("the entity to compile a predicate for is not part of the model"));
    State state(m_mapping, 1);
    state.self = ObjectRef { alias, entity };
    state.constantIndexes = &constantIndexes;
    Compiler compiler(state);
    QMResult<QString> sql = compiler.predicate(predicate, false);
    if (!sql)
        return sql.error();
    TrackedPredicate out;
    QList<int> kept;
    out.compiled = compacted(*sql, state.parameters, 1, &kept);
    // Cleared when a constant decided the SQL's shape or a bound value could not be traced, even
    // if `compacted` later dropped that value. The sources then stay empty.
    out.reusable = state.reusable;
    if (out.reusable) {
        // While tracking, bind fills `sources` in step with the parameters, so the old positions
        // in `kept` pick the source of each remaining one: sources[i] describes
        // compiled.parameters[i].
        for (int index : kept)
            out.sources.append(state.sources.at(index));
    }
    return out;
}

// Compiles a single value instead of a condition, and tells the caller which attribute or entity
// it stands for.
QMResult<CompiledExpression> PredicateCompiler::compileExpression(
    const Expression& expression, const EntityDescription* entity, const QString& alias, int firstParameter) const
{
    // Validates the entity and alias the same way compile() does.
    if (QMResult<CompiledPredicate> check = compile(Predicate::truePredicate(), entity, alias, firstParameter); !check)
        return check.error();
    State state(m_mapping, firstParameter);
    state.self = ObjectRef { alias, entity };
    Compiler compiler(state);
    QMResult<Operand> operand = compiler.value(expression);
    if (!operand)
        return operand.error();
    // Empty for a constant, which `scalar` leaves unbound; the value is bound here in its storage
    // form.
    QString sql = operand->sql;
    if (operand->isConstant)
        sql = state.bind(storageValueForKind(operand->constant));
    const CompiledPredicate compactedSQL = compacted(sql, state.parameters, firstParameter);
    CompiledExpression out;
    out.sql = compactedSQL.sql;
    out.parameters = compactedSQL.parameters;
    // Null for constants, counts and text lengths, which are not the stored value of an attribute.
    out.attribute = operand->isConstant ? nullptr : operand->attribute;
    out.objectEntity = operand->isConstant ? nullptr : operand->objectEntity;
    return out;
}

} // namespace platform
