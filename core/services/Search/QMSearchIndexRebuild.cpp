// The full rebuild: the index file is thrown away and written again from
// the store on the update context, while incremental maintenance defers to
// persisted requests.

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchMaintainerState.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QFile>

namespace {

// Entries written per transaction: 450 entries go in batches of 200, 200 and 50.
constexpr qsizetype kRebuildEntryBatchSize = 200;

// A failed fetch gives an empty list, just as a fetch without matches does. A caller that must
// tell the two apart passes `failed`, which is set on both outcomes.
template <typename T>
QList<T*> fetchAllForRebuild(
    platform::ManagedObjectContext& context, const platform::FetchRequest& request, bool* failed = nullptr)
{
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (failed)
        *failed = !result.ok();
    if (!result)
        return {};
    return objectsAs<T>(result->objects);
}

} // namespace

// Empty blocks are dropped here, so updateProgress can call what is stored without checking. A
// block stays until finishRebuild clears the list, so one added during a rebuild hears the rest of
// that rebuild.
void QMSearchMaintainer::State::addProgressBlock(QMSearchIndexProgressBlock block)
{
    if (!block)
        return;
    std::lock_guard lock(mutex);
    progressBlocks.push_back(std::move(block));
}

void QMSearchMaintainer::State::updateProgress(float progress, bool finished, const std::optional<QMError>& error)
{
    // The blocks are copied under the lock and called outside it. A block may then call
    // addProgressBlock itself without waiting for a lock its own thread holds.
    std::vector<QMSearchIndexProgressBlock> blocks;
    {
        std::lock_guard lock(mutex);
        blocks = progressBlocks;
    }
    for (const QMSearchIndexProgressBlock& block : blocks)
        block(progress, finished, error);
}

// Once `rebuilding` is set, every way out must pass through cleanupRebuild, here or in writeIndex:
// finishRebuild is what takes the flag down again and tells the progress blocks. A return without
// it would leave changes being persisted and later calls stopping at the first check.
void QMSearchMaintainer::State::rebuildIndex()
{
    if (rebuilding)
        return;
    // From here on changes are persisted instead of written.
    rebuilding = true;
    QMLogInfo("Started a search index rebuild.");
    if (cancelled) {
        cleanupRebuild(std::nullopt, false);
        return;
    }

    QFile::remove(indexPath);
    const QMStatus prepared = QMSearchIndex::prepareIndexAtFileURL(indexPath);
    // The file was removed just above, so the "created empty" error is an accepted outcome here;
    // other errors end the rebuild.
    if (!prepared.ok() && !prepared.error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty)) {
        QMLogError("Had an error with preparing the index database file.");
        cleanupRebuild(prepared.error(), true);
        return;
    }

    QMSearchIndex writer(indexPath);
    const QMStatus opened = writer.openAndReturnError();
    // The queue is swapped for one on the new file, under the mutex that guards the pointer. If
    // the new queue cannot be opened, the old one stays in place; its reopenIfReplaced looks for
    // the new file before each block.
    if (std::shared_ptr<QMSearchIndexQueue> replacement = QMSearchIndexQueue::queueWithIndexFileURL(indexPath)) {
        std::lock_guard lock(mutex);
        searchQueue = std::move(replacement);
    }
    if (!opened.ok()) {
        QMLogError("Had an error with preparing the index database file.");
        cleanupRebuild(opened.error(), true);
        return;
    }
    if (cancelled) {
        cleanupRebuild(std::nullopt, false);
        return;
    }
    // Waiting keeps the writer and every reference to this state on the
    // operation queue, so the update context is never destroyed from inside
    // its own queue; requests made meanwhile join this rebuild.
    updateContext->performAndWait([&] {
        updateContext->resetDestroyingObjects();
        writeIndex(writer);
        // Every object of the store was read; none is kept past the rebuild.
        updateContext->resetDestroyingObjects();
    });
    (void)writer.closeAndReturnError();
}

