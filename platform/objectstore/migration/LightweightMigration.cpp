// Applying an inferred mapping to a store file in one SQLite transaction, rolling back on any
// failure.
#include "platform/objectstore/migration/LightweightMigration.h"

#include "platform/foundation/Archives/PropertyList.h"
#include "platform/objectstore/store/HistoryTables.h"
#include "platform/objectstore/migration/MigrationErrors.h"
#include "platform/objectstore/model/VersionedModel.h"
#include "platform/objectstore/store/StoreConnection.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QHash>
#include <QSet>

namespace platform {

namespace {

// Table and column names cannot be bound as parameters, so they are quoted into the statement
// text. Values are bound instead.
QString q(const QString& identifier)
{
    return SchemaMapping::quoted(identifier);
}

// Brings its own leading space, so callers append it directly after a table alias. An empty
// condition adds nothing, and the statement then covers the whole table.
QString where(const QString& condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
}

// The column is read through the alias "s", which the copying SELECT must give to the source
// table. Null stays null in all conversions, so that a fallback can still replace it afterwards.
QString converted(const QString& column, InferredMapping::ColumnFill::Conversion conversion)
{
    const QString c = QStringLiteral("s.") + q(column);
    switch (conversion) {
    case InferredMapping::ColumnFill::Conversion::Copy:
        return c;
    // SQLite cuts off the fraction instead of rounding: 2.9 becomes 2 and -2.9 becomes -2.
    case InferredMapping::ColumnFill::Conversion::ToInteger:
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(c);
    case InferredMapping::ColumnFill::Conversion::ToReal:
        return QStringLiteral("CAST(%1 AS REAL)").arg(c);
    case InferredMapping::ColumnFill::Conversion::ToBoolean:
        // Null is tested first because it would otherwise end in ELSE and turn a missing value
        // into false. Of the others, 2 becomes 1 and 0 stays 0.
        return QStringLiteral("CASE WHEN %1 IS NULL THEN NULL WHEN %1 <> 0 THEN 1 ELSE 0 END").arg(c);
    }
    return c;
}

// Rebuilds the store's tables in the destination layout and moves the data over with SQL
// statements. It keeps references to the connection and the mapping, so both must outlive it, and
// it neither begins nor commits a transaction itself.
class InPlaceMigration {
public:
    InPlaceMigration(StoreConnection& connection, const InferredMapping& mapping)
        : m_db(connection)
        , m_mapping(mapping)
        , m_source(mapping.sourceModel)
        , m_destination(mapping.destinationModel)
    {
    }

