#pragma once
// Shared set-up of the object-store benchmarks: the journal model, a
// deterministic data set, store files cached in the build tree, and the
// plain-SQLite side that does the same work with hand-written prepared
// statements on the same files.

#include "platform/objectstore/model/ManagedObjectModel.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <cstddef>
#include <vector>

namespace objectstorebench {

constexpr int journalCount = 20;
constexpr int tagCount = 200;

// Journal 1-n Entry (cascade), Entry n-n Tag.
const platform::ManagedObjectModel& benchModel();

// The values of the entry numbered `index` (0-based) of the data set.
struct EntryValues {
    QString uuid;
    QDateTime creationDate;
    QString markdownText;
    bool starred = false;
    int journal = 0; // 0-based journal number
    QList<int> tags; // 0-based tag numbers, 0-5 of them, distinct
};
EntryValues entryValues(qint64 index);
// The creation date of entry `index`: entries are ~26 minutes apart.
QDateTime entryDate(qint64 index);

// A store file holding `entries` entries (and every journal and tag), built
// on first use and kept in the build tree under a name keyed by the model
// and data-set version. The file must not be written: copy it first.
QString cachedStore(int entries);
// A writable copy of cachedStore(entries) in a scratch directory.
QString scratchCopy(int entries, const QString& label);

// Heap bytes in use now (glibc's count of allocated chunks).
std::size_t heapBytesInUse();

// ---- The plain-SQLite side. ----

struct RawEntry {
    qint64 pk = 0;
    QString uuid;
    QDateTime creationDate;
    QString markdownText;
    bool starred = false;
    qint64 journal = 0;
};

// A connection set up as the store sets up its own (WAL, foreign keys,
// synchronous=FULL, busy timeout); aborts on failure.
sqlite3* openRaw(const QString& path, bool readOnly);
void closeRaw(sqlite3* db);
// Prepared once, finalized by the caller.
sqlite3_stmt* prepareRaw(sqlite3* db, const char* sql);
void execRaw(sqlite3* db, const char* sql);
// Reads the columns "Z_PK, ZUUID, ZCREATIONDATE, ZMARKDOWNTEXT, ZSTARRED,
// ZJOURNAL" of the current row.
RawEntry readRawEntry(sqlite3_stmt* statement);
QString textColumn(sqlite3_stmt* statement, int column);
void bindText(sqlite3_stmt* statement, int index, const QString& text);

} // namespace objectstorebench
