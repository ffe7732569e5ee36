// Planning a generated entity class: its class names, base class, and each property's accessor
// names and types, checked up front.
#include "platform/objectstore/codegen/entitygen/EntityPlan.h"

#include "platform/objectstore/codegen/entitygen/CppNames.h"

#include <QSet>

#include <initializer_list>
#include <optional>

using namespace platform;

namespace entitygen {

namespace {

// Attribute user-information keys that give a transformable attribute's
// accessors a C++ type (and the header declaring it) instead of QVariant.
const QString cppTypeKey = QStringLiteral("cppType");
const QString cppIncludeKey = QStringLiteral("cppInclude");

// Entity user-information keys that steer the generator rather than
// describe the entity.
bool isGeneratorDirective(const QString& key)
{
    // These three keys are read by planBase and classHeader, and planUserInfo skips them so that
    // they don't turn up as constants in the generated class. A new directive has to be added here
    // and to the text check in plan().
    return key == QLatin1String("classHeader") || key == QLatin1String("baseClass")
        || key == QLatin1String("baseHeader");
}

// The two-argument arg() fills both places in one pass, so a "%1" or "%2" that happens to be part
// of the entity's name or the message is kept as it is.
QMError planError(const EntityDescription* entity, const QString& message)
{
    return QMError::withDescription(
        errorDomain, invalidModelForCode, QStringLiteral("entity \"%1\": %2").arg(entity->name(), message));
}

// Directives name classes, types and headers; a number or list there would
// otherwise turn into odd text, or none, in the generated code.
std::optional<QMError> checkDirectivesAreText(
    const EntityDescription* entity, const QVariantMap& info, std::initializer_list<QLatin1String> keys)
{
    for (const QLatin1String key : keys) {
        // A missing key passes, since every directive is optional. A key that is present with a
        // null or numeric value is refused, because its type is not QString.
        const auto it = info.constFind(QString(key));
        if (it != info.cend() && it->typeId() != QMetaType::QString)
            return planError(entity, QStringLiteral("user information \"%1\" must be a string").arg(key));
    }
    return std::nullopt;
}

// Members every generated class has or inherits; a property whose accessors
// would take one of these names would hide it.
const QSet<QString>& baseMemberNames()
{
    // Names are compared exactly, case included. The list is kept by hand, so a member added to
    // the managed object base class or to the generated statics (entityName, fetchRequest and the
    // like) must be added here before claim() can protect it.
    static const QSet<QString> names = {
        "entity",
        "objectID",
        "managedObjectContext",
        "valueForKey",
        "setValueForKey",
        "primitiveValueForKey",
        "setPrimitiveValueForKey",
        "objectForKey",
        "objectsForKey",
        "addObject",
        "removeObject",
        "insertObject",
        "isInserted",
        "isUpdated",
        "isDeleted",
        "isFault",
        "hasChanges",
        "changedValues",
        "changedKeys",
        "hasChangedValueForKey",
        "committedValuesForKeys",
        "predicateSubject",
        "awakeFromInsert",
        "awakeFromInsertByChildSave",
        "awakeFromFetch",
        "willSave",
        "didSave",
        "prepareForDeletion",
        "didTurnIntoFault",
        "addObserver",
        "keyPathsForValuesAffectingValueForKey",
        "valueForUndefinedKey",
        "registerClass",
        "makeForEntity",
        "entityName",
        "entityInManagedObjectContext",
        "insertInManagedObjectContext",
        "fetchRequest",
    };
    return names;
}

// The three spellings of one attribute's type. An empty scalarType means there are no xValue
// accessors; memberNamesOf and the source writer both test for that, so they agree on which
// functions exist.
struct TypeMapping {
    QString valueType;
    QString parameterType;
    QString scalarType;
};

TypeMapping typeFor(const AttributeDescription& attribute)
{
    // The optional keeps "no value" apart from zero. Integer16 gives std::optional<qint16> for
    // both getter and setter, plus scalar qint16, whose generated xValue() returns 0 when the
    // attribute is unset.
    const auto optionalOf = [](const QString& scalar) {
        return TypeMapping { QStringLiteral("std::optional<%1>").arg(scalar),
            QStringLiteral("std::optional<%1>").arg(scalar), scalar };
    };
    // For types without a scalar form: returned by value, passed by const reference, and no xValue
    // accessors. "QString" gives the parameter type "const QString&".
    const auto byReference = [](const QString& type) {
        return TypeMapping { type, QStringLiteral("const %1&").arg(type), QString() };
    };
    switch (attribute.attributeType()) {
    case AttributeType::String:
        return byReference("QString");
    case AttributeType::Integer16:
        return optionalOf("qint16");
    case AttributeType::Integer32:
        return optionalOf("qint32");
    case AttributeType::Integer64:
        return optionalOf("qint64");
    case AttributeType::Double:
        return optionalOf("double");
    case AttributeType::Float:
        return optionalOf("float");
    case AttributeType::Boolean:
        return optionalOf("bool");
    case AttributeType::Date:
        return byReference("QDateTime");
    case AttributeType::URI:
        return byReference("QUrl");
    case AttributeType::Binary:
        return byReference("QByteArray");
    case AttributeType::UUID:
        // Neither helper fits: the value is optional, as with numbers, but is passed by reference
        // and has no scalar accessors.
        return TypeMapping { "std::optional<QUuid>", "const std::optional<QUuid>&", QString() };
    case AttributeType::Transformable: {
        // planAttributes calls typeFor before it has checked the directives, so this text may
        // still be blank or come from a value that isn't a string. Those cases end in an error
        // there, and the type worked out here is dropped with the plan.
        const QString declared = attribute.userInfo().value(cppTypeKey).toString();
        return byReference(declared.isEmpty() ? QStringLiteral("QVariant") : declared);
    }
    }
    // Reached only by a value outside the cases above. Without a default label, compilers that
    // check enum switches can point out a newly added attribute type.
    return byReference("QVariant");
}

QString includeLine(const QString& header)
{
    // A header that brings its own brackets or quotes is kept; a bare one gets angle brackets.
    // "QColor" and "<QColor>" therefore become the same line, and the headerIncludes set holds it
    // once.
    if (header.startsWith(QLatin1Char('<')) || header.startsWith(QLatin1Char('"')))
        return header;
    return QStringLiteral("<%1>").arg(header);
}

// What planning one entity gathers beside the plan itself.
struct PlanScope {
    const EntityDescription* entity;
    // Properties the class ancestor's generated class already has.
    QSet<QString> inherited;
    // These are sets because several relationships may lead to the same class, which must be
    // declared and included once. plan() turns them into sorted lists at the end.
    QSet<QString> forward;
    QSet<QString> headers;
    QSet<QString> headerIncludes;
    // Members of every property, inherited ones included, so no accessor
    // hides another.
    QHash<QString, QString> owners;