    // Runs inside the caller's transaction; `done` is set when the file was
    // already in the destination version.
    QMStatus run(bool& done)
    {
        // The version is read again here because another process may have changed the file between
        // the first look at its metadata and the start of this transaction.
        QMResult<QList<QVariantList>> stored
            = m_db.query(QStringLiteral("SELECT Z_PLIST FROM Z_METADATA WHERE Z_VERSION = ?1"), { kMetadataVersion });
        if (!stored)
            return stored.error();
        if (stored->size() != 1)
            return migrationError(QStringLiteral("The store has no metadata."), {});
        QMResult<QVariant> plist = PropertyList::read(stored->first().first().toByteArray());
        if (!plist || plist->typeId() != QMetaType::QVariantMap)
            return migrationError(QStringLiteral("The store metadata is damaged."), {});
        QVariantMap metadata = plist->toMap();
        // Another process has finished the same migration in the meantime. Nothing has been
        // changed yet, so the caller can stop without committing.
        if (isConfigurationCompatibleWithStoreMetadata(m_destination.model(), metadata)) {
            done = true;
            return {};
        }
        // The mapping fits one source version only. Applied to a store of a third version, it
        // would name tables and columns that may not exist or may mean something else.
        if (!isConfigurationCompatibleWithStoreMetadata(m_source.model(), metadata))
            return migrationError(QStringLiteral("The store is no longer in the version being migrated from."));

        QHash<QString, qint64> oldCounters;
        // Must be read before rewriteKeyCounters() empties this table.
        QMResult<QList<QVariantList>> counters = m_db.query(QStringLiteral("SELECT Z_NAME, Z_MAX FROM Z_PRIMARYKEY"));
        if (!counters)
            return counters.error();
        for (const QVariantList& row : *counters)
            oldCounters.insert(row.at(0).toString(), row.at(1).toLongLong());

        // The old tables have to give up their names first, since the new layout may create tables
        // with the same ones.
        if (QMStatus s = setSourceTablesAside(); !s)
            return s;
        for (const QString& statement : m_destination.schemaStatements()) {
            if (QMStatus s = m_db.sqlite().execute(statement); !s)
                return s;
        }
        // Rows come before links and cleaning, because the cleaning compares references with the
        // rows that have arrived in the new tables. The checks follow, so they see the final
        // values.
        if (QMStatus s = copyRows(); !s)
            return s;
        if (QMStatus s = copyLinks(); !s)
            return s;
        if (QMStatus s = clearDanglingReferences(); !s)
            return s;
        if (QMStatus s = runChecks(); !s)
            return s;
        // The old tables are the source of the copies, so they go only after the copies and checks
        // have succeeded.
        for (const QString& table : m_asideTables) {
            if (QMStatus s = m_db.sqlite().execute(QStringLiteral("DROP TABLE %1").arg(q(table))); !s)
                return s;
        }
        if (QMStatus s = rewriteKeyCounters(oldCounters); !s)
            return s;
        if (QMStatus s = renumberHistory(); !s)
            return s;

        // Only the version hashes are replaced, and other metadata entries are written back as
        // they were read.
        metadata.insert(NSStoreModelVersionHashesKey, m_destination.model().entityVersionHashesMetadata());
        metadata.insert(QMStoreModelVersionHashKey, m_destination.model().versionHash());
        QMResult<QByteArray> written = PropertyList::write(metadata, PropertyListFormat::Binary);
        if (!written)
            return written.error();
        // The new hashes are written in the same transaction as the new tables, so the file cannot
        // end up with one and not the other.
        QMResult<qint64> updated = m_db.run(
            QStringLiteral("UPDATE Z_METADATA SET Z_PLIST = ?1 WHERE Z_VERSION = ?2"), { *written, kMetadataVersion });
        if (!updated)
            return updated.error();
        return {};
    }

private:
    QMStatus setSourceTablesAside()
    {
        QSet<QString> aside;
        for (const SchemaMapping::Table& table : m_source.tables()) {
            const QString renamed = migrationSourceTableName(table.name);
            if (QMStatus s
                = m_db.sqlite().execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(q(table.name), q(renamed)));
                !s)
                return s;
            m_asideTables.append(renamed);
            // SQLite compares table names without regard to case, so the names are kept and looked
            // up in upper case.
            aside.insert(renamed.toUpper());
        }
        // Their indexes keep their names, which the new layout reuses.
        QMResult<QList<QVariantList>> indexes = m_db.query(
            QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
        // Indexes without SQL text are those SQLite makes for constraints. They cannot be dropped
        // by hand and go away with their table.
        if (!indexes)
            return indexes.error();
        for (const QVariantList& index : *indexes) {
            // By now sqlite_master lists the indexes under the renamed tables, which is how those
            // of the old layout are told from others.
            if (!aside.contains(index.at(1).toString().toUpper()))
                continue;
            if (QMStatus s = m_db.sqlite().execute(QStringLiteral("DROP INDEX %1").arg(q(index.at(0).toString()))); !s)
                return s;
        }
        return {};
    }

    // Runs one INSERT with a SELECT per row copy. Keys and Z_OPT are taken over unchanged, while
    // the entity number is replaced by that of the new layout.
    QMStatus copyRows()
    {
        for (const InferredMapping::RowCopy& copy : m_mapping.rowCopies) {
            QStringList columns { q(QStringLiteral("Z_PK")), q(QStringLiteral("Z_ENT")), q(QStringLiteral("Z_OPT")) };
            QStringList values { QStringLiteral("s.Z_PK"), QStringLiteral("?1"), QStringLiteral("s.Z_OPT") };
            // The order is fixed by the statement text: ?1 is the new entity number and ?2 the old
            // one. Fallbacks follow from ?3 on.
            QVariantList parameters { copy.destinationEntityNumber, copy.sourceEntityNumber };
            for (const InferredMapping::ColumnFill& fill : copy.columns) {
                QString value = fill.sourceColumn.isEmpty() ? QStringLiteral("NULL")
                                                            : converted(fill.sourceColumn, fill.conversion);
                // The parameter is appended first, so the list's size is its number: the first
                // fallback makes the list three long and becomes ?3. For a new attribute this
                // gives COALESCE(NULL, ?3), which is the default in all rows.
                if (fill.fallback.isValid()) {
                    parameters.append(fill.fallback);
                    value = QStringLiteral("COALESCE(%1, ?%2)").arg(value).arg(parameters.size());
                }
                columns.append(q(fill.destinationColumn));
                values.append(value);
            }
            // The table may hold a whole tree, so the rows are picked by their old entity number.
            // The other entities have row copies of their own.
            const QString sql
                = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 AS s WHERE s.Z_ENT = ?2")
                      .arg(q(copy.destinationTable), columns.join(QStringLiteral(", ")),
                          values.join(QStringLiteral(", ")), q(migrationSourceTableName(copy.sourceTable)));
            if (QMResult<qint64> r = m_db.run(sql, parameters); !r)
                return r.error();
        }
        return {};
    }

