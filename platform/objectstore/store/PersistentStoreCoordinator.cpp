// The store coordinator: adding, removing and replacing stores, their metadata, and routing row
// loads, saves and requests to them.
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include "platform/foundation/Process/HeapRetention.h"
#include "platform/objectstore/store/ObjectLiveness.h"
#include "platform/objectstore/store/RowReader.h"
#include "platform/objectstore/store/RowWriter.h"

#include <QFileInfo>
#include <algorithm>
#include <QRegularExpression>
#include <QUuid>

namespace platform {

namespace {

// Routes row loads, saves and batch requests to the store they concern. A request is first
// resolved to a store under m_storesMutex, which is let go before any row work; then the mutex of
// the reader, side reader or writer connection is held while a RowReader or RowWriter made for
// that one call does the work. Loads through the shared reader consult and fill m_rowCache, after
// noting the store's data version so that rows from before a foreign commit are not served. Writes
// drop what they changed from the cache while still holding the writer's lock. Loads on the side
// reader leave the cache alone.
QMError noStore(const QString& message)
{
    return persistentStoreError(NSPersistentStoreIncompatibleSchemaError, message);
}

} // namespace

// Wraps the finished list in a callable that owns it and returns a copy per call, so the rest of
// the class deals with one form of migration source models.
PersistentStoreCoordinator::PersistentStoreCoordinator(
    ManagedObjectModel model, QList<ManagedObjectModel> migrationSourceModels)
    : PersistentStoreCoordinator(std::move(model), [models = std::move(migrationSourceModels)] { return models; })
{
}

// The callable is only stored here, not run, so making a coordinator does not pay for reading
// earlier models.
PersistentStoreCoordinator::PersistentStoreCoordinator(
    ManagedObjectModel model, std::function<QList<ManagedObjectModel>()> migrationSourceModels)
    : m_liveness(std::make_shared<ObjectLiveness>())
    , m_model(std::move(model))
    , m_migrationSourceModels(std::move(migrationSourceModels))
{
    m_liveness->object = this;
    // Contexts free what they loaded all at once; see HeapRetention.h.
    retainFreedHeap();
}

PersistentStoreCoordinator::~PersistentStoreCoordinator()
{
    // Contexts that outlive the coordinator find it gone; a save under way
    // on another thread ends before anything here goes.
    endObjectLiveness(*m_liveness);
}

QList<std::shared_ptr<PersistentStore>> PersistentStoreCoordinator::persistentStores() const
{
    // The list is copied under the lock, so callers can walk it while another thread adds or
    // removes stores. The shared pointers in the copy keep a store alive even if it is removed
    // meanwhile.
    std::lock_guard lock(m_storesMutex);
    return m_stores;
}

QMStatus PersistentStoreCoordinator::removePersistentStore(const std::shared_ptr<PersistentStore>& store)
{
    // Done before m_storesMutex is taken, so the lock is not held while the monitor stops. It also
    // runs for a null store or one that was not added, before the check below refuses it.
    stopRemoteChangeMonitor(store.get());
    std::lock_guard lock(m_storesMutex);
    // Removing the same store twice fails the second time, since removeOne finds nothing. Requests
    // that already resolved the store hold their own shared pointer and can finish.
    if (!store || !m_stores.removeOne(store))
        return noStore(QStringLiteral("The store is not added to this coordinator."));
    // Empties the cache for the remaining stores too; their rows are simply read again when next
    // asked for.
    m_rowCache.clear();
    return {};
}

QVariantMap PersistentStoreCoordinator::metadataForPersistentStore(const std::shared_ptr<PersistentStore>& store) const
{
    // Unlike setMetadata, this does not check that the store is added here, and null gives an
    // empty map instead of meaning the only store.
    return store ? store->metadata() : QVariantMap();
}

QMStatus PersistentStoreCoordinator::setMetadata(
    const QVariantMap& metadata, const std::shared_ptr<PersistentStore>& store)
{
    // Going through storeFor makes a null store mean the only added one, and refuses a store that
    // belongs to another coordinator.
    QMResult<std::shared_ptr<PersistentStore>> target = storeFor(store);
    if (!target)
        return target.error();
    return (*target)->setMetadata(metadata);
}

QMResult<QVariantMap> PersistentStoreCoordinator::metadataForPersistentStoreOfType(
    const QString& type, const QString& path)
{
    // The type is checked before the path is touched, so an unknown type is reported as such even
    // when no file exists.
    if (type != SQLiteStoreType)
        return persistentStoreError(
            NSPersistentStoreInvalidTypeError, QStringLiteral("Unknown store type \"%1\".").arg(type), path);
    return PersistentStore::metadataForStoreAtPath(path);
}

// Turns an optional store into a definite one. With null and exactly one store added, that store
// is the answer; with 0 or 2 there is no unambiguous choice, and the error message gives the
// count. The returned pointer keeps the store alive after the lock is released, even if it is
// removed right then.
QMResult<std::shared_ptr<PersistentStore>> PersistentStoreCoordinator::storeFor(
    const std::shared_ptr<PersistentStore>& requested) const
{
    std::lock_guard lock(m_storesMutex);
    if (requested) {
        if (!m_stores.contains(requested))
            return noStore(QStringLiteral("The store is not added to this coordinator."));
        return requested;
    }
    if (m_stores.size() != 1)
        return noStore(QStringLiteral("The request names no store and the coordinator has %1.").arg(m_stores.size()));
    return m_stores.first();
}

QMResult<std::shared_ptr<PersistentStore>> PersistentStoreCoordinator::storeForIdentifier(
    const QString& identifier) const
{
    // Must come before the lock below: storeFor takes m_storesMutex itself, and a std::mutex
    // cannot be locked twice by one thread.
    if (identifier.isEmpty())
        return storeFor({});
    std::lock_guard lock(m_storesMutex);
    for (const auto& store : m_stores) {
        if (store->identifier().compare(identifier, Qt::CaseInsensitive) == 0)
            return store;
    }
    return noStore(QStringLiteral("No store with identifier %1 is added to this coordinator.").arg(identifier));
}

// Common start of the writing calls. The writer is returned unlocked, so each caller must take
// writer->mutex() before using it. The raw writer pointer travels with the shared pointer to its
// store, which must be kept for as long as the writer is used.
QMResult<PersistentStoreCoordinator::WritableStore> PersistentStoreCoordinator::writableStoreFor(
    const std::shared_ptr<PersistentStore>& requested) const
{
    QMResult<std::shared_ptr<PersistentStore>> store = storeFor(requested);
    if (!store)
        return store.error();
    QMResult<StoreConnection*> writer = (*store)->writer();
    if (!writer)
        return writer.error();
    return WritableStore { *store, *writer };
}

QUrl PersistentStoreCoordinator::URIRepresentation(const ManagedObjectID& objectID) const
{
    if (!objectID.isValid() || objectID.isTemporaryID())
        return {};
    QMResult<std::shared_ptr<PersistentStore>> store = storeForIdentifier(objectID.storeIdentifier());
    if (!store)
        return {};
    // Writes the store's own spelling of its identifier, not the one in the ID, which may be
    // empty. Primary key 42 of an entity Person ends the URL with "/Person/p42", the form
    // managedObjectIDForURIRepresentation parses back.
    return QUrl(QStringLiteral("x-coredata://%1/%2/p%3")
                    .arg((*store)->identifier(), objectID.entityName())
                    .arg(objectID.primaryKey()),
        QUrl::StrictMode);
}

std::optional<ManagedObjectID> PersistentStoreCoordinator::managedObjectIDForURIRepresentation(const QUrl& url) const
{
    // Outside input: every part is checked, nothing is passed on unparsed.
    if (!url.isValid() || url.scheme() != QLatin1String("x-coredata") || !url.userInfo().isEmpty() || url.port() != -1
        || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString host = url.host();
    if (QUuid::fromString(host).isNull())
        return std::nullopt;
    // One entity name and one key, nothing else. The key has no leading zero, so a row has a
    // single spelling: "/Person/p42" passes, "/Person/p042" and "/Person/p0" do not. Matching the
    // fully encoded path keeps percent escapes visible, and as the pattern has no percent sign
    // they are refused.
    static const QRegularExpression pathPattern(QStringLiteral("^/([A-Z][A-Za-z0-9]*)/p([1-9][0-9]{0,18})$"));
    const QRegularExpressionMatch match = pathPattern.match(url.path(QUrl::FullyEncoded));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 pk = match.captured(2).toLongLong(&ok);
    // The pattern allows 19 digits, but a qint64 ends at 9223372036854775807, so
    // p9999999999999999999 matches and is refused only here.
    if (!ok || pk <= 0)
        return std::nullopt;
    const EntityDescription* entity = m_model.entityNamed(match.captured(1));
    if (!entity || entity->isAbstract())
        return std::nullopt;
    std::lock_guard lock(m_storesMutex);
    for (const auto& store : m_stores) {
        // Case must not matter: QUrl lowercases the host, while the store may spell its UUID in
        // capitals. The ID is built with the store's spelling, so that it equals IDs that came
        // from the store itself.
        if (store->identifier().compare(host, Qt::CaseInsensitive) == 0)
            return ManagedObjectID::permanent(entity->name(), pk, store->identifier());
    }
    return std::nullopt;
}

QMResult<QList<ManagedObjectID>> PersistentStoreCoordinator::obtainPermanentIDs(
    const QList<ManagedObjectID>& ids, const std::shared_ptr<PersistentStore>& requested)
{
    QMResult<WritableStore> store = writableStoreFor(requested);
    if (!store)
        return store.error();
    // Held across the whole allocation, so no other write through this connection comes in
    // between.
    std::lock_guard lock(store->writer->mutex());
    return RowWriter(*store->store, *store->writer).obtainPermanentIDs(ids);
}

namespace {

// One flag per thread, so a context reading on the side does not redirect the reads of other
// threads.
thread_local bool t_readsOnSide = false;

} // namespace

// Remembers the flag as it was, so scopes can nest: when an inner scope ends inside an outer one,
// the flag goes back to true and the outer scope still reads on the side. Scopes must end in
// reverse order, on the thread that made them.
PersistentStoreCoordinator::SideReads::SideReads()
    : m_outer(t_readsOnSide)
{
    t_readsOnSide = true;
}

PersistentStoreCoordinator::SideReads::~SideReads()
{
    t_readsOnSide = m_outer;
}

StoreConnection* PersistentStoreCoordinator::sideReaderFor(PersistentStore& store)
{
    if (!t_readsOnSide || store.isInMemory())
        return nullptr;
    QMResult<StoreConnection*> side = store.sideReader();
    // A side reader that fails to open is not reported; the caller gets null and reads through the
    // shared reader, which is slower under contention but gives the rows.
    return side ? *side : nullptr;
}

QMResult<FetchResult> PersistentStoreCoordinator::fetchRows(const RowFetch& spec)
{
    QMResult<std::shared_ptr<PersistentStore>> store = storeFor(spec.store);
    if (!store)
        return store.error();
    // Returns before the shared reader's mutex is touched, so this fetch does not wait for other
    // contexts. Its rows stay out of the cache, since the side reader may see another state of the
    // store than the version the cache answers for.
    if (StoreConnection* side = sideReaderFor(**store)) {
        std::lock_guard lock(side->mutex());
        QMResult<FetchResult> result = RowReader(**store, *side).fetch(spec);
        if (result)
            m_loadedRowCount.fetch_add(result->snapshots.size(), std::memory_order_relaxed);
        return result;
    }
    StoreConnection& connection = (*store)->reader();
    // Fetched rows go to the row cache too, so other contexts fault them
    // without a query (see cacheReadRows).
    std::lock_guard lock(connection.mutex());
    const bool snapshots = spec.resultType == FetchResultType::Snapshots;
    RowReader reader(**store, connection);
    // Lets the reader take a row the cache already holds at the same version instead of decoding
    // it again. Other result types carry no snapshots to reuse or store.
    if (snapshots)
        reader.reuseRowsFrom(&m_rowCache);
    QMResult<FetchResult> result = reader.fetch(spec);
    if (result && snapshots) {
        m_loadedRowCount.fetch_add(result->snapshots.size(), std::memory_order_relaxed);
        m_rowCacheHitCount.fetch_add(reader.reusedRowCount(), std::memory_order_relaxed);
        cacheReadRows(**store, reader, result->snapshots);
    }
    return result;
}

void PersistentStoreCoordinator::cacheReadRows(
    PersistentStore& store, const RowReader& reader, const QList<RowSnapshot>& rows)
{
    // Under the reader's lock, with the data version of the view the rows
    // were read from noted first, so no row older than the version the
    // cache answers for enters it. Without that version they stay out.
    if (rows.isEmpty())
        return;
    const std::optional<qint64> version = reader.dataVersionRead();
    if (!version)
        return;
    m_rowCache.noteDataVersion(store.identifier(), *version);
    m_rowCache.store(rows);
}

QMStatus PersistentStoreCoordinator::noteDataVersion(PersistentStore& store)
{
    // Asks the shared reader, whose view the cache stands for. If the query fails, the callers
    // fail the whole load and do not answer from a cache they cannot check.
    QMResult<qint64> version = store.reader().dataVersion();
    if (!version)
        return version.error();
    m_rowCache.noteDataVersion(store.identifier(), *version);
    return {};
}

namespace {

// How the row cache names the row of `id` (callers may leave the store
// identifier out); invalid for a temporary ID, which has no row.
ManagedObjectID cacheKey(const ManagedObjectID& id, const QString& storeID)
{
    if (id.isTemporaryID())
        return {};
    if (id.storeIdentifier() == storeID)
        return id;
    // Gives an ID without a store identifier the same key as the full one, so a row is found
    // however the caller named it. executeSave builds its keys the same way when it forgets rows.
    return ManagedObjectID::permanent(id.entityName(), id.primaryKey(), storeID);
}

} // namespace

QMResult<QList<RowSnapshot>> PersistentStoreCoordinator::oneRowOfStore(
    PersistentStore& store, const ManagedObjectID& id)
{
    // A single fault, the common case: rowsOfStore without its lists.
    StoreConnection& connection = store.reader();
    const ManagedObjectID key = cacheKey(id, store.identifier());
    // Asked first because it needs no query: the data version is worth fetching only when the
    // cache may hold the row.
    if (key.isValid() && m_rowCache.holdsCurrent(key)) {
        if (QMStatus s = noteDataVersion(store); !s)
            return s.error();
        // Looked up after the version is noted, since noting it may have just outdated the row. In
        // that case the code falls through to a normal read.
        if (std::optional<RowSnapshot> row = m_rowCache.latest(key)) {
            m_rowCacheHitCount.fetch_add(1, std::memory_order_relaxed);
            m_loadedRowCount.fetch_add(1, std::memory_order_relaxed);
            return QList<RowSnapshot> { std::move(*row) };
        }
    }
    RowReader reader(store, connection);
    reader.reuseRowsFrom(&m_rowCache);
    QMResult<QList<RowSnapshot>> read = reader.rowsForObjectIDs({ id });
    if (!read)
        return read.error();
    cacheReadRows(store, reader, *read);
    m_rowCacheHitCount.fetch_add(reader.reusedRowCount(), std::memory_order_relaxed);
    m_loadedRowCount.fetch_add(read->size(), std::memory_order_relaxed);
    return read;
}

QMResult<QList<RowSnapshot>> PersistentStoreCoordinator::rowsOfStoreOnSide(
    PersistentStore& store, StoreConnection& side, const QList<ManagedObjectID>& ids)
{
    std::lock_guard lock(side.mutex());
    QMResult<QList<RowSnapshot>> read = RowReader(store, side).rowsForObjectIDs(ids);
    if (read)
        m_loadedRowCount.fetch_add(read->size(), std::memory_order_relaxed);
    return read;
}

QMResult<QList<RowSnapshot>> PersistentStoreCoordinator::rowsOfStore(
    PersistentStore& store, const QList<ManagedObjectID>& ids)
{
    // Decided before the shared reader's lock is taken, so a side read does not queue behind it.
    // Below, that lock is held to the end, which oneRowOfStore relies on.
    if (StoreConnection* side = sideReaderFor(store))
        return rowsOfStoreOnSide(store, *side, ids);
    StoreConnection& connection = store.reader();
    std::lock_guard lock(connection.mutex());
    // Rows stored since the store last changed are answered from the cache;
    // the rest are read in one go. Only when the cache might answer is the
    // data version asked for first (a read transaction of its own).
    const QString& storeID = store.identifier();
    if (ids.size() == 1)
        return oneRowOfStore(store, ids.first());
    QList<ManagedObjectID> keyed;
    keyed.reserve(ids.size());
    // Kept parallel to `ids`, one entry each: a temporary ID adds an invalid key instead of being
    // skipped, so index i means the same row in both lists.
    for (const ManagedObjectID& id : ids)
        keyed.append(cacheKey(id, storeID));
    const bool mayAnswer = m_rowCache.holdsCurrent(keyed);
    if (mayAnswer) {
        if (QMStatus s = noteDataVersion(store); !s)
            return s.error();
    }
    QList<std::optional<RowSnapshot>> cached;
    cached.reserve(ids.size());
    QList<ManagedObjectID> missing;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        std::optional<RowSnapshot> row
            = mayAnswer && keyed.at(i).isValid() ? m_rowCache.latest(keyed.at(i)) : std::nullopt;
        // When the cache cannot answer, every ID ends up here and the whole list is read from the
        // store.
        if (!row)
            missing.append(ids.at(i));
        cached.append(std::move(row));
    }
    qint64 hits = ids.size() - missing.size();
    if (missing.isEmpty()) {
        m_rowCacheHitCount.fetch_add(hits, std::memory_order_relaxed);
        m_loadedRowCount.fetch_add(hits, std::memory_order_relaxed);
        QList<RowSnapshot> rows;
        rows.reserve(cached.size());
        for (std::optional<RowSnapshot>& row : cached)
            rows.append(std::move(*row));
        return rows;
    }
    // Rows cached before some other commit are read again, but one whose
    // version is still the cached one is not decoded again.
    RowReader reader(store, connection);
    reader.reuseRowsFrom(&m_rowCache);
    QMResult<QList<RowSnapshot>> read = reader.rowsForObjectIDs(missing);
    if (!read)
        return read.error();
    cacheReadRows(store, reader, *read);
    m_rowCacheHitCount.fetch_add(hits + reader.reusedRowCount(), std::memory_order_relaxed);
    // With 5 IDs, 3 answered by the cache and 1 of the other 2 found in the store, this adds 3 + 1
    // = 4 loaded rows. If that one was reused rather than decoded, the hit count also grows by 4.
    m_loadedRowCount.fetch_add(hits + read->size(), std::memory_order_relaxed);
    if (hits == 0)
        return read;
    // Read rows come back in the order of `missing`, without the missing ones.
    QList<RowSnapshot> rows;
    rows.reserve(hits + read->size());
    // Merges cached and read rows in the order of `ids`. For A, B, C, D with A and C cached and B
    // gone from the store, `read` holds only D: at B the next read row is D, so B is skipped and
    // `next` stays 0; at D it matches. The result is A, C, D. Store identifiers are not compared,
    // as the caller may have left them out.
    qsizetype next = 0;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (cached.at(i)) {
            rows.append(std::move(*cached[i]));
        } else if (next < read->size() && read->at(next).objectID.primaryKey() == ids.at(i).primaryKey()
            && read->at(next).objectID.entityName() == ids.at(i).entityName()) {
            rows.append(read->at(next++));
        }
    }
    return rows;
}

