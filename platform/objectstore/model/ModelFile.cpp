// Reading the declarative JSON model file into a model.
#include "platform/objectstore/model/ModelFile.h"

#include "platform/foundation/Archives/QMBase64.h"
#include "platform/foundation/Archives/QMVariantJSON.h"
#include "platform/objectstore/ObjectStoreError.h"

#include <QDateTime>
#include <QFile>
#include <QUrl>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>

namespace platform {

namespace {

using json = nlohmann::json;

// Turns JSON text into entity descriptions and hands them to ManagedObjectModel::make. Control
// runs top down: modelFromFile reads the bytes, modelFromJSON parses them and checks the outer
// object, readEntity reads one entity, and the attribute, relationship and index readers fill it.
// Small field helpers check the JSON type before a value is taken out. The first problem ends the
// reading and travels up as a QMError, with a Place telling which entity and property it concerns.
// Names of parents, destinations and inverses are only stored here; make() resolves them.
QMError formatError(const QString& message, const QString& entity = {}, const QString& property = {})
{
    return objectStoreError(ModelFileFormatError, message, entity, property);
}

// The JSON library holds strings as UTF-8, which is what fromStdString decodes.
QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Where in the file a problem is, for messages: "entity \"Entry\" attribute \"title\"".
struct Place {
    // Both start empty and are filled in as the readers learn the names, so an error raised before
    // a name is known points at the enclosing level.
    QString entity;
    QString property;
    QString text() const
    {
        // An empty entity means the model level, an empty property the entity level. Entity Entry
        // with property title gives: entity "Entry" property "title".
        if (entity.isEmpty())
            return QStringLiteral("model");
        if (property.isEmpty())
            return QStringLiteral("entity \"%1\"").arg(entity);
        // Passing both names in one arg() call keeps a "%2" inside the entity name from being
        // taken as a placeholder.
        return QStringLiteral("entity \"%1\" property \"%2\"").arg(entity, property);
    }
    // The names go into the error as separate values as well as into the text, so callers need not
    // parse the message.
    QMError error(const QString& message) const
    {
        return formatError(text() + QStringLiteral(": ") + message, entity, property);
    }
};

// Returns an error for the first key not in the allowed list, or nullopt if they are all known.
// The value must already be known to be an object, since key() throws on iterators of other JSON
// types; callers test is_object() first.
std::optional<QMError> checkKeys(const json& object, std::initializer_list<const char*> allowed, const Place& place)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* key : allowed)
            known = known || it.key() == key;
        if (!known)
            return place.error(QStringLiteral("unknown key \"%1\"").arg(qs(it.key())));
    }
    return std::nullopt;
}