    // Fills the join tables, from an old join table or from the members' own rows. Which of the
    // two it is shows only in the names and the condition that the mapping supplies.
    QMStatus copyLinks()
    {
        for (const InferredMapping::LinkCopy& link : m_mapping.linkCopies) {
            QStringList columns { q(link.destinationOwnerColumn), q(link.destinationMemberColumn) };
            QStringList values { QStringLiteral("s.") + q(link.sourceOwnerColumn),
                QStringLiteral("s.") + q(link.sourceMemberColumn) };
            if (!link.destinationOrderColumn.isEmpty() && !link.sourceOrderColumn.isEmpty()) {
                columns.append(q(link.destinationOrderColumn));
                values.append(QStringLiteral("s.") + q(link.sourceOrderColumn));
            }
            // A pair that would break a uniqueness rule of the join table is skipped instead of
            // failing the migration.
            const QString sql = QStringLiteral("INSERT OR IGNORE INTO %1 (%2) SELECT %3 FROM %4 AS s%5")
                                    .arg(q(link.destinationTable), columns.join(QStringLiteral(", ")),
                                        values.join(QStringLiteral(", ")),
                                        q(migrationSourceTableName(link.sourceTable)), where(link.sourceCondition));
            if (QMResult<qint64> r = m_db.run(sql); !r)
                return r.error();
        }
        return {};
    }

    // Keys of existing rows of `entity` (and its sub-entities).
    QString rowsOf(const EntityDescription* entity) const
    {
        // The alias "d" keeps this subquery's columns apart from the statement around it, which
        // works on the same table when a relationship leads back into its own tree.
        return QStringLiteral("SELECT d.Z_PK FROM %1 AS d%2")
            .arg(q(m_destination.tableName(entity)),
                where(m_destination.entityRestriction(entity, QStringLiteral("d"))));
    }

    // References were copied as plain numbers, so some may name objects that did not come along,
    // such as those of an entity the new model has dropped. A foreign key of 9 with no row 9 of
    // the right entity becomes null, and a pair in a join table is deleted.
    QMStatus clearDanglingReferences()
    {
        for (const EntityDescription* entity : m_destination.model().entities()) {
            for (const RelationshipDescription& r : entity->ownRelationships()) {
                if (!r.isToMany()) {
                    const QString column = q(m_destination.columnName(&r));
                    // Testing for the entity as well as the key matters when a relationship now
                    // leads to a narrower entity: the row may exist in the table but be of the
                    // wrong kind.
                    const QString sql
                        = QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 IS NOT NULL AND %2 NOT IN (%3)")
                              .arg(q(m_destination.tableName(entity)), column, rowsOf(r.destinationEntity()));
                    if (QMResult<qint64> done = m_db.run(sql); !done)
                        return done.error();
                    continue;
                }
                const SchemaMapping::ToManyStorage storage = m_destination.toManyStorage(&r);
                // A to-many relationship kept by foreign key stores nothing on this side. Its keys
                // sit in a to-one column and are cleared there.
                if (storage.kind != SchemaMapping::ToManyStorage::JoinTable)
                    continue;
                // A pair needs both ends, so losing either one removes it.
                const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 NOT IN (%3) OR %4 NOT IN (%5)")
                                        .arg(q(storage.table), q(storage.sourceColumn), rowsOf(entity),
                                            q(storage.memberColumn), rowsOf(r.destinationEntity()));
                if (QMResult<qint64> done = m_db.run(sql); !done)
                    return done.error();
            }
        }
        return {};
    }

