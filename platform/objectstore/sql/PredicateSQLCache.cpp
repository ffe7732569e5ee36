// Compiled predicate SQL kept by shape, parameters made again from the new constants.
#include "platform/objectstore/sql/PredicateSQLCache.h"

#include "platform/objectstore/predicate/Expression.h"
#include "platform/objectstore/sql/ValueCodec.h"
#include "platform/objectstore/value/ComparisonRules.h"
#include "platform/objectstore/value/ManagedObjectID.h"
#include "platform/objectstore/value/TextFolding.h"
#include "platform/objectstore/value/Values.h"

#include <optional>
#include <vector>

namespace platform {

namespace {

// Writes a predicate's shape as a key and lists its constants. Every item
// is tagged and every text carries its length, so two shapes never write
// the same key.
class ShapeWriter {
public:
    QByteArray key;
    QVariantList constants; // normalized, in index order
    QHash<const void*, int> indexes;

    // Writes the length before the raw UTF-16 bytes, because those bytes may themselves hold
    // digits, commas or tag letters. Without it the texts "ab","c" and "a","bc" would add the same
    // bytes to the key.
    void text(const QString& value)
    {
        number(value.size());
        key.append(reinterpret_cast<const char*>(value.utf16()), value.size() * qsizetype(sizeof(char16_t)));
    }
    void number(qint64 value)
    {
        key += QByteArray::number(value);
        key += ',';
    }

    void predicate(const Predicate& p)
    {
        key += 'P';
        number(int(p.predicateType()));
        switch (p.predicateType()) {
        case PredicateType::True:
        case PredicateType::False:
            return;
        case PredicateType::And:
        case PredicateType::Or:
            number(p.subpredicates().size());
            // Children are written in list order, so a AND b and b AND a have different keys and
            // are compiled separately.
            for (const Predicate& sub : p.subpredicates())
                predicate(sub);
            return;
        case PredicateType::Not:
            // The count keeps a Not without a child apart from one that has a child. value(0)
            // yields a default Predicate on an empty list, where at(0) would be out of range.
            number(p.subpredicates().size());
            predicate(p.subpredicates().value(0));
            return;
        case PredicateType::Comparison:
            number(int(p.predicateOperatorType()));
            number(int(p.comparisonModifier()));
            number(p.options().toInt());
            expression(p.leftExpression());
            expression(p.rightExpression());
            return;
        }
    }

private:
    void expression(const Expression& e)
    {
        key += 'E';
        number(int(e.expressionType()));
        switch (e.expressionType()) {
        case ExpressionType::ConstantValue:
            constant(e.constantValue());
            return;
        case ExpressionType::KeyPath:
            expression(e.operand());
            number(e.keyPathComponents().size());
            for (const QString& component : e.keyPathComponents())
                text(component);
            return;
        case ExpressionType::EvaluatedObject:
            return;
        case ExpressionType::Variable:
            text(e.variable());
            return;
        case ExpressionType::Subquery:
            expression(e.operand());
            text(e.variable());
            predicate(e.predicate());
            return;
        case ExpressionType::Count:
            expression(e.operand());
            return;
        }
    }

    void constant(const QVariant& raw)
    {
        // A node used twice in the tree is one constant.
        auto found = indexes.constFind(&raw);
        // Constants are told apart by address, not by value. In a == 5 AND b == 5 two separate
        // nodes get indexes 0 and 1, so the kept SQL still fits when the next predicate holds 5
        // and 6.
        if (found == indexes.constEnd()) {
            found = indexes.insert(&raw, int(constants.size()));
            constants.append(normalizedValue(raw));
        }
        // This reference points into the list, so nothing may append to constants while it is in
        // use; valueShape only writes to the key.
        const QVariant& normalized = constants.at(*found);
        number(*found);
        // The value as given decides whether a transformable attribute's
        // constant is transformed.
        number(raw.isValid() ? raw.typeId() : -1);
        valueShape(normalized);
    }

