#pragma once
// One SQLite store added to a coordinator: its file (or memory database),
// connections, schema mapping and metadata.
//
// Layout of the file besides the entity and join tables of SchemaMapping:
//   Z_METADATA   (Z_VERSION, Z_UUID, Z_PLIST): one row; Z_PLIST is the
//                store metadata as a binary property list, including the
//                model's version hash and the per-entity hashes.
//   Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_SUPER, Z_MAX): the entity-number map
//                and, on each root entity's row, the last primary key handed
//                out for its table.
//   Z_TRANSACTION, Z_CHANGE, Z_HISTORYSTATE: persistent history
//                (history/HistoryTables.h).
// File stores run in WAL mode with one writer connection (saves, key
// allocation, metadata) and one reader connection (fetches), each behind its
// own lock, so a long fetch does not hold up a save. A memory store has one
// connection for both. The read-only connection that checks an existing file
// stays on as the reader, and a file that needs nothing written to open gets
// its writer on the first write: a process that only reads never waits for
// another process's write lock when it opens the store.
//
// Made only by PersistentStoreCoordinator; the accessors below the public
// ones are for the coordinator's row layer.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/model/ManagedObjectModel.h"
#include "platform/objectstore/sql/PredicateSQLCache.h"
#include "platform/objectstore/sql/SchemaMapping.h"
#include "platform/objectstore/store/RowReader.h"
#include "platform/objectstore/store/StoreConnection.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <chrono>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT PersistentStore {
public:
    ~PersistentStore();
    PersistentStore(const PersistentStore&) = delete;
    PersistentStore& operator=(const PersistentStore&) = delete;

    const QString& type() const { return m_type; }
    const QString& path() const { return m_path; }
    QUrl URL() const { return QUrl::fromLocalFile(m_path); }
    const QVariantMap& options() const { return m_options; }
    // The store's UUID text (upper case, no braces); fixed when the file is
    // created.
    const QString& identifier() const { return m_identifier; }
    bool isReadOnly() const { return m_readOnly; }
    bool isInMemory() const { return m_inMemory; }

    // --- For the coordinator and its row layer. ---

    // Opens (creating when allowed) the store at `path` for `model`.
    static QMResult<std::unique_ptr<PersistentStore>> open(
        const ManagedObjectModel& model, const QString& path, const QVariantMap& options);

    const SchemaMapping& mapping() const { return m_mapping; }
    // The SQL of fetch predicates, kept by shape for this store's mapping.
    PredicateSQLCache& predicateSQL() { return m_predicateSQL; }
    // The writing connection. A store that needed no writing to open
    // opens it on first use, so processes that only read never pay for a
    // second connection. Fails for read-only stores and when the file
    // cannot be opened for writing, and while the file at the store's path
    // is not the file opened (moved, removed or replaced meanwhile): the
    // writes would go into a file nobody reads again. Thread-safe.
    QMResult<StoreConnection*> writer();
    StoreConnection& reader() { return m_reader ? *m_reader : *m_writer; }
    // A second reading connection, opened on first use, for long reads on a
    // queue of their own (counts over every entry) that would otherwise hold
    // the reader while the window reads its rows. A memory store's one
    // connection serves both. Fails while the file at the store's path is
    // not the file opened. Thread-safe.
    QMResult<StoreConnection*> sideReader();

    // For a process that ends without closing its stores (the command
    // line): moves the write-ahead log into the store file and empties it,
    // as closing the last connection would. Otherwise the next process to
    // open the store reads the whole log again, and the log grows with
    // every run. Waits up to `ownWork` for this process's other threads to
    // end the statement they run (a save's follow-up read, say); does
    // nothing while another process is in the store, and never waits for it.
    QMStatus truncateWriteAheadLog(std::chrono::milliseconds ownWork = std::chrono::milliseconds(1000));

    QVariantMap metadata() const;
    // Replaces the caller-defined keys; the store's own keys are kept.
    QMStatus setMetadata(const QVariantMap& metadata);

    // Allocates `count` consecutive primary keys for the table of `entity`
    // and returns the first. The writer must be locked and inside a write
    // transaction.
    QMResult<qint64> allocatePrimaryKeys(const EntityDescription* entity, qint64 count);

    // Reads the metadata of the store file at `path` without opening it as a
    // store (the file is not changed).
    static QMResult<QVariantMap> metadataForStoreAtPath(const QString& path);

    // The snapshot layout (columns and query texts) of `root`'s table, made
    // by `make` on first use and kept with the model, for every store opened
    // with it: the mapping never changes, and every fault, fetch and new
    // coordinator would otherwise rebuild the same strings. Thread-safe.
    std::shared_ptr<const RowReader::Layout> snapshotLayout(
        const EntityDescription* root, const std::function<std::shared_ptr<const RowReader::Layout>()>& make);

private:
    PersistentStore(const ManagedObjectModel& model, QString path, QVariantMap options);
    QMStatus openFile();
    // The steps of openFile(), in order.
    QMResult<bool> probeExistingFile(std::unique_ptr<StoreConnection>& readOnly);
    QMStatus openWriterAndPrepareStore();
    QMStatus bringStoredSchemaUpToDate();
    QMStatus openReader(std::unique_ptr<StoreConnection> readOnly);
    // Whether the existing store file, its metadata already found
    // compatible, is ready as it is when read through `probe`: write-ahead
    // logging, history tables and entity numbers in place.
    QMResult<bool> isReadyToRead(StoreConnection& probe);
    // Indexes over several columns of an entity's table that the model no
    // longer declares (one it replaced by a longer one): dropped when a
    // writer opens the store, so each is not kept up on every save.
    QMResult<QStringList> undeclaredCompoundIndexes(StoreConnection& connection) const;
    QMResult<std::unique_ptr<StoreConnection>> openWriter(SQLiteConnection::OpenMode mode);
    QMStatus openMemory();
    // Fails with StoreFileVanishedKey when the file at m_path is not the
    // one opened.
    QMStatus checkFileInPlace() const;
    QMStatus createStore(StoreConnection& connection);
    QMStatus checkEntityNumbers(StoreConnection& connection);
    QMStatus checkCompatible(const QVariantMap& metadata) const;
    QVariantMap systemMetadata() const;

    QString m_type;
    QString m_path;
    QVariantMap m_options;
    QString m_identifier;
    bool m_readOnly = false;
    bool m_inMemory = false;
    // Device and inode of the file opened; unset for memory stores.
    std::optional<std::pair<quint64, quint64>> m_fileIdentity;
    SchemaMapping m_mapping;
    PredicateSQLCache m_predicateSQL { m_mapping };
    std::mutex m_writerOpenMutex;
    std::unique_ptr<StoreConnection> m_writer;
    std::unique_ptr<StoreConnection> m_reader;
    std::mutex m_sideReaderOpenMutex;
    std::unique_ptr<StoreConnection> m_sideReader;
    mutable std::mutex m_metadataMutex;
    QVariantMap m_metadata;
    struct SnapshotLayouts;
    std::shared_ptr<const SnapshotLayouts> m_layouts;
};

} // namespace platform