    // Tests the rows as they are after conversions and fallbacks. The first check that finds a bad
    // row ends the migration, so the error names one property even if several fail.
    QMStatus runChecks()
    {
        for (const InferredMapping::Check& check : m_mapping.checks) {
            const QString column = QStringLiteral("t.") + q(check.column);
            // A null is neither below nor above a limit, so it passes a Range check. The brackets
            // keep the OR together once the entity condition is put in front with AND.
            QString condition = check.kind == InferredMapping::Check::Kind::NotNull
                ? QStringLiteral("%1 IS NULL").arg(column)
                : QStringLiteral("(%1 < ?1 OR %1 > ?2)").arg(column);
            if (!check.condition.isEmpty())
                condition = check.condition + QStringLiteral(" AND ") + condition;
            QVariantList parameters;
            // The NotNull statement has no placeholders, so it gets no parameters.
            if (check.kind == InferredMapping::Check::Kind::Range)
                parameters = { check.minimum, check.maximum };
            QMResult<QList<QVariantList>> found = m_db.query(
                QStringLiteral("SELECT COUNT(*) FROM %1 AS t WHERE %2").arg(q(check.table), condition), parameters);
            if (!found)
                return found.error();
            const qint64 count = found->first().first().toLongLong();
            if (count == 0)
                continue;
            const bool missing = check.kind == InferredMapping::Check::Kind::NotNull;
            QMError cause = QMError::withDescription(QMCocoaErrorDomain,
                missing ? NSValidationMissingMandatoryPropertyError : NSValidationNumberTooLargeError,
                missing ? QStringLiteral("%1 object(s) of %2 would have no value for the non-optional attribute "
                                         "\"%3\", which has no default.")
                              .arg(count)
                              .arg(check.entity, check.property)
                        : QStringLiteral("%1 object(s) of %2 hold a value of \"%3\" out of its new type's range.")
                              .arg(count)
                              .arg(check.entity, check.property));
            cause.userInfo().insert(MigrationEntityKey, check.entity);
            cause.userInfo().insert(MigrationPropertyKey, check.property);
            // The path is not known at this point, so it is left empty and migrateStoreInPlace()
            // adds it.
            return migrationError(cause.localizedDescription(), {}, cause);
        }
        return {};
    }

    // Writes the table of entities and key counters anew, because both entity numbers and parents
    // may differ in the new layout.
    QMStatus rewriteKeyCounters(const QHash<QString, qint64>& oldCounters)
    {
        if (QMResult<qint64> r = m_db.run(QStringLiteral("DELETE FROM Z_PRIMARYKEY")); !r)
            return r.error();
        for (const EntityDescription* entity : m_destination.model().entities()) {
            // Sub-entities take their keys from the root's counter, so their own entry stays at
            // zero.
            qint64 max = 0;
            if (!entity->superentity()) {
                // The old counter can be higher than any key still present. With a counter of 12
                // and a highest row of 9 the result is 12, so the keys of deleted objects 10 to 12
                // are not given out again. The highest row decides when a root has no earlier
                // counter.
                max = oldCounters.value(m_mapping.keyCounters.value(entity->name()), 0);
                QMResult<QList<QVariantList>> highest = m_db.query(
                    QStringLiteral("SELECT COALESCE(MAX(Z_PK), 0) FROM %1").arg(q(m_destination.tableName(entity))));
                if (!highest)
                    return highest.error();
                max = std::max(max, highest->first().first().toLongLong());
            }
            // Zero marks an entity without a parent.
            const int super = entity->superentity() ? m_destination.entityNumber(entity->superentity()) : 0;
            QMResult<qint64> inserted = m_db.run(
                QStringLiteral("INSERT INTO Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_SUPER, Z_MAX) VALUES (?1, ?2, ?3, ?4)"),
                { m_destination.entityNumber(entity), entity->name(), super, max });
            if (!inserted)
                return inserted.error();
        }
        return {};
    }