// Runs inside the update context's block, called by rebuildIndex with an open writer. Each path
// ends in one cleanupRebuild call, which submits the finishing step.
void QMSearchMaintainer::State::writeIndex(QMSearchIndex& writer)
{
    platform::ManagedObjectContext& context = *updateContext;

    platform::FetchRequest entryRequest = QMEntry::fetchRequest();
    // The index finds an entry's row by its uuid, so entries without one are not fetched.
    entryRequest.predicate = platform::Expression::keyPath(QMEntryAttributes::uuid() + QStringLiteral(".length"))
                                 .greaterThan(platform::Expression::constant(0));
    entryRequest.fetchBatchSize = 100;
    bool entryFetchFailed = false;
    const QList<QMEntry*> entries = fetchAllForRebuild<QMEntry>(context, entryRequest, &entryFetchFailed);
    if (entryFetchFailed) {
        cleanupRebuild(std::nullopt, false);
        return;
    }
    const QList<QMTag*> tags = fetchAllForRebuild<QMTag>(context, QMTag::fetchRequest());
    const QList<QMNamedRegion*> places = fetchAllForRebuild<QMNamedRegion>(context, QMNamedRegion::fetchRequest());
    const QList<QMJournal*> journals = QMJournal::allJournalsInContext(context);
    const QList<QMAttachment*> attachments = fetchAllForRebuild<QMAttachment>(context, QMAttachment::fetchRequest());
    if (cancelled) {
        cleanupRebuild(std::nullopt, false);
        return;
    }

    const qsizetype total = entries.size() + tags.size() + places.size() + attachments.size() + journals.size();
    qsizetype processed = 0;
    // With 3 entries and 1 tag the total is 4 and the first call reports 0.25. An empty store has
    // a total of 0, but then no loop has an item and the division is not reached.
    auto advance = [&] {
        ++processed;
        updateProgress(float(double(processed) / double(total)), false, std::nullopt);
    };

    // Each loop stops before its next item once a cancel was asked for;
    // errors of single rows are ignored. The entries' rows commit a batch
    // at a time, not one by one.
    for (qsizetype start = 0; start < entries.size() && !cancelled; start += kRebuildEntryBatchSize) {
        (void)writer.performInTransaction([&] {
            for (QMEntry* entry : entries.mid(start, kRebuildEntryBatchSize)) {
                // Breaking out leaves the rows already written in this batch to be committed. They
                // do not last: finishRebuild turns a cancel into an error and removes the file.
                if (cancelled)
                    break;
                const QString uuid = entry->uuid();
                if (!uuid.isEmpty()) {
                    QMLocation* location = entry->location();
                    const QDateTime modified = entry->modifiedDate();
                    const QDateTime listed = entry->normalizedGMTDate();
                    // A null text is passed on as an empty one, because updateEntryWithID asserts
                    // that its text is not null. Invalid dates go as no date and are stored as
                    // NULL.
                    const QString text = QMSearchMaintainer::searchTextForEntry(*entry);
                    (void)writer.updateEntryWithID(uuid, text.isNull() ? QStringLiteral("") : text,
                        location ? location->address() : QString(),
                        modified.isValid() ? std::optional<QDateTime>(modified) : std::nullopt, nullptr, std::nullopt,
                        listed.isValid() ? std::optional<QDateTime>(listed) : std::nullopt);
                }
                // Reached for an entry with an empty uuid too: it writes no row but still counts
                // as processed.
                context.refreshObject(entry, false);
                advance();
            }
        });
    }
    // From here on the writes are outside performInTransaction, so each new metadata row is a
    // transaction of its own.
    for (QMAttachment* attachment : attachments) {
        if (cancelled)
            break;
        const QString identifier = attachment->identifier();
        if (identifier.isEmpty())
            continue;
        (void)writer.updateMetadata(identifier, kQMSearchIndexMetadataTypeAttachmentID);
        context.refreshObject(attachment, false);
        advance();
    }
    // Two objects with the same name and type share one metadata row: updateMetadata finds the key
    // held and succeeds without writing. The return on cancel leaves just this lambda; a following
    // call stops at its first item in the same way.
    auto writeNamed = [&](const auto& objects, const QString& type) {
        for (auto* object : objects) {
            if (cancelled)
                return;
            const QString name = object->name();
            if (name.isEmpty())
                continue;
            (void)writer.updateMetadata(name, type);
            context.refreshObject(object, false);
            advance();
        }
    };
    writeNamed(tags, kQMSearchIndexMetadataTypeTag);
    writeNamed(journals, kQMSearchIndexMetadataTypeJournal);
    for (QMNamedRegion* place : places) {
        if (cancelled)
            break;
        const QString name = place->name();
        if (name.isEmpty()) {
            // A nameless place still counts towards the total.
            ++processed;
            continue;
        }
        (void)writer.updateMetadata(name, kQMSearchIndexMetadataTypePlace);
        context.refreshObject(place, false);
        advance();
    }
    // Merging and compacting come after the last write, and are skipped on a cancel because the
    // file is about to be removed.
    if (!cancelled)
        (void)writer.optimizeAndReturnError();
    cleanupRebuild(std::nullopt, false);
}

// The finishing step is queued, not called, since writeIndex calls this from within the update
// context's block. The weak reference means a waiting operation does not keep the state alive; if
// the state is gone, nothing runs.
void QMSearchMaintainer::State::cleanupRebuild(std::optional<QMError> error, bool generateErrorIfNeeded)
{
    operations.addOperation([weak = weak_from_this(), error = std::move(error), generateErrorIfNeeded] {
        if (std::shared_ptr<State> self = weak.lock())
            self->finishRebuild(error, generateErrorIfNeeded);
    });
}

// Picks the error to report. A cancel wins over whatever else happened; otherwise a given error is
// kept; without one, generateErrorIfNeeded supplies the general failure.
void QMSearchMaintainer::State::finishRebuild(std::optional<QMError> error, bool generateErrorIfNeeded)
{
    if (cancelled) {
        if (error)
            QMLogWarn(
                "Index rebuild got canceled, but there was also some sort of error while rebuilding that happed (%@).",
                error->description());
        else
            QMLogError("Index rebuild got canceled.");
        error = QMError(kQMSearchIndexDomain, QMSearchIndexErrorRebuildCancelled);
    } else if (!error && generateErrorIfNeeded) {
        error = QMError(kQMSearchIndexDomain, QMSearchIndexErrorRebuildFailed);
    }
    if (error) {
        QMLogError("Had an error while rebuilding the index database file at (%@), with error (%@)", indexPath,
            error->description());
        // A rebuild that ended with an error leaves no partly written index at the path.
        QFile::remove(indexPath);
    }
    // Replays what was persisted meanwhile, unless a caller paused maintenance.
    setRebuilding(false);
    QMLogInfo("Finished a search index rebuild.");
    // The final call must come before the list is cleared, or the blocks would not learn that the
    // rebuild ended.
    updateProgress(1.0f, true, error);
    {
        std::lock_guard lock(mutex);
        progressBlocks.clear();
    }
    // A cancel counts for one rebuild. Left set, the flag would stop the next one at its first
    // check.
    cancelled = false;
}
