/*
 * Rebuilds the full-text index from the object store and reports progress to waiting blocks. The
 * public methods mostly put work on a serial operation queue or set flags in a shared State. A
 * rebuild goes from rebuildIndex, which replaces the file, to writeIndex on the update context,
 * and ends in finishRebuild as a separate operation. The rebuilding flag stays set across these
 * steps, which is how later requests join instead of starting a second pass. The mutex guards the
 * index queue and the progress blocks; the flags are atomic because other threads read or set
 * them.
 */
#include "QMCore/Search/QMSearchMaintainer.h"

#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Body/QMEmbeddedURLFinder.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Logging/QMLog.h"
#include "QMCore/Objects/QMObjectsAs.h"
#include "QMCore/Places/QMLocation.h"
#include "QMCore/Places/QMNamedRegion.h"
#include "QMCore/Search/QMSearchIndex.h"
#include "QMCore/Store/QMManagedObjectContext.h"
#include "QMCore/Tags/QMTag.h"

#include "platform/dispatch/OperationQueue.h"

#include <QFile>

#include <atomic>
#include <mutex>
#include <vector>

// Shared ownership lets a queued operation hold the state through shared_from_this, so State must
// be created by make_shared, as the maintainer's constructor does.
struct QMSearchMaintainer::State : std::enable_shared_from_this<QMSearchMaintainer::State> {
    State(platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<QMSearchIndexQueue> queue)
        : coordinator(coordinator)
        , operations(QStringLiteral("com.quillmark.search-maintainer"))
        , updateContext(std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue))
        , searchQueue(std::move(queue))
    {
        // One operation at a time gives the order the rebuild relies on: the rebuild itself, then
        // requests queued while it ran, then its cleanup.
        operations.setMaxConcurrentOperationCount(1);
        operations.setQualityOfService(platform::QualityOfService::UserInitiated);
        updateContext->setPersistentStoreCoordinator(&coordinator);
        updateContext->setName(QStringLiteral("Search index updates"));
    }

    platform::PersistentStoreCoordinator& coordinator;
    platform::OperationQueue operations;
    std::unique_ptr<QMManagedObjectContext> updateContext;

    // Held just long enough to copy or change the two members below, not while a progress block
    // runs.
    mutable std::mutex mutex;
    std::shared_ptr<QMSearchIndexQueue> searchQueue; // guarded by mutex
    std::vector<QMSearchIndexProgressBlock> progressBlocks; // guarded by mutex

    // Set by startMaintaining and read by isMaintaining; the rebuild does not look at it.
    std::atomic<bool> maintaining{false};
    // True from the start of rebuildIndex until finishRebuild has settled the outcome, including
    // the time the cleanup waits in the queue.
    std::atomic<bool> rebuilding{false};
    // A request to stop, polled between steps and rows. finishRebuild turns it into the cancelled
    // error and clears it.
    std::atomic<bool> cancelled{false};

    // Returns a shared copy, so a caller keeps its queue alive even if a rebuild puts another in
    // its place.
    std::shared_ptr<QMSearchIndexQueue> currentSearchQueue() const
    {
        std::lock_guard lock(mutex);
        return searchQueue;
    }

    void addProgressBlock(QMSearchIndexProgressBlock block)
    {
        if (!block)
            return;
        std::lock_guard lock(mutex);
        progressBlocks.push_back(std::move(block));
    }

    // Calls every block in order on the calling thread.
    void updateProgress(float progress, bool finished, const std::optional<QMError>& error)
    {
        // The blocks are copied and called without the lock; the mutex is not recursive, so a
        // block that asked for the search queue would otherwise deadlock.
        std::vector<QMSearchIndexProgressBlock> blocks;
        {
            std::lock_guard lock(mutex);
            blocks = progressBlocks;
        }
        for (const QMSearchIndexProgressBlock& block : blocks)
            block(progress, finished, error);
    }

    void rebuildIndex();
    void writeIndex(const std::shared_ptr<QMSearchIndex>& writer);
    void cleanupRebuild(std::optional<QMError> error, bool generateErrorIfNeeded);
    void finishRebuild(std::optional<QMError> error, bool generateErrorIfNeeded);
};