    // Records kinds, types and sizes but no plain value. The lists (1, 2) and (7, 8) of equal
    // types give one key, while (1, 2, 3) gives another because its size is written.
    void valueShape(const QVariant& normalized)
    {
        const ValueKind kind = valueKind(normalized);
        number(int(kind));
        number(normalized.isValid() ? normalized.typeId() : -1);
        if (kind == ValueKind::Object) {
            const auto id = normalized.value<ManagedObjectID>();
            text(id.entityName());
            number(id.isTemporaryID() ? 1 : 0);
        } else if (kind == ValueKind::Collection) {
            const QVariantList members = normalized.toList();
            number(members.size());
            for (const QVariant& member : members)
                valueShape(normalizedValue(member));
        }
    }
};

// Makes one parameter from the new predicate's constants by the recipe kept with the SQL. The
// indexes in source are in range because an equal key implies equally many constants and equal
// collection sizes.
QVariant parameterFor(
    const ParameterSource& source, const QVariantList& constants, std::vector<std::optional<QVariantList>>& memberLists)
{
    QVariant value = constants.at(source.constant);
    if (source.member >= 0) {
        // The collection is converted on the first member asked for and shared by the later ones,
        // so an IN over 100 members converts its list once, not 100 times.
        std::optional<QVariantList>& members = memberLists[size_t(source.constant)];
        if (!members)
            members = value.toList();
        value = normalizedValue(members->at(source.member));
    }
    switch (source.form) {
    case ParameterSource::Form::Stored:
        return storageValueForKind(value);
    case ParameterSource::Form::Folded:
        return storageValueForKind(QVariant(foldText(textOfValue(value), source.options)));
    case ParameterSource::Form::Text:
        return QVariant(textOfValue(value));
    }
    return {};
}

} // namespace

QMResult<CompiledPredicate> PredicateSQLCache::compile(const Predicate& predicate, const EntityDescription* entity)
{
    const PredicateCompiler compiler(m_mapping);
    // The key names the entity only by its name, so an entity that merely shares a name with one
    // of the model must not reach the table. It goes straight to the compiler, as does a null
    // entity.
    if (!entity || m_mapping.model().entityNamed(entity->name()) != entity)
        return compiler.compile(predicate, entity);

    ShapeWriter shape;
    shape.text(entity->name());
    shape.predicate(predicate);

    // The entry is copied out under the lock, since another thread may clear or refill the table
    // as soon as the lock is released.
    std::optional<Kept> kept;
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_kept.constFind(shape.key); found != m_kept.constEnd())
            kept = *found;
    }
    if (kept) {
        // A shape marked as not reusable goes to the plain compile, which spares it the tracking
        // and another insert.
        if (!kept->reusable)
            return compiler.compile(predicate, entity);
        // sources is in parameter order, so the first value appended belongs to ?1, the next to
        // ?2.
        CompiledPredicate out;
        out.sql = kept->sql;
        out.parameters.reserve(kept->sources.size());
        std::vector<std::optional<QVariantList>> memberLists(size_t(shape.constants.size()));
        for (const ParameterSource& source : kept->sources)
            out.parameters.append(parameterFor(source, shape.constants, memberLists));
        m_reuses.fetch_add(1, std::memory_order_relaxed);
        return out;
    }

    // Compiling runs outside the lock, so other threads aren't held up. Two threads that miss the
    // same shape both compile it, and the later insert replaces the earlier entry. An error
    // returns before the insert, so failures are not kept.
    QMResult<TrackedPredicate> tracked = compiler.compileTracked(predicate, entity, shape.indexes);
    if (!tracked)
        return tracked.error();
    {
        std::lock_guard lock(m_mutex);
        // Checked before the insert, so the table never exceeds kMaxShapes: at 512 entries it is
        // emptied and then holds just the new one.
        if (m_kept.size() >= kMaxShapes)
            m_kept.clear();
        m_kept.insert(shape.key, tracked->reusable ? Kept { tracked->compiled.sql, tracked->sources, true } : Kept {});
    }
    // The move must follow the insert above, which still reads the compiled SQL.
    return std::move(tracked->compiled);
}

} // namespace platform
