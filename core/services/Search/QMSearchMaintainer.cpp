// The maintainer's creation, life and switches; observation, updates and
// the rebuild live in QMSearchMaintainerObservation.cpp,
// QMSearchMaintainerUpdates.cpp and QMSearchIndexRebuild.cpp.

#include "core/services/Search/QMSearchMaintainer.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Entry/QMEntryBodyText.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchMaintainerState.h"
#include "core/entities/Tags/QMTag.h"

#include <QFile>

// Looks up the entity name, the attribute that identifies a row, and the index metadata type for a
// request kind. The returned reference points into a table that lives until the program ends, so
// callers may keep it.
const QMSearchIndexedKind& QMSearchIndexedKindInfo(QMPersistentSearchIndexRequestKind kind)
{
    using Kind = QMPersistentSearchIndexRequestKind;
    // Built once, on the first call; C++ makes that first initialization thread-safe. The rows
    // must stand in the numeric order of the enum, because the lookup below goes by position and
    // does not compare the kind stored in the row. A new kind needs its row at the matching place
    // and a larger array size.
    static const std::array<QMSearchIndexedKind, 5> kinds = { {
        { Kind::Entry, QMEntry::entityName(), QMEntryAttributes::uuid(), QString() },
        { Kind::Tag, QMTag::entityName(), QMTagAttributes::name(), kQMSearchIndexMetadataTypeTag },
        { Kind::Attachment, QMAttachment::entityName(), QMAttachmentAttributes::identifier(),
            kQMSearchIndexMetadataTypeAttachmentID },
        { Kind::Journal, QMJournal::entityName(), QMJournalAttributes::name(), kQMSearchIndexMetadataTypeJournal },
        { Kind::Place, QMNamedRegion::entityName(), QMNamedRegionAttributes::name(), kQMSearchIndexMetadataTypePlace },
    } };
    // The kind's number is the row: a kind numbered 2 gets the third row, Attachment. A number of
    // 5 or more makes at() throw std::out_of_range instead of reading past the table.
    return kinds.at(size_t(kind));
}

QMSearchMaintainer::State::State(platform::PersistentStoreCoordinator& coordinator,
    std::shared_ptr<QMSearchIndexQueue> queue, const QString& indexPath)
    : coordinator(coordinator)
    , operations(QStringLiteral("com.quillmark.search-maintainer"))
    , updateContext(
          std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue))
    , requests(std::make_unique<QMSearchIndexRequests>(coordinator))
    , searchQueue(std::move(queue))
    , indexPath(indexPath)
{
    // One operation at a time, so a rebuild, a progress registration and other queued operations
    // run one after another, in separate turns. Code that tests a flag inside an operation relies
    // on this.
    operations.setMaxConcurrentOperationCount(1);
    operations.setQualityOfService(platform::QualityOfService::UserInitiated);
    updateContext->setPersistentStoreCoordinator(&coordinator);
    updateContext->setName(QStringLiteral("Search index updates"));
    // The catch-up reads every entry's date at start, and each save's
    // entries are read again: on a connection of their own, the window's
    // reads never wait behind them.
    updateContext->setReadsOnSideConnection(true);
}

QMSearchMaintainer::State::~State() = default;

// Hands out a shared pointer copied under the mutex. A caller's copy keeps that queue alive even
// if the state's pointer is replaced meanwhile, so take it once per piece of work rather than
// asking again halfway. It can be null when the index file could not be opened.
std::shared_ptr<QMSearchIndexQueue> QMSearchMaintainer::State::currentSearchQueue() const
{
    std::lock_guard lock(mutex);
    return searchQueue;
}

// Operations queue work on the update context, request replays wait for
// it, and a rebuild's clean-up queues an operation again: rounds until a
// whole round found nothing queued.
void QMSearchMaintainer::State::waitUntilIdle()
{
    // Each round follows the way work is passed on: operations first, then the two contexts they
    // may have queued blocks on. An empty block run with performAndWait returns once the blocks
    // queued before it on that context have run. Calling this from inside an operation would make
    // that operation wait for itself.
    for (int round = 0; round < 3; ++round) {
        operations.waitUntilAllOperationsAreFinished();
        requests->context().performAndWait([] {});
        updateContext->performAndWait([] {});
    }
    // Catches an operation that context work of the last round put back on the queue.
    operations.waitUntilAllOperationsAreFinished();
}

