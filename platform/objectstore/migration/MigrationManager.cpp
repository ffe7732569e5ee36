// Migrating a store into a new file through a mapping model: three passes, one transaction, and the
// policy's look-ups.
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/objectstore/migration/MigrationManager.h"

#include "platform/foundation/Archives/PropertyList.h"
#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/store/HistoryTables.h"
#include "platform/objectstore/migration/MigrationErrors.h"
#include "platform/objectstore/model/VersionedModel.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConnection.h"
#include "platform/objectstore/value/Values.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace platform {

namespace {

// IDs inside a migration name rows without a store identifier, so source
// IDs read back from the store and those policies hold compare equal.
ManagedObjectID plain(const ManagedObjectID& id)
{
    // Permanent IDs are rebuilt from entity name and primary key alone; temporary and invalid ones
    // pass through unchanged.
    if (!id.isValid() || id.isTemporaryID())
        return id;
    return ManagedObjectID::permanent(id.entityName(), id.primaryKey());
}

// Keys that describe the new file itself. Copying them from the source would, for instance, give
// the file the model hashes of the old version.
bool isStoreKey(const QString& key)
{
    return key == NSStoreTypeKey || key == NSStoreUUIDKey || key == NSStoreModelVersionHashesKey
        || key == QMStoreModelVersionHashKey;
}

// Not a migration error by itself: migrateStore wraps it, while a look-up called with no migration
// running returns it bare.
QMError invalidMapping(const QString& message, const QString& entity = {}, const QString& property = {})
{
    return objectStoreError(PredicateInvalidError, message, entity, property);
}

// Null gives an empty list. List elements are not checked here: one that is not an ID becomes an
// invalid ID, which setDestinationValue then refuses because it names no destination object.
QList<ManagedObjectID> idsOf(const QVariant& value)
{
    QList<ManagedObjectID> ids;
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant& v : value.toList())
            ids.append(v.value<ManagedObjectID>());
    } else if (value.canConvert<ManagedObjectID>() && value.value<ManagedObjectID>().isValid()) {
        ids.append(value.value<ManagedObjectID>());
    }
    return ids;
}

// Gives the new store file the source store's UUID and caller metadata.
// The new file's objects have new keys, so the source's recorded history
// cannot carry over. The new file continues the source's transaction
// numbering instead, with everything up to the source's last transaction
// marked as purged: a token taken before the migration then fails as
// expired (the holder starts its replay afresh) rather than silently
// skipping the new file's first transactions, whose numbers it would
// otherwise already have passed.
QMStatus continueHistoryNumbering(StoreConnection& db, qint64 lastSourceTransaction)
{
    // Without recorded transactions in the source there is no numbering to continue, and the
    // history tables are not created here.
    if (lastSourceTransaction <= 0)
        return {};
    // The tables have to exist before the statements below write to them.
    for (const QString& statement : HistoryTables::schemaStatements()) {
        if (QMStatus s = db.sqlite().execute(statement); !s)
            return s;
    }
    QMResult<qint64> raised
        = db.run(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = 'Z_TRANSACTION'"),
            { lastSourceTransaction });
    if (!raised)
        return raised.error();
    // SQLite gives an AUTOINCREMENT table its sqlite_sequence row on the first insert, so for a
    // table still unused the update matches nothing and the row is added by hand. With a last
    // source transaction of 57, the next one in the new file is 58.
    if (*raised == 0) {
        QMResult<qint64> started
            = db.run(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('Z_TRANSACTION', ?1)"),
                { lastSourceTransaction });
        if (!started)
            return started.error();
    }
    // The state is a single row under key 1. The max keeps a purge mark that is already higher
    // from being lowered.
    QMResult<qint64> purged
        = db.run(QStringLiteral("INSERT INTO Z_HISTORYSTATE (Z_KEY, Z_PURGED) VALUES (1, ?1) "
                                "ON CONFLICT (Z_KEY) DO UPDATE SET Z_PURGED = max(Z_PURGED, excluded.Z_PURGED)"),
            { lastSourceTransaction });
    if (!purged)
        return purged.error();
    return {};
}

