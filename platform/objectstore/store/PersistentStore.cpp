// One SQLite store: opening or creating its file, metadata and entity numbers, compatibility
// checks, and its connections.
#include "platform/objectstore/store/PersistentStore.h"

#include "platform/foundation/Archives/PropertyList.h"
#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/store/HistoryTables.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace platform {

namespace {

// Opens a SQLite file or memory database as a store of one model and hands out its connections. An
// existing file is probed read-only first; if it needs nothing, the probe becomes the reader and a
// writer is opened when first asked for. Otherwise the writer creates or upgrades the schema in
// one transaction before the reader is set up. Identifier and metadata are read from the file or
// made during creation, and a mismatch of version hashes or entity numbers ends the opening. Later
// use goes through separate mutexes for opening connections, for their statements and for the
// metadata.
const QString kCreateMetadataTable = QStringLiteral(
    "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID TEXT NOT NULL, Z_PLIST BLOB NOT NULL)");
// One row per entity. Z_SUPER is 0 for an entity without a superentity, and Z_MAX is the last
// primary key handed out; allocatePrimaryKeys raises it on the root entity's row, so a whole
// inheritance tree shares one counter.
const QString kCreatePrimaryKeyTable
    = QStringLiteral("CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME TEXT NOT NULL UNIQUE, "
                     "Z_SUPER INTEGER NOT NULL, Z_MAX INTEGER NOT NULL)");
// Device and inode together name the file itself, not its path: a file put in its place under the
// same name compares as different. A path that cannot be examined gives nullopt.
std::optional<std::pair<quint64, quint64>> fileIdentity(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return std::pair<quint64, quint64>(quint64(status.st_dev), quint64(status.st_ino));
}

struct StoredMetadata {
    QString uuid;
    QVariantMap metadata;
};

// Puts the store's own code and message in front, with the path, and keeps the lower error
// underneath so its cause can still be read.
QMError wrapped(int code, const QString& message, const QString& path, const QMError& underlying)
{
    QMError error = persistentStoreError(code, message, path);
    error.setUnderlyingError(underlying);
    return error;
}

// Reading the metadata's property list is a good part of opening a store
// again; the same store gives the same bytes, so the last ones read are kept
// with what they say.
std::optional<QVariantMap> metadataFromPlist(const QByteArray& bytes)
{
    // One entry shared by the whole process, so stores opened on different threads meet here and
    // the mutex is needed. Opening two stores in turn just replaces the entry.
    static std::mutex mutex;
    static QByteArray lastBytes;
    static QVariantMap lastMetadata;
    {
        std::lock_guard lock(mutex);
        // The null check keeps the untouched first state from matching empty input.
        if (!lastBytes.isNull() && lastBytes == bytes)
            return lastMetadata;
    }
    // Parsed without the lock, so a large list does not hold up other threads. Two threads may
    // parse the same bytes at once; the later one simply stores its result over the other.
    QMResult<QVariant> plist = PropertyList::read(bytes);
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QVariantMap metadata = plist->toMap();
    std::lock_guard lock(mutex);
    lastBytes = bytes;
    lastMetadata = metadata;
    return metadata;
}

// nullopt when the database has no metadata table (not a store, or empty).
QMResult<std::optional<StoredMetadata>> readStoredMetadata(StoreConnection& connection, const QString& path)
{
    QMResult<bool> exists = connection.sqlite().hasTable(QStringLiteral("Z_METADATA"));
    if (!exists) {
        // Only SQLite's own words for a file that is no database or a
        // damaged one say so; a locked store or a failing disk is no verdict
        // on the file.
        constexpr int sqliteCorrupt = 11;
        constexpr int sqliteNotADatabase = 26;
        const int code = sqlitePrimaryResultCode(exists.error());
        if (code == sqliteCorrupt || code == sqliteNotADatabase)
            return wrapped(NSPersistentStoreInvalidTypeError, QStringLiteral("The file is not an SQLite store."), path,
                exists.error());
        return busyStoreErrorOr(
            wrapped(NSPersistentStoreOpenError, QStringLiteral("The store cannot be read."), path, exists.error()),
            path);
    }
    if (!*exists)
        return std::optional<StoredMetadata>();
    QMResult<QList<QVariantList>> rows = connection.query(
        QStringLiteral("SELECT Z_UUID, Z_PLIST FROM Z_METADATA WHERE Z_VERSION = ?1"), { kMetadataVersion });
    if (!rows)
        return wrapped(
            NSPersistentStoreOpenError, QStringLiteral("The store metadata cannot be read."), path, rows.error());
    // A metadata table without a row for this version number is refused instead of being read on a
    // guess.
    if (rows->size() != 1)
        return persistentStoreError(
            NSPersistentStoreInvalidTypeError, QStringLiteral("The store has no metadata of a known version."), path);
    std::optional<QVariantMap> metadata = metadataFromPlist(rows->first().at(1).toByteArray());
    if (!metadata)
        return persistentStoreError(
            NSPersistentStoreInvalidTypeError, QStringLiteral("The store metadata is damaged."), path);
    return std::optional<StoredMetadata>(StoredMetadata { rows->first().at(0).toString(), std::move(*metadata) });
}

// These keys describe the store itself. setMetadata passes over them, so a caller cannot change
// the identifier or the version hashes.
bool isStoreKey(const QString& key)
{
    return key == NSStoreTypeKey || key == NSStoreUUIDKey || key == NSStoreModelVersionHashesKey
        || key == QMStoreModelVersionHashKey;
}

// The key of the snapshot layouts among the model's derived data.
const char snapshotLayoutsKey = 0;

} // namespace