namespace {

bool isSearchIndexCreatedEmpty(const QMStatus& status)
{
    // A file just made empty is reported as an error, not as success, so it has to be told apart
    // from a real failure by its domain and code.
    return !status.ok() && status.error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty);
}

} // namespace

std::unique_ptr<QMSearchMaintainer> QMSearchMaintainer::createSearchMaintainerWithCoordinator(
    platform::PersistentStoreCoordinator& coordinator)
{
    return createSearchMaintainerWithCoordinator(coordinator, QMSearchIndex::defaultSearchIndexURL());
}

// Prepares the file, opens a queue on it and makes the maintainer, with three outcomes. A good
// file is used as it is; one made empty is kept and rebuilt; one that fails in another way is
// deleted, prepared once more and rebuilt. The rebuild is only queued here, so the maintainer is
// returned before the index is complete. Observation is not started either: that takes
// startMaintaining().
std::unique_ptr<QMSearchMaintainer> QMSearchMaintainer::createSearchMaintainerWithCoordinator(
    platform::PersistentStoreCoordinator& coordinator, const QString& indexPath)
{
    const QMStatus first = QMSearchIndex::prepareIndexAtFileURL(indexPath);
    if (isSearchIndexCreatedEmpty(first)) {
        // A first start, or a cache that was cleared: the index is built anew.
        QMLogInfo("Search index made empty: %@", first.error().description());
    } else if (!first.ok()) {
        // Whatever the file held is given up: the index is derived from the store, and the rebuild
        // queued below fills it again.
        QFile::remove(indexPath);
        const QMStatus second = QMSearchIndex::prepareIndexAtFileURL(indexPath);
        if (!second.ok())
            QMLogWarn("Error preparing search index: %@", second.error().description());
    }

    // Without a usable file the maintainer still runs: its index writes fail
    // and are logged, and a rebuild tries the file again.
    std::shared_ptr<QMSearchIndexQueue> queue = QMSearchIndexQueue::queueWithIndexFileURL(indexPath);
    // A null queue is let through to the constructor that takes the path separately, since the
    // path could not be read from the queue.
    if (!queue)
        QMLogError("Failed to open search DB at path %@", indexPath);
    std::unique_ptr<QMSearchMaintainer> maintainer(new QMSearchMaintainer(coordinator, std::move(queue), indexPath));
    // Asks about the first attempt, not the second: even when the retry gives a usable file, that
    // file is new and holds no rows yet.
    if (!first.ok()) {
        QMLogInfo("Rebuilding search index");
        maintainer->rebuildSearchIndexWithProgressBlock();
    }
    return maintainer;
}

// For callers that already have a queue; the index path is taken from it. The assertion is
// compiled out of release builds, which is why the next line still checks for null.
QMSearchMaintainer::QMSearchMaintainer(
    platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<QMSearchIndexQueue> searchQueue)
{
    Q_ASSERT_X(searchQueue, "QMSearchMaintainer", "Invalid parameter not satisfying: searchQueue");
    // Must be read before the queue is moved into the state, as the move leaves this pointer null.
    const QString indexPath = searchQueue ? searchQueue->indexFileURL() : QString();
    m_state = std::make_shared<State>(coordinator, std::move(searchQueue), indexPath);
}

QMSearchMaintainer::QMSearchMaintainer(platform::PersistentStoreCoordinator& coordinator,
    std::shared_ptr<QMSearchIndexQueue> searchQueue, const QString& indexPath)
    : m_state(std::make_shared<State>(coordinator, std::move(searchQueue), indexPath))
{
}

// Queued work still finishes, but before the maintainer is gone: it uses the
// store coordinator, which the maintainer's owner frees right after it.
// Queued blocks hold the state weakly: while this handle exists it holds
// it, and it lets go only once they have run, so the state is never freed
// from inside one of its own queues.
QMSearchMaintainer::~QMSearchMaintainer()
{
    // Observation ends first, so that saves arriving during the wait below do not add new work to
    // it. Unlike stopMaintaining(), nothing is cancelled here.
    m_state->stopObserving();
    m_state->waitUntilIdle();
}

