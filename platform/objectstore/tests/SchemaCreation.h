#pragma once
// Creates the tables and indexes of a schema mapping (SchemaMapping.h) in an
// empty database, in one transaction: either all of them exist afterwards or
// none do.

#include "platform/foundation/QMError.h"

namespace platform {

class SQLiteConnection;
class SchemaMapping;

QMStatus createSchema(SQLiteConnection& connection, const SchemaMapping& mapping);

} // namespace platform