// Row layouts by root entity, kept with the model's derived data so that stores sharing it can
// share them. The members are mutable because the stores hold this object as const, and the mutex
// guards the table.
struct PersistentStore::SnapshotLayouts {
    mutable std::mutex mutex;
    mutable QHash<const EntityDescription*, std::shared_ptr<const RowReader::Layout>> byRoot;
};

PersistentStore::PersistentStore(const ManagedObjectModel& model, QString path, QVariantMap options)
    : m_type(SQLiteStoreType)
    , m_path(std::move(path))
    , m_options(std::move(options))
    , m_mapping(model)
    , m_layouts(std::static_pointer_cast<const SnapshotLayouts>(
          model.derivedData(&snapshotLayoutsKey, [] { return std::make_shared<const SnapshotLayouts>(); })))
{
    // Both flags are settled here, before open() picks its path by them.
    m_readOnly = m_options.value(NSReadOnlyPersistentStoreOption).toBool();
    m_inMemory = m_path.startsWith(InMemoryStorePathPrefix);
}

PersistentStore::~PersistentStore() = default;

QMResult<std::unique_ptr<PersistentStore>> PersistentStore::open(
    const ManagedObjectModel& model, const QString& path, const QVariantMap& options)
{
    std::unique_ptr<PersistentStore> store(new PersistentStore(model, path, options));
    QMStatus opened = store->m_inMemory ? store->openMemory() : store->openFile();
    // Whichever step failed, an error that came from a busy store is reported as such here, in one
    // place.
    if (!opened)
        return busyStoreErrorOr(opened.error(), path);
    // Taken after the opening, because a new file has no identity before it is created.
    // checkFileInPlace compares against it later.
    if (!store->m_inMemory)
        store->m_fileIdentity = fileIdentity(path);
    return store;
}

// Needs m_identifier to be set already, since the identifier becomes part of the result.
QVariantMap PersistentStore::systemMetadata() const
{
    return { { NSStoreTypeKey, m_type }, { NSStoreUUIDKey, m_identifier },
        { NSStoreModelVersionHashesKey, m_mapping.model().entityVersionHashesMetadata() },
        { QMStoreModelVersionHashKey, m_mapping.model().versionHash() } };
}

// Compares the hashes entity by entity as one map; the hash of the whole model is not looked at.
// Metadata without the key gives an empty map, which does not match a model that has entities.
QMStatus PersistentStore::checkCompatible(const QVariantMap& metadata) const
{
    if (metadata.value(NSStoreModelVersionHashesKey).toMap() == m_mapping.model().entityVersionHashesMetadata())
        return {};
    // Migration, when asked for, has already run before the store opens.
    return persistentStoreError(NSPersistentStoreIncompatibleVersionHashError,
        QStringLiteral("The model used to open the store is incompatible with the one used "
                       "to create the store."),
        m_path);
}