// An absent optional field gives an empty string, so callers cannot tell it from "". Required only
// means present: "" passes here. A JSON null counts as present and is refused as not a string.
QMResult<QString> stringField(const json& object, const char* key, const Place& place, bool required)
{
    const auto it = object.find(key);
    if (it == object.end()) {
        if (required)
            return place.error(QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
        return QString();
    }
    if (!it->is_string())
        return place.error(QStringLiteral("\"%1\" must be a string").arg(QLatin1String(key)));
    return qs(it->get<std::string>());
}

// The fallback applies only when the key is absent. Null, 0 and "true" are errors, not false or
// true.
QMResult<bool> boolField(const json& object, const char* key, bool fallback, const Place& place)
{
    const auto it = object.find(key);
    if (it == object.end())
        return fallback;
    if (!it->is_boolean())
        return place.error(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
    return it->get<bool>();
}

// User information is free-form JSON; nesting is bounded so that a hostile
// file cannot exhaust the stack of the recursive conversion.
constexpr int kMaxUserInfoDepth = 64;

// An absent field and an empty object both give an empty map.
QMResult<QVariantMap> userInfoField(const json& object, const Place& place)
{
    const auto it = object.find("userInfo");
    if (it == object.end())
        return QVariantMap();
    if (!it->is_object())
        return place.error(QStringLiteral("\"userInfo\" must be an object"));
    // The limit is passed down to the conversion, which gives up past it; a failed result is
    // reported as nesting that is too deep.
    const QMResult<QVariant> info = qm_VariantFromJSON(*it, kMaxUserInfoDepth);
    if (!info)
        return place.error(QStringLiteral("\"userInfo\" nests deeper than %1 levels").arg(kMaxUserInfoDepth));
    return info->toMap();
}

// A JSON default turned into a value of the attribute's type; range and
// type checks beyond the JSON shape happen in model validation.
QMResult<QVariant> defaultValue(const json& value, AttributeType type, const Place& place)
{
    auto wrongShape = [&](const char* expected) {
        return place.error(QStringLiteral("\"default\" must be %1").arg(QLatin1String(expected)));
    };
    switch (type) {
    case AttributeType::String:
        if (!value.is_string())
            return wrongShape("a string");
        return QVariant(qs(value.get<std::string>()));
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
        // The parser marks 3.0 as a floating-point number, so it is refused even though its value
        // is whole. An integer too large for 64 bits is also parsed as floating point and fails
        // here. 40000 for an integer16 passes this test and is left to the range check.
        if (!value.is_number_integer())
            return wrongShape("an integer");
        return *qm_VariantFromJSON(value); // a scalar converts at any depth
    case AttributeType::Double:
    case AttributeType::Float:
        // Integers are accepted too: a default of 1 becomes 1.0.
        if (!value.is_number())
            return wrongShape("a number");
        return QVariant(value.get<double>());
    case AttributeType::Boolean:
        if (!value.is_boolean())
            return wrongShape("true or false");
        return QVariant(value.get<bool>());
    case AttributeType::Date: {
        if (!value.is_string())
            return wrongShape("an ISO-8601 date string");
        const QDateTime date = QDateTime::fromString(qs(value.get<std::string>()), Qt::ISODateWithMs);
        // Qt gives a text without an offset the local time spec, and its meaning would then depend
        // on the machine reading the model. So "2024-05-01T12:00:00" is refused, while
        // "2024-05-01T12:00:00+02:00" passes and is kept as 10:00 UTC.
        if (!date.isValid() || date.timeSpec() == Qt::LocalTime)
            return wrongShape("an ISO-8601 date string with a time zone");
        return QVariant(date.toUTC());
    }
    case AttributeType::URI: {
        if (!value.is_string())
            return wrongShape("a URI string");
        // Strict mode makes Qt refuse a malformed URI; the default tolerant mode would try to
        // correct it, and the default would differ from the text in the file.
        const QUrl url(qs(value.get<std::string>()), QUrl::StrictMode);
        if (!url.isValid() || url.isEmpty())
            return wrongShape("a valid URI string");
        return QVariant(url);
    }
    case AttributeType::UUID: {
        if (!value.is_string())
            return wrongShape("a UUID string");
        const QString text = qs(value.get<std::string>());
        const QUuid uuid = QUuid::fromString(text);
        // fromString reports failure by returning the null UUID, which is also the correct result
        // for the all-zero text. Comparing the text tells the two apart.
        if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
            return wrongShape("a valid UUID string");
        return QVariant(uuid);
    }
    case AttributeType::Binary: {
        if (!value.is_string())
            return wrongShape("a base64 string");
        const std::optional<QByteArray> decoded = QMBase64Decode(value.get<std::string>());
        if (!decoded)
            return wrongShape("a valid base64 string");
        // A null array becomes an empty, non-null one, so that a default of zero bytes remains a
        // value and is not taken for a missing one.
        return QVariant(decoded->isNull() ? QByteArray("") : *decoded);
    }
    case AttributeType::Transformable:
        return place.error(QStringLiteral("a transformable attribute cannot have a default"));
    }
    // Reached only if type holds none of the enumerators above, since their cases all return.
    return QVariant();
}

// Reads the name first so that later errors can carry it, then the keys and type, then the
// remaining fields. Whether the name is well formed or unique is not checked here.
QMResult<AttributeDescription> readAttribute(const json& object, const QString& entity)
{
    Place place { entity, {} };
    if (!object.is_object())
        return place.error(QStringLiteral("every attribute must be an object"));
    const auto name = stringField(object, "name", place, true);
    if (!name)
        return name.error();
    place.property = *name;
    // A misspelt key is reported before the type is looked at, so "tpye" gives an unknown key
    // error rather than a missing type.
    if (auto e = checkKeys(object,
            { "name", "type", "optional", "transient", "indexed", "default", "valueTransformer", "userInfo",
                "versionHashModifier", "renamingIdentifier", "preservesValueInHistoryOnDeletion", "compressed" },
            place))
        return *e;
    const auto typeName = stringField(object, "type", place, true);
    if (!typeName)
        return typeName.error();
    // An unknown type name gives an empty result; the type is needed from here on to build the
    // description and to read the default.
    const auto type = attributeTypeFromName(*typeName);
    if (!type)
        return place.error(QStringLiteral("unknown attribute type \"%1\"").arg(*typeName));

    AttributeDescription a(*name, *type);
    const auto optional = boolField(object, "optional", true, place);
    const auto transient = boolField(object, "transient", false, place);
    const auto indexed = boolField(object, "indexed", false, place);
    const auto preserves = boolField(object, "preservesValueInHistoryOnDeletion", false, place);
    const auto compressed = boolField(object, "compressed", false, place);
    const auto transformer = stringField(object, "valueTransformer", place, false);
    const auto modifier = stringField(object, "versionHashModifier", place, false);
    const auto renaming = stringField(object, "renamingIdentifier", place, false);
    const auto info = userInfoField(object, place);
    // Each result adds a pointer to its error, or null if it succeeded. The fields have all been
    // read by now, so the order of this list decides which error is reported: with both "optional"
    // and "userInfo" wrong, the one for "optional" is returned. A result must be in this list
    // before it is dereferenced below, or a bad field would be read as a value.
    for (const QMError* e : { optional ? nullptr : &optional.error(), transient ? nullptr : &transient.error(),
             indexed ? nullptr : &indexed.error(), preserves ? nullptr : &preserves.error(),
             compressed ? nullptr : &compressed.error(), transformer ? nullptr : &transformer.error(),
             modifier ? nullptr : &modifier.error(), renaming ? nullptr : &renaming.error(),
             info ? nullptr : &info.error() }) {
        if (e)
            return *e;
    }
    a.setOptional(*optional);
    a.setTransient(*transient);
    a.setIndexed(*indexed);
    a.setPreservesValueInHistoryOnDeletion(*preserves);
    // Tested after the error loop because both values are dereferenced; "compressed": false is
    // accepted for any type.
    if (*compressed && *type != AttributeType::String)
        return place.error(QStringLiteral("only string attributes can be compressed"));
    a.setStoresCompressed(*compressed);
    a.setValueTransformerName(*transformer);
    a.setVersionHashModifier(*modifier);
    a.setRenamingIdentifier(*renaming);
    a.setUserInfo(*info);
    // Unlike the other fields, a null default counts as absent. That also lets a transformable
    // attribute carry "default": null, although any other default for it is refused.
    if (const auto it = object.find("default"); it != object.end() && !it->is_null()) {
        const auto value = defaultValue(*it, *type, place);
        if (!value)
            return value.error();
        a.setDefaultValue(*value);
    }
    return a;
}

// Works like readAttribute: name, keys, all fields, then the first error in list order. The
// destination and inverse stay plain names, as the entities they refer to may not have been read
// yet.
QMResult<RelationshipDescription> readRelationship(const json& object, const QString& entity)
{
    Place place { entity, {} };
    if (!object.is_object())
        return place.error(QStringLiteral("every relationship must be an object"));
    const auto name = stringField(object, "name", place, true);
    if (!name)
        return name.error();
    place.property = *name;
    if (auto e = checkKeys(object,
            { "name", "destination", "inverse", "toMany", "ordered", "optional", "deleteRule", "userInfo",
                "versionHashModifier", "renamingIdentifier" },
            place))
        return *e;
    const auto destination = stringField(object, "destination", place, true);
    const auto inverse = stringField(object, "inverse", place, false);
    const auto toMany = boolField(object, "toMany", false, place);
    const auto ordered = boolField(object, "ordered", false, place);
    const auto optional = boolField(object, "optional", true, place);
    const auto ruleName = stringField(object, "deleteRule", place, false);
    const auto modifier = stringField(object, "versionHashModifier", place, false);
    const auto renaming = stringField(object, "renamingIdentifier", place, false);
    const auto info = userInfoField(object, place);
    // As for attributes, a newly added field has to be listed here before its result is
    // dereferenced.
    for (const QMError* e : { destination ? nullptr : &destination.error(), inverse ? nullptr : &inverse.error(),
             toMany ? nullptr : &toMany.error(), ordered ? nullptr : &ordered.error(),
             optional ? nullptr : &optional.error(), ruleName ? nullptr : &ruleName.error(),
             modifier ? nullptr : &modifier.error(), renaming ? nullptr : &renaming.error(),
             info ? nullptr : &info.error() }) {
        if (e)
            return *e;
    }
    RelationshipDescription r(*name, *destination, *toMany);
    r.setInverseName(*inverse);
    r.setOrdered(*ordered);
    r.setOptional(*optional);
    r.setVersionHashModifier(*modifier);
    r.setRenamingIdentifier(*renaming);
    r.setUserInfo(*info);
    // An absent or empty rule leaves the description with the delete rule it was constructed with;
    // only a non-empty name that is not recognised is an error.
    if (!ruleName->isEmpty()) {
        const auto rule = deleteRuleFromName(*ruleName);
        if (!rule)
            return place.error(QStringLiteral("unknown delete rule \"%1\"").arg(*ruleName));
        r.setDeleteRule(*rule);
    }
    return r;
}

// Each index: two or more distinct elements, each a stored attribute or a
// to-one relationship the entity declares, or its primary key.
QMResult<QList<EntityDescription::CompoundIndex>> readCompoundIndexes(
    const json& indexes, const EntityDescription& entity, const Place& place)
{
    // Prefixes messages with "indexes", because Place knows only the entity and not which index is
    // being read.
    const auto invalid = [&](const QString& why) { return place.error(QStringLiteral("\"indexes\": ") + why); };
    if (!indexes.is_array())
        return invalid(QStringLiteral("must be an array of arrays"));
    QList<EntityDescription::CompoundIndex> read;
    for (const json& index : indexes) {
        // An index over a single attribute is declared with that attribute's "indexed" flag
        // instead, so one element is refused.
        if (!index.is_array() || index.size() < 2)
            return invalid(QStringLiteral("each index must be an array of at least two elements"));
        EntityDescription::CompoundIndex elements;
        for (const json& element : index) {
            if (!element.is_object())
                return invalid(QStringLiteral("each element must be an object"));
            if (auto e = checkKeys(element, { "attribute", "relationship", "primaryKey", "descending" }, place))
                return *e;
            const auto descending = boolField(element, "descending", false, place);
            if (!descending)
                return descending.error();
            const auto primaryKey = boolField(element, "primaryKey", false, place);
            if (!primaryKey)
                return primaryKey.error();
            // Counts what the element names: attribute and relationship by presence, primaryKey by
            // value. {"attribute": "uuid", "primaryKey": false} gives 1 and passes; with true it
            // gives 2, and {"descending": true} alone gives 0, both refused.
            const int kinds
                = int(element.contains("attribute")) + int(element.contains("relationship")) + int(*primaryKey);
            if (kinds != 1)
                return invalid(QStringLiteral("each element names one attribute, one relationship or the primary key"));
            QString name;
            if (element.contains("attribute")) {
                const auto attribute = stringField(element, "attribute", place, true);
                if (!attribute)
                    return attribute.error();
                // Searches only the entity's own attributes, so an inherited one is refused, as is
                // a transient one.
                const auto own = std::find_if(entity.ownAttributes().begin(), entity.ownAttributes().end(),
                    [&](const AttributeDescription& a) { return a.name() == *attribute; });
                if (own == entity.ownAttributes().end() || own->isTransient())
                    return invalid(QStringLiteral("\"%1\" is no stored attribute of the entity").arg(*attribute));
                name = *attribute;
            } else if (element.contains("relationship")) {
                const auto relationship = stringField(element, "relationship", place, true);
                if (!relationship)
                    return relationship.error();
                // Same search among the entity's own relationships; a to-many one is refused.
                const auto own = std::find_if(entity.ownRelationships().begin(), entity.ownRelationships().end(),
                    [&](const RelationshipDescription& r) { return r.name() == *relationship; });
                if (own == entity.ownRelationships().end() || own->isToMany())
                    return invalid(QStringLiteral("\"%1\" is no to-one relationship of the entity").arg(*relationship));
                name = *relationship;
            }
            // The primary key has an empty name, so the flag is compared along with it. Direction
            // is ignored: uuid ascending followed by uuid descending counts as naming it twice.
            // The list is viewed as const so that looping over it cannot detach it.
            for (const EntityDescription::IndexElement& earlier : std::as_const(elements)) {
                if (earlier.attribute == name && earlier.primaryKey == *primaryKey)
                    return invalid(name.isEmpty() ? QStringLiteral("the primary key is named twice")
                                                  : QStringLiteral("\"%1\" is named twice").arg(name));
            }
            // A relationship's name goes into the same field as an attribute's. The two flags are
            // both bool, so swapping them would still compile.
            elements.append({ name, *descending, *primaryKey });
        }
        read.append(elements);
    }
    return read;
}

// Reads one entity with its members. As in the member readers, the name comes first so that errors
// can mention it. The parent is stored by name only.
QMResult<EntityDescription> readEntity(const json& object)
{
    Place place;
    if (!object.is_object())
        return place.error(QStringLiteral("every entity must be an object"));
    const auto name = stringField(object, "name", place, true);
    if (!name)
        return name.error();
    place.entity = *name;
    if (auto e = checkKeys(object,
            { "name", "class", "parent", "abstract", "userInfo", "versionHashModifier", "attributes", "relationships",
                "indexes" },
            place))
        return *e;
    const auto className = stringField(object, "class", place, false);
    const auto parent = stringField(object, "parent", place, false);
    const auto abstract = boolField(object, "abstract", false, place);
    const auto modifier = stringField(object, "versionHashModifier", place, false);
    const auto info = userInfoField(object, place);
    // The same rule as in the member readers: no result is dereferenced until this loop has found
    // no error.
    for (const QMError* e : { className ? nullptr : &className.error(), parent ? nullptr : &parent.error(),
             abstract ? nullptr : &abstract.error(), modifier ? nullptr : &modifier.error(),
             info ? nullptr : &info.error() }) {
        if (e)
            return *e;
    }
    EntityDescription entity(*name);
    entity.setManagedObjectClassName(*className);
    entity.setSuperentityName(*parent);
    entity.setAbstract(*abstract);
    entity.setVersionHashModifier(*modifier);
    entity.setUserInfo(*info);

    // Both lists share the shape checks and are optional; an entity without either is accepted
    // here. Attributes are read before relationships whatever their order in the file.
    for (const char* key : { "attributes", "relationships" }) {
        const auto it = object.find(key);
        if (it == object.end())
            continue;
        if (!it->is_array())
            return place.error(QStringLiteral("\"%1\" must be an array").arg(QLatin1String(key)));
        for (const json& member : *it) {
            // string_view compares the characters; comparing the two pointers with == would not.
            if (std::string_view(key) == "attributes") {
                auto a = readAttribute(member, *name);
                if (!a)
                    return a.error();
                entity.addAttribute(*a);
            } else {
                auto r = readRelationship(member, *name);
                if (!r)
                    return r.error();
                entity.addRelationship(*r);
            }
        }
    }
    // Must follow the loop above, because index elements are looked up among the attributes and
    // relationships already added to the entity.
    if (const auto indexes = object.find("indexes"); indexes != object.end()) {
        auto read = readCompoundIndexes(*indexes, entity, place);
        if (!read)
            return read.error();
        for (const EntityDescription::CompoundIndex& index : *read)
            entity.addCompoundIndex(index);
    }
    return entity;
}

} // namespace

// Checks the outer object, reads the entities in file order and makes the model. A parse failure
// or a wrong shape gives ModelFileFormatError; errors from make() are passed on unchanged.
QMResult<ManagedObjectModel> modelFromJSON(const QByteArray& text)
{
    // Every JSON exception, not only syntax errors: a number out of range
    // ("1e400") is an out_of_range error. Past this point get<>() is only
    // reached after a type check.
    json document;
    try {
        document = json::parse(text.constBegin(), text.constEnd());
    } catch (const json::exception& e) {
        return formatError(QStringLiteral("the model file is not valid JSON: %1").arg(QString::fromUtf8(e.what())));
    }
    // An empty Place, so field errors at this level begin with "model".
    const Place place;
    if (!document.is_object())
        return formatError(QStringLiteral("the model file must hold a JSON object"));
    if (auto e = checkKeys(document, { "format", "name", "versionIdentifier", "entities" }, place))
        return *e;
    const auto format = document.find("format");
    // The tests run left to right, so the number is read only once it is known to be there and to
    // be an integer. 1.0 and "1" are refused along with other versions.
    if (format == document.end() || !format->is_number_integer() || format->get<std::int64_t>() != 1)
        return formatError(QStringLiteral("the model file must declare \"format\": 1"));
    const auto name = stringField(document, "name", place, false);
    if (!name)
        return name.error();
    const auto version = stringField(document, "versionIdentifier", place, false);
    if (!version)
        return version.error();
    const auto entities = document.find("entities");
    // The array must be present but may be empty, in which case make() receives an empty list.
    if (entities == document.end() || !entities->is_array())
        return formatError(QStringLiteral("the model file must have an \"entities\" array"));

    QList<EntityDescription> descriptions;
    for (const json& member : *entities) {
        auto entity = readEntity(member);
        if (!entity)
            return entity.error();
        descriptions.append(*entity);
    }
    // The entities are linked together only now, so one may name a parent or destination that
    // comes later in the file.
    return ManagedObjectModel::make(descriptions, *name, *version);
}

// Only a failure to open gives ModelFileReadError. An empty file opens normally and is then
// refused as invalid JSON.
QMResult<ManagedObjectModel> modelFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMError error = objectStoreError(
            ModelFileReadError, QStringLiteral("cannot read the model file %1: %2").arg(path, file.errorString()));
        // The path is also stored under its own key, so a caller can get at it without taking the
        // message apart.
        error.userInfo().insert(QMFilePathErrorKey, path);
        return error;
    }
    return modelFromJSON(file.readAll());
}

} // namespace platform
