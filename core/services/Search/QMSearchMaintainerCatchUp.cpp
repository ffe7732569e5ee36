// Catching the entry rows up with the store: what other processes wrote
// while this one was not running never reaches it as history, so the rows
// are compared with the store's entries by identifier and modification date.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchMaintainerState.h"

#include "platform/foundation/Process/HeapRetention.h"
#include "platform/objectstore/predicate/Expression.h"

namespace {

const QString kCatchUpObjectIDKey = QStringLiteral("objectID");

// The date as the index stores it (QMSearchIndexWrites.cpp): seconds since
// 1970, or invalid for none.
QVariant indexedDateValue(const QVariant& date)
{
    const QDateTime value = date.toDateTime();
    if (!value.isValid())
        return QVariant();
    return double(value.toMSecsSinceEpoch()) / 1000.0;
}

bool sameIndexedDate(const QVariant& stored, const QVariant& current)
{
    if (!stored.isValid() || !current.isValid())
        return stored.isValid() == current.isValid();
    return qAbs(stored.toDouble() - current.toDouble()) < 0.0005;
}

// The identifier and modification date of each entry of `ids` still in
// the store, read as values.
QMResult<QList<QVariantMap>> catchUpEntryDates(
    platform::ManagedObjectContext& context, const QList<platform::ManagedObjectID>& ids)
{
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.predicate = platform::Expression::evaluatedObject().in(ids);
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    request.expressions
        = { platform::ExpressionDescription { kCatchUpObjectIDKey, platform::Expression::evaluatedObject() } };
    request.propertiesToFetch = { QMEntryAttributes::uuid(), QMEntryAttributes::modifiedDate() };
    QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched)
        return fetched.error();
    return std::move(fetched->dictionaries);
}

} // namespace

void QMSearchMaintainer::State::catchUpWithStore(std::function<void()> caughtUp)
{
    operations.addOperation([weak = weak_from_this(), caughtUp = std::move(caughtUp)] {
        std::shared_ptr<State> self = weak.lock();
        if (!self || self->mustDeferProcessing()) {
            if (caughtUp)
                caughtUp();
            return;
        }
        self->updateContext->perform([weak, caughtUp] {
            if (std::shared_ptr<State> state = weak.lock())
                state->catchUpInContext();
            if (caughtUp)
                caughtUp();
        });
    });
}

void QMSearchMaintainer::State::catchUpInContext()
{
    // Declared first, so it runs after everything below is freed: the
    // thread that read would otherwise keep the read's pages, and the
    // process would stay as large as the journal once made it.
    const platform::FreedHeapReturned freedHeapReturned;
    const std::shared_ptr<QMSearchIndexQueue> queue = currentSearchQueue();
    if (!queue)
        return;
    std::optional<QMResult<QHash<QString, QVariant>>> indexed;
    queue->inSearchIndex([&](QMSearchIndex* index) {
        if (index)
            indexed = index->entryModificationDates();
    });
    if (!indexed || !*indexed) {
        QMLogError("Unable to read the search index's entries: %@",
            indexed ? indexed->error().description() : QStringLiteral("no index"));
        return;
    }
    QHash<QString, QVariant> rows = std::move(**indexed);

    // The entries' identifiers first, then their values a page at a time:
    // the catch-up's thread never holds every entry's values at once, and
    // what it keeps of its largest read stays as small as one page.
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
    updateContext->resetDestroyingObjects();
    const QMResult<platform::FetchRequestResult> entries = updateContext->executeFetchRequest(request);
    if (!entries) {
        QMLogError("Unable to read the entries to catch the search index up: %@", entries.error().description());
        return;
    }
    ObjectIDs modified;
    for (qsizetype start = 0; start < entries->objectIDs.size(); start += QMSearchMaintainer::kCatchUpPageSize) {
        const QMResult<QList<QVariantMap>> page
            = catchUpEntryDates(*updateContext, entries->objectIDs.mid(start, QMSearchMaintainer::kCatchUpPageSize));
        if (!page) {
            QMLogError("Unable to read the entries to catch the search index up: %@", page.error().description());
            return;
        }
        catchUpPageReads.fetch_add(1, std::memory_order_relaxed);
        // An entry deleted since its identifier was read is not in its
        // page; its row stays among `rows` and is removed with the gone.
        for (const QVariantMap& entry : *page) {
            const QString uuid = entry.value(QMEntryAttributes::uuid()).toString();
            const QVariant id = entry.value(kCatchUpObjectIDKey);
            if (uuid.isEmpty() || !id.canConvert<platform::ManagedObjectID>())
                continue;
            const auto row = rows.constFind(uuid);
            const QVariant current = indexedDateValue(entry.value(QMEntryAttributes::modifiedDate()));
            if (row == rows.constEnd() || !sameIndexedDate(*row, current))
                modified.insert(id.value<platform::ManagedObjectID>());
            rows.remove(uuid);
        }
    }
    const Values gone(rows.keyBegin(), rows.keyEnd());
    if (modified.isEmpty() && gone.isEmpty())
        return;
    QMLogInfo("Catching the search index up: %@ entries to write, %@ to remove", QString::number(modified.size()),
        QString::number(gone.size()));
    updateInContext(QMPersistentSearchIndexRequestKind::Entry, modified, gone);
}
