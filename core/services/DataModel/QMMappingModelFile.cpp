// Reading "<Name>.qmmapping" JSON mapping models from the core bundle.
#include "core/services/DataModel/QMMappingModelFile.h"

#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QFile>

#include <nlohmann/json.hpp>

using namespace platform;
using nlohmann::json;

namespace {

// Turns the JSON text of a mapping model into a MappingModel, checking it against the source and
// destination models on the way. The lookup by name finds and reads the bundle resource, then
// hands its bytes to the JSON function. That one takes the entity mappings in order and calls
// propertyMappings twice for each, first for attributes, then for relationships. The first fault
// ends the work with an error built here, so a caller gets a complete model or none. These errors
// share one domain and code; the message alone tells them apart.
QMError mappingError(const QString& message)
{
    return QMError::withDescription(QMCocoaErrorDomain, NSMigrationError, message);
}

// get() throws on a value that is not a string, so callers test is_string() first.
QString text(const json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

// Listed key paths first (null: no value), then the same-named source
// property for every other destination property.
QMResult<QList<PropertyMapping>> propertyMappings(
    const json& listed, const QStringList& destinationNames, const EntityDescription* source, bool relationships)
{
    QList<PropertyMapping> mappings;
    // A section the file leaves out arrives as null and counts as nothing listed; a list or a
    // string is refused.
    if (!listed.is_null() && !listed.is_object())
        return mappingError(QStringLiteral("Property mappings must be an object"));
    for (const QString& name : destinationNames) {
        const std::string key = name.toStdString();
        if (listed.is_object() && listed.contains(key)) {
            const json& value = listed.at(key);
            // Skipping here also skips the same-name fallback below: { "caption": null } leaves
            // caption unmapped even when the source has a caption.
            if (value.is_null())
                continue;
            if (!value.is_string())
                return mappingError(QStringLiteral("The key path of %1 must be a string").arg(name));
            mappings.append({ name, ValueExpression::keyPath(text(value)) });
            continue;
        }
        // Without a source entity there is nothing to match names against, so just the listed
        // properties are mapped.
        if (!source)
            continue;
        // The kinds are looked up apart, so a source attribute does not match a destination
        // relationship of the same name.
        const bool sourceHasIt
            = relationships ? source->relationshipNamed(name) != nullptr : source->attributeNamed(name) != nullptr;
        if (sourceHasIt)
            mappings.append({ name, ValueExpression::keyPath(name) });
    }
    // The loop above starts from the destination's names and would pass over a misspelled key in
    // silence; this second pass starts from the file's keys and reports it.
    if (listed.is_object()) {
        for (const auto& item : listed.items()) {
            if (!destinationNames.contains(QString::fromStdString(item.key())))
                return mappingError(
                    QStringLiteral("Unknown destination property %1").arg(QString::fromStdString(item.key())));
        }
    }
    return mappings;
}

} // namespace

QMResult<MappingModel> QMMappingModelFromJSON(
    const QByteArray& data, const ManagedObjectModel& sourceModel, const ManagedObjectModel& destinationModel)
{
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    const json root = json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return mappingError(QStringLiteral("The mapping model is not a JSON object"));
    // A missing format reads as 0 and is refused too.
    if (root.value("format", 0) != 1)
        return mappingError(QStringLiteral("Unknown mapping model format"));
    // A missing list counts as empty and gives a model without entity mappings, not an error.
    const json mappings = root.value("entityMappings", json::array());
    if (!mappings.is_array())
        return mappingError(QStringLiteral("entityMappings must be a list"));

    MappingModel model;
    for (const json& item : mappings) {
        if (!item.is_object() || !item.contains("name") || !item.at("name").is_string() || !item.contains("destination")
            || !item.at("destination").is_string())
            return mappingError(QStringLiteral("An entity mapping needs a name and a destination"));
        EntityMapping mapping;
        mapping.name = text(item.at("name"));
        mapping.destinationEntityName = text(item.at("destination"));
        const EntityDescription* destination = destinationModel.entityNamed(mapping.destinationEntityName);
        // An abstract entity has no objects of its own, so it cannot be what a mapping creates.
        if (!destination || destination->isAbstract())
            return mappingError(QStringLiteral("No concrete destination entity %1").arg(mapping.destinationEntityName));
        // Stays null when the file names no source; propertyMappings accepts that.
        const EntityDescription* source = nullptr;
        if (item.contains("source")) {
            if (!item.at("source").is_string())
                return mappingError(QStringLiteral("The source of %1 must be a string").arg(mapping.name));
            mapping.sourceEntityName = text(item.at("source"));
            source = sourceModel.entityNamed(mapping.sourceEntityName);
            if (!source)
                return mappingError(QStringLiteral("No source entity %1").arg(mapping.sourceEntityName));
        }
        mapping.keepsSourcePrimaryKey = item.value("keepsSourcePrimaryKey", false);

        // Transient attributes are not stored, so they get no mapping. As their names are missing
        // here, a file that lists one is refused as naming an unknown property.
        QStringList attributeNames;
        for (const AttributeDescription* attribute : destination->attributes()) {
            if (!attribute->isTransient())
                attributeNames << attribute->name();
        }
        QStringList relationshipNames;
        for (const RelationshipDescription* relationship : destination->relationships())
            relationshipNames << relationship->name();

        QMResult<QList<PropertyMapping>> attributes
            = propertyMappings(item.value("attributes", json()), attributeNames, source, false);
        if (!attributes)
            return attributes.error();
        QMResult<QList<PropertyMapping>> relationships
            = propertyMappings(item.value("relationships", json()), relationshipNames, source, true);
        if (!relationships)
            return relationships.error();
        mapping.attributeMappings = *attributes;
        mapping.relationshipMappings = *relationships;
        model.entityMappings.append(mapping);
    }
    return model;
}

QMResult<MappingModel> QMMappingModelNamed(
    const QString& name, const ManagedObjectModel& sourceModel, const ManagedObjectModel& destinationModel)
{
    const QString path = QMCoreBundle::bundle().pathForResource(name, QStringLiteral("qmmapping"));
    QFile file(path);
    // An empty path and a file that cannot be opened end in the same error.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return mappingError(QStringLiteral("Unable to read the mapping model %1").arg(name));
    return QMMappingModelFromJSON(file.readAll(), sourceModel, destinationModel);
}