    // Reserves all accessor names of one property, or reports the first clash. Names entered
    // before a clash stay in owners, which does no harm because the error ends the plan and the
    // scope goes with it.
    std::optional<QMError> claim(const QStringList& members, const QString& property)
    {
        for (const QString& m : members) {
            // Derived names count as well as getters: a to-many relationship whose capitalized
            // name is "Object" would need addObject and removeObject, both taken by the base
            // class.
            if (baseMemberNames().contains(m))
                return planError(entity,
                    QStringLiteral("property \"%1\" would hide the member %2 of every managed "
                                   "object; rename it")
                        .arg(property, m));
            // Only a different property is a clash; one property may list the same name twice. An
            // integer attribute "count" reserves "countValue", so a second attribute whose getter
            // is "countValue" is refused.
            if (owners.contains(m) && owners.value(m) != property)
                return planError(entity,
                    QStringLiteral("properties \"%1\" and \"%2\" both need an accessor named %3")
                        .arg(owners.value(m), property, m));
            owners.insert(m, property);
        }
        return std::nullopt;
    }
};

// The entity's user information as constants of its class.
std::optional<QMError> planUserInfo(EntityPlan& p, const EntityDescription* entity)
{
    // Both iterators must come from the same map, hence the single reference. QVariantMap is
    // ordered by key, so the constants come out in the same order on every run.
    const QVariantMap& info = entity->userInfo();
    for (auto it = info.begin(); it != info.end(); ++it) {
        if (isGeneratorDirective(it.key()))
            continue;
        // The key becomes a function name in the generated UserInfo class, so it must be a C++
        // identifier.
        if (!isIdentifier(it.key()))
            return planError(
                entity, QStringLiteral("user information key \"%1\" is not a usable C++ name").arg(it.key()));
        const QVariant& value = it.value();
        const int type = value.typeId();
        // Lists, maps, nulls and dates are refused, and so is a number held as a plain int: whole
        // numbers must arrive as LongLong.
        if (type != QMetaType::QString && type != QMetaType::Bool && type != QMetaType::LongLong
            && type != QMetaType::Double) {
            return planError(
                entity, QStringLiteral("user information \"%1\" must be a string, number or Boolean").arg(it.key()));
        }
        const QString text = type == QMetaType::Bool
            ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
            : value.toString();
        // Every value is stored as text, whatever its type was, and the writer emits it as a
        // string constant. The Boolean true becomes "true" and the number 5 becomes "5".
        p.userInfo.append({ it.key(), text });
    }
    return std::nullopt;
}

// Holds references only, so the model and options must outlive it. Whatever is gathered for an
// entity lives in a PlanScope and an EntityPlan made anew by each plan() call, so one entity
// leaves nothing behind for the next.
class Planner {
public:
    Planner(const ManagedObjectModel& model, const GeneratorOptions& options)
        : m_model(model)
        , m_options(options)
    {
    }

