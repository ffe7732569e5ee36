// The model checks: names, parents, destinations, inverses and defaults, each failure naming its
// entity and property.
#include "platform/objectstore/model/ModelValidation.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/value/Values.h"

#include <QHash>
#include <QSet>

namespace platform {

namespace {

// Checks a model in two passes, stopping at the first broken rule with an error that carries the
// entity and, where one is concerned, the property. validateEntityDeclarations works on plain
// declarations, whose references are still names, and hands their properties to validateAttribute
// and validateRelationship. validateLinkedEntities follows pointers between entities and
// properties, so it can run only once those names have been resolved. The passes share no state;
// each builds its lookup tables in locals. The public name predicates differ only in the arguments
// they give isIdentifier.
QMError invalidModel(const QString& message, const QString& entity = {}, const QString& property = {})
{
    return objectStoreError(ModelValidationError, message, entity, property);
}

// Identifier checks by hand rather than by regular expression: compiling
// the patterns cost more than the rest of a small model's load.
bool isASCIILetterOrDigit(QChar c)
{
    // The ranges are spelled out because QChar's own letter and digit tests also accept characters
    // outside ASCII.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// A non-empty name whose first character passes `first` and the others
// are ASCII letters, digits or, when `underscore`, '_'.
template <typename First> bool isIdentifier(const QString& name, First first, bool underscore)
{
    // The empty test has to come first, since front() needs a character to return.
    if (name.isEmpty() || !first(name.front()))
        return false;
    // Starts at 1 because `first` has already judged character 0, often by a stricter rule.
    for (qsizetype i = 1; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!isASCIILetterOrDigit(c) && !(underscore && c == u'_'))
            return false;
    }
    return true;
}

QMStatus validateAttribute(const EntityDescription& entity, const AttributeDescription& a)
{
    const QString& e = entity.name();
    // The multi-argument arg() fills all places in one pass, so a rejected name that itself
    // contains "%2" is printed as it stands.
    if (!isValidPropertyName(a.name()))
        return invalidModel(
            QStringLiteral("entity \"%1\": \"%2\" is not a valid attribute name").arg(e, a.name()), e, a.name());
    const bool transformable = a.attributeType() == AttributeType::Transformable;
    // With the next test, this makes a transformer name present exactly when the type is
    // Transformable.
    if (transformable && a.valueTransformerName().isEmpty())
        return invalidModel(
            QStringLiteral("entity \"%1\": transformable attribute \"%2\" names no value transformer").arg(e, a.name()),
            e, a.name());
    if (!transformable && !a.valueTransformerName().isEmpty())
        return invalidModel(QStringLiteral("entity \"%1\": attribute \"%2\" of type %3 cannot have a value transformer")
                                .arg(e, a.name(), attributeTypeName(a.attributeType())),
            e, a.name());
    // An invalid QVariant means that no default was declared.
    if (a.defaultValue().isValid()) {
        if (transformable)
            return invalidModel(
                QStringLiteral("entity \"%1\": transformable attribute \"%2\" cannot have a default").arg(e, a.name()),
                e, a.name());
        // Only the success of the conversion counts here; the converted value is dropped and the
        // description keeps the default as declared.
        const QMResult<QVariant> converted = valueForAttributeType(a.defaultValue(), a.attributeType());
        if (!converted)
            return invalidModel(QStringLiteral("entity \"%1\": default of attribute \"%2\": %3")
                                    .arg(e, a.name(), converted.error().localizedDescription()),
                e, a.name());
    }
    return {};
}

// `byName` must already hold every entity of the model, or a relationship to one declared later
// would be reported as unknown.
QMStatus validateRelationship(const EntityDescription& entity, const RelationshipDescription& r,
    const QHash<QString, const EntityDescription*>& byName)
{
    const QString& e = entity.name();
    if (!isValidPropertyName(r.name()))
        return invalidModel(
            QStringLiteral("entity \"%1\": \"%2\" is not a valid relationship name").arg(e, r.name()), e, r.name());
    // An empty name would fail the lookup below as well; testing it first gives the clearer
    // message.
    if (r.destinationEntityName().isEmpty())
        return invalidModel(
            QStringLiteral("entity \"%1\": relationship \"%2\" has no destination").arg(e, r.name()), e, r.name());
    if (!byName.contains(r.destinationEntityName()))
        return invalidModel(QStringLiteral("entity \"%1\": relationship \"%2\" leads to unknown entity \"%3\"")
                                .arg(e, r.name(), r.destinationEntityName()),
            e, r.name());
    if (r.isOrdered() && !r.isToMany())
        return invalidModel(
            QStringLiteral("entity \"%1\": relationship \"%2\" is ordered but not to-many").arg(e, r.name()), e,
            r.name());
    return {};
}

} // namespace

// An upper-case ASCII letter, then letters and digits: "Order2" passes, "order" and "Order_2" do
// not.
bool isValidEntityName(const QString& name)
{
    return isIdentifier(
        name, [](QChar c) { return c >= u'A' && c <= u'Z'; }, false);
}

// A lower-case ASCII letter first, with '_' allowed after it: "unit_price" passes, "_price" and
// "Price" do not.
bool isValidPropertyName(const QString& name)
{
    return isIdentifier(
        name, [](QChar c) { return c >= u'a' && c <= u'z'; }, true);
}

bool isASCIIIdentifier(const QString& name)
{
    return isIdentifier(
        name, [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }, true);
}

// The first loop finishes the name tables before the second one resolves anything, so parents and
// destinations may be declared in any order.
QMStatus validateEntityDeclarations(const QList<EntityDescription>& entities)
{
    // Holds pointers into `entities`, which stay valid because the list is not changed during the
    // call.
    QHash<QString, const EntityDescription*> byName;
    // Maps the lower-cased name to the spelling first seen, so that the message can quote both.
    QHash<QString, QString> byFoldedName;
    for (const EntityDescription& entity : entities) {
        const QString& e = entity.name();
        if (!isValidEntityName(e))
            return invalidModel(QStringLiteral("\"%1\" is not a valid entity name").arg(e), e);
        // Names that differ only in case clash: after "Item", the name "ITEM" folds to "item" and
        // is refused.
        const QString folded = e.toLower();
        if (byFoldedName.contains(folded))
            return invalidModel(
                QStringLiteral("entity name \"%1\" is used twice (as \"%2\")").arg(e, byFoldedName.value(folded)), e);
        byFoldedName.insert(folded, e);
        byName.insert(e, &entity);
        // An empty class name is allowed and skips the check.
        if (!entity.managedObjectClassName().isEmpty() && !isASCIIIdentifier(entity.managedObjectClassName()))
            return invalidModel(QStringLiteral("entity \"%1\": \"%2\" is not a valid class name")
                                    .arg(e, entity.managedObjectClassName()),
                e);
    }

    for (const EntityDescription& entity : entities) {
        const QString& e = entity.name();
        if (!entity.superentityName().isEmpty() && !byName.contains(entity.superentityName()))
            return invalidModel(
                QStringLiteral("entity \"%1\" has unknown parent entity \"%2\"").arg(e, entity.superentityName()), e);
        // Walk up; more steps than entities means a cycle.
        const EntityDescription* step = &entity;
        // An acyclic chain through n entities takes at most n - 1 steps. With two entities, A
        // under B takes one step and ends; if B is also under A, the walk goes to B, back to A,
        // and fails at i = 2.
        for (int i = 0; step && !step->superentityName().isEmpty(); ++i) {
            if (i >= entities.size())
                return invalidModel(QStringLiteral("entity \"%1\" inherits from itself").arg(e), e);
            // An unknown name higher up gives null and ends the walk; the entity that names it is
            // reported on its own turn.
            step = byName.value(step->superentityName());
        }
        for (const AttributeDescription& a : entity.ownAttributes()) {
            if (QMStatus s = validateAttribute(entity, a); !s)
                return s;
        }
        for (const RelationshipDescription& r : entity.ownRelationships()) {
            if (QMStatus s = validateRelationship(entity, r, byName); !s)
                return s;
        }
    }
    return {};
}

// Requires linked entities: entity() of each property and destinationEntity() of each relationship
// with an inverse are used without a null test.
QMStatus validateLinkedEntities(const QList<const EntityDescription*>& entities)
{
    for (const EntityDescription* entity : entities) {
        const QString& e = entity->name();
        // Begins empty for each entity, so unrelated entities may use the same property names.
        QHash<QString, const PropertyDescription*> seen;
        auto check = [&](const PropertyDescription* p) -> QMStatus {
            const QString folded = p->name().toLower();
            // value() gives a null pointer for a name not yet seen. As with entities, case is
            // ignored, so "total" and "Total" would collide.
            if (const PropertyDescription* other = seen.value(folded)) {
                // A different declaring entity means the earlier property was inherited, and the
                // message then says from where.
                if (other->entity() != entity)
                    return invalidModel(QStringLiteral("entity \"%1\": property \"%2\" is already declared by \"%3\"")
                                            .arg(e, p->name(), other->entity()->name()),
                        e, p->name());
                return invalidModel(
                    QStringLiteral("entity \"%1\": duplicate property name \"%2\"").arg(e, p->name()), e, p->name());
            }
            seen.insert(folded, p);
            return {};
        };
        // Attributes and relationships go through the same table, so an attribute cannot share its
        // name with a relationship either.
        for (const AttributeDescription* a : entity->attributes()) {
            if (QMStatus s = check(a); !s)
                return s;
        }
        for (const RelationshipDescription* r : entity->relationships()) {
            if (QMStatus s = check(r); !s)
                return s;
        }

        // Only own relationships are looked at, since an inherited one is checked at the entity
        // that declares it.
        for (const RelationshipDescription& r : entity->ownRelationships()) {
            if (r.inverseName().isEmpty())
                continue;
            const EntityDescription* destination = r.destinationEntity();
            const RelationshipDescription* inverse = destination->relationshipNamed(r.inverseName());
            if (!inverse)
                return invalidModel(QStringLiteral("entity \"%1\": inverse \"%2\" of relationship \"%3\" is not a "
                                                   "relationship of \"%4\"")
                                        .arg(e, r.inverseName(), r.name(), destination->name()),
                    e, r.name());
            // The naming must be mutual: if Order.items names "order" as its inverse, Item.order
            // has to name "items".
            if (inverse->inverseName() != r.name())
                return invalidModel(QStringLiteral("entity \"%1\": relationship \"%2\" names \"%3.%4\" as inverse, but "
                                                   "that one's inverse is \"%5\"")
                                        .arg(e, r.name(), destination->name(), inverse->name(), inverse->inverseName()),
                    e, r.name());
            // Matching names are not enough, because another entity could have a relationship of
            // the same name. isKindOfEntity is asked of the declaring entity, with the inverse's
            // destination as the argument.
            if (!entity->isKindOfEntity(inverse->destinationEntity()))
                return invalidModel(
                    QStringLiteral("entity \"%1\": inverse \"%2.%3\" of relationship \"%4\" leads to "
                                   "\"%5\", not back to \"%1\"")
                        .arg(e, destination->name(), inverse->name(), r.name(), inverse->destinationEntityName()),
                    e, r.name());
        }
    }
    return {};
}

} // namespace platform