QMResult<QList<RowSnapshot>> PersistentStoreCoordinator::rowsForObjectIDs(const QList<ManagedObjectID>& ids)
{
    // Must precede first(), which needs a non-empty list.
    if (ids.isEmpty())
        return QList<RowSnapshot>();
    const QString& first = ids.first().storeIdentifier();
    const bool oneStore
        = std::all_of(ids.begin(), ids.end(), [&](const ManagedObjectID& id) { return id.storeIdentifier() == first; });
    if (oneStore) {
        // The common case: one store, nothing to regroup or reorder.
        QMResult<std::shared_ptr<PersistentStore>> store = storeForIdentifier(first);
        if (!store)
            return store.error();
        return rowsOfStore(**store, ids);
    }
    // Splits the IDs by store and keeps the stores in order of first appearance, as QHash
    // iteration has no useful order. IDs p1 of X, p2 of Y and p3 of X become X: p1, p3 and Y: p2,
    // and are put back in the caller's order below. An empty identifier forms a group of its own.
    QHash<QString, QList<ManagedObjectID>> byStore;
    QStringList order;
    for (const ManagedObjectID& id : ids) {
        if (!byStore.contains(id.storeIdentifier()))
            order.append(id.storeIdentifier());
        byStore[id.storeIdentifier()].append(id);
    }
    QHash<ManagedObjectID, RowSnapshot> found;
    for (const QString& identifier : order) {
        QMResult<std::shared_ptr<PersistentStore>> store = storeForIdentifier(identifier);
        if (!store)
            return store.error();
        QMResult<QList<RowSnapshot>> rows = rowsOfStore(**store, byStore.value(identifier));
        if (!rows)
            return rows.error();
        for (const RowSnapshot& row : *rows) {
            // Keyed as the caller named it (possibly without store identifier).
            found.insert(
                ManagedObjectID::permanent(row.objectID.entityName(), row.objectID.primaryKey(), identifier), row);
        }
    }
    QList<RowSnapshot> result;
    // Walking `ids` again restores the order. An ID whose row was not found is left out, so the
    // result can be shorter than `ids` and must be matched by object ID, not by index.
    for (const ManagedObjectID& id : ids) {
        if (auto it = found.constFind(id); it != found.constEnd())
            result.append(*it);
    }
    return result;
}

