// The search maintainer tests' helpers: recording progress, looking into the index, and the stored
// request records.
#include "QMSearchMaintainerTestSupport.h"

#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/services/Search/QMPersistentSearchIndexRequest.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include <gtest/gtest.h>

#include <chrono>

#include <sqlite3.h>

namespace searchmaintainer {

// Records rebuild progress for the maintainer tests and reads back what was written, from a
// maintainer's queue, the index file or the store's request records. The recorder's block may be
// called on another thread than the test's, so the mutex guards calls and the condition wakes the
// waiter. The block keeps a plain pointer to its recorder, which must outlive the calls. Entry
// hits and stored requests come back sorted, so that tests can compare whole lists.
QMSearchIndexProgressBlock ProgressRecorder::block()
{
    return [this](float progress, bool finished, const std::optional<QMError>& error) {
        std::lock_guard lock(mutex);
        calls.push_back({ progress, finished, error });
        condition.notify_all();
    };
}

bool ProgressRecorder::waitForFinish()
{
    std::unique_lock lock(mutex);
    // The predicate is checked before sleeping, so a rebuild that has already ended returns at
    // once. After 60 seconds without a finishing call the result is false.
    return condition.wait_for(lock, std::chrono::seconds(60), [&] { return !calls.empty() && calls.back().finished; });
}

std::vector<ProgressRecorder::Call> ProgressRecorder::snapshot()
{
    std::lock_guard lock(mutex);
    // Copied under the lock, so the caller can go through it while further calls arrive.
    return calls;
}

QStringList entryHits(const QMSearchMaintainer& maintainer, const QString& query)
{
    QStringList hits;
    // A missing queue or index gives an empty list, the same as no hit.
    if (std::shared_ptr<QMSearchIndexQueue> queue = maintainer.searchQueue()) {
        queue->inSearchIndex([&](QMSearchIndex* index) {
            if (index)
                hits = index->uuidsForSearchString(query);
        });
    }
    hits.sort();
    return hits;
}

QStringList entryHitsInFile(const QString& path, const QString& query)
{
    QStringList hits;
    QMSearchIndex index(path);
    if (index.openAndReturnError().ok())
        hits = index.uuidsForSearchString(query);
    hits.sort();
    return hits;
}

int committedSegmentsInFile(const QString& path)
{
    sqlite3* db = nullptr;
    int count = -1;
    sqlite3_stmt* statement = nullptr;
    // Opened read-only, so a missing file is not created and the count stays -1. entries_segdir is
    // the table in which SQLite's full-text module keeps one row for each segment.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT count(*) FROM entries_segdir", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    // Both calls accept null, so the clean-up is the same whichever step failed.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

QList<QMSearchMetadataResult> metadataHits(const QMSearchMaintainer& maintainer, const QString& query)
{
    QList<QMSearchMetadataResult> hits;
    if (std::shared_ptr<QMSearchIndexQueue> queue = maintainer.searchQueue()) {
        queue->inSearchIndex([&](QMSearchIndex* index) {
            if (index)
                hits = index->metadataForSearchString(query);
        });
    }
    return hits;
}

QStringList storedRequests(platform::PersistentStoreCoordinator& coordinator)
{
    QStringList records;
    // A fresh context, so the records are those saved in the store and not another context's
    // unsaved ones.
    QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(&coordinator);
    context.performAndWait([&] {
        const auto fetched = context.executeFetchRequest(QMPersistentSearchIndexRequest::fetchRequest());
        EXPECT_TRUE(fetched.ok());
        if (!fetched)
            return;
        for (auto* record : objectsAs<QMPersistentSearchIndexRequest>(fetched->objects))
            records.append(
                record->kindStringValue() + u' ' + record->operationStringValue() + u' ' + record->identifier());
    });
    records.sort();
    return records;
}

} // namespace searchmaintainer