    // Recorded changes name their entity by number and the new layout
    // numbers entities afresh: changes move to their entity's new number
    // (rows keep their keys, so the objects they name stay the same), and
    // changes of entities the new model no longer has are dropped. The
    // transactions and their numbers stay, so tokens held by other
    // processes remain valid and their replay goes on where it left off.
    QMStatus renumberHistory()
    {
        QMResult<QList<QVariantList>> found = m_db.query(
            QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'Z_CHANGE'"));
        if (!found)
            return found.error();
        if (found->first().first().toLongLong() == 0)
            return {}; // the store never tracked history
        // Holds only entities whose rows were copied, so changes of entities that are gone or now
        // start empty count as dropped.
        QHash<int, int> numbers;
        for (const InferredMapping::RowCopy& copy : m_mapping.rowCopies)
            numbers.insert(copy.sourceEntityNumber, copy.destinationEntityNumber);
        QStringList kept;
        QVariantList keptNumbers;
        QString cases;
        QVariantList parameters;
        // The two statements below number their placeholders separately, hence the two lists. A
        // single move from 5 to 2 gives "?1" bound to 5 for the first, and " WHEN ?1 THEN ?2"
        // bound to 5 and 2 for the second.
        for (auto it = numbers.begin(); it != numbers.end(); ++it) {
            keptNumbers << it.key();
            kept << QStringLiteral("?%1").arg(keptNumbers.size());
            parameters << it.key() << it.value();
            cases += QStringLiteral(" WHEN ?%1 THEN ?%2").arg(parameters.size() - 1).arg(parameters.size());
        }
        // Has to run before the renumbering: a CASE without a matching WHEN yields null, which
        // would wipe the entity number of a change that is not in the list.
        QMResult<qint64> dropped = numbers.isEmpty()
            ? m_db.run(QStringLiteral("DELETE FROM Z_CHANGE"))
            : m_db.run(
                QStringLiteral("DELETE FROM Z_CHANGE WHERE Z_ENTITY NOT IN (%1)").arg(kept.join(QStringLiteral(", "))),
                keptNumbers);
        if (!dropped)
            return dropped.error();
        // With no entity left there is no WHEN branch, and a CASE without one is not valid SQL.
        if (numbers.isEmpty())
            return {};
        // One statement reads every row's old number, so a number that is
        // both an old and a new one cannot be mapped twice.
        QMResult<qint64> renumbered
            = m_db.run(QStringLiteral("UPDATE Z_CHANGE SET Z_ENTITY = CASE Z_ENTITY%1 END").arg(cases), parameters);
        if (!renumbered)
            return renumbered.error();
        // Kept values of deleted objects follow their attributes' renames.
        for (const InferredMapping::RowCopy& copy : m_mapping.rowCopies) {
            const EntityDescription* source = m_source.entityForNumber(copy.sourceEntityNumber);
            if (!source)
                continue;
            bool renamed = false;
            for (const AttributeDescription* a : source->attributes()) {
                // An attribute that was dropped has no entry, so its lookup differs from its name
                // and leads to the rename step as well.
                if (!a->isTransient() && copy.attributeNames.value(a->name()) != a->name())
                    renamed = true;
            }
            if (!renamed)
                continue;
            // The changes already carry their new entity numbers, so the destination number is the
            // one to look for.
            if (QMStatus s
                = HistoryTables::renameTombstoneKeys(m_db, copy.destinationEntityNumber, copy.attributeNames);
                !s)
                return s;
        }
        return {};
    }

    StoreConnection& m_db;
    const InferredMapping& m_mapping;
    SchemaMapping m_source;
    SchemaMapping m_destination;
    // Names given to the old tables. They are collected while renaming and dropped once their
    // contents have been copied and checked.
    QStringList m_asideTables;
};

} // namespace

// Opens the file on a connection of its own, runs the migration in one write transaction and turns
// what goes wrong into a migration error that names the path.
QMStatus migrateStoreInPlace(const QString& path, const InferredMapping& mapping)
{
    QMResult<std::unique_ptr<StoreConnection>> connection
        = StoreConnection::open(path, SQLiteConnection::OpenMode::ReadWrite);
    if (!connection)
        return migrationError(
            QStringLiteral("The store file cannot be opened for migration."), path, connection.error());
    StoreConnection& db = **connection;
    // Locked before the transaction is created, so on return the transaction object is destroyed
    // first and the mutex released after it.
    std::lock_guard lock(db.mutex());
    WriteTransaction transaction(db);
    if (QMStatus s = transaction.begin(); !s)
        return migrationError(QStringLiteral("The store is locked."), path, s.error());
    bool alreadyDone = false;
    QMStatus migrated = InPlaceMigration(db, mapping).run(alreadyDone);
    if (!migrated) {
        const QMError& error = migrated.error();
        // A migration error from run() only lacks the path, so it is copied and completed. Other
        // errors, such as those from SQLite, are wrapped and kept as the underlying error, so
        // callers meet one kind of error with its reason inside.
        if (error.is(QMCocoaErrorDomain, NSMigrationError)) {
            QMError withPath = error;
            withPath.userInfo().insert(QMFilePathErrorKey, path);
            return withPath;
        }
        return migrationError(
            QStringLiteral("The store could not be migrated: %1").arg(error.localizedDescription()), path, error);
    }
    // Only queries have run in this case, so there is nothing to commit.
    if (alreadyDone)
        return {};
    // Until this succeeds the file keeps its old version, so a failed commit is reported as a
    // failed migration.
    if (QMStatus s = transaction.commit(); !s)
        return migrationError(QStringLiteral("The migrated store could not be written."), path, s.error());
    return {};
}

} // namespace platform
