#pragma once
// Helpers of the search-maintainer tests: progress recording, index
// look-ups and the stored request records.

#include "core/services/Search/QMSearchMaintainer.h"
#include "core/services/Search/QMSearchMetadataResult.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QList>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace searchmaintainer {

// Collects the calls of one progress block.
struct ProgressRecorder {
    struct Call {
        float progress;
        bool finished;
        std::optional<QMError> error;
    };

    QMSearchIndexProgressBlock block();
    // Generous bound: only guards against a hang.
    bool waitForFinish();
    std::vector<Call> snapshot();

    std::mutex mutex;
    std::condition_variable condition;
    std::vector<Call> calls;
};

// Sorted identifiers of the entries the maintainer's index finds for `query`.
QStringList entryHits(const QMSearchMaintainer& maintainer, const QString& query);
// The same on the index file at `path`.
QStringList entryHitsInFile(const QString& path, const QString& query);
// The segments of the entries' term lists committed in the index file at
// `path`, read by a connection of its own; -1 when it cannot be read.
int committedSegmentsInFile(const QString& path);
QList<QMSearchMetadataResult> metadataHits(const QMSearchMaintainer& maintainer, const QString& query);

// The stored "PersistentSearchIndexRequest" records as "<kind> <operation>
// <identifier>", sorted.
QStringList storedRequests(platform::PersistentStoreCoordinator& coordinator);

} // namespace searchmaintainer
