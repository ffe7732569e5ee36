#pragma once
// The mapping lightweight migration infers between two versions of a model,
// worked out down to the tables and columns of both layouts (SchemaMapping),
// so applying it is a fixed series of statements.
//
// What can be inferred: entities added or removed; attributes and
// relationships added, removed or renamed (a destination property's
// renamingIdentifier names its source property); attributes becoming
// optional or non-optional (a new or newly non-optional attribute takes its
// default value where it is null); attribute type changes among the numeric
// types (16/32/64-bit integers, double, float, Boolean); a many-to-many
// relationship that was one-to-many. Objects keep their primary keys, so
// object URIs stay valid.
//
// What cannot: an entity whose objects would have to move into another
// inheritance tree (another table) - for example separate entities that
// become sub-entities of a new root. That fails with NSInferredMappingModelError
// naming the trees under DestinationRootEntityKey and SourceRootEntityKey
// (MigrationErrors.h). Also refused: other attribute type changes, a
// relationship changing between to-one and to-many or to another tree, and
// a concrete entity becoming abstract.

#include "platform/foundation/QMError.h"
#include "platform/objectstore/model/ManagedObjectModel.h"
#include "platform/objectstore/sql/SchemaMapping.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace platform {

struct InferredMapping {
    // How one destination column of copied rows gets its value.
    struct ColumnFill {
        enum class Conversion { Copy, ToInteger, ToReal, ToBoolean };
        QString destinationColumn;
        // Empty: the column starts null (or with `fallback`).
        QString sourceColumn;
        Conversion conversion = Conversion::Copy;
        // Storage value used where the copied value is null; invalid for none.
        QVariant fallback;
    };

    // The rows of one source entity becoming rows of one destination entity.
    struct RowCopy {
        QString sourceTable;
        int sourceEntityNumber = 0;
        QString destinationTable;
        int destinationEntityNumber = 0;
        QList<ColumnFill> columns;
        // Source attribute name -> destination attribute name, for every
        // stored attribute whose values are carried over (renamed or not).
        QHash<QString, QString> attributeNames;
    };

    // Members of a relationship kept in a destination join table, taken from
    // a source join table or from the members' foreign key.
    struct LinkCopy {
        QString sourceTable;
        QString sourceOwnerColumn;
        QString sourceMemberColumn;
        // Empty when positions are not carried over.
        QString sourceOrderColumn;
        // A condition on the source table (alias "s"), may be empty.
        QString sourceCondition;
        QString destinationTable;
        QString destinationOwnerColumn;
        QString destinationMemberColumn;
        QString destinationOrderColumn;
    };

    // A destination column that must hold no null (or only values in a
    // range) once rows are copied, else migration fails.
    struct Check {
        enum class Kind { NotNull, Range };
        Kind kind = Kind::NotNull;
        QString table;
        QString column;
        // Selects the rows the rule holds for (alias "t"); may be empty.
        QString condition;
        qint64 minimum = 0;
        qint64 maximum = 0;
        QString entity;
        QString property;
    };

    ManagedObjectModel sourceModel;
    ManagedObjectModel destinationModel;
    QList<RowCopy> rowCopies;
    QList<LinkCopy> linkCopies;
    QList<Check> checks;
    // Destination root entity name -> the source root entity whose key
    // counter it continues.
    QMap<QString, QString> keyCounters;
};

// Fails with NSInferredMappingModelError when the change cannot be inferred.
QMResult<InferredMapping> inferMappingModel(const ManagedObjectModel& source, const ManagedObjectModel& destination);

// Name the source tables are given while a migration copies out of them.
QString migrationSourceTableName(const QString& table);

} // namespace platform
