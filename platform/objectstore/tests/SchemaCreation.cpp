// Creating a schema mapping's tables and indexes in an empty database in one transaction.
#include "SchemaCreation.h"

#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/objectstore/sql/SchemaMapping.h"

namespace platform {

QMStatus createSchema(SQLiteConnection& connection, const SchemaMapping& mapping)
{
    if (QMStatus s = connection.execute(QStringLiteral("BEGIN IMMEDIATE")); !s)
        return s;
    for (const QString& statement : mapping.schemaStatements()) {
        if (QMStatus s = connection.execute(statement); !s) {
            (void)connection.execute(QStringLiteral("ROLLBACK"));
            return s;
        }
    }
    return connection.execute(QStringLiteral("COMMIT"));
}

} // namespace platform