namespace {

// The domain is compared as well as the code, since a code has meaning just within its domain.
bool isCreatedEmpty(const QMStatus& status)
{
    return !status.ok() && status.error().domain() == kQMSearchIndexDomain
        && status.error().code() == QMSearchIndexErrorCreatedEmpty;
}

// A failed fetch and a store without such objects both give an empty list; pass `failed` to tell
// them apart.
template <typename T>
QList<T*> fetchAll(platform::ManagedObjectContext& context, platform::FetchRequest request, bool* failed = nullptr)
{
    QList<T*> objects;
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (failed)
        *failed = !result.ok();
    if (!result)
        return objects;
    return objectsAs<T>(result->objects);
}

} // namespace

void QMSearchMaintainer::State::rebuildIndex()
{
    // exchange sets the flag and returns its old value in one step. If a rebuild is already under
    // way, the caller's block has been added before this call, so it hears the rest of that
    // rebuild and its end.
    if (rebuilding.exchange(true))
        return;
    const QString path = currentSearchQueue()->indexFileURL();
    QMLogInfo("Started a search index rebuild.");
    if (path.isEmpty()) {
        cleanupRebuild(QMError(kQMSearchIndexDomain, QMSearchIndexErrorRebuildFailed,
                               { { QMLocalizedDescriptionKey, QStringLiteral("The search index queue has no file") } }),
                       true);
        return;
    }
    // Checked before the file is touched, and again after the new index is open. Neither path
    // passes an error, because finishRebuild makes the cancelled error from the flag.
    if (cancelled) {
        cleanupRebuild(std::nullopt, false);
        return;
    }

    QFile::remove(path);
    // The old file was just removed, so the created-empty status is an expected result here and
    // the rebuild goes on.
    const QMStatus prepared = QMSearchIndex::prepareIndexAtFileURL(path);
    if (!prepared.ok() && !isCreatedEmpty(prepared)) {
        QMLogError("Had an error with preparing the index database file.");
        cleanupRebuild(prepared.error(), true);
        return;
    }

    auto writer = std::make_shared<QMSearchIndex>(path);
    const QMStatus opened = writer->openAndReturnError();
    // Searches move to a queue opened on the new file before any rows are written, so they can
    // find rows as the rebuild adds them. If no queue can be made, the present one stays.
    if (auto replacement = QMSearchIndexQueue::queueWithIndexFileURL(path)) {
        std::lock_guard lock(mutex);
        searchQueue = replacement;
    }
    if (!opened) {
        QMLogError("Had an error with preparing the index database file.");
        cleanupRebuild(opened.error(), true);
        return;
    }
    if (cancelled) {
        cleanupRebuild(std::nullopt, false);
        return;
    }
    // Waiting keeps every reference to this state on the operation queue,
    // so the update context is never destroyed from inside its own queue.
    updateContext->performAndWait([&] { writeIndex(writer); });
}