// Metadata and history numbering are changed in one transaction and take effect together at the
// commit. The function opens the file by itself, so it runs between the coordinator that creates
// the store and the one that fills it.
QMStatus adoptIdentity(
    const QString& path, const QString& uuid, const QVariantMap& sourceMetadata, qint64 lastSourceTransaction)
{
    QMResult<std::unique_ptr<StoreConnection>> connection
        = StoreConnection::open(path, SQLiteConnection::OpenMode::ReadWrite);
    if (!connection)
        return connection.error();
    StoreConnection& db = **connection;
    // Declared before the transaction, so it is released after the transaction has been destroyed
    // on every return path.
    std::lock_guard lock(db.mutex());
    WriteTransaction transaction(db);
    if (QMStatus s = transaction.begin(); !s)
        return s;
    QMResult<QList<QVariantList>> rows
        = db.query(QStringLiteral("SELECT Z_PLIST FROM Z_METADATA WHERE Z_VERSION = ?1"), { kMetadataVersion });
    if (!rows)
        return rows.error();
    if (rows->size() != 1)
        return migrationError(QStringLiteral("The new store has no metadata."), path);
    QMResult<QVariant> plist = PropertyList::read(rows->first().first().toByteArray());
    if (!plist)
        return plist.error();
    QVariantMap metadata = plist->toMap();
    // A source value replaces one the new store already has under the same key, except for the
    // keys that describe the file.
    for (auto it = sourceMetadata.begin(); it != sourceMetadata.end(); ++it) {
        if (!isStoreKey(it.key()))
            metadata.insert(it.key(), it.value());
    }
    // The UUID is held twice, in the property list and in the Z_UUID column. Both are written from
    // the same argument so that they agree.
    metadata.insert(NSStoreUUIDKey, uuid);
    QMResult<QByteArray> written = PropertyList::write(metadata, PropertyListFormat::Binary);
    if (!written)
        return written.error();
    QMResult<qint64> updated
        = db.run(QStringLiteral("UPDATE Z_METADATA SET Z_UUID = ?1, Z_PLIST = ?2 WHERE Z_VERSION = ?3"),
            { uuid, *written, kMetadataVersion });
    if (!updated)
        return updated.error();
    if (QMStatus s = continueHistoryNumbering(db, lastSourceTransaction); !s)
        return s;
    return transaction.commit();
}

} // namespace

// The state of one migrateStore call. It exists from just before runMigration until just after it,
// and the policy look-ups take a null m_run to mean that no migration is running.
struct MigrationManager::Run {
    // An object of the new store, held in memory until pass 3. Its relationships refer to other
    // destination objects by their temporary IDs.
    struct Destination {
        const EntityDescription* entity = nullptr;
        // Attributes and to-one relationships (destination IDs).
        QHash<QString, QVariant> values;
        // Free of duplicates; the list order is what gets written for an ordered relationship.
        QHash<QString, QList<ManagedObjectID>> toMany;
        // The primary key to keep, or 0 to let the save allocate one.
        qint64 keptKey = 0;
    };

    std::unique_ptr<PersistentStoreCoordinator> source;
    // Source objects already read, by ID without store identifier, so that key paths crossing the
    // same object do not fetch it again.
    QHash<ManagedObjectID, MigrationObject> sourceObjects;
    // Keyed by the temporary ID that createDestinationInstance returned.
    QHash<ManagedObjectID, Destination> objects;
    // Creation order. A QHash has no stable order, so the writing pass follows this list instead
    // of `objects`.
    QList<ManagedObjectID> order;
    // Mapping name, then source ID, to the destination objects made from it.
    QHash<QString, QHash<ManagedObjectID, QList<ManagedObjectID>>> forward;
    // The reverse: destination ID to the pairs of mapping name and source ID it was associated
    // with.
    QHash<ManagedObjectID, QList<std::pair<QString, ManagedObjectID>>> backward;
    // What pass 2 walks: per mapping, its destination objects in the order of their first
    // association, without repeats.
    QHash<QString, QList<ManagedObjectID>> associatedByMapping;
};

MigrationManager::MigrationManager(ManagedObjectModel sourceModel, ManagedObjectModel destinationModel)
    : m_sourceModel(std::move(sourceModel))
    , m_destinationModel(std::move(destinationModel))
{
}