    QMResult<EntityPlan> plan(const EntityDescription* entity);

private:
    // The nearest ancestor with a class: the generated class derives from it.
    const EntityDescription* classAncestor(const EntityDescription* entity) const
    {
        // Parents without a class are stepped over. If Entry's parent Item has no class but Item's
        // parent Record does, Entry's class derives from Record's, and Item's properties are
        // generated in Entry's class.
        for (const EntityDescription* e = entity->superentity(); e; e = e->superentity()) {
            if (!e->managedObjectClassName().isEmpty())
                return e;
        }
        return nullptr;
    }
    // An entity may name its class's header in its user information under
    // "classHeader" (relative to the include root); others are found
    // through the class include prefix.
    QString classHeader(const QString& className) const
    {
        for (const EntityDescription* e : m_model.entities()) {
            if (e->managedObjectClassName() != className)
                continue;
            const QString declared = e->userInfo().value(QStringLiteral("classHeader")).toString();
            if (!declared.isEmpty())
                return QStringLiteral("\"%1\"").arg(declared);
            // The first entity with this class decides. If it declares no header, the prefix form
            // below applies: prefix "model/" and class "QMEntry" give "model/QMEntry.h", in
            // quotes.
            break;
        }
        return QStringLiteral("\"%1%2.h\"").arg(m_options.classIncludePrefix, className);
    }
    QStringList memberNamesOf(const AttributePlan& a) const;
    QStringList memberNamesOf(const RelationshipPlan& r) const;
    // The steps of plan().
    void planBase(EntityPlan& p, const EntityDescription* entity, const EntityDescription* ancestor) const;
    std::optional<QMError> planAttributes(EntityPlan& p, PlanScope& scope) const;
    std::optional<QMError> planRelationships(EntityPlan& p, PlanScope& scope) const;