// Must run on the update context's queue, since it reads managed objects throughout. Failed row
// writes are ignored, so one bad row does not stop the pass.
void QMSearchMaintainer::State::writeIndex(const std::shared_ptr<QMSearchIndex>& writer)
{
    platform::ManagedObjectContext& context = *updateContext;

    platform::FetchRequest entryRequest = QMEntry::fetchRequest();
    entryRequest.fetchBatchSize = 100;
    bool entryFetchFailed = false;
    QList<QMEntry*> entries = fetchAll<QMEntry>(context, entryRequest, &entryFetchFailed);
    if (entryFetchFailed) {
        cleanupRebuild(std::nullopt, false);
        return;
    }
    // Rows are keyed by uuid, so entries without one are dropped here, before the total is taken,
    // and do not count in the progress.
    entries.removeIf([](QMEntry* entry) { return entry->uuid().isEmpty(); });
    const QList<QMTag*> tags = fetchAll<QMTag>(context, QMTag::fetchRequest());
    const QList<QMNamedRegion*> places = fetchAll<QMNamedRegion>(context, QMNamedRegion::fetchRequest());
    const QList<QMJournal*> journals = QMJournal::allJournalsInContext(context);
    const QList<QMAttachment*> attachments = fetchAll<QMAttachment>(context, QMAttachment::fetchRequest());

    // With 6 entries, 2 tags, 1 place and 1 attachment the total is 10, and the third row written
    // reports 0.3. The division is never by zero, because advance runs just for an item that is
    // part of the total.
    const qsizetype total = entries.size() + tags.size() + places.size() + attachments.size() + journals.size();
    qsizetype processed = 0;
    auto advance = [&] {
        ++processed;
        updateProgress(float(double(processed) / double(total)), false, std::nullopt);
    };

    // Each loop stops before its next item once a cancel was asked for.
    for (QMEntry* entry : entries) {
        if (cancelled)
            break;
        QString address;
        if (QMLocation* location = entry->location())
            address = location->address();
        (void)writer->updateEntryWithID(entry->uuid(), QMSearchMaintainer::searchTextForEntry(*entry), address,
                                        std::nullopt);
        // Comes after the write, when the uuid, text and address have been read. The false
        // argument asks for no merge of changes; the pass makes none to the objects.
        context.refreshObject(entry, false);
        advance();
    }
    for (QMAttachment* attachment : attachments) {
        if (cancelled)
            break;
        const QString identifier = attachment->identifier();
        if (identifier.isEmpty())
            continue;
        (void)writer->updateMetadata(identifier, kQMSearchIndexMetadataTypeAttachmentID);
        context.refreshObject(attachment, false);
        advance();
    }
    // Works for tags and journals alike, as both offer name(). The return leaves this one list; on
    // a cancel the next call also stops at its first object, because the flag is still set.
    auto writeNamed = [&](const auto& objects, const QString& type) {
        for (auto* object : objects) {
            if (cancelled)
                return;
            const QString name = object->name();
            if (name.isEmpty())
                continue;
            (void)writer->updateMetadata(name, type);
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
        (void)writer->updateMetadata(name, kQMSearchIndexMetadataTypePlace);
        context.refreshObject(place, false);
        advance();
    }
    // Optimizing is left out after a cancel, since finishRebuild then deletes the file anyway.
    if (!cancelled)
        (void)writer->optimizeAndReturnError();
    cleanupRebuild(std::nullopt, false);
}

// The end is queued, not run in place, because callers are still inside the rebuild operation. It
// thus runs after requests that joined meanwhile, and their blocks get the final call too. Adding
// it before the rebuild operation ends also means the destructor's wait covers it.
void QMSearchMaintainer::State::cleanupRebuild(std::optional<QMError> error, bool generateErrorIfNeeded)
{
    operations.addOperation([self = shared_from_this(), error = std::move(error), generateErrorIfNeeded] {
        self->finishRebuild(error, generateErrorIfNeeded);
    });
}

// Settles the outcome in a fixed order: choose the error, remove a failed file, clear the
// rebuilding flag, then call and drop the blocks.
void QMSearchMaintainer::State::finishRebuild(std::optional<QMError> error, bool generateErrorIfNeeded)
{
    // A cancel wins over any other error; that error is logged and then replaced, so observers see
    // the cancelled code.
    if (cancelled) {
        if (error)
            QMLogWarn("Index rebuild got canceled, but there was also some sort of error while rebuilding that happed (%@).",
                      error->description());
        else
            QMLogError("Index rebuild got canceled.");
        error = QMError(kQMSearchIndexDomain, QMSearchIndexErrorRebuildCancelled);
    } else if (!error && generateErrorIfNeeded) {
        error = QMError(kQMSearchIndexDomain, QMSearchIndexErrorRebuildFailed);
    }
    if (error) {
        const QString path = currentSearchQueue()->indexFileURL();
        QMLogError("Had an error while rebuilding the index database file at (%@), with error (%@)", path,
                   error->description());
        // A partly filled index must not stay, or a later start could take it for a complete one
        // and skip the rebuild.
        if (!path.isEmpty())
            QFile::remove(path);
    }
    // Cleared before the final call, so a block that asks rebuilding() from it gets false. A
    // rebuild requested there is queued and starts after this operation.
    rebuilding = false;
    QMLogInfo("Processing delayed Index Maintenance changes...");
    QMLogInfo("Finished a search index rebuild.");
    updateProgress(1.0f, true, error);
    {
        std::lock_guard lock(mutex);
        // Observers belong to one rebuild; without this they would be called again by the next.
        progressBlocks.clear();
    }
    cancelled = false;
}

std::unique_ptr<QMSearchMaintainer>
QMSearchMaintainer::createSearchMaintainerWithCoordinator(platform::PersistentStoreCoordinator& coordinator)
{
    return createSearchMaintainerWithCoordinator(coordinator, QMSearchIndex::defaultSearchIndexURL());
}

// The first preparation decides everything: success keeps the rows, created-empty keeps the new
// file but fills it, and any other failure deletes the file and tries once more.
std::unique_ptr<QMSearchMaintainer>
QMSearchMaintainer::createSearchMaintainerWithCoordinator(platform::PersistentStoreCoordinator& coordinator,
                                                          const QString& indexPath)
{
    const QMStatus first = QMSearchIndex::prepareIndexAtFileURL(indexPath);
    if (isCreatedEmpty(first)) {
        QMLogWarn("Error preparing search index: %@", first.error().description());
    } else if (!first.ok()) {
        QFile::remove(indexPath);
        const QMStatus second = QMSearchIndex::prepareIndexAtFileURL(indexPath);
        if (!second.ok())
            QMLogWarn("Error preparing search index: %@", second.error().description());
    }

    // Without a connection to the file there is nothing to search or keep.
    std::shared_ptr<QMSearchIndexQueue> queue = QMSearchIndexQueue::queueWithIndexFileURL(indexPath);
    if (!queue)
        return nullptr;
    auto maintainer = std::make_unique<QMSearchMaintainer>(coordinator, std::move(queue));
    // Tests the first status even if the second attempt succeeded, because a file made afresh has
    // no rows yet.
    if (!first.ok()) {
        QMLogInfo("Rebuilding search index");
        maintainer->rebuildSearchIndexWithProgressBlock();
    }
    return maintainer;
}

QMSearchMaintainer::QMSearchMaintainer(platform::PersistentStoreCoordinator& coordinator,
                                       std::shared_ptr<QMSearchIndexQueue> searchQueue)
{
    // Q_ASSERT_X is compiled out of release builds, so callers must ensure this themselves; the
    // factory does so by returning null early.
    Q_ASSERT_X(searchQueue, "QMSearchMaintainer", "Invalid parameter not satisfying: searchQueue");
    m_state = std::make_shared<State>(coordinator, std::move(searchQueue));
}

// A requested rebuild still finishes, but before the maintainer is gone:
// its operations use the store coordinator, which the maintainer's owner
// frees right after it.
QMSearchMaintainer::~QMSearchMaintainer()
{
    // Must not be reached from an operation of this same queue, such as a final progress call,
    // since that operation would wait for itself.
    m_state->operations.waitUntilAllOperationsAreFinished();
}

void QMSearchMaintainer::startMaintaining()
{
    m_state->maintaining = true;
}

void QMSearchMaintainer::processPendingChanges()
{
    QMLogInfo("Processing delayed Index Maintenance changes...");
}

void QMSearchMaintainer::rebuildSearchIndexWithProgressBlock(QMSearchIndexProgressBlock progressBlock)
{
    // The block is added inside the operation, just ahead of rebuildIndex, so it is registered
    // whether a new rebuild starts or a running one is joined. The lambda is mutable so that the
    // block can be moved out.
    m_state->operations.addOperation([state = m_state, block = std::move(progressBlock)]() mutable {
        state->addProgressBlock(std::move(block));
        state->rebuildIndex();
    });
}

void QMSearchMaintainer::notifyOfRebuildProgress(QMSearchIndexProgressBlock progressBlock)
{
    Q_ASSERT_X(progressBlock, "notifyOfRebuildProgress", "Invalid parameter not satisfying: progressBlock");
    // Whether a rebuild is running is decided when the operation runs, not when the caller asks.
    // On the serial queue the flag cannot change between this test and the action taken.
    m_state->operations.addOperation([state = m_state, block = std::move(progressBlock)]() mutable {
        if (state->rebuilding)
            state->addProgressBlock(std::move(block));
        else if (block)
            block(1.0f, true, std::nullopt);
    });
}

// Returns without waiting. The rebuild sees the flag at its next check, and the observers then get
// the cancelled error.
void QMSearchMaintainer::cancelRebuild()
{
    m_state->cancelled = true;
}

bool QMSearchMaintainer::rebuilding() const
{
    return m_state->rebuilding;
}

QString QMSearchMaintainer::searchTextForEntry(QMEntry& entry)
{
    if (entry.usingRichText())
        return entry.plainText();
    // With moments at (2, 5) and (10, 4), removing the later one first leaves position 2 valid;
    // removing the earlier one first would move the other from 10 to 5.
    QString text = entry.markdownText();
    if (text.isEmpty())
        return {};
    // Backwards, so the ranges still to remove stay valid.
    QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().enumerateEmbeddedURLs(
        text, [&](const QMEmbeddedURLRef&, platform::TextRange range) { text.remove(range.location, range.length); },
        true);
    return text;
}

bool QMSearchMaintainer::isMaintaining() const
{
    return m_state->maintaining;
}

platform::PersistentStoreCoordinator& QMSearchMaintainer::coordinator() const
{
    return m_state->coordinator;
}

std::shared_ptr<QMSearchIndexQueue> QMSearchMaintainer::searchQueue() const
{
    return m_state->currentSearchQueue();
}