// Defined here because deleting the Run needs its complete type.
MigrationManager::~MigrationManager() = default;

// Arguments, paths and the source's version are checked before anything is written, and those
// early returns leave the destination path alone. Once the run has started, a failure destroys the
// destination store.
QMStatus MigrationManager::migrateStore(const QString& sourcePath, const QString& sourceType,
    const QVariantMap& sourceOptions, const MappingModel& mapping, const QString& destinationPath,
    const QString& destinationType, const QVariantMap& destinationOptions)
{
    for (const QString& type : { sourceType, destinationType }) {
        if (type != SQLiteStoreType)
            return migrationError(QStringLiteral("Cannot migrate stores of type \"%1\".").arg(type), sourcePath,
                persistentStoreError(
                    NSPersistentStoreInvalidTypeError, QStringLiteral("Unknown store type \"%1\".").arg(type)));
    }
    // Absolute paths make a relative and a full spelling comparable: with /data as working
    // directory, "a.store" and "/data/a.store" count as the same file.
    const QString source = QFileInfo(sourcePath).absoluteFilePath();
    const QString destination = QFileInfo(destinationPath).absoluteFilePath();
    if (source == destination || destinationPath.startsWith(InMemoryStorePathPrefix))
        return migrationError(QStringLiteral("A store must be migrated into a new file."), destinationPath);
    const QFileInfo existing(destination);
    // An empty file is accepted as a new one; a directory or a file with content is refused. This
    // matters for more than overwriting, because a failed run destroys the store at this path.
    if (existing.exists() && (!existing.isFile() || existing.size() > 0))
        return migrationError(QStringLiteral("The migration destination already exists."), destination);

    QMResult<QVariantMap> metadata = PersistentStore::metadataForStoreAtPath(source);
    if (!metadata)
        return migrationError(QStringLiteral("The store to migrate cannot be read."), source, metadata.error());
    // Checked before the run because the passes look up entities and read rows by the source
    // model.
    if (!isConfigurationCompatibleWithStoreMetadata(m_sourceModel, *metadata))
        return persistentStoreError(NSPersistentStoreIncompatibleVersionHashError,
            QStringLiteral("The store to migrate is not of the migration's source model."), source);

    m_run = std::make_unique<Run>();
    QMStatus result = runMigration(source, sourceOptions, mapping, destination, destinationOptions);
    // Reset on success and failure alike. It releases the source coordinator before the cleanup,
    // and destination IDs handed out by this run are refused from here on.
    m_run.reset();
    if (!result) {
        // The outcome of the cleanup is ignored so that the caller gets the error that stopped the
        // migration.
        PersistentStoreCoordinator cleaner(m_destinationModel);
        (void)cleaner.destroyPersistentStore(destination);
        // An error that is already a migration error is passed on as it is, which avoids wrapping
        // it twice.
        if (result.error().is(QMCocoaErrorDomain, NSMigrationError))
            return result;
        return migrationError(
            QStringLiteral("The store could not be migrated: %1").arg(result.error().localizedDescription()), source,
            result.error());
    }
    return {};
}

