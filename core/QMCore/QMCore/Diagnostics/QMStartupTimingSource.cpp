#include "QMCore/Diagnostics/QMStartupTimingSource.h"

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
        return QList<QMStartupTimingRecord> {};
    return fetch(context);
}
