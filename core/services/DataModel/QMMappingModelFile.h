#pragma once
// Mapping models kept as resources of the core bundle: "<Name>.qmmapping"
// (JSON) at the bundle's top level.
//
//   { "format": 1,
//     "entityMappings": [
//       { "name": "PhotoToPhoto", "source": "Photo", "destination": "Photo",
//         "keepsSourcePrimaryKey": false,
//         "attributes": { "caption": "caption" },        optional
//         "relationships": { "entry": "entry" } } ] }  optional
//
// Each destination property not listed takes the source object's value of
// the property of the same name when the source entity has one; listed
// values are key paths of the source object (null: no value). Entity
// mappings apply in file order.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/migration/MappingModel.h"
#include "platform/objectstore/model/ManagedObjectModel.h"

#include <QByteArray>
#include <QString>

// Errors are QMCocoaErrorDomain NSMigrationError errors naming what is
// wrong: unreadable file, bad JSON, unknown entity or property.
QMCORESERVICES_TESTING_EXPORT QMResult<platform::MappingModel> QMMappingModelFromJSON(const QByteArray& json,
    const platform::ManagedObjectModel& sourceModel, const platform::ManagedObjectModel& destinationModel);
// The resource `name` of the core bundle.
QMCORESERVICES_TESTING_EXPORT QMResult<platform::MappingModel> QMMappingModelNamed(const QString& name,
    const platform::ManagedObjectModel& sourceModel, const platform::ManagedObjectModel& destinationModel);
