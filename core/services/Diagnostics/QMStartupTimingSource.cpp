// The report's start-up timing records: the stored "StartupTiming" records newest first, or a fetch
// tests install.
#include "core/services/Diagnostics/QMStartupTimingSource.h"

#include "core/services/Analytics/QMStartupTiming.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"

#include <mutex>

namespace {

std::mutex& fetchMutex()
{
    static std::mutex mutex;
    return mutex;
}

QMStartupTimingSource::Fetch& installedFetch()
{
    static QMStartupTimingSource::Fetch fetch;
    return fetch;
}

} // namespace

void QMStartupTimingSource::setFetch(Fetch fetch)
{
    std::lock_guard lock(fetchMutex());
    installedFetch() = std::move(fetch);
}

QMResult<QList<QMStartupTimingRecord>> QMStartupTimingSource::fetchRecords(platform::ManagedObjectContext& context)
{
    Fetch fetch;
    {
        std::lock_guard lock(fetchMutex());
        fetch = installedFetch();
    }
    if (!fetch)
        return storedRecords(context);
    return fetch(context);
}

QMResult<QList<QMStartupTimingRecord>> QMStartupTimingSource::storedRecords(platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMStartupTiming::fetchRequest();
    request.sortDescriptors = { platform::SortDescriptor { QMStartupTimingAttributes::launchDate(), false } };
    QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched)
        return fetched.error();
    QList<QMStartupTimingRecord> records;
    for (QMStartupTiming* timing : objectsAs<QMStartupTiming>(fetched->objects)) {
        QMStartupTimingRecord record;
        record.launchDate = timing->launchDate();
        record.version = timing->version();
        record.notes = timing->notes();
        record.totalDuration = timing->totalDuration();
        for (const QMStartupTiming::CheckpointTiming& checkpoint : timing->checkpoints())
            record.checkpoints.append(
                { checkpoint.name, checkpoint.timeFromStart, checkpoint.timeFromPreviousCheckpoint });
        records.append(record);
    }
    return records;
}