// Runs inside the caller's write transaction, so a failure halfway leaves no half-made store once
// that is given up.
QMStatus PersistentStore::createStore(StoreConnection& connection)
{
    // Only an empty database becomes a store: a file with tables of its own
    // must not be taken over.
    QMResult<QList<QVariantList>> objects = connection.query(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    if (!objects)
        return objects.error();
    if (objects->first().first().toLongLong() != 0)
        return persistentStoreError(
            NSPersistentStoreInvalidTypeError, QStringLiteral("The file is a database but not a store."), m_path);

    // Set before systemMetadata() runs below, so the property list and the Z_UUID column carry the
    // same identifier.
    m_identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QStringList statements = m_mapping.schemaStatements();
    statements << kCreateMetadataTable << kCreatePrimaryKeyTable << HistoryTables::schemaStatements();
    for (const QString& statement : statements) {
        if (QMStatus s = connection.sqlite().execute(statement); !s)
            return s;
    }
    // Writes the entity numbers into the file, where checkEntityNumbers compares them at later
    // openings. The key counter starts at 0, so the first key handed out is 1.
    for (const EntityDescription* entity : m_mapping.model().entities()) {
        const int number = m_mapping.entityNumber(entity);
        const int super = entity->superentity() ? m_mapping.entityNumber(entity->superentity()) : 0;
        QMResult<qint64> inserted = connection.run(
            QStringLiteral("INSERT INTO Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_SUPER, Z_MAX) VALUES (?1, ?2, ?3, 0)"),
            { number, entity->name(), super });
        if (!inserted)
            return inserted.error();
    }
    m_metadata = systemMetadata();
    QMResult<QByteArray> plist = PropertyList::write(m_metadata, PropertyListFormat::Binary);
    if (!plist)
        return plist.error();
    QMResult<qint64> inserted
        = connection.run(QStringLiteral("INSERT INTO Z_METADATA (Z_VERSION, Z_UUID, Z_PLIST) VALUES (?1, ?2, ?3)"),
            { kMetadataVersion, m_identifier, *plist });
    if (!inserted)
        return inserted.error();
    return {};
}

// Changes and keys refer to entities by number, so a number that means another entity would attach
// rows to the wrong type. Each stored number must lead to the entity of the same name.
QMStatus PersistentStore::checkEntityNumbers(StoreConnection& connection)
{
    QMResult<QList<QVariantList>> rows = connection.query(QStringLiteral("SELECT Z_ENT, Z_NAME FROM Z_PRIMARYKEY"));
    if (!rows)
        return rows.error();
    qsizetype matched = 0;
    for (const QVariantList& row : *rows) {
        const EntityDescription* entity = m_mapping.entityForNumber(static_cast<int>(row.at(0).toLongLong()));
        if (!entity || entity->name() != row.at(1).toString())
            return persistentStoreError(NSPersistentStoreIncompatibleVersionHashError,
                QStringLiteral("The store's entity numbers do not match the model."), m_path);
        ++matched;
    }
    // The loop catches rows the model does not know; the count catches entities the file does not
    // know. With three entities in the model and two matching rows, the loop passes and 2 against
    // 3 fails here. Numbers are a primary key, so no entity is counted twice.
    if (matched != m_mapping.model().entities().size())
        return persistentStoreError(NSPersistentStoreIncompatibleVersionHashError,
            QStringLiteral("The store's entity numbers do not match the model."), m_path);
    return {};
}

// The store file that exists checked read-only first, so a store of
// another model is left exactly as it was (no WAL switch, no schema). That
// connection then serves as the reader: opening and closing another one
// would parse the schema twice more. True when the store, ready as it is,
// was taken into use.
QMResult<bool> PersistentStore::probeExistingFile(std::unique_ptr<StoreConnection>& readOnly)
{
    QMResult<std::unique_ptr<StoreConnection>> probe
        = StoreConnection::open(m_path, SQLiteConnection::OpenMode::ReadOnly);
    if (!probe)
        return wrapped(
            NSPersistentStoreOpenError, QStringLiteral("The store file cannot be opened."), m_path, probe.error());
    // Handed to the caller even when the answer turns out to be false, so openReader can go on
    // with this connection.
    readOnly = std::move(*probe);
    QMResult<std::optional<StoredMetadata>> stored = readStoredMetadata(*readOnly, m_path);
    if (!stored)
        return stored.error();
    if (!*stored) {
        // A database with tables of its own is refused before anything
        // (even the switch to WAL) touches it.
        QMResult<QList<QVariantList>> objects = readOnly->query(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        if (!objects)
            return objects.error();
        if (m_readOnly || objects->first().first().toLongLong() != 0)
            return persistentStoreError(
                NSPersistentStoreInvalidTypeError, QStringLiteral("The file is not a store."), m_path);
        // A database without a single table may still become a store, so the writer is left to
        // create it.
        return false;
    }
    if (QMStatus s = checkCompatible((**stored).metadata); !s)
        return s.error();
    // A read-only store cannot be upgraded, so readiness is not asked. openReader then loads its
    // metadata and checks the entity numbers.
    if (m_readOnly)
        return false;
    QMResult<bool> ready = isReadyToRead(*readOnly);
    if (!ready)
        return ready.error();
    if (!*ready)
        return false;
    // From here the store is open with a reader alone; m_writer stays empty until writer() is
    // first called.
    m_identifier = (**stored).uuid;
    m_metadata = (**stored).metadata;
    m_reader = std::move(readOnly);
    return true;
}

// Creation and the final checks in one write transaction: two processes
// opening a new file at once agree on one store.
QMStatus PersistentStore::openWriterAndPrepareStore()
{
    QMResult<std::unique_ptr<StoreConnection>> writer = openWriter(SQLiteConnection::OpenMode::ReadWriteCreate);
    if (!writer)
        return writer.error();
    m_writer = std::move(*writer);
    // The write lock is held from before the metadata is read until the commit.
    WriteTransaction transaction(*m_writer);
    if (QMStatus s = transaction.begin(); !s)
        return wrapped(NSPersistentStoreOpenError, QStringLiteral("The store is locked."), m_path, s.error());
    // Read again although the probe has looked, because another process may have created the store
    // in between. Its store is then adopted and not created a second time.
    QMResult<std::optional<StoredMetadata>> stored = readStoredMetadata(*m_writer, m_path);
    if (!stored)
        return stored.error();
    if (!*stored) {
        if (QMStatus s = createStore(*m_writer); !s)
            return s;
    } else {
        if (QMStatus s = checkCompatible((*stored)->metadata); !s)
            return s;
        m_identifier = (*stored)->uuid;
        m_metadata = (*stored)->metadata;
        if (QMStatus s = bringStoredSchemaUpToDate(); !s)
            return s;
    }
    // Checked for a store just created as well, and before the commit, so a mismatch leaves the
    // file without the changes made above.
    if (QMStatus s = checkEntityNumbers(*m_writer); !s)
        return s;
    return transaction.commit();
}

QMStatus PersistentStore::bringStoredSchemaUpToDate()
{
    // History tables and columns for a store made before they existed.
    if (QMStatus s = HistoryTables::createOrUpgrade(*m_writer); !s)
        return s;
    // Likewise the indexes declared since the store was made, and those
    // declared no more go.
    for (const auto& [name, statement] : m_mapping.compoundIndexStatements()) {
        // These statements run at each opening that comes this way, so they have to accept an
        // index that already exists.
        if (QMStatus s = m_writer->sqlite().execute(statement); !s)
            return s;
    }
    QMResult<QStringList> stale = undeclaredCompoundIndexes(*m_writer);
    if (!stale)
        return stale.error();
    for (const QString& name : std::as_const(*stale)) {
        // The name comes from the file, so it is quoted before it becomes part of the statement.
        if (QMStatus s = m_writer->sqlite().execute(QStringLiteral("DROP INDEX ") + SchemaMapping::quoted(name)); !s)
            return s;
    }
    return {};
}

// The reader: the probing connection when there was one, else a new one.
QMStatus PersistentStore::openReader(std::unique_ptr<StoreConnection> readOnly)
{
    if (readOnly) {
        m_reader = std::move(readOnly);
    } else {
        QMResult<std::unique_ptr<StoreConnection>> reader = StoreConnection::open(
            m_path, m_readOnly ? SQLiteConnection::OpenMode::ReadOnly : SQLiteConnection::OpenMode::ReadWrite);
        if (!reader)
            return wrapped(
                NSPersistentStoreOpenError, QStringLiteral("The store file cannot be opened."), m_path, reader.error());
        m_reader = std::move(*reader);
    }
    // probeExistingFile returned early for a read-only store without keeping its identifier and
    // metadata, so they are taken over here. A writable store has them from
    // openWriterAndPrepareStore, and its reader is told to refuse writes instead.
    if (m_readOnly) {
        QMResult<std::optional<StoredMetadata>> stored = readStoredMetadata(*m_reader, m_path);
        if (!stored)
            return stored.error();
        m_identifier = (*stored)->uuid;
        m_metadata = (*stored)->metadata;
        if (QMStatus s = checkEntityNumbers(*m_reader); !s)
            return s;
    } else {
        (void)m_reader->sqlite().execute(QStringLiteral("PRAGMA query_only=ON"));
    }
    return {};
}

// An existing file is probed before any connection that can write is opened, and the reader comes
// last, when the schema is complete.
QMStatus PersistentStore::openFile()
{
    const QFileInfo info(m_path);
    // A file of zero bytes counts as new, because SQLite treats it as an empty database.
    const bool exists = info.exists() && info.size() > 0;
    std::unique_ptr<StoreConnection> readOnly;
    if (exists) {
        QMResult<bool> adopted = probeExistingFile(readOnly);
        if (!adopted)
            return adopted.error();
        if (*adopted)
            return {};
    } else if (m_readOnly) {
        return persistentStoreError(
            NSPersistentStoreOpenError, QStringLiteral("A read-only store cannot be created."), m_path);
    }
    if (!m_readOnly) {
        if (QMStatus s = openWriterAndPrepareStore(); !s)
            return s;
    }
    return openReader(std::move(readOnly));
}

// Answers false where the writer can bring the store up to date, and gives an error where it
// cannot. Changes nothing itself, since the probe is read-only. Whatever bringStoredSchemaUpToDate
// learns to repair has to be looked for here too, or a ready-looking store skips the repair.
QMResult<bool> PersistentStore::isReadyToRead(StoreConnection& probe)
{
    QMResult<QList<QVariantList>> mode = probe.query(QStringLiteral("PRAGMA journal_mode"));
    if (!mode)
        return mode.error();
    // The journal mode is kept in the file, so a store already switched to the log reports it on
    // this connection as well.
    if (mode->isEmpty() || mode->first().first().toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return false;
    QMResult<bool> historyCurrent = HistoryTables::hasCurrentLayout(probe);
    if (!historyCurrent)
        return historyCurrent.error();
    if (!*historyCurrent)
        return false;
    const QList<std::pair<QString, QString>> indexes = m_mapping.compoundIndexStatements();
    if (!indexes.isEmpty()) {
        QMResult<QList<QVariantList>> present
            = probe.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
        if (!present)
            return present.error();
        QSet<QString> names;
        for (const QVariantList& row : std::as_const(*present))
            names.insert(row.first().toString());
        // Compares names alone. An index whose definition changed under the same name would count
        // as present.
        for (const auto& [name, statement] : indexes) {
            if (!names.contains(name))
                return false;
        }
    }
    QMResult<QStringList> stale = undeclaredCompoundIndexes(probe);
    if (!stale)
        return stale.error();
    if (!stale->isEmpty())
        return false;
    // Wrong entity numbers are an error and not a plain false, because opening the writer would
    // not correct them.
    if (QMStatus s = checkEntityNumbers(probe); !s)
        return s.error();
    return true;
}

// Finds indexes over more than one column that sit on an entity's table but are not declared by
// the model. Used both to decide whether the store is ready and to pick what is dropped, so the
// two agree.
QMResult<QStringList> PersistentStore::undeclaredCompoundIndexes(StoreConnection& connection) const
{
    QSet<QString> entityTables;
    for (const SchemaMapping::Table& table : m_mapping.tables()) {
        // Tables without a root entity are left out, so indexes on them are not taken for stale
        // ones.
        if (table.rootEntity)
            entityTables.insert(table.name);
    }
    QSet<QString> declared;
    for (const auto& [name, statement] : m_mapping.compoundIndexStatements())
        declared.insert(name);
    // Indexes SQLite makes for constraints have no SQL text.
    QMResult<QList<QVariantList>> indexes = connection.query(
        QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
    if (!indexes)
        return indexes.error();
    QStringList stale;
    for (const QVariantList& row : std::as_const(*indexes)) {
        const QString name = row.at(0).toString();
        if (declared.contains(name) || !entityTables.contains(row.at(1).toString()))
            continue;
        QMResult<QList<QVariantList>> columns
            = connection.query(QStringLiteral("SELECT COUNT(*) FROM pragma_index_info(?1)"), { name });
        if (!columns)
            return columns.error();
        // An index over a single column is left alone. One over two columns that the model does
        // not declare is reported.
        if (!columns->isEmpty() && columns->first().first().toLongLong() > 1)
            stale.append(name);
    }
    return stale;
}

namespace {

// Entry rows run to kilobytes (markdown, rich text and the other columns):
// a 4 KB page fits one or two of them and leaves the rest empty, where a
// 16 KB page's unused tail is a small part of it.
constexpr int kNewStorePageSize = 16384;

// Sets the page size of a file that has none yet, and incremental
// auto-vacuum, so a large purge can give its pages back
// (FreePageReclaim.h); a store already written keeps its own of both,
// since changing either needs a full VACUUM, a copy of the whole file.
QMStatus giveLayoutIfEmpty(StoreConnection& connection)
{
    QMResult<QList<QVariantList>> pages = connection.query(QStringLiteral("PRAGMA page_count"));
    if (!pages)
        return pages.error();
    // Any page at all means the layout is already settled, so the file is left as it is.
    if (pages->isEmpty() || pages->first().first().toLongLong() != 0)
        return {};
    return connection.sqlite().execute(
        QStringLiteral("PRAGMA page_size=%1; PRAGMA auto_vacuum=INCREMENTAL").arg(kNewStorePageSize));
}

// SQLite folds the log back into the file once it holds this many bytes of
// pages (its own default, 1,000 pages, in bytes of 4 KB ones), whatever
// the file's page size.
constexpr qint64 kCheckpointLogBytes = 1000 * 4096;

// SQLite counts this threshold in pages, so the byte limit is divided by the page size: 4,096,000
// bytes give 250 pages of 16 KB, or 1,000 pages of 4 KB. The setting belongs to the connection and
// not to the file, so it is made each time a writer is opened.
QMStatus boundLogBytes(StoreConnection& connection)
{
    QMResult<QList<QVariantList>> size = connection.query(QStringLiteral("PRAGMA page_size"));
    if (!size)
        return size.error();
    const qint64 pageSize = size->isEmpty() ? 0 : size->first().first().toLongLong();
    if (pageSize <= 0)
        return {};
    // At least one page, because a value of 0 would switch the automatic checkpoint off.
    return connection.sqlite().execute(
        QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(std::max<qint64>(1, kCheckpointLogBytes / pageSize)));
}

} // namespace

// The order matters: the page layout has to come before the switch to the log, and the checkpoint
// limit after the page size is final. The journal mode cannot be switched inside a transaction, so
// callers begin theirs afterwards.
QMResult<std::unique_ptr<StoreConnection>> PersistentStore::openWriter(SQLiteConnection::OpenMode mode)
{
    QMResult<std::unique_ptr<StoreConnection>> writer = StoreConnection::open(m_path, mode);
    if (!writer)
        return wrapped(
            NSPersistentStoreOpenError, QStringLiteral("The store file cannot be opened."), m_path, writer.error());
    // Fixed by the first write, which turning on the log already is.
    if (QMStatus s = giveLayoutIfEmpty(**writer); !s)
        return wrapped(
            NSPersistentStoreOpenError, QStringLiteral("The store file cannot be opened."), m_path, s.error());
    // The statement answers with the mode now in force. A refused switch shows up as another mode
    // and not as an error, so the answer itself is compared.
    QMResult<QList<QVariantList>> journal = (*writer)->query(QStringLiteral("PRAGMA journal_mode=WAL"));
    if (!journal || journal->isEmpty()
        || journal->first().first().toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return persistentStoreError(
            NSPersistentStoreOpenError, QStringLiteral("The store cannot use write-ahead logging."), m_path);
    if (QMStatus s = boundLogBytes(**writer); !s)
        return wrapped(
            NSPersistentStoreOpenError, QStringLiteral("The store file cannot be opened."), m_path, s.error());
    return writer;
}

// Connections that are open go on using the old file after it was renamed or deleted, and writes
// would end up where nobody looks for them. A removed file gives no identity and so differs from
// the stored one.
QMStatus PersistentStore::checkFileInPlace() const
{
    // Passes when no identity was recorded, as for a memory store.
    if (!m_fileIdentity || fileIdentity(m_path) == m_fileIdentity)
        return {};
    QMError error = persistentStoreError(NSPersistentStoreSaveError,
        QStringLiteral("The store file was moved, removed or replaced while it was open."), m_path);
    // Lets a caller tell a vanished file from other save errors without reading the message.
    error.userInfo().insert(StoreFileVanishedKey, true);
    return error;
}

// Looks at the file on each call, even when the connection is already open. The mutex covers just
// the opening, so two threads do not open two writers; using the connection still needs its own
// mutex.
QMResult<StoreConnection*> PersistentStore::writer()
{
    if (m_readOnly)
        return persistentStoreError(NSPersistentStoreSaveError, QStringLiteral("The store is read-only."), m_path);
    if (QMStatus s = checkFileInPlace(); !s)
        return s.error();
    std::lock_guard lock(m_writerOpenMutex);
    if (!m_writer) {
        // Opened without permission to create, so a file that vanished after the check above is
        // not replaced by an empty one.
        QMResult<std::unique_ptr<StoreConnection>> opened = openWriter(SQLiteConnection::OpenMode::ReadWrite);
        if (!opened)
            return opened.error();
        m_writer = std::move(*opened);
    }
    return m_writer.get();
}

QMResult<StoreConnection*> PersistentStore::sideReader()
{
    // A second connection to a memory database would see an empty database of its own, so the
    // shared reader serves here.
    if (m_inMemory)
        return &reader();
    if (QMStatus s = checkFileInPlace(); !s)
        return s.error();
    std::lock_guard lock(m_sideReaderOpenMutex);
    if (!m_sideReader) {
        // Read-only at the level of the file, while the shared reader of a writable store may be a
        // connection that is just told not to write.
        QMResult<std::unique_ptr<StoreConnection>> opened
            = StoreConnection::open(m_path, SQLiteConnection::OpenMode::ReadOnly);
        if (!opened)
            return wrapped(
                NSPersistentStoreOpenError, QStringLiteral("The store file cannot be opened."), m_path, opened.error());
        // Its long reads pass over most pages once; the shared reader keeps
        // what the window reads again, so this one keeps little.
        (void)(*opened)->sqlite().execute(QStringLiteral("PRAGMA cache_size=-256"));
        m_sideReader = std::move(*opened);
    }
    return m_sideReader.get();
}

namespace {

// A bounded wait: a thread of ours holding the connection may itself wait
// for the thread that asks, so a plain lock could never return.
std::unique_lock<std::mutex> lockBefore(std::mutex& mutex, std::chrono::steady_clock::time_point deadline)
{
    // Tries once even if the deadline has passed, then again every 2 ms. The lock may come back
    // without ownership, so the caller has to ask owns_lock().
    std::unique_lock lock(mutex, std::try_to_lock);
    while (!lock.owns_lock() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        (void)lock.try_lock();
    }
    return lock;
}

} // namespace

// Folding the log back is optional work: failing to get a connection in time counts as success and
// leaves the log for another occasion. The locks taken here are held until the truncation returns,
// in the order writer, reader, side reader.
QMStatus PersistentStore::truncateWriteAheadLog(std::chrono::milliseconds ownWork)
{
    if (m_readOnly || m_inMemory)
        return {};
    StoreConnection* writer = nullptr;
    {
        // Held just long enough to copy the pointer, so a long wait for the connection does not
        // block threads calling writer().
        std::lock_guard lock(m_writerOpenMutex);
        writer = m_writer.get();
    }
    // A process that never wrote has nothing of its own in the log.
    if (!writer)
        return {};
    // One deadline for the three waits together. With 50 ms allowed and 30 spent on the writer,
    // the readers have 20 left between them.
    const auto deadline = std::chrono::steady_clock::now() + ownWork;
    const std::unique_lock writing = lockBefore(writer->mutex(), deadline);
    if (!writing.owns_lock())
        return {};
    // Our own reader in the middle of a statement holds the log as any
    // other reader would.
    std::unique_lock<std::mutex> reading;
    // Locking the same mutex twice on one thread would hang, so a reader that is the writer's own
    // connection is passed over.
    if (m_reader && m_reader.get() != writer) {
        reading = lockBefore(m_reader->mutex(), deadline);
        if (!reading.owns_lock())
            return {};
    }
    std::unique_lock<std::mutex> sideReading;
    {
        // Keeps a side reader from being opened while this one is looked up and waited for. Its
        // connection lock lives outside the block and stays held during the truncation.
        std::lock_guard lock(m_sideReaderOpenMutex);
        if (m_sideReader) {
            sideReading = lockBefore(m_sideReader->mutex(), deadline);
            if (!sideReading.owns_lock())
                return {};
        }
    }
    return writer->truncateWriteAheadLogUnlessInUse();
}

// Creates the schema anew each time, as the database lives just as long as this connection. No
// separate reader is opened, and there is no file for a log, page layout or identity.
QMStatus PersistentStore::openMemory()
{
    if (m_readOnly)
        return persistentStoreError(
            NSPersistentStoreOpenError, QStringLiteral("A memory store cannot be read-only."), m_path);
    QMResult<std::unique_ptr<StoreConnection>> writer
        = StoreConnection::open(QStringLiteral(":memory:"), SQLiteConnection::OpenMode::ReadWriteCreate);
    if (!writer)
        return writer.error();
    m_writer = std::move(*writer);
    WriteTransaction transaction(*m_writer);
    if (QMStatus s = transaction.begin(); !s)
        return s;
    if (QMStatus s = createStore(*m_writer); !s)
        return s;
    return transaction.commit();
}

QVariantMap PersistentStore::metadata() const
{
    // The map is copied under the lock, so the caller's copy is not touched by a later
    // setMetadata.
    std::lock_guard lock(m_metadataMutex);
    return m_metadata;
}

// Replaces the caller's own entries as a whole: keys absent from the argument are gone afterwards.
// Entries under the store's own keys are ignored without an error.
QMStatus PersistentStore::setMetadata(const QVariantMap& metadata)
{
    if (m_readOnly)
        return persistentStoreError(
            NSPersistentStoreSaveError, QStringLiteral("The metadata of a read-only store cannot be changed."), m_path);
    QMResult<StoreConnection*> writer = this->writer();
    if (!writer)
        return writer.error();
    QVariantMap updated = systemMetadata();
    for (auto it = metadata.begin(); it != metadata.end(); ++it) {
        if (!isStoreKey(it.key()))
            updated.insert(it.key(), it.value());
    }
    // Written out before the lock is taken, so values a property list cannot hold fail here with
    // file and memory unchanged.
    QMResult<QByteArray> plist = PropertyList::write(updated, PropertyListFormat::Binary);
    if (!plist)
        return plist.error();
    // Held until the function returns. The copy in memory changes after the row and under the same
    // lock, so two callers at once cannot leave the file with one version and memory with the
    // other.
    std::lock_guard writerLock((*writer)->mutex());
    QMResult<qint64> changed = (*writer)->run(
        QStringLiteral("UPDATE Z_METADATA SET Z_PLIST = ?1 WHERE Z_VERSION = ?2"), { *plist, kMetadataVersion });
    if (!changed)
        return changed.error();
    std::lock_guard lock(m_metadataMutex);
    m_metadata = updated;
    return {};
}

// Reserves a run of consecutive keys and returns the first. With the counter at 10 and a count of
// 3 the row becomes 13 and the result is 11, so keys 11 to 13 belong to the caller. Uses m_writer
// directly, so the writer has to be open already.
QMResult<qint64> PersistentStore::allocatePrimaryKeys(const EntityDescription* entity, qint64 count)
{
    const int root = m_mapping.entityNumber(entity->rootEntity());
    QMResult<QList<QVariantList>> rows = m_writer->query(
        QStringLiteral("UPDATE Z_PRIMARYKEY SET Z_MAX = Z_MAX + ?1 WHERE Z_ENT = ?2 RETURNING Z_MAX"), { count, root });
    if (!rows)
        return rows.error();
    if (rows->size() != 1)
        return persistentStoreError(NSPersistentStoreOpenError,
            QStringLiteral("The store has no key counter for entity %1.").arg(entity->rootEntity()->name()), m_path);
    return rows->first().first().toLongLong() - count + 1;
}

// Reads the metadata without a model or a store object, so no compatibility is checked. That lets
// a caller look at a store which open() would refuse.
QMResult<QVariantMap> PersistentStore::metadataForStoreAtPath(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return persistentStoreError(QMFileReadNoSuchFileError, QStringLiteral("There is no store file."), path);
    QMResult<std::unique_ptr<StoreConnection>> probe
        = StoreConnection::open(path, SQLiteConnection::OpenMode::ReadOnly);
    if (!probe)
        return wrapped(
            NSPersistentStoreOpenError, QStringLiteral("The store file cannot be opened."), path, probe.error());
    QMResult<std::optional<StoredMetadata>> stored = readStoredMetadata(**probe, path);
    if (!stored)
        return busyStoreErrorOr(stored.error(), path);
    if (!*stored)
        return persistentStoreError(
            NSPersistentStoreInvalidTypeError, QStringLiteral("The file is not a store."), path);
    return (*stored)->metadata;
}

std::shared_ptr<const RowReader::Layout> PersistentStore::snapshotLayout(
    const EntityDescription* root, const std::function<std::shared_ptr<const RowReader::Layout>()>& make)
{
    std::lock_guard lock(m_layouts->mutex);
    // The reference points into the hash and is good until the next insertion, which the lock
    // keeps out.
    std::shared_ptr<const RowReader::Layout>& layout = m_layouts->byRoot[root];
    // The layout is built under the lock, so threads asking together get the same one. The
    // function passed in must not call snapshotLayout for this model again, since the mutex cannot
    // be taken twice by one thread.
    if (!layout)
        layout = make();
    return layout;
}

} // namespace platform
