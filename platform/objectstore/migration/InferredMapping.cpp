// Inferring the lightweight mapping between two model versions down to their tables and columns, or
// naming why it cannot.
#include "platform/objectstore/migration/InferredMapping.h"

#include "platform/objectstore/migration/MigrationErrors.h"
#include "platform/objectstore/sql/ValueCodec.h"

#include <limits>

namespace platform {

namespace {

using Conversion = InferredMapping::ColumnFill::Conversion;

// The types convert() lets an attribute change between. Boolean counts as one, so Integer64 to
// Boolean can be inferred, while a change to or from a type outside this set is refused.
bool isNumeric(AttributeType type)
{
    return isIntegerAttributeType(type) || type == AttributeType::Double || type == AttributeType::Float
        || type == AttributeType::Boolean;
}

// Reals are tested apart from integerRank(), which has no rank of their own for them. Changing one
// to an integer type needs a cast, and a range check as well when the new type is Integer16 or
// Integer32.
bool isReal(AttributeType type)
{
    return type == AttributeType::Double || type == AttributeType::Float;
}

// The width rank of integer-like types; Boolean is the narrowest.
int integerRank(AttributeType type)
{
    switch (type) {
    case AttributeType::Boolean:
        return 0;
    case AttributeType::Integer16:
        return 1;
    case AttributeType::Integer32:
        return 2;
    // Integer64 lands here, and so would a type that is no integer. Callers therefore ask isReal()
    // before they rely on the rank.
    default:
        return 3;
    }
}

// Builds one InferredMapping from two models. It reads no store: what depends on the stored values
// is written down as a Check, to be tested after the rows are copied.
class Inference {
public:
    Inference(const ManagedObjectModel& source, const ManagedObjectModel& destination)
        : m_sourceMapping(source)
        , m_destinationMapping(destination)
    {
        // The result carries both models because the migration builds its own table layouts from
        // them.
        m_result.sourceModel = source;
        m_result.destinationModel = destination;
    }

    // Goes through the destination's entities twice, first for rows, then for join tables and key
    // counters. A source entity with no destination of the same name gets no row copy, so its
    // objects are left behind in the old tables. The first change that cannot be inferred ends the
    // run, and the partly filled result is not returned.
    QMResult<InferredMapping> run()
    {
        const ManagedObjectModel& destination = m_destinationMapping.model();
        for (const EntityDescription* d : destination.entities()) {
            const EntityDescription* s = sourceFor(d);
            // An entity the source does not have is new: nothing is copied for it, so it starts
            // without objects.
            if (!s)
                continue;
            // This runs before the abstract tests, so an abstract entity that changes trees is
            // refused too.
            if (QMStatus st = checkSameTree(s, d); !st)
                return st.error();
            if (d->isAbstract() && !s->isAbstract())
                return inferenceError(
                    QStringLiteral("The concrete entity %1 cannot become abstract.").arg(d->name()), d->name());
            // An entity that was abstract and is now concrete passes without a row copy, since it
            // had no objects of its own to bring along.
            if (!d->isAbstract() && !s->isAbstract()) {
                QMStatus st = addRowCopy(s, d);
                if (!st)
                    return st.error();
            }
        }
        for (const EntityDescription* d : destination.entities()) {
            // Only the relationships an entity declares itself are taken, so an inherited one is
            // not copied again for its sub-entities.
            for (const RelationshipDescription& r : d->ownRelationships()) {
                if (r.isToMany()) {
                    if (QMStatus st = addLinkCopy(&r); !st)
                        return st.error();
                }
            }
            // Keys are counted per tree, so only root entities continue a counter. A new root gets
            // no entry here, and its counter then comes from the rows in its table.
            if (!d->superentity()) {
                if (const EntityDescription* s = sourceFor(d))
                    m_result.keyCounters.insert(d->name(), s->name());
            }
        }
        return m_result;
    }

private:
    const EntityDescription* sourceFor(const EntityDescription* destination) const
    {
        // Entities are matched by name alone. A renamed entity therefore looks like one that was
        // removed and another that was added.
        return m_sourceMapping.model().entityNamed(destination->name());
    }

