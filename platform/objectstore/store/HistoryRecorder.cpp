// Recording a write transaction's changed rows as one history transaction inside it, kept deleted
// values included, then waking other coordinators.
#include "platform/objectstore/store/HistoryRecorder.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Process/ProcessInfo.h"
#include "platform/foundation/Archives/QMVariantJSON.h"
#include "platform/foundation/WallClock.h"
#include "platform/objectstore/history/HistoryTombstone.h"
#include "platform/objectstore/store/RemoteChangeMonitor.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/RowReader.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QDateTime>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace platform {

namespace {

// Collects the rows a save changes and writes them as one history transaction with its change
// rows. The store's options decide at construction whether anything is recorded. The saver calls
// note for each row and keepDeletedValues while the rows still exist, then write within the same
// database transaction. After the commit comes announce, since other connections cannot read the
// new history sooner. Entries and kept values are matched by entity number and primary key.
void addKeys(QStringList& into, const QStringList& keys)
{
    for (const QString& key : keys) {
        if (!into.contains(key))
            into.append(key);
    }
}

// Z_COLUMNS of an update: its sorted key list as a compact JSON array.
QString encodedKeyList(QStringList keys)
{
    // Sorting makes equal key sets give equal text: title, author and author, title both become
    // ["author","title"]. The list is a copy, so the caller's order is untouched.
    std::sort(keys.begin(), keys.end());
    nlohmann::json list = nlohmann::json::array();
    for (const QString& key : keys)
        list.push_back(key.toStdString());
    return QString::fromUtf8(qm_CompactJSONText(list));
}

} // namespace

HistoryRecorder::HistoryRecorder(PersistentStore& store, StoreConnection& connection)
    : m_store(store)
    , m_connection(connection)
{
    // Change tracking implies transaction rows. With only the remote-change option set, a save
    // writes its Z_TRANSACTION row but no Z_CHANGE rows, which is enough to wake others.
    m_changes = store.options().value(NSPersistentHistoryTrackingKey).toBool();
    m_transactions
        = m_changes || store.options().value(NSPersistentStoreRemoteChangeNotificationPostOptionKey).toBool();
}

// Keeps one entry per object, in the order objects were first noted, and folds later notes into
// it.
void HistoryRecorder::note(
    int entityNumber, qint64 primaryKey, PersistentHistoryChangeType type, const QStringList& keys)
{
    if (!m_transactions)
        return;
    const QPair<int, qint64> key(entityNumber, primaryKey);
    if (auto it = m_index.constFind(key); it != m_index.constEnd()) {
        Entry& entry = m_entries[*it];
        // Delete overrides whatever was noted before, and nothing overrides Delete. An insert
        // followed by an update stays an insert and collects no keys; two updates merge their keys
        // without duplicates.
        if (type == PersistentHistoryChangeType::Delete)
            entry.type = type;
        if (entry.type == PersistentHistoryChangeType::Update)
            addKeys(entry.keys, keys);
        return;
    }
    m_index.insert(key, m_entries.size());
    Entry entry { entityNumber, primaryKey, type, {} };
    if (type == PersistentHistoryChangeType::Update)
        addKeys(entry.keys, keys);
    m_entries.append(std::move(entry));
}

// Reads the values from the table itself, so it must run before the rows are deleted. All keys
// must belong to exactly this entity, because its number becomes part of the lookup key that
// writeChanges uses.
QMStatus HistoryRecorder::keepDeletedValues(const EntityDescription* entity, const QList<qint64>& keys)
{
    if (!m_changes || keys.isEmpty())
        return {};
    const SchemaMapping& mapping = m_store.mapping();
    QStringList names;
    QStringList columns;
    for (const AttributeDescription* a : entity->attributes()) {
        if (a->preservesValueInHistoryOnDeletion() && !a->isTransient()) {
            names.append(a->name());
            columns.append(SchemaMapping::quoted(mapping.columnName(a)));
        }
    }
    if (names.isEmpty())
        return {};
    // The keys travel as a single JSON parameter, so the statement stays the same however many
    // there are and SQLite's limit on bound parameters does not matter.
    QMResult<QList<QVariantList>> rows = m_connection.query(
        QStringLiteral("SELECT Z_PK, %1 FROM %2 WHERE Z_PK IN (SELECT value FROM json_each(?1))")
            .arg(columns.join(QStringLiteral(", ")), SchemaMapping::quoted(mapping.tableName(entity))),
        { keyListParameter(keys) });
    if (!rows)
        return rows.error();
    const int number = mapping.entityNumber(entity);
    for (const QVariantList& row : *rows) {
        QVariantMap values;
        // Column 0 is Z_PK, so the value of the first name is at index 1.
        for (qsizetype i = 0; i < names.size(); ++i)
            values.insert(names.at(i), row.at(i + 1));
        m_deletedValues.insert({ number, row.at(0).toLongLong() }, values);
    }
    return {};
}