// Nothing is written until pass 3; the first two passes build the destination objects in m_run, so
// a failing policy stops the migration before the new file has been created. The policies reach
// that state through the manager's public look-ups.
QMStatus MigrationManager::runMigration(const QString& sourcePath, const QVariantMap& sourceOptions,
    const MappingModel& mapping, const QString& destinationPath, const QVariantMap& destinationOptions)
{
    // Opening the source must not change it. The option for automatic migration is taken out of
    // the caller's options and read-only is forced, whatever the caller passed.
    QVariantMap readOnly = sourceOptions;
    readOnly.remove(NSMigratePersistentStoresAutomaticallyOption);
    readOnly.insert(NSReadOnlyPersistentStoreOption, true);
    m_run->source = std::make_unique<PersistentStoreCoordinator>(m_sourceModel);
    QMResult<std::shared_ptr<PersistentStore>> sourceStore
        = m_run->source->addPersistentStore(SQLiteStoreType, sourcePath, readOnly);
    if (!sourceStore)
        return sourceStore.error();

    // The association tables are keyed by mapping name. Two mappings sharing a name would mix
    // their objects, and pass 2 would go through the same list twice. Names and source entities
    // are checked for the whole model before the first object is made; destination entities are
    // checked when an object is created.
    QSet<QString> names;
    for (const EntityMapping& entityMapping : mapping.entityMappings) {
        if (names.contains(entityMapping.name))
            return invalidMapping(QStringLiteral("Two entity mappings are named \"%1\".").arg(entityMapping.name));
        names.insert(entityMapping.name);
        if (!entityMapping.sourceEntityName.isEmpty() && !m_sourceModel.entityNamed(entityMapping.sourceEntityName))
            return invalidMapping(
                QStringLiteral("The source model has no entity %1.").arg(entityMapping.sourceEntityName));
    }

    // Pass 1: destination objects for every source object.
    EntityMigrationPolicy defaultPolicy;
    for (const EntityMapping& entityMapping : mapping.entityMappings) {
        if (entityMapping.sourceEntityName.isEmpty())
            continue;
        RowFetch fetch;
        fetch.entityName = entityMapping.sourceEntityName;
        // Objects of a sub-entity belong to that entity's own mapping. Including them here would
        // map them a second time.
        fetch.includesSubentities = false;
        fetch.sortDescriptors = {};
        QMResult<FetchResult> rows = m_run->source->fetchRows(fetch);
        if (!rows)
            return rows.error();
        // Mappings without a policy share one default object, which holds no state.
        EntityMigrationPolicy& policy = entityMapping.policy ? *entityMapping.policy : defaultPolicy;
        for (const RowSnapshot& row : rows->snapshots) {
            // Goes through the cache, so an object read here is at hand when a key path or pass 2
            // asks for it again.
            QMResult<MigrationObject> object = sourceObject(row.objectID);
            if (!object)
                return object.error();
            if (QMStatus s = policy.createDestinationInstances(*object, entityMapping, *this); !s)
                return s;
        }
    }

    // Pass 2: relationships of what each mapping made.
    for (const EntityMapping& entityMapping : mapping.entityMappings) {
        EntityMigrationPolicy& policy = entityMapping.policy ? *entityMapping.policy : defaultPolicy;
        // A copy, so a policy that associates further objects while relationships are being made
        // does not disturb the loop. Objects added to this mapping meanwhile are not visited.
        const QList<ManagedObjectID> made = m_run->associatedByMapping.value(entityMapping.name);
        for (const ManagedObjectID& destination : made) {
            if (QMStatus s = policy.createRelationships(destination, entityMapping, *this); !s)
                return s;
        }
    }

    // Pass 3: the new file.
    const QVariantMap sourceMetadata = m_run->source->metadataForPersistentStore(*sourceStore);
    {
        // The file is created by a coordinator of its own, which gives up the store and goes out
        // of scope before adoptIdentity opens the file directly.
        PersistentStoreCoordinator creator(m_destinationModel);
        QMResult<std::shared_ptr<PersistentStore>> created
            = creator.addPersistentStore(SQLiteStoreType, destinationPath, destinationOptions);
        if (!created)
            return created.error();
        (void)creator.removePersistentStore(*created);
    }
    // A source without a history token counts as transaction 0, for which no history state is
    // written.
    const std::optional<PersistentHistoryToken> sourceHistory
        = m_run->source->currentPersistentHistoryToken({ *sourceStore });
    if (QMStatus s = adoptIdentity(destinationPath, (*sourceStore)->identifier(), sourceMetadata,
            sourceHistory ? sourceHistory->transactionNumber() : 0);
        !s)
        return s;
    return writeDestination(mapping, destinationPath, destinationOptions);
}