void QMSearchMaintainer::startMaintaining()
{
    m_state->startObserving();
}

void QMSearchMaintainer::stopMaintaining()
{
    m_state->stopObserving();
    // Cancels what is queued without waiting for it; a caller that needs quiet afterwards has to
    // call waitUntilIdle() too.
    m_state->operations.cancelAllOperations();
}

bool QMSearchMaintainer::isMaintaining() const
{
    return m_state->maintaining;
}

void QMSearchMaintainer::processPendingChanges()
{
    m_state->processPendingChanges();
}

void QMSearchMaintainer::catchUpWithStore(std::function<void()> caughtUp)
{
    m_state->catchUpWithStore(std::move(caughtUp));
}

qint64 QMSearchMaintainer::catchUpPageReadCount() const
{
    // Relaxed order is enough for a bare count: no other data is read on the strength of it.
    return m_state->catchUpPageReads.load(std::memory_order_relaxed);
}

void QMSearchMaintainer::setPaused(bool paused)
{
    // The flag is stored before mustDeferProcessing() is asked, so the answer takes the new value
    // into account. Ending a pause therefore processes the waiting changes at once, unless there
    // is another reason to defer.
    m_state->paused = paused;
    if (!m_state->mustDeferProcessing())
        m_state->processPendingChanges();
}

void QMSearchMaintainer::setRebuilding(bool rebuilding)
{
    m_state->setRebuilding(rebuilding);
}

void QMSearchMaintainer::handOverRemainingWork()
{
    m_state->handingOver = true;
}

bool QMSearchMaintainer::paused() const
{
    return m_state->paused;
}

bool QMSearchMaintainer::mustDeferProcessing() const
{
    return m_state->mustDeferProcessing();
}

// This and the four methods after it differ only in the kind they pass on. Changed objects come as
// object IDs, to be read from the store; deleted ones come as values, because their rows can no
// longer be read.
void QMSearchMaintainer::updateWithModifiedEntryIDs(const ObjectIDs& modified, const Values& deletedUUIDs)
{
    m_state->schedule(QMPersistentSearchIndexRequestKind::Entry, modified, deletedUUIDs);
}

void QMSearchMaintainer::updateWithModifiedTags(const ObjectIDs& modified, const Values& deletedTags)
{
    m_state->schedule(QMPersistentSearchIndexRequestKind::Tag, modified, deletedTags);
}

void QMSearchMaintainer::updateWithModifiedAttachments(const ObjectIDs& modified, const Values& deletedAttachments)
{
    m_state->schedule(QMPersistentSearchIndexRequestKind::Attachment, modified, deletedAttachments);
}

void QMSearchMaintainer::updateWithModifiedJournals(const ObjectIDs& modified, const Values& deletedJournals)
{
    m_state->schedule(QMPersistentSearchIndexRequestKind::Journal, modified, deletedJournals);
}

void QMSearchMaintainer::updateWithModifiedPlaces(const ObjectIDs& modified, const Values& deletedPlaces)
{
    m_state->schedule(QMPersistentSearchIndexRequestKind::Place, modified, deletedPlaces);
}

// The five updateInContext methods take the same arguments as the ones above, but go straight to
// the state's updateInContext() instead of schedule().
void QMSearchMaintainer::updateInContextWithModifiedEntryIDs(const ObjectIDs& modified, const Values& deletedUUIDs)
{
    m_state->updateInContext(QMPersistentSearchIndexRequestKind::Entry, modified, deletedUUIDs);
}

void QMSearchMaintainer::updateInContextWithModifiedTags(const ObjectIDs& modified, const Values& deletedTags)
{
    m_state->updateInContext(QMPersistentSearchIndexRequestKind::Tag, modified, deletedTags);
}

void QMSearchMaintainer::updateInContextWithModifiedAttachments(
    const ObjectIDs& modified, const Values& deletedAttachments)
{
    m_state->updateInContext(QMPersistentSearchIndexRequestKind::Attachment, modified, deletedAttachments);
}