    // Compares only the roots, so an entity may get another parent within its tree. If A was a
    // root and now sits under a new entity B, the destination root is B, the source has no B, and
    // null differs from A, so the change is refused.
    QMStatus checkSameTree(const EntityDescription* s, const EntityDescription* d) const
    {
        const EntityDescription* destinationRoot = d->rootEntity();
        const EntityDescription* sourceRoot = s->rootEntity();
        // Comparing pointers is enough, as both sides come from the model held by m_sourceMapping.
        if (sourceFor(destinationRoot) == sourceRoot)
            return {};
        QMError error = inferenceError(QStringLiteral("The objects of %1 would move from the tree of %2 into the "
                                                      "tree of %3; this needs an explicit mapping.")
                                           .arg(d->name(), sourceRoot->name(), destinationRoot->name()),
            d->name());
        error.userInfo().insert(DestinationRootEntityKey, destinationRoot->name());
        error.userInfo().insert(SourceRootEntityKey, sourceRoot->name());
        return error;
    }

    // A property's identity across versions: its renaming identifier, else
    // its name. Versions that keep the identifier of an old rename therefore
    // match stores of every version before and after it.
    static QString identity(const PropertyDescription* p)
    {
        return p->renamingIdentifier().isEmpty() ? p->name() : p->renamingIdentifier();
    }

    // Looks through all candidates by identity before it falls back to plain names, so that a
    // property which merely has the same name cannot win over the renamed one. With a destination
    // "title" whose identifier is "name", a source "name" is taken even if the source also has a
    // "title". The second pass finds a source "title" that carries an identifier the destination
    // has dropped.
    template <typename Property>
    static const Property* matching(const QList<const Property*>& candidates, const PropertyDescription* p)
    {
        for (const Property* c : candidates) {
            if (identity(c) == identity(p))
                return c;
        }
        for (const Property* c : candidates) {
            if (c->name() == p->name())
                return c;
        }
        return nullptr;
    }

    // The stored source attribute a destination attribute takes its values
    // from; null for a new one.
    QMResult<const AttributeDescription*> sourceAttribute(
        const EntityDescription* s, const AttributeDescription* a) const
    {
        // A transient source attribute has no stored values to copy, so the destination attribute
        // is treated as new.
        if (const AttributeDescription* sa = matching(s->attributes(), a))
            return sa->isTransient() ? nullptr : sa;
        const QString name = identity(a);
        // Reached only when no attribute matched. Without this test a relationship turned
        // attribute would pass as a new attribute and its links would be lost without a word.
        if (matching(s->relationships(), a))
            return inferenceError(
                QStringLiteral("%1.%2 was a relationship and is now an attribute.").arg(s->name(), name), s->name(),
                a->name());
        return nullptr;
    }

    // Finds the old relationship that a destination relationship continues. Null means it is new,
    // while an error means it exists but cannot be carried over. Row copies, order columns and
    // link copies all ask here, so they apply the same limits.
    QMResult<const RelationshipDescription*> sourceRelationship(
        const EntityDescription* s, const RelationshipDescription* r) const
    {
        const QString name = identity(r);
        const RelationshipDescription* sr = matching(s->relationships(), r);
        if (!sr) {
            if (matching(s->attributes(), r))
                return inferenceError(
                    QStringLiteral("%1.%2 was an attribute and is now a relationship.").arg(s->name(), name), s->name(),
                    r->name());
            return nullptr;
        }
        const QString where = r->entity()->name() + QLatin1Char('.') + r->name();
        if (sr->isToMany() != r->isToMany())
            return inferenceError(
                QStringLiteral("%1 changes between to-one and to-many.").arg(where), r->entity()->name(), r->name());
        const EntityDescription* sourceDestinationRoot = sr->destinationEntity()->rootEntity();
        // Foreign keys are copied as they are, and a key identifies a row only within its tree's
        // table. In another tree the same number would name an unrelated object or none.
        if (sourceFor(r->destinationEntity()->rootEntity()) != sourceDestinationRoot)
            return inferenceError(
                QStringLiteral("%1 now leads to objects of another tree.").arg(where), r->entity()->name(), r->name());
        return sr;
    }