// Works in two steps: the key counters are raised past the kept keys and committed, then one save
// inserts the rows with their links. The order matters, since the save allocates the remaining
// keys and could otherwise hand out one that is being kept.
QMStatus MigrationManager::writeDestination(
    const MappingModel&, const QString& destinationPath, const QVariantMap& destinationOptions)
{
    PersistentStoreCoordinator coordinator(m_destinationModel);
    QMResult<std::shared_ptr<PersistentStore>> store
        = coordinator.addPersistentStore(SQLiteStoreType, destinationPath, destinationOptions);
    if (!store)
        return store.error();
    const SchemaMapping& layout = (*store)->mapping();

    // Final IDs: kept keys are checked for clashes within each table and the
    // key counters raised past them; the others are allocated by the save.
    QHash<ManagedObjectID, ManagedObjectID> finalID;
    // Grouped by root entity because an inheritance tree shares one table. If Employee and Manager
    // both descend from Person, an Employee and a Manager that keep key 7 clash although their
    // entities differ.
    QHash<const EntityDescription*, QSet<qint64>> keptByRoot;
    QHash<const EntityDescription*, qint64> highestByRoot;
    for (const ManagedObjectID& id : m_run->order) {
        const Run::Destination& object = m_run->objects.value(id);
        // Without a kept key the temporary ID maps to itself and goes into the save as it is.
        if (object.keptKey <= 0) {
            finalID.insert(id, id);
            continue;
        }
        const EntityDescription* root = object.entity->rootEntity();
        if (keptByRoot[root].contains(object.keptKey))
            return invalidMapping(QStringLiteral("Two destination objects of %1 keep the primary key %2.")
                                      .arg(root->name())
                                      .arg(object.keptKey),
                object.entity->name());
        keptByRoot[root].insert(object.keptKey);
        // A root seen for the first time starts from 0, so kept keys 4, 9 and 6 leave 9.
        highestByRoot[root] = std::max(highestByRoot.value(root), object.keptKey);
        finalID.insert(id, ManagedObjectID::permanent(object.entity->name(), object.keptKey));
    }
    {
        // The block ends the lock and the transaction before executeSave works on the same store.
        QMResult<StoreConnection*> opened = (*store)->writer();
        if (!opened)
            return opened.error();
        StoreConnection& writer = **opened;
        std::lock_guard lock(writer.mutex());
        WriteTransaction transaction(writer);
        if (QMStatus s = transaction.begin(); !s)
            return s;
        for (auto it = highestByRoot.begin(); it != highestByRoot.end(); ++it) {
            // MAX keeps a counter that is already higher: with a highest kept key of 9, a counter
            // at 3 becomes 9 and one at 12 stays.
            QMResult<qint64> raised
                = writer.run(QStringLiteral("UPDATE Z_PRIMARYKEY SET Z_MAX = MAX(Z_MAX, ?1) WHERE Z_ENT = ?2"),
                    { it.value(), layout.entityNumber(it.key()) });
            if (!raised)
                return raised.error();
        }
        if (QMStatus s = transaction.commit(); !s)
            return s;
    }

    // Each destination object has an entry by now, and setDestinationValue admits no other
    // targets, so references resolve even to objects that come later in the order.
    const auto translated = [&](const ManagedObjectID& id) { return finalID.value(id); };
    SaveRequest request;
    for (const ManagedObjectID& id : m_run->order) {
        const Run::Destination& object = m_run->objects.value(id);
        RowSnapshot row { translated(id), 0, {} };
        for (auto it = object.values.begin(); it != object.values.end(); ++it) {
            // The model decides what is a reference, not the type of the value. A null to-one
            // relationship stays null instead of becoming an invalid ID.
            if (object.entity->relationshipNamed(it.key())) {
                const ManagedObjectID target = it.value().value<ManagedObjectID>();
                row.values.insert(it.key(), target.isValid() ? QVariant::fromValue(translated(target)) : QVariant());
            } else {
                row.values.insert(it.key(), it.value());
            }
        }
        request.inserted.append(row);
        for (auto it = object.toMany.begin(); it != object.toMany.end(); ++it) {
            const RelationshipDescription* r = object.entity->relationshipNamed(it.key());
            // A join table needs its links listed, an ordered relationship its member order, and
            // an ordered one in a join table both: members A and B then go into `added` as well as
            // `orderedMembers`.
            const bool joined = layout.toManyStorage(r).kind == SchemaMapping::ToManyStorage::JoinTable;
            if (!joined && !r->isOrdered())
                continue; // the members' foreign keys say it all
            RelationshipChange change;
            change.source = translated(id);
            change.relationship = it.key();
            QList<ManagedObjectID> members;
            for (const ManagedObjectID& member : it.value())
                members.append(translated(member));
            if (joined)
                change.added = members;
            if (r->isOrdered())
                change.orderedMembers = members;
            // The rows are new and have no links yet, so an empty relationship needs no change.
            if (!members.isEmpty())
                request.relationshipChanges.append(change);
        }
    }
    // Rows and links travel in one request, so the temporary IDs in the links name rows of that
    // same request.
    QMResult<SaveResult> saved = coordinator.executeSave(request, *store);
    if (!saved)
        return saved.error();
    return {};
}

