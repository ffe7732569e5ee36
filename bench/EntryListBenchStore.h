#pragma once
// The generated 100,000-entry journal store of the list benchmarks: one
// journal, entries ~26 minutes apart from 2015 on (about five years of
// months), one pinned entry in 10,000, written straight into the store's
// tables by SQL and cached in the build tree (entry-list-bench-cache/).
// Also the store's table and column names, for benchmarks that read the
// same file with plain SQLite.

#include "BenchStoreCache.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <functional>

namespace platform {
class PersistentStore;
}

namespace entrylistbench {

constexpr int kListEntries = 100000;
// One pinned entry in this many.
constexpr int kPinnedEvery = 10000;

// The store's names for what the SQLite side reads.
struct ListBenchSchema {
    QString entryTable;
    QString journalTable;
    QString entryRestriction; // empty when every row of the entry table is an entry
    QString uuid, normalizedDate, creationDate, sectionKey, pinned, journal, hidden, text;
};

struct ListBenchStore {
    QString file;
    ListBenchSchema schema;
};

// Made on first use (or found in `cacheDirectory`/entry-list-bench-cache).
const ListBenchStore& listBenchStore(const QString& cacheDirectory);

void checkListSQL(sqlite3* db, int status, const char* what);

// The names of an opened store of the system's model.
ListBenchSchema listBenchSchemaOf(const platform::PersistentStore& store);

// The text of the generated entry `index` (from 1).
using ListBenchText = std::function<QByteArray(int index)>;

// `count` entries appended straight into the entry table of the (closed)
// store `file` in one transaction, all in the journal `journalPK`, ~26
// minutes apart from 2015 on, one pinned in kPinnedEvery.
void fillListEntries(
    const QString& file, const ListBenchSchema& schema, qint64 journalPK, int count, const ListBenchText& text);

// A store of `count` entries of `text` in one journal, made on first use in
// `cacheDirectory`/`folder` (or found there).
ListBenchStore makeListBenchStore(
    const QString& cacheDirectory, const QString& folder, int count, const ListBenchText& text);

// Prints the failure with the program's name and exits.
using benchcache::benchStoreFailure;

} // namespace entrylistbench
