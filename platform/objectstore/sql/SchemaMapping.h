#pragma once
// How a model maps onto SQLite tables. Derived from the model alone, so every
// process computes the same mapping.
//
// Tables. One table per inheritance tree, named "Z" + the root entity's name
// in upper case ("ZENTRY"); objects of every entity of the tree share it.
// Each has
//   Z_PK   INTEGER PRIMARY KEY - the object's primary key (ManagedObjectID)
//   Z_ENT  INTEGER NOT NULL    - the object's concrete entity number
//   Z_OPT  INTEGER NOT NULL    - optimistic-locking version of the row
// and one column per stored attribute and per to-one relationship of any
// entity of the tree, named "Z" + the property name in upper case
// ("ZCREATIONDATE"). A property is stored in the table of the entity that
// declares it, so inherited properties share their parent's column. When two
// entities of one tree (siblings) declare properties whose names give the
// same column, the later one in entity-number order gets the smallest number
// suffix that makes it unique ("ZNAME1"). Transient attributes have no column.
//
// Entity numbers. Entities are numbered from 1 in depth-first order over the
// trees (roots and sub-entities each in name order), so an entity and its
// descendants form one range and "fetch entity E" is
// `Z_ENT BETWEEN first AND last` (left out for a tree of one entity).
//
// Column types: string and URI TEXT (URIs fully encoded); the integer types
// and boolean (0/1) INTEGER; double and float REAL; date INTEGER
// (milliseconds since 1970-01-01T00:00:00Z); binary BLOB; UUID BLOB (the 16
// bytes in RFC 4122 order); transformable BLOB (the transformer's bytes).
//
// Relationships.
//   - To-one: an INTEGER column holding the destination's Z_PK (NULL for
//     none). Both sides of a one-to-one keep their column.
//   - To-many whose inverse is to-one: no column on the source; the
//     destination's foreign-key column (the inverse) says where each member
//     belongs. If ordered, the destination table also has
//     "Z_ORD_" + <that column without its leading Z> with the member's
//     position.
//   - Many-to-many, and to-many without inverse: a join table
//     "Z_" + OWNERENTITY + "_" + OWNERRELATIONSHIP (upper case), where the
//     owner is the side whose "Entity.relationship" sorts first (the
//     relationship itself when it has no inverse). Columns Z_PK1 (the owner
//     side's object) and Z_PK2 (the other side's object), primary key
//     (Z_PK1, Z_PK2), plus Z_ORD1 / Z_ORD2 for the position within an
//     ordered owner / other side.
//
// Indexes: Z_ENT (trees of several entities), every foreign-key column, Z_PK2
// of every join table, and every attribute marked indexed; named
// <TABLE>_<COLUMN>_INDEX; and each entity's compound indexes, named
// <TABLE>_<COLUMN>_<COLUMN>…_INDEX. The store adds no foreign-key
// constraints: delete rules are applied by the object layer.

#include "platform_objectstore_export.h"
#include "platform/objectstore/model/ManagedObjectModel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT SchemaMapping {
public:
    struct Column {
        QString name;
        QString sqlType;
        // The attribute or to-one relationship stored here; null for the
        // fixed and order columns.
        const PropertyDescription* property = nullptr;
        bool indexed = false;
    };

    struct Table {
        QString name;
        // Null for join tables.
        const EntityDescription* rootEntity = nullptr;
        QList<Column> columns;
        // Join tables: the columns of the composite primary key.
        QStringList primaryKey;
    };

    // Where the members of a to-many relationship are found.
    struct ToManyStorage {
        enum Kind { InverseForeignKey, JoinTable } kind = InverseForeignKey;
        // InverseForeignKey: the destination's table and its foreign-key
        // column; orderColumn there when ordered.
        // JoinTable: the join table; sourceColumn holds this side's object,
        // memberColumn the member; orderColumn the position in this side's
        // ordered relationship.
        QString table;
        QString foreignKeyColumn;
        QString sourceColumn;
        QString memberColumn;
        QString orderColumn;
    };

    explicit SchemaMapping(const ManagedObjectModel& model);

    const ManagedObjectModel& model() const { return m_model; }

    int entityNumber(const EntityDescription* entity) const;
    // The first and last numbers of the entity and its descendants.
    std::pair<int, int> entityNumberRange(const EntityDescription* entity) const;
    const EntityDescription* entityForNumber(int number) const;

    QString tableName(const EntityDescription* entity) const;
    // The column of a stored attribute or a to-one relationship; empty for
    // transient attributes and to-many relationships.
    QString columnName(const PropertyDescription* property) const;
    ToManyStorage toManyStorage(const RelationshipDescription* relationship) const;

    // `alias.Z_ENT BETWEEN a AND b` selecting the entity and its
    // descendants; empty when every row of the table qualifies.
    QString entityRestriction(const EntityDescription* entity, const QString& alias) const;

    // Entity tables in entity-number order, then join tables by name.
    const QList<Table>& tables() const;

    // CREATE TABLE and CREATE INDEX statements for the whole model.
    QStringList schemaStatements() const;
    // The entities' compound indexes, by name, each with its
    // CREATE INDEX IF NOT EXISTS statement: a store made before an index
    // was declared gets it when it opens.
    QList<std::pair<QString, QString>> compoundIndexStatements() const;
    // The name of a compound index of `entity`'s table whose columns begin
    // with `order` (attribute names, each with whether it descends) and then
    // the primary key, and which holds every one of `read` (attribute and
    // to-one relationship names) too: a scan of it alone reads the rows in
    // that order. Empty when the model declares none.
    QString compoundIndexInOrder(const EntityDescription* entity, const QList<std::pair<QString, bool>>& order,
        const QSet<QString>& read = {}) const;

    static QString sqlTypeForAttributeType(AttributeType type);
    // A double-quoted SQL identifier.
    static QString quoted(const QString& identifier);

private:
    // A compound index's columns in order and its name as created.
    std::pair<QStringList, QString> compoundIndexColumns(
        const EntityDescription* entity, const EntityDescription::CompoundIndex& index) const;
    // Worked out once per model and shared by every mapping of it (each
    // store, each coordinator), so opening a store again costs nothing here.
    struct Layout;
    ManagedObjectModel m_model;
    std::shared_ptr<const Layout> m_layout;
};

} // namespace platform