// Serves the passes, key paths and custom policies alike, reading a row from the source store on
// the first request and from the cache afterwards.
QMResult<MigrationObject> MigrationManager::sourceObject(const ManagedObjectID& id)
{
    if (!m_run)
        return invalidMapping(QStringLiteral("No migration is running."));
    // IDs with and without a store identifier reach the same cache entry.
    const ManagedObjectID key = plain(id);
    if (auto it = m_run->sourceObjects.constFind(key); it != m_run->sourceObjects.constEnd())
        return *it;
    QMResult<QList<RowSnapshot>> rows = m_run->source->rowsForObjectIDs({ key });
    if (!rows)
        return rows.error();
    // A missing row is an error and not a null object, so a reference to a row that does not exist
    // stops a key path that follows it.
    if (rows->isEmpty())
        return invalidMapping(
            QStringLiteral("The source store has no object %1.").arg(key.description()), key.entityName());
    MigrationObject object;
    object.objectID = key;
    object.entity = m_sourceModel.entityNamed(key.entityName());
    // IDs inside the values lose their store identifier too, otherwise they would not match the
    // keys that `associate` records. The exact type test leaves values that merely convert to an
    // ID as they are.
    for (auto it = rows->first().values.begin(); it != rows->first().values.end(); ++it) {
        if (it.value().canConvert<ManagedObjectID>() && it.value().typeId() == qMetaTypeId<ManagedObjectID>())
            object.values.insert(it.key(), QVariant::fromValue(plain(it.value().value<ManagedObjectID>())));
        else
            object.values.insert(it.key(), it.value());
    }
    m_run->sourceObjects.insert(key, object);
    return object;
}

// Not cached: each call asks the source store and strips the store identifier from the members.
QMResult<QList<ManagedObjectID>> MigrationManager::sourceRelationship(
    const ManagedObjectID& source, const QString& name)
{
    if (!m_run)
        return invalidMapping(QStringLiteral("No migration is running."));
    QMResult<QList<ManagedObjectID>> members = m_run->source->destinationObjectIDs(plain(source), name);
    if (!members)
        return members.error();
    QList<ManagedObjectID> result;
    for (const ManagedObjectID& id : *members)
        result.append(plain(id));
    return result;
}

// Registers an object in memory and returns the temporary ID by which it is known for the rest of
// the run. Abstract and unknown entities are refused. A kept key is just noted here; clashes show
// up in writeDestination.
QMResult<ManagedObjectID> MigrationManager::createDestinationInstance(
    const QString& entityName, const ManagedObjectID& keepingKeyOf)
{
    if (!m_run)
        return invalidMapping(QStringLiteral("No migration is running."));
    const EntityDescription* entity = m_destinationModel.entityNamed(entityName);
    if (!entity || entity->isAbstract())
        return invalidMapping(
            QStringLiteral("%1 is not a concrete entity of the destination model.").arg(entityName), entityName);
    // Temporary even when a key is kept, so two objects claiming the same key remain distinct
    // until the clash can be reported.
    const ManagedObjectID id = ManagedObjectID::temporary(entityName);
    Run::Destination object;
    object.entity = entity;
    if (keepingKeyOf.isValid() && !keepingKeyOf.isTemporaryID())
        object.keptKey = keepingKeyOf.primaryKey();
    m_run->objects.insert(id, object);
    // Goes together with the insert above: writing follows `order`, and an object missing from it
    // would not reach the new file.
    m_run->order.append(id);
    return id;
}