    const ManagedObjectModel& m_model;
    const GeneratorOptions& m_options;
};

QStringList Planner::memberNamesOf(const AttributePlan& a) const
{
    // Must name the same functions that the source writer emits, or a clash would surface only
    // when the generated code is compiled. For name and member "count" with capitalized "Count"
    // these are count, setCount, primitiveCount and setPrimitiveCount, and with a scalar type also
    // countValue, setCountValue, primitiveCountValue and setPrimitiveCountValue.
    QStringList names { a.member, "set" + a.capitalized, "primitive" + a.capitalized, "setPrimitive" + a.capitalized };
    if (!a.scalarType.isEmpty()) {
        names += { a.name + "Value", "set" + a.capitalized + "Value", "primitive" + a.capitalized + "Value",
            "setPrimitive" + a.capitalized + "Value" };
    }
    return names;
}

QStringList Planner::memberNamesOf(const RelationshipPlan& r) const
{
    QStringList names { r.member, "set" + r.capitalized, "primitive" + r.capitalized, "setPrimitive" + r.capitalized };
    // A to-many "tags" with capitalized "Tags" adds tagsSet, addTagsObject, removeTagsObject,
    // addTags and removeTags. An ordered one also gets the three index-based functions, such as
    // insertObjectInTagsAtIndex.
    if (r.toMany) {
        names += { r.name + "Set", "add" + r.capitalized + "Object", "remove" + r.capitalized + "Object",
            "add" + r.capitalized, "remove" + r.capitalized };
        if (r.ordered) {
            names += { "insertObjectIn" + r.capitalized + "AtIndex", "removeObjectFrom" + r.capitalized + "AtIndex",
                "replaceObjectIn" + r.capitalized + "AtIndex" };
        }
    }
    return names;
}

void Planner::planBase(EntityPlan& p, const EntityDescription* entity, const EntityDescription* ancestor) const
{
    // A parent class from the model takes precedence: the base class in the options and the
    // entity's own baseClass are looked at only when there is no such ancestor.
    if (ancestor) {
        p.baseClass = ancestor->managedObjectClassName();
        p.baseIDClass = p.baseClass + QStringLiteral("ID");
        p.baseNameClassPrefix = p.baseClass;
        p.baseInclude = classHeader(p.baseClass);
        return;
    }
    // A root entity may name its own base class (and that class's header)
    // in its user information.
    const QString declaredBase = entity->userInfo().value(QStringLiteral("baseClass")).toString();
    const QString declaredHeader = entity->userInfo().value(QStringLiteral("baseHeader")).toString();
    p.baseClass = declaredBase.isEmpty() ? m_options.baseClass : declaredBase;
    p.baseIDClass = QStringLiteral("platform::ManagedObjectID");
    // The header in the options goes only with the base class in the options. An entity that
    // declares its own base class uses its baseHeader, or the ManagedObject header when it gives
    // none.
    p.baseInclude = QStringLiteral("\"%1\"").arg(declaredBase.isEmpty()
            ? m_options.baseHeader
            : (declaredHeader.isEmpty() ? QStringLiteral("platform/objectstore/context/ManagedObject.h")
                                        : declaredHeader));
}

std::optional<QMError> Planner::planAttributes(EntityPlan& p, PlanScope& scope) const
{
    const EntityDescription* entity = scope.entity;
    for (const AttributeDescription* a : entity->attributes()) {
        AttributePlan ap;
        ap.name = a->name();
        ap.member = memberName(a->name());
        ap.capitalized = capitalized(a->name());
        ap.typeName = attributeTypeName(a->attributeType());
        const TypeMapping type = typeFor(*a);
        ap.valueType = type.valueType;
        ap.parameterType = type.parameterType;
        ap.scalarType = type.scalarType;
        ap.transient = a->isTransient();
        const QVariantMap& info = a->userInfo();
        if (const auto e
            = checkDirectivesAreText(entity, info, { QLatin1String("cppType"), QLatin1String("cppInclude") }))
            return e;
        // Other attribute types have a fixed C++ type in typeFor, which would ignore these keys,
        // so their presence is reported instead of passing unnoticed.
        if (a->attributeType() != AttributeType::Transformable
            && (info.contains(cppTypeKey) || info.contains(cppIncludeKey))) {
            return planError(entity,
                QStringLiteral("attribute \"%1\": \"%2\" and \"%3\" are for transformable "
                               "attributes only")
                    .arg(a->name(), cppTypeKey, cppIncludeKey));
        }
        // Leaving the key out is fine and means QVariant; a key that is present but blank is an
        // error.
        if (info.contains(cppTypeKey) && info.value(cppTypeKey).toString().trimmed().isEmpty())
            return planError(
                entity, QStringLiteral("attribute \"%1\": \"%2\" must name a type").arg(a->name(), cppTypeKey));
        // Claiming comes before the inherited check on purpose. An inherited attribute generates
        // nothing here, but its accessors exist in the base class, so a new property that needs
        // one of those names must still be refused.
        if (const auto e = scope.claim(memberNamesOf(ap), a->name()))
            return e;
        if (scope.inherited.contains(a->name()))
            continue;
        if (info.contains(cppIncludeKey))
            scope.headerIncludes.insert(includeLine(info.value(cppIncludeKey).toString()));
        p.attributes.append(ap);
    }
    return std::nullopt;
}

std::optional<QMError> Planner::planRelationships(EntityPlan& p, PlanScope& scope) const
{
    for (const RelationshipDescription* r : scope.entity->relationships()) {
        RelationshipPlan rp;
        rp.name = r->name();
        rp.member = memberName(r->name());
        rp.capitalized = capitalized(r->name());
        rp.toMany = r->isToMany();
        // The ordered flag counts only for to-many relationships, so a to-one relationship never
        // gets index-based accessors.
        rp.ordered = r->isToMany() && r->isOrdered();
        const EntityDescription* destination = r->destinationEntity();
        const QString destinationClass = destination ? destination->managedObjectClassName() : QString();
        // A destination that is missing or has no class is handled as a plain managed object. Such
        // a relationship adds no forward declaration or class header below.
        rp.targetClass = destinationClass.isEmpty() ? QStringLiteral("platform::ManagedObject") : destinationClass;
        const QString kind = QLatin1String(rp.toMany ? (rp.ordered ? "ordered to-many" : "to-many") : "to-one");
        const QString inverse = r->inverseName().isEmpty() ? QStringLiteral("none") : r->inverseName();
        rp.summary = QStringLiteral("%1 %2, inverse %3, delete rule %4")
                         .arg(kind, r->destinationEntityName(), inverse, deleteRuleName(r->deleteRule()));
        if (const auto e = scope.claim(memberNamesOf(rp), r->name()))
            return e;
        if (scope.inherited.contains(r->name()))
            continue;
        if (!destinationClass.isEmpty()) {
            scope.forward.insert(destinationClass);
            scope.headers.insert(classHeader(destinationClass));
        }
        p.relationships.append(rp);
    }
    return std::nullopt;
}

QMResult<EntityPlan> Planner::plan(const EntityDescription* entity)
{
    EntityPlan p;
    p.entityName = entity->name();
    p.className = entity->managedObjectClassName();
    // The leading underscore is kept for generated classes. The class generated for "Entry" is
    // "_Entry", so an entity class of that name could collide with it.
    if (!isIdentifier(p.className) || isReservedWord(p.className) || p.className.startsWith(QLatin1Char('_')))
        return planError(entity, QStringLiteral("class \"%1\" is not a usable C++ class name").arg(p.className));
    // Must run before planBase, which reads these values with toString() and would accept a number
    // as a name.
    if (const auto e = checkDirectivesAreText(entity, entity->userInfo(),
            { QLatin1String("classHeader"), QLatin1String("baseClass"), QLatin1String("baseHeader") }))
        return *e;
    p.machineClass = QLatin1Char('_') + p.className;
    p.idClass = p.className + QStringLiteral("ID");
    p.isAbstract = entity->isAbstract();

    const EntityDescription* ancestor = classAncestor(entity);
    planBase(p, entity, ancestor);

    // Filled by position, so the order of PlanScope's fields matters. The entity's own class and
    // header are put in first because the generated code names the class even without
    // relationships; a relationship back to the same entity then adds nothing new.
    PlanScope scope { entity, {}, { p.className }, { classHeader(p.className) }, {}, {} };
    // The entity's property lists contain inherited ones too. Those the ancestor has are recorded
    // here so that the two steps below check their names but don't generate them again.
    if (ancestor) {
        for (const AttributeDescription* a : ancestor->attributes())
            scope.inherited.insert(a->name());
        for (const RelationshipDescription* r : ancestor->relationships())
            scope.inherited.insert(r->name());
    }
    if (const auto e = planAttributes(p, scope))
        return *e;
    if (const auto e = planRelationships(p, scope))
        return *e;
    if (const auto e = planUserInfo(p, entity))
        return *e;

    // QSet has no fixed order and may differ from run to run. Without sorting, an unchanged model
    // could give different bytes, and writeGeneratedFiles would replace files that need no change.
    p.forwardClasses = QStringList(scope.forward.begin(), scope.forward.end());
    p.forwardClasses.sort();
    p.classHeaders = QStringList(scope.headers.begin(), scope.headers.end());
    p.classHeaders.sort();
    p.headerIncludes = QStringList(scope.headerIncludes.begin(), scope.headerIncludes.end());
    p.headerIncludes.sort();
    return p;
}

} // namespace

QMResult<QList<EntityPlan>> planEntities(const ManagedObjectModel& model, const GeneratorOptions& options)
{
    // The main loop silently skips entities without a class and never sees a name the model lacks,
    // so requested names are checked first; otherwise a misspelled one would simply produce no
    // file.
    for (const QString& name : options.entities) {
        const EntityDescription* entity = model.entityNamed(name);
        if (!entity)
            return QMError::withDescription(
                errorDomain, invalidModelForCode, QStringLiteral("the model has no entity \"%1\"").arg(name));
        if (entity->managedObjectClassName().isEmpty())
            return planError(entity, QStringLiteral("has no \"class\" to generate"));
    }
    // Only the part after the last "::" is checked: for "platform::ManagedObject" that is
    // "ManagedObject".
    if (!isIdentifier(options.baseClass.section(QStringLiteral("::"), -1)))
        return QMError::withDescription(errorDomain, invalidModelForCode,
            QStringLiteral("\"%1\" is not a usable base class name").arg(options.baseClass));

    Planner planner(model, options);
    QList<EntityPlan> plans;
    QHash<QString, QString> entityOfClass;
    for (const EntityDescription* entity : model.entities()) {
        const QString className = entity->managedObjectClassName();
        if (className.isEmpty())
            continue;
        if (entityOfClass.contains(className))
            return planError(entity,
                QStringLiteral("class \"%1\" is already the class of entity \"%2\"")
                    .arg(className, entityOfClass.value(className)));
        // Recorded before the filter on requested entities, so two entities sharing a class are
        // reported even when only one of them, or neither, is to be generated.
        entityOfClass.insert(className, entity->name());
        if (!options.entities.isEmpty() && !options.entities.contains(entity->name()))
            continue;
        // The first entity that fails ends the run, and plans already made are dropped, so the
        // caller gets either a complete list or an error.
        QMResult<EntityPlan> plan = planner.plan(entity);
        if (!plan)
            return plan.error();
        plans.append(*plan);
    }
    return plans;
}

} // namespace entitygen