QMResult<QList<ManagedObjectID>> PersistentStoreCoordinator::destinationObjectIDs(
    const ManagedObjectID& source, const QString& relationship)
{
    QMResult<std::shared_ptr<PersistentStore>> store = storeForIdentifier(source.storeIdentifier());
    if (!store)
        return store.error();
    StoreConnection* side = sideReaderFor(**store);
    StoreConnection& connection = side ? *side : (*store)->reader();
    std::lock_guard lock(connection.mutex());
    // Counted before the query runs, so a failed one counts too.
    m_destinationQueryCount.fetch_add(1, std::memory_order_relaxed);
    return RowReader(**store, connection).destinationObjectIDs(source, relationship);
}

QMResult<QHash<ManagedObjectID, QList<ManagedObjectID>>> PersistentStoreCoordinator::destinationObjectIDsOfSources(
    const QList<ManagedObjectID>& sources, const QString& relationship)
{
    // One query per store and entity, in the order each pair first comes.
    QList<QPair<QString, QString>> groups;
    QHash<QPair<QString, QString>, QList<ManagedObjectID>> byGroup;
    for (const ManagedObjectID& source : sources) {
        // Two Person sources and one Pet source in the same store make two groups and so two
        // queries, however the sources are interleaved.
        const QPair<QString, QString> group { source.storeIdentifier(), source.entityName() };
        auto it = byGroup.find(group);
        if (it == byGroup.end()) {
            groups.append(group);
            it = byGroup.insert(group, {});
        }
        it->append(source);
    }
    QHash<ManagedObjectID, QList<ManagedObjectID>> members;
    for (const QPair<QString, QString>& group : std::as_const(groups)) {
        QMResult<std::shared_ptr<PersistentStore>> store = storeForIdentifier(group.first);
        if (!store)
            return store.error();
        const QList<ManagedObjectID>& ofGroup = byGroup[group];
        StoreConnection* side = sideReaderFor(**store);
        StoreConnection& connection = side ? *side : (*store)->reader();
        // Released at the end of each round, so the locks of two stores are not held together.
        std::lock_guard lock(connection.mutex());
        m_destinationQueryCount.fetch_add(1, std::memory_order_relaxed);
        QMResult<QHash<qint64, QList<ManagedObjectID>>> read
            = RowReader(**store, connection).destinationObjectIDsOfSources(ofGroup, relationship);
        if (!read)
            return read.error();
        for (const ManagedObjectID& source : ofGroup) {
            // The primary key alone is enough to look up by, since a group has one store and one
            // entity. The entry is inserted under the source as given, so callers find it with the
            // ID they passed.
            if (auto found = read->constFind(source.primaryKey()); found != read->constEnd())
                members.insert(source, *found);
        }
    }
    return members;
}