// Sets an attribute, or a relationship together with its inverse. The checks come before the first
// change, so a refused value leaves the object graph as it was. Relationship values must be
// destination IDs; a policy holding source IDs translates them with destinationInstances first.
QMStatus MigrationManager::setDestinationValue(
    const ManagedObjectID& destination, const QString& key, const QVariant& value)
{
    // The test has to precede operator[], which would otherwise add an empty object for an unknown
    // ID.
    if (!m_run || !m_run->objects.contains(destination))
        return invalidMapping(
            QStringLiteral("%1 is not a destination object of this migration.").arg(destination.description()));
    Run::Destination& object = m_run->objects[destination];
    if (const AttributeDescription* a = object.entity->attributeNamed(key)) {
        // A transient attribute is accepted and dropped, so a mapping may name it without failing.
        if (!a->isTransient())
            object.values.insert(key, normalizedValue(value));
        return {};
    }
    const RelationshipDescription* r = object.entity->relationshipNamed(key);
    if (!r)
        return invalidMapping(
            QStringLiteral("%1 has no property \"%2\".").arg(object.entity->name(), key), object.entity->name(), key);
    // Null and the empty list both clear the relationship.
    const QList<ManagedObjectID> targets = idsOf(value);
    if (!r->isToMany() && targets.size() > 1)
        return invalidMapping(
            QStringLiteral("\"%1\" of %2 is to-one.").arg(key, object.entity->name()), object.entity->name(), key);
    for (const ManagedObjectID& target : targets) {
        const auto it = m_run->objects.constFind(target);
        // Refuses source IDs and IDs from an earlier run, as neither is in `objects`. A target of
        // a sub-entity of the relationship's destination is accepted.
        if (it == m_run->objects.constEnd() || !it->entity->isKindOfEntity(r->destinationEntity()))
            return invalidMapping(QStringLiteral("\"%1\" of %2 cannot refer to %3.")
                                      .arg(key, object.entity->name(), target.description()),
                object.entity->name(), key);
    }

    // Both sides of a link are kept in step here because writeDestination writes each side as it
    // finds it. Without an inverse, just the object's own side changes.
    const RelationshipDescription* inverse = r->inverseRelationship();
    // Reads either kind of relationship as a list, so the code below need not distinguish them.
    const auto current = [&](const ManagedObjectID& owner, const RelationshipDescription* rel) {
        const Run::Destination& o = m_run->objects[owner];
        return rel->isToMany() ? o.toMany.value(rel->name()) : idsOf(o.values.value(rel->name()));
    };
    // One side of a link, without touching the other side.
    const auto unlink
        = [&](const ManagedObjectID& owner, const RelationshipDescription* rel, const ManagedObjectID& member) {
              // A to-one side is cleared only if it still refers to `member`; a link it has since
              // been given to another object survives.
              Run::Destination& o = m_run->objects[owner];
              if (rel->isToMany())
                  o.toMany[rel->name()].removeAll(member);
              else if (o.values.value(rel->name()).value<ManagedObjectID>() == member)
                  o.values.insert(rel->name(), QVariant());
          };
    // Overwrites a to-one side, so the caller first has to detach the previous partner. A to-many
    // side is appended to, unless the member is already there.
    const auto link
        = [&](const ManagedObjectID& owner, const RelationshipDescription* rel, const ManagedObjectID& member) {
              Run::Destination& o = m_run->objects[owner];
              if (!rel->isToMany()) {
                  o.values.insert(rel->name(), QVariant::fromValue(member));
              } else if (!o.toMany.value(rel->name()).contains(member)) {
                  o.toMany[rel->name()].append(member);
              }
          };

    // Taken as a copy before the links change. Going from {A, B} to {B, C}, A loses its link back,
    // B is left alone and C gains one.
    const QList<ManagedObjectID> old = current(destination, r);
    for (const ManagedObjectID& gone : old) {
        if (!targets.contains(gone) && inverse)
            unlink(gone, inverse, destination);
    }
    for (const ManagedObjectID& added : targets) {
        if (old.contains(added) || !inverse)
            continue;
        // If C belongs to X and is now given to Y, C must first disappear from X's side; otherwise
        // X and Y would both list it while C refers to Y alone.
        if (!inverse->isToMany()) {
            // The member leaves its previous owner.
            for (const ManagedObjectID& previous : current(added, inverse)) {
                // The object's own side is skipped because it is replaced as a whole below.
                if (previous != destination)
                    unlink(previous, r, added);
            }
        }
        link(added, inverse, destination);
    }
    // The object's own side comes last, after the old links were used to update the inverses.
    Run::Destination& updated = m_run->objects[destination];
    if (r->isToMany()) {
        // Repeated targets are dropped at their later positions: A, B, A becomes A, B, which keeps
        // the order for an ordered relationship.
        QList<ManagedObjectID> unique;
        for (const ManagedObjectID& target : targets) {
            if (!unique.contains(target))
                unique.append(target);
        }
        updated.toMany.insert(key, unique);
    } else {
        updated.values.insert(key, targets.isEmpty() ? QVariant() : QVariant::fromValue(targets.first()));
    }
    return {};
}

