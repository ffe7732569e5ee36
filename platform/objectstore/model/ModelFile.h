#pragma once
// The declarative model file: one JSON document describing every entity of a
// model. The store reads it at run time and the code generator turns it into
// the entity base classes, so it is the single source of the model.
//
//   {
//     "format": 1,                          required; this reader knows 1
//     "name": "Quillmark",                  optional
//     "versionIdentifier": "2024-05",       optional, not part of the hash
//     "entities": [
//       {
//         "name": "Entry",                  required, [A-Z][A-Za-z0-9]*
//         "class": "QMEntry",               optional implementing class
//         "parent": "Item",                 optional parent entity
//         "abstract": false,                optional, default false
//         "userInfo": { "key": "value" },   optional, any JSON values
//         "versionHashModifier": "v2",      optional
//         "indexes": [                      optional: indexes over several
//           [                               of the entity's own stored
//             {"attribute": "isPinned",     attributes, to-one
//              "descending": true},         relationships and its primary
//             {"attribute": "uuid"},        key, in order; not part of the
//             {"primaryKey": true},         version hash (a writer adds a
//             {"relationship": "journal"}   missing one and drops one no
//           ]                               longer declared when it opens)
//         ],
//         "attributes": [
//           {
//             "name": "title",              required, [a-z][A-Za-z0-9_]*
//             "type": "string",             required: string, integer16,
//                                           integer32, integer64, double,
//                                           float, boolean, date, uri,
//                                           binary, uuid, transformable
//             "optional": true,             default true
//             "transient": false,           default false
//             "indexed": false,             default false
//             "preservesValueInHistoryOnDeletion": false,
//                                           default false; the persistent
//                                           history keeps the stored value
//                                           with an object's delete (its
//                                           tombstone); no storage change,
//                                           so not part of the version hash
//             "compressed": false,          default false; strings only:
//                                           long texts are stored packed
//                                           (value/PackedText.h); rows of
//                                           both forms read alike, so not
//                                           part of the version hash
//             "default": "Untitled",        optional; JSON string/number/bool
//                                           of the type; dates as ISO-8601
//                                           text with zone, UUIDs and URIs as
//                                           text, binary as base64 text;
//                                           transformables take none
//             "valueTransformer": "Name",   required for transformable only
//             "userInfo": {},               optional
//             "versionHashModifier": "",    optional
//             "renamingIdentifier": "old"   optional: the name in the
//                                           previous version (migration)
//           }
//         ],
//         "relationships": [
//           {
//             "name": "tags",               required
//             "destination": "Tag",         required entity name
//             "inverse": "entries",         optional; omit for one-way
//             "toMany": true,               default false
//             "ordered": false,             default false; to-many only
//             "optional": true,             default true
//             "deleteRule": "nullify",      nullify (default), cascade, deny,
//                                           noAction
//             "userInfo": {},               optional
//             "versionHashModifier": "",    optional
//             "renamingIdentifier": "old"   optional, as for attributes
//           }
//         ]
//       }
//     ]
//   }
//
// Unknown keys are errors (a misspelt key would otherwise silently fall back
// to a default). Errors are ModelFileReadError (cannot read the file),
// ModelFileFormatError (not JSON, or not this shape) and
// ModelValidationError (an inconsistent model), all in ObjectStoreErrorDomain.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/model/ManagedObjectModel.h"

#include <QByteArray>
#include <QString>

namespace platform {

PLATFORM_OBJECTSTORE_EXPORT QMResult<ManagedObjectModel> modelFromJSON(const QByteArray& json);
PLATFORM_OBJECTSTORE_EXPORT QMResult<ManagedObjectModel> modelFromFile(const QString& path);

} // namespace platform