// Worked out once per process; a process without a bundle identifier is recorded under its process
// name.
QString HistoryRecorder::processBundleIdentifier()
{
    static const QString identifier = [] {
        const QString bundle = Bundle::main().bundleIdentifier();
        return bundle.isEmpty() ? ProcessInfo::processInfo().processName() : bundle;
    }();
    return identifier;
}

QString HistoryRecorder::originOf(const PersistentStore& store)
{
    // Unique among the stores open at the same time anywhere: a process-wide
    // random part and the instance's address.
    static const QString process = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return QStringLiteral("%1/%2").arg(process).arg(quintptr(&store), 0, 16);
}

// A save that noted nothing writes no row and returns no token, which is not an error.
QMResult<std::optional<PersistentHistoryToken>> HistoryRecorder::write(
    const QString& author, const QString& contextName)
{
    if (!m_transactions || m_entries.isEmpty())
        return std::optional<PersistentHistoryToken>();
    // RETURNING hands back the new row's key in the same statement; that key is the transaction
    // number in the token and in each change row. An empty author or context name is stored as
    // NULL.
    QMResult<QList<QVariantList>> inserted = m_connection.query(
        QStringLiteral("INSERT INTO Z_TRANSACTION (Z_TIMESTAMP, Z_AUTHOR, Z_BUNDLEID, Z_PROCESSID, Z_CONTEXTNAME, "
                       "Z_ORIGIN) VALUES (?1, ?2, ?3, ?4, ?5, ?6) RETURNING Z_PK"),
        { platform::WallClock::nowMSecsSinceEpoch(), author.isEmpty() ? QVariant() : QVariant(author),
            processBundleIdentifier(), ProcessInfo::processInfo().processIdentifier(),
            contextName.isEmpty() ? QVariant() : QVariant(contextName), originOf(m_store) });
    if (!inserted)
        return inserted.error();
    const qint64 number = inserted->first().first().toLongLong();
    if (m_changes) {
        if (QMStatus s = writeChanges(number); !s)
            return s.error();
    }
    // Set only once all rows are in, so announce stays silent after a failed write.
    m_written = number;
    return std::optional<PersistentHistoryToken>(PersistentHistoryToken(m_store.identifier(), number));
}

QMStatus HistoryRecorder::writeChanges(qint64 transaction)
{
    static const QString sql
        = QStringLiteral("INSERT INTO Z_CHANGE (Z_TRANSACTIONID, Z_CHANGETYPE, Z_ENTITY, Z_ENTITYPK, Z_COLUMNS, "
                         "Z_TOMBSTONE) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    QMResult<StatementLease> lease = m_connection.statements().borrow(sql);
    if (!lease)
        return lease.error();
    SQLiteStatement& insert = **lease;
    // Most updates of one save change the same few key sets (every tag
    // gaining an entry): each set is encoded once.
    QHash<QStringList, QString> encoded;
    // Rows go in by entry order, which is the order in which the objects were first noted. Only
    // updates carry a key list and only deletions a tombstone.
    for (const Entry& entry : std::as_const(m_entries)) {
        QString columns;
        if (entry.type == PersistentHistoryChangeType::Update) {
            auto found = encoded.constFind(entry.keys);
            if (found == encoded.constEnd())
                found = encoded.insert(entry.keys, encodedKeyList(entry.keys));
            columns = *found;
        }
        QString tombstone;
        if (entry.type == PersistentHistoryChangeType::Delete) {
            // An object with no kept values is looked up as an empty map. Empty text is then
            // turned into a null string, the same form that inserts and updates pass for this
            // column.
            tombstone = HistoryTombstone::encode(m_deletedValues.value({ entry.entity, entry.pk }));
            if (tombstone.isEmpty())
                tombstone = QString();
        }
        // Each bind runs only if the one before it succeeded, so the first failure is the one
        // returned.
        QMStatus bound = insert.bindInt64(1, transaction);
        if (bound)
            bound = insert.bindInt64(2, static_cast<int>(entry.type));
        if (bound)
            bound = insert.bindInt64(3, entry.entity);
        if (bound)
            bound = insert.bindInt64(4, entry.pk);
        if (bound)
            bound = insert.bindTextOrNull(5, columns);
        if (bound)
            bound = insert.bindTextOrNull(6, tombstone);
        if (!bound)
            return bound;
        if (QMResult<bool> stepped = insert.step(); !stepped)
            return stepped.error();
        // The borrowed statement must be reset before it can be bound again for the next entry.
        // All six parameters are bound anew each time, so nothing carries over from the previous
        // row.
        if (QMStatus s = insert.reset(); !s)
            return s;
    }
    return {};
}

// Does nothing for in-memory stores, which have no file another process could watch, or when write
// recorded no transaction.
void HistoryRecorder::announce() const
{
    if (m_written > 0 && !m_store.isInMemory())
        RemoteChangeMonitor::announce(m_store.path(), m_written);
}

} // namespace platform
