/*
 * Collects the changes of a save in memory, one entry per entity number and primary key, and
 * writes them as one Z_TRANSACTION row with a Z_CHANGE row for each entry. Changes are noted
 * first, and the values of objects to be deleted are read while their rows still exist; write then
 * turns both into rows and remembers the transaction's number, which announce passes on. Two store
 * options, read once at construction, decide how much happens: nothing, transaction rows alone, or
 * transactions with their changes.
 */
#include "platform/objectstore/history/HistoryRecorder.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/objectstore/history/HistoryTombstone.h"
#include "platform/objectstore/history/RemoteChangeMonitor.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/RowReader.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>

namespace platform {

HistoryRecorder::HistoryRecorder(PersistentStore& store, StoreConnection& connection)
    : m_store(store), m_connection(connection)
{
    m_changes = store.options().value(NSPersistentHistoryTrackingKey).toBool();
    // Tracking implies transactions. With only the remote-change option set, write adds the
    // transaction row, so there is a number to announce, but no change rows.
    m_transactions = m_changes || store.options().value(NSPersistentStoreRemoteChangeNotificationPostOptionKey).toBool();
}

// Folds repeated changes of an object into a single entry. An update of "name" followed by one of
// "rank" stays one update with both keys; an insert followed by an update stays an insert, without
// keys; anything followed by a delete becomes a delete.
void HistoryRecorder::note(int entityNumber, qint64 primaryKey, PersistentHistoryChangeType type,
                           const QStringList& keys)
{
    if (!m_transactions)
        return;
    const QPair<int, qint64> key(entityNumber, primaryKey);
    if (auto it = m_index.constFind(key); it != m_index.constEnd()) {
        Entry& entry = m_entries[*it];
        if (type == PersistentHistoryChangeType::Delete)
            entry.type = type;
        if (entry.type == PersistentHistoryChangeType::Update)
            entry.keys.unite(QSet<QString>(keys.begin(), keys.end()));
        return;
    }
    // The index holds the entry's position in m_entries, so the size is taken before the append
    // below.
    m_index.insert(key, m_entries.size());
    Entry entry{entityNumber, primaryKey, type, {}};
    if (type == PersistentHistoryChangeType::Update)
        entry.keys = QSet<QString>(keys.begin(), keys.end());
    m_entries.append(entry);
}

// Must run before the rows are deleted, because it reads the values from the entity's table. It
// needs change tracking, not just transactions, since the values end up in Z_CHANGE.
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
    // The keys travel as one JSON parameter that json_each expands, so the statement's text does
    // not depend on how many there are.
    QMResult<QList<QVariantList>> rows = m_connection.query(
        QStringLiteral("SELECT Z_PK, %1 FROM %2 WHERE Z_PK IN (SELECT value FROM json_each(?1))")
            .arg(columns.join(QStringLiteral(", ")), SchemaMapping::quoted(mapping.tableName(entity))),
        {keyListParameter(keys)});
    if (!rows)
        return rows.error();
    const int number = mapping.entityNumber(entity);
    for (const QVariantList& row : *rows) {
        QVariantMap values;
        // Column 0 is Z_PK, so the value of names[i] is at i + 1. The names and columns lists are
        // filled together to keep this true.
        for (qsizetype i = 0; i < names.size(); ++i)
            values.insert(names.at(i), row.at(i + 1));
        // Stored under the same pair of entity number and primary key by which write looks up a
        // delete's values.
        m_deletedValues.insert({number, row.at(0).toLongLong()}, values);
    }
    return {};
}

QString HistoryRecorder::processBundleIdentifier()
{
    // Computed on the first call and kept for the life of the process.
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

QMResult<std::optional<PersistentHistoryToken>> HistoryRecorder::write(const QString& author,
                                                                       const QString& contextName)
{
    // Having nothing to record is a success without a token, and no empty transaction is written.
    if (!m_transactions || m_entries.isEmpty())
        return std::optional<PersistentHistoryToken>();
    // RETURNING hands back the new row's key in the same statement. That key is the transaction
    // number: the changes refer to it and the token carries it. An empty author or context name is
    // stored as NULL.
    QMResult<QList<QVariantList>> inserted = m_connection.query(
        QStringLiteral("INSERT INTO Z_TRANSACTION (Z_TIMESTAMP, Z_AUTHOR, Z_BUNDLEID, Z_PROCESSID, Z_CONTEXTNAME, "
                       "Z_ORIGIN) VALUES (?1, ?2, ?3, ?4, ?5, ?6) RETURNING Z_PK"),
        {QDateTime::currentMSecsSinceEpoch(), author.isEmpty() ? QVariant() : QVariant(author),
         processBundleIdentifier(), ProcessInfo::processInfo().processIdentifier(),
         contextName.isEmpty() ? QVariant() : QVariant(contextName), originOf(m_store)});
    if (!inserted)
        return inserted.error();
    const qint64 number = inserted->first().first().toLongLong();
    if (m_changes) {
        for (const Entry& entry : std::as_const(m_entries)) {
            QVariant columns;
            if (entry.type == PersistentHistoryChangeType::Update) {
                QStringList keys(entry.keys.begin(), entry.keys.end());
                // A set has no fixed order, so the keys are sorted to store the same text for the
                // same update: rank and name become ["name","rank"].
                std::sort(keys.begin(), keys.end());
                columns = QString::fromUtf8(
                    QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
            }
            QVariant tombstone;
            if (entry.type == PersistentHistoryChangeType::Delete) {
                // A delete without kept values looks up an empty map, which encodes to an empty
                // string, and the column stays NULL.
                const QString kept = HistoryTombstone::encode(m_deletedValues.value({entry.entity, entry.pk}));
                if (!kept.isEmpty())
                    tombstone = kept;
            }
            QMResult<qint64> row = m_connection.run(
                QStringLiteral("INSERT INTO Z_CHANGE (Z_TRANSACTIONID, Z_CHANGETYPE, Z_ENTITY, Z_ENTITYPK, Z_COLUMNS, "
                               "Z_TOMBSTONE) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
                {number, static_cast<int>(entry.type), entry.entity, entry.pk, columns, tombstone});
            if (!row)
                return row.error();
        }
    }
    // Set only once every insert has succeeded, so a failed write leaves announce no new number to
    // send.
    m_written = number;
    return std::optional<PersistentHistoryToken>(PersistentHistoryToken(m_store.identifier(), number));
}

void HistoryRecorder::announce() const
{
    // m_written is positive only after a successful write. An in-memory store has no file that
    // another coordinator could share, so it announces nothing.
    if (m_written > 0 && !m_store.isInMemory())
        RemoteChangeMonitor::announce(m_store.path(), m_written);
}

} // namespace platform