std::optional<RowSnapshot> PersistentStoreCoordinator::cachedSnapshot(const ManagedObjectID& id, qint64 version) const
{
    // Takes no connection lock and asks for no data version: the caller states which version it
    // wants, so it does not matter whether the store has moved on.
    return m_rowCache.snapshot(id, version);
}

QMResult<SaveResult> PersistentStoreCoordinator::executeSave(
    const SaveRequest& request, const std::shared_ptr<PersistentStore>& requested)
{
    // Every saved object must name the same store (or none).
    QString identifier;
    // The first non-empty identifier sets the store and later ones must equal it; empty ones fit
    // anywhere. The sequence "", X, "" passes with X, while X, Y fails.
    const auto note = [&](const ManagedObjectID& id) -> bool {
        if (id.storeIdentifier().isEmpty())
            return true;
        if (identifier.isEmpty())
            identifier = id.storeIdentifier();
        return identifier == id.storeIdentifier();
    };
    bool oneStore = true;
    for (const RowSnapshot& row : request.inserted)
        oneStore = note(row.objectID) && oneStore;
    for (const RowUpdate& u : request.updated)
        oneStore = note(u.objectID) && oneStore;
    for (const RowDeletion& d : request.deleted)
        oneStore = note(d.objectID) && oneStore;
    if (!oneStore)
        return noStore(QStringLiteral("A save cannot span several stores."));
    // The store is chosen in this order: the one requested, the one the IDs name, and with
    // neither, the only added store through writableStoreFor.
    std::shared_ptr<PersistentStore> target = requested;
    if (!target && !identifier.isEmpty()) {
        QMResult<std::shared_ptr<PersistentStore>> byID = storeForIdentifier(identifier);
        if (!byID)
            return byID.error();
        target = *byID;
    }
    QMResult<WritableStore> store = writableStoreFor(target);
    if (!store)
        return store.error();
    // Catches a requested store that differs from the one the IDs name. Primary keys are unique
    // only within a store, so writing them to another could hit unrelated rows.
    if (!identifier.isEmpty() && identifier != store->store->identifier())
        return noStore(QStringLiteral("The saved objects belong to another store."));

    // Changed rows leave the cache before the writer is unlocked: a memory
    // store reads through the same connection, whose data version does not
    // move for its own commits.
    std::lock_guard lock(store->writer->mutex());
    QMResult<SaveResult> result = RowWriter(*store->store, *store->writer).executeSave(request);
    // After a failed save the cached rows are kept. After a successful one, updated and deleted
    // rows are dropped one by one, which leaves the rest of the cache usable.
    if (result) {
        const QString storeID = store->store->identifier();
        const auto forget = [&](const ManagedObjectID& id) {
            m_rowCache.remove(ManagedObjectID::permanent(id.entityName(), id.primaryKey(), storeID));
        };
        for (const RowUpdate& u : request.updated)
            forget(u.objectID);
        for (const RowDeletion& d : request.deleted)
            forget(d.objectID);
    }
    return result;
}

QMResult<BatchResult> PersistentStoreCoordinator::executeBatchUpdate(const BatchUpdateRequest& request)
{
    QMResult<WritableStore> store = writableStoreFor(request.store);
    if (!store)
        return store.error();
    std::lock_guard lock(store->writer->mutex());
    QMResult<BatchResult> result = RowWriter(*store->store, *store->writer).executeBatchUpdate(request);
    // A batch result is not traced back to single cached rows, so the whole cache goes, also when
    // the batch failed. As in executeSave, this happens before the writer is unlocked, so a memory
    // store's next read cannot meet the old rows.
    m_rowCache.clear();
    return result;
}

QMResult<BatchResult> PersistentStoreCoordinator::executeBatchDelete(const BatchDeleteRequest& request)
{
    QMResult<WritableStore> store = writableStoreFor(request.store);
    if (!store)
        return store.error();
    std::lock_guard lock(store->writer->mutex());
    QMResult<BatchResult> result = RowWriter(*store->store, *store->writer).executeBatchDelete(request);
    // Cleared under the writer's lock and regardless of the outcome, as for batch updates;
    // otherwise a later fault could be answered with a row that was just deleted.
    m_rowCache.clear();
    return result;
}

} // namespace platform