    // Describes how the rows of one concrete entity are filled: its attributes first, then its
    // foreign keys, then its positions in ordered relationships. The checks its attributes need
    // are added along the way.
    QMStatus addRowCopy(const EntityDescription* s, const EntityDescription* d)
    {
        InferredMapping::RowCopy copy;
        copy.sourceTable = m_sourceMapping.tableName(s);
        copy.sourceEntityNumber = m_sourceMapping.entityNumber(s);
        copy.destinationTable = m_destinationMapping.tableName(d);
        copy.destinationEntityNumber = m_destinationMapping.entityNumber(d);

        for (const AttributeDescription* a : d->attributes()) {
            // Transient attributes are not stored, so there is no column to fill.
            if (a->isTransient())
                continue;
            QMResult<const AttributeDescription*> found = sourceAttribute(s, a);
            if (!found)
                return found.error();
            const AttributeDescription* sa = *found;
            InferredMapping::ColumnFill fill;
            fill.destinationColumn = m_destinationMapping.columnName(a);
            if (sa) {
                QMStatus st = convert(*sa, *a, fill);
                if (!st)
                    return st;
                fill.sourceColumn = m_sourceMapping.columnName(sa);
                // Attributes that keep their name are recorded too. The history step compares
                // these names and takes a missing entry for an attribute that was renamed or
                // dropped.
                copy.attributeNames.insert(sa->name(), a->name());
            }
            // New attributes start with their default; null values of an
            // attribute that is no longer optional take it too.
            const bool fills = !sa || (!a->isOptional() && sa->isOptional());
            if (fills && a->defaultValue().isValid()) {
                // The fallback is bound directly into the INSERT statement, so it must already be
                // in the form the column stores.
                QMResult<QVariant> stored = storageValueForAttribute(a->defaultValue(), *a);
                if (!stored)
                    return inferenceError(QStringLiteral("The default of %1.%2 cannot be stored: %3")
                                              .arg(d->name(), a->name(), stored.error().localizedDescription()),
                        d->name(), a->name());
                fill.fallback = *stored;
            }
            // The check is added with or without a default. A fallback leaves no nulls for it to
            // find, and without one a single null stops the migration.
            if (fills && !a->isOptional())
                addCheck(InferredMapping::Check::Kind::NotNull, d, a, fill.destinationColumn);
            if (sa && a->attributeType() != sa->attributeType()) {
                // Only a narrowing change needs a range check. Integer32 to Integer16 gets one, so
                // a stored 40000 fails against 32767, while Boolean to Integer16 cannot overflow.
                // The copied column is tested, after the cast: a real 32767.9 has become 32767 and
                // passes.
                if (a->attributeType() == AttributeType::Integer16
                    && (isReal(sa->attributeType()) || integerRank(sa->attributeType()) > 1))
                    addCheck(InferredMapping::Check::Kind::Range, d, a, fill.destinationColumn,
                        std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
                // Integer16 and Boolean always fit here. From Integer64, a value of 3000000000 is
                // above 2147483647 and fails.
                if (a->attributeType() == AttributeType::Integer32
                    && (isReal(sa->attributeType()) || integerRank(sa->attributeType()) > 2))
                    addCheck(InferredMapping::Check::Kind::Range, d, a, fill.destinationColumn,
                        std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
            }
            copy.columns.append(fill);
        }

        for (const RelationshipDescription* r : d->relationships()) {
            // A to-many relationship has no column in its owner's row. Its members hold a foreign
            // key, or a join table holds the pairs.
            if (r->isToMany())
                continue;
            QMResult<const RelationshipDescription*> sr = sourceRelationship(s, r);
            if (!sr)
                return sr.error();
            InferredMapping::ColumnFill fill;
            fill.destinationColumn = m_destinationMapping.columnName(r);
            // The keys can be copied unchanged because objects keep their primary keys. For a new
            // relationship the source stays empty and the column starts null.
            if (*sr)
                fill.sourceColumn = m_sourceMapping.columnName(*sr);
            copy.columns.append(fill);
        }

        // Positions of this entity's rows in ordered to-many relationships
        // kept by their foreign key.
        for (const EntityDescription* owner : m_destinationMapping.model().entities()) {
            for (const RelationshipDescription& r : owner->ownRelationships()) {
                // The position is stored in the member's row, not the owner's. The relationships
                // of all entities are therefore searched for ordered ones whose members can be
                // objects of this entity.
                if (!r.isToMany() || !r.isOrdered() || !d->isKindOfEntity(r.destinationEntity()))
                    continue;
                const SchemaMapping::ToManyStorage storage = m_destinationMapping.toManyStorage(&r);
                if (storage.kind != SchemaMapping::ToManyStorage::InverseForeignKey)
                    continue;
                InferredMapping::ColumnFill fill;
                fill.destinationColumn = storage.orderColumn;
                if (const EntityDescription* sourceOwner = sourceFor(owner)) {
                    QMResult<const RelationshipDescription*> sr = sourceRelationship(sourceOwner, &r);
                    if (!sr)
                        return sr.error();
                    // Old positions are taken over only if the old relationship was ordered, could
                    // hold objects of this source entity and kept its order beside the foreign
                    // key. Otherwise the column is still listed, without a source, and starts
                    // null.
                    if (*sr && (*sr)->isOrdered() && s->isKindOfEntity((*sr)->destinationEntity())) {
                        const SchemaMapping::ToManyStorage old = m_sourceMapping.toManyStorage(*sr);
                        if (old.kind == SchemaMapping::ToManyStorage::InverseForeignKey)
                            fill.sourceColumn = old.orderColumn;
                    }
                }
                copy.columns.append(fill);
            }
        }
        m_result.rowCopies.append(copy);
        return {};
    }

    // Decides whether the type change is allowed and sets only the conversion. The caller fills in
    // the columns and adds the range checks.
    QMStatus convert(
        const AttributeDescription& from, const AttributeDescription& to, InferredMapping::ColumnFill& fill) const
    {
        const AttributeType source = from.attributeType();
        const AttributeType destination = to.attributeType();
        if (source == destination) {
            // The stored value was written by the old transformer, so a copy could not be relied
            // on to read back through another one.
            if (source == AttributeType::Transformable && from.valueTransformerName() != to.valueTransformerName())
                return inferenceError(
                    QStringLiteral("%1.%2 changes its value transformer.").arg(to.entity()->name(), to.name()),
                    to.entity()->name(), to.name());
            fill.conversion = Conversion::Copy;
            return {};
        }
        if (!isNumeric(source) || !isNumeric(destination))
            return inferenceError(
                QStringLiteral("%1.%2 changes its type from %3 to %4.")
                    .arg(to.entity()->name(), to.name(), attributeTypeName(source), attributeTypeName(destination)),
                to.entity()->name(), to.name());
        // Boolean must be tested first, or it would fall into the integer branch and a stored 2
        // would be copied as 2 instead of 1. Of the other changes, Integer64 to Double casts to
        // real, Double to Integer32 casts to integer, and Double to Float or Integer16 to
        // Integer64 copies.
        if (destination == AttributeType::Boolean)
            fill.conversion = Conversion::ToBoolean;
        else if (isReal(destination))
            fill.conversion = isReal(source) ? Conversion::Copy : Conversion::ToReal;
        else
            fill.conversion = isReal(source) ? Conversion::ToInteger : Conversion::Copy;
        return {};
    }

    // The limits matter only for a Range check, so NotNull callers leave them at zero.
    void addCheck(InferredMapping::Check::Kind kind, const EntityDescription* d, const AttributeDescription* a,
        const QString& column, qint64 minimum = 0, qint64 maximum = 0)
    {
        InferredMapping::Check check;
        check.kind = kind;
        check.table = m_destinationMapping.tableName(d);
        check.column = column;
        // The entities of a tree share a table. Without this condition, rows of a sibling entity
        // that lacks the attribute would be counted as missing a value.
        check.condition = m_destinationMapping.entityRestriction(d, QStringLiteral("t"));
        check.minimum = minimum;
        check.maximum = maximum;
        check.entity = d->name();
        check.property = a->name();
        m_result.checks.append(check);
    }

    // Plans how a join table of the destination is filled. Relationships kept by a foreign key
    // need nothing here, since their keys and positions travel with the rows.
    QMStatus addLinkCopy(const RelationshipDescription* r)
    {
        const SchemaMapping::ToManyStorage storage = m_destinationMapping.toManyStorage(r);
        if (storage.kind != SchemaMapping::ToManyStorage::JoinTable)
            return {};
        // One copy per join table: from the owner side (Z_PK1) when it has a
        // source, else from the other side.
        const RelationshipDescription* inverse = r->inverseRelationship();
        // With a source on both sides, the copy planned for the Z_PK1 side already brings over the
        // pairs.
        if (storage.sourceColumn == QLatin1String("Z_PK2") && inverse && sourceRelationshipOrNull(inverse))
            return {};
        const EntityDescription* sourceEntity = sourceFor(r->entity());
        if (!sourceEntity)
            return {};
        QMResult<const RelationshipDescription*> found = sourceRelationship(sourceEntity, r);
        if (!found)
            return found.error();
        const RelationshipDescription* sr = *found;
        if (!sr)
            return {};

        InferredMapping::LinkCopy link;
        link.destinationTable = storage.table;
        link.destinationOwnerColumn = storage.sourceColumn;
        link.destinationMemberColumn = storage.memberColumn;
        const SchemaMapping::ToManyStorage old = m_sourceMapping.toManyStorage(sr);
        if (old.kind == SchemaMapping::ToManyStorage::JoinTable) {
            link.sourceTable = old.table;
            link.sourceOwnerColumn = old.sourceColumn;
            link.sourceMemberColumn = old.memberColumn;
        } else {
            // The old relationship was one-to-many, so the member's own row names its owner. A
            // member with key 7 whose foreign key is 3 becomes the pair of owner 3 and member 7.
            link.sourceTable = old.table;
            link.sourceOwnerColumn = old.foreignKeyColumn;
            link.sourceMemberColumn = QStringLiteral("Z_PK");
            // Members without an owner must be left out, as they would give pairs with no owner
            // key.
            link.sourceCondition = QStringLiteral("s.%1 IS NOT NULL").arg(SchemaMapping::quoted(old.foreignKeyColumn));
            // The members' table can hold other entities of the same tree as well, and their rows
            // are not members.
            const QString restriction = m_sourceMapping.entityRestriction(sr->destinationEntity(), QStringLiteral("s"));
            if (!restriction.isEmpty())
                link.sourceCondition += QStringLiteral(" AND ") + restriction;
        }
        // Positions need a column on both sides. If either relationship is unordered, both names
        // stay empty and only the pairs are copied.
        if (r->isOrdered() && sr->isOrdered()) {
            link.sourceOrderColumn = old.orderColumn;
            link.destinationOrderColumn = storage.orderColumn;
        }
        m_result.linkCopies.append(link);
        return {};
    }

    // For asking whether a relationship has a usable source. An error counts as none here, since
    // addLinkCopy() reports it when that relationship has its own turn.
    const RelationshipDescription* sourceRelationshipOrNull(const RelationshipDescription* r) const
    {
        const EntityDescription* s = sourceFor(r->entity());
        if (!s)
            return nullptr;
        QMResult<const RelationshipDescription*> sr = sourceRelationship(s, r);
        return sr ? *sr : nullptr;
    }

    SchemaMapping m_sourceMapping;
    SchemaMapping m_destinationMapping;
    // Filled step by step during run(), so an Inference serves for one run.
    InferredMapping m_result;
};

} // namespace

QMResult<InferredMapping> inferMappingModel(const ManagedObjectModel& source, const ManagedObjectModel& destination)
{
    return Inference(source, destination).run();
}

// Renaming the old tables and reading from them both go through this function, so the names agree.
// A table "T" becomes "QMMIGRATING_T".
QString migrationSourceTableName(const QString& table)
{
    return QStringLiteral("QMMIGRATING_") + table;
}

} // namespace platform