void QMSearchMaintainer::updateInContextWithModifiedJournals(const ObjectIDs& modified, const Values& deletedJournals)
{
    m_state->updateInContext(QMPersistentSearchIndexRequestKind::Journal, modified, deletedJournals);
}

void QMSearchMaintainer::updateInContextWithModifiedPlaces(const ObjectIDs& modified, const Values& deletedPlaces)
{
    m_state->updateInContext(QMPersistentSearchIndexRequestKind::Place, modified, deletedPlaces);
}

// Queues the rebuild and returns at once. The block may be empty, as it is when the index is
// rebuilt at creation.
void QMSearchMaintainer::rebuildSearchIndexWithProgressBlock(QMSearchIndexProgressBlock progressBlock)
{
    m_state->operations.addOperation(
        [weak = std::weak_ptr<State>(m_state), block = std::move(progressBlock)]() mutable {
            if (std::shared_ptr<State> state = weak.lock()) {
                // Registered before the rebuild begins, so the block is known from its first
                // progress report. The lambda is mutable because the block is moved out of it.
                state->addProgressBlock(std::move(block));
                state->rebuildIndex();
            }
        });
}

// Joins a rebuild under way, or reports completion if there is none, so the caller's block is
// answered either way. The question is asked on the operations queue, not here: called right after
// rebuildSearchIndexWithProgressBlock(), it is decided only after that operation has had its turn.
void QMSearchMaintainer::notifyOfRebuildProgress(QMSearchIndexProgressBlock progressBlock)
{
    Q_ASSERT_X(progressBlock, "notifyOfRebuildProgress", "Invalid parameter not satisfying: progressBlock");
    m_state->operations.addOperation(
        [weak = std::weak_ptr<State>(m_state), block = std::move(progressBlock)]() mutable {
            std::shared_ptr<State> state = weak.lock();
            if (!state)
                return;
            if (state->rebuilding)
                state->addProgressBlock(std::move(block));
            else if (block)
                block(1.0f, true, std::nullopt);
        });
}

void QMSearchMaintainer::cancelRebuild()
{
    // Only raises a flag and returns; the rebuild may still be running afterwards.
    m_state->cancelled = true;
}

bool QMSearchMaintainer::rebuilding() const
{
    return m_state->rebuilding;
}

QString QMSearchMaintainer::searchTextForEntry(QMEntry& entry)
{
    return searchTextForBody(entry.markdownText(), entry.richTextJSON());
}

QString QMSearchMaintainer::searchTextForBody(const QString& markdown, const QString& richTextJSON)
{
    // Rich text wins when both forms are given, and a body with neither also goes this way. Below
    // this point there is markdown and no rich text.
    if (!richTextJSON.isEmpty() || markdown.isEmpty())
        return QMEntryBodyText::plainTextOfBody(markdown, richTextJSON);
    // A working copy, since ranges are cut out of it. With media at 5 (length 10) and at 40,
    // cutting the later one first leaves 5 correct; cutting the earlier one first would move the
    // other to 30.
    QString text = markdown;
    // Embedded media are image links ("![…](…)"): most bodies hold none,
    // and the finder's scan of the whole text is a tenth of indexing one.
    if (!text.contains(QLatin1String("![")))
        return text;
    // Backwards, so the ranges still to remove stay valid.
    QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().enumerateEmbeddedURLs(
        text, [&](const QMEmbeddedURLRef&, platform::TextRange range) { text.remove(range.location, range.length); },
        true);
    return text;
}

platform::PersistentStoreCoordinator& QMSearchMaintainer::coordinator() const
{
    return m_state->coordinator;
}

std::shared_ptr<QMSearchIndexQueue> QMSearchMaintainer::searchQueue() const
{
    return m_state->currentSearchQueue();
}

// The reference belongs to the state and must not be kept beyond the maintainer's life; the same
// holds for requestsManager().
QMManagedObjectContext& QMSearchMaintainer::updateContext() const
{
    return *m_state->updateContext;
}

QMSearchIndexRequests& QMSearchMaintainer::requestsManager() const
{
    return *m_state->requests;
}

void QMSearchMaintainer::waitUntilIdle() const
{
    m_state->waitUntilIdle();
}