// Shows links made from the inverse side too, as setDestinationValue records both. A to-many
// relationship that was not touched yet gives null, not an empty list; so does an unknown object
// or key.
QVariant MigrationManager::destinationValue(const ManagedObjectID& destination, const QString& key) const
{
    if (!m_run)
        return {};
    const auto it = m_run->objects.constFind(destination);
    if (it == m_run->objects.constEnd())
        return {};
    if (auto members = it->toMany.constFind(key); members != it->toMany.constEnd()) {
        QVariantList list;
        for (const ManagedObjectID& id : *members)
            list.append(QVariant::fromValue(id));
        return list;
    }
    return it->values.value(key);
}

// Records the link in the three tables that the look-ups and pass 2 read. Repeating a call changes
// nothing.
void MigrationManager::associate(
    const ManagedObjectID& source, const ManagedObjectID& destination, const QString& mappingName)
{
    if (!m_run)
        return;
    const ManagedObjectID key = plain(source);
    QList<ManagedObjectID>& made = m_run->forward[mappingName][key];
    if (!made.contains(destination))
        made.append(destination);
    QList<std::pair<QString, ManagedObjectID>>& back = m_run->backward[destination];
    // Determined before the new pair is appended, since afterwards it would be true in every case.
    // An object that one mapping merges from sources S1 and S2 is thereby listed once for pass 2,
    // not twice.
    const bool madeByMapping
        = std::any_of(back.begin(), back.end(), [&](const auto& entry) { return entry.first == mappingName; });
    if (!back.contains(std::pair<QString, ManagedObjectID>(mappingName, key)))
        back.append({ mappingName, key });
    if (!madeByMapping)
        m_run->associatedByMapping[mappingName].append(destination);
}

// Results follow the order of `sources` and contain no repeats. With an empty mapping name the
// mappings are visited in hash order, so the order among several objects made from one source by
// different mappings is unspecified.
QList<ManagedObjectID> MigrationManager::destinationInstances(
    const QString& mappingName, const QList<ManagedObjectID>& sources) const
{
    QList<ManagedObjectID> result;
    if (!m_run)
        return result;
    for (const ManagedObjectID& source : sources) {
        // Brings the ID to the form `associate` stored, so policies may pass IDs that still carry
        // a store identifier.
        const ManagedObjectID key = plain(source);
        for (auto it = m_run->forward.begin(); it != m_run->forward.end(); ++it) {
            if (!mappingName.isEmpty() && it.key() != mappingName)
                continue;
            for (const ManagedObjectID& id : it.value().value(key)) {
                if (!result.contains(id))
                    result.append(id);
            }
        }
    }
    return result;
}

// Returns sources in the order they were associated, which is why the default policy's first entry
// is the earliest source. An object with no association gives an empty list.
QList<ManagedObjectID> MigrationManager::sourceInstances(
    const QString& mappingName, const ManagedObjectID& destination) const
{
    QList<ManagedObjectID> result;
    if (!m_run)
        return result;
    for (const auto& [name, source] : m_run->backward.value(destination)) {
        // A source that several mappings turned into the same object is returned once when no
        // mapping is named.
        if ((mappingName.isEmpty() || name == mappingName) && !result.contains(source))
            result.append(source);
    }
    return result;
}

} // namespace platform
