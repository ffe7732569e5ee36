// Returns a store file's free pages after a large deletion (incremental
// auto-vacuum), a step at a time so other writers wait little.
#include "platform/objectstore/store/FreePageReclaim.h"

#include "platform/objectstore/store/StoreConnection.h"

namespace platform {

namespace {

// About 16 MB of 16 KB pages a step.
constexpr qint64 kPagesPerStep = 1024;
// SQLite's PRAGMA auto_vacuum value for incremental.
constexpr qint64 kIncrementalAutoVacuum = 2;

QMResult<qint64> pragmaNumber(StoreConnection& connection, const QString& pragma)
{
    QMResult<QList<QVariantList>> rows = connection.query(QStringLiteral("PRAGMA %1").arg(pragma));
    if (!rows)
        return rows.error();
    return rows->isEmpty() ? 0 : rows->first().first().toLongLong();
}

} // namespace

QMStatus reclaimFreePages(StoreConnection& writer, const std::function<bool()>& continueAfterStep)
{
    {
        std::lock_guard lock(writer.mutex());
        QMResult<qint64> mode = pragmaNumber(writer, QStringLiteral("auto_vacuum"));
        if (!mode)
            return mode.error();
        if (*mode != kIncrementalAutoVacuum)
            return {};
        QMResult<qint64> pages = pragmaNumber(writer, QStringLiteral("page_count"));
        QMResult<qint64> free = pragmaNumber(writer, QStringLiteral("freelist_count"));
        if (!pages)
            return pages.error();
        if (!free)
            return free.error();
        // Integer form of the one-tenth test: with 1000 pages, 100 free ones are left alone and
        // 101 start the reclaim.
        if (*free * 10 <= *pages)
            return {};
    }
    while (true) {
        {
            // Taken afresh for each step and released before the callback, so waiting writers get
            // their turn between steps.
            std::lock_guard lock(writer.mutex());
            WriteTransaction transaction(writer);
            if (QMStatus s = transaction.begin(); !s)
                return s;
            if (QMResult<QList<QVariantList>> stepped
                = writer.query(QStringLiteral("PRAGMA incremental_vacuum(%1)").arg(kPagesPerStep));
                !stepped)
                return stepped.error();
            if (QMStatus s = transaction.commit(); !s)
                return s;
            QMResult<qint64> free = pragmaNumber(writer, QStringLiteral("freelist_count"));
            if (!free)
                return free.error();
            // Read again each time, as writers let in between steps may have used or freed pages.
            if (*free == 0)
                return {};
        }
        if (continueAfterStep && !continueAfterStep())
            return {};
    }
}

} // namespace platform
