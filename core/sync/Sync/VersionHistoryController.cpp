// An entry's server-side history: listing and opening revisions, showing them on a throw-away copy,
// and restoring one.
#include "core/sync/Sync/VersionHistoryController.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/Sync/Journals/QMSyncJournalEncryption.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

namespace {

QMError versionHistoryError(QMErrorCode code, const QString& description)
{
    return QMError::withDescription(QMErrorDomain, code, description);
}

} // namespace

// The client must not be null, because the three calls below use it unchecked;
// withSharedServices() tests it before building a fetcher.
QMWebClientRevisionFetcher::QMWebClientRevisionFetcher(std::shared_ptr<QMWebClient> client)
    : m_client(std::move(client))
{
}

QMResult<QList<QMWebEntryRevision>> QMWebClientRevisionFetcher::fetchRevisionList(
    const QString& journalID, const QString& entryID)
{
    return m_client->fetchRevisionList(journalID, entryID);
}

QMResult<QMWebEntryResponseV2> QMWebClientRevisionFetcher::fetchRevision(
    const QString& journalID, const QString& entryID, const QString& revisionID)
{
    return m_client->fetchRevision(journalID, entryID, revisionID);
}

QMResult<QMWebEntryResponseV2> QMWebClientRevisionFetcher::restoreEntry(
    const QString& journalID, const QString& entryID, const QString& revisionID)
{
    return m_client->restoreEntry(journalID, entryID, revisionID);
}

// Ties one entry, named by its own ID and its journal's sync ID, to the server calls, the store
// and the decryptor. Revisions are read through fetchRevision() and shown through entryRevision()
// in a separate context, while restoreEntry() is the one path here that changes the main context.
VersionHistoryController::VersionHistoryController(QString entryID, QString journalID,
    std::shared_ptr<RevisionFetchable> webClient, Store store, std::shared_ptr<QMSyncFeedEntryDecrypting> decryptor)
    : m_entryID(std::move(entryID))
    , m_journalID(std::move(journalID))
    , m_webClient(std::move(webClient))
    , m_store(std::move(store))
    , m_decryptor(std::move(decryptor))
    , m_syncNow([] {
        // The services are looked up when a restore asks for the sync, not at construction, so
        // nothing happens if they are gone by then.
        if (std::shared_ptr<QMNetServices> services = QMNetServices::s())
            services->syncJournalsAndEntriesNow();
    })
{
}

VersionHistoryController::~VersionHistoryController()
{
    // Done in the body, before any member is destroyed, so the context goes while m_store is still
    // intact.
    m_revisionsContext.reset();
}

VersionHistoryController::Store VersionHistoryController::sharedStore()
{
    std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return {};
    // The stack travels with the two plain pointers because both point to objects obtained from
    // it.
    return Store { &stack->coordinator(), &stack->mainContext(), stack };
}

std::unique_ptr<VersionHistoryController> VersionHistoryController::forEntry(QMEntry* entry)
{
    // The tests run from left to right, so the journal is used only once it is known to exist. A
    // journal without a sync ID cannot be named to the server, hence no controller.
    if (!entry || entry->uuid().isEmpty() || !entry->journal() || entry->journal()->syncJournalID().isEmpty())
        return nullptr;
    return withSharedServices(entry->uuid(), entry->journal()->syncJournalID());
}

std::unique_ptr<VersionHistoryController> VersionHistoryController::withSharedServices(
    const QString& entryID, const QString& journalID)
{
    if (entryID.isEmpty() || journalID.isEmpty())
        return nullptr;
    std::shared_ptr<QMNetServices> services = QMNetServices::s();
    std::shared_ptr<QMSyncCryptoService> crypto = QMSyncCryptoService::shared();
    Store store = sharedStore();
    // A missing service gives null here, so callers have to check the result before using the
    // controller.
    if (!services || !crypto || !store.coordinator)
        return nullptr;
    std::shared_ptr<QMWebClient> client = services->createClient();
    if (!client)
        return nullptr;
    return std::make_unique<VersionHistoryController>(entryID, journalID,
        std::make_shared<QMWebClientRevisionFetcher>(std::move(client)), std::move(store),
        std::make_shared<QMSyncCryptoFeedEntryDecryptor>(std::move(crypto)));
}

QMResult<QList<QMWebEntryRevision>> VersionHistoryController::fetchRevisionList()
{
    return m_webClient->fetchRevisionList(m_journalID, m_entryID);
}

bool VersionHistoryController::journalRequiresEncryption()
{
    if (!m_store.mainContext)
        return false;
    bool required = false;
    platform::ManagedObjectContext& context = *m_store.mainContext;
    // The blocking perform allows a call from another thread, which then waits for the context's
    // queue; only the bool leaves the block.
    context.performAndWait([&] { required = QMSyncJournalRequiresEncryption(m_journalID, context); });
    return required;
}

// Used for fetched and restored replies alike, so both pass the same decryption step with the
// journal's encryption requirement.
QMResult<QMWebEntry> VersionHistoryController::opened(const QMWebEntryResponseV2& reply)
{
    if (!m_decryptor)
        return versionHistoryError(VersionHistoryErrorServiceMissing, QStringLiteral("no crypto service"));
    return m_decryptor->decryptedEntry(reply.entryBlob, journalRequiresEncryption());
}

// Answers from the cache when it can. The mutex is not held during the request and the decryption,
// so a slow fetch does not block other revisions; two simultaneous calls for one revision may both
// fetch it, and the later insert replaces the earlier. Failures are not cached, so the next call
// tries again.
QMResult<QMWebEntry> VersionHistoryController::fetchRevision(const QString& revisionID)
{
    {
        std::lock_guard lock(m_cacheMutex);
        // The entry is copied into the result while the lock is held, since an insert from another
        // thread could invalidate the iterator.
        if (auto cached = m_revisionsCache.constFind(revisionID); cached != m_revisionsCache.constEnd())
            return *cached;
    }
    QMResult<QMWebEntryResponseV2> reply = m_webClient->fetchRevision(m_journalID, m_entryID, revisionID);
    if (!reply)
        return reply.error();
    QMResult<QMWebEntry> entry = opened(*reply);
    if (!entry)
        return entry.error();
    std::lock_guard lock(m_cacheMutex);
    m_revisionsCache.insert(revisionID, *entry);
    return entry;
}

// Writes the revision's values over the entry as found in m_revisionsContext, leaving the main
// context's object alone. The returned entry belongs to that context, so it must not be used after
// the controller is gone.
QMResult<QMEntry*> VersionHistoryController::entryRevision(const QMWebEntry& revision)
{
    if (!m_store.coordinator)
        return versionHistoryError(VersionHistoryErrorServiceMissing, QStringLiteral("no store"));
    // Created on first use and then kept, because entries already handed out live in it.
    if (!m_revisionsContext) {
        m_revisionsContext
            = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::MainQueue);
        m_revisionsContext->setPersistentStoreCoordinator(m_store.coordinator);
        // What this copy shows wins over the store; it is never saved.
        m_revisionsContext->setMergePolicy(platform::MergePolicy::Overwrite);
    }
    // Preset to the not-found error, so the early return in the block needs no assignment of its
    // own.
    QMResult<QMEntry*> result
        = versionHistoryError(VersionHistoryErrorEntryNotFound, QStringLiteral("entry not found"));
    m_revisionsContext->performAndWait([&] {
        QMEntry* entry = QMEntryQueries::entryForUUID(m_entryID, m_journalID, *m_revisionsContext);
        if (!entry)
            return;
        entry->isEntryRevision = true;
        // This result is taken to mean a revision without a date: the caller gets an error and not
        // the entry.
        if (revision.updateEntry(*entry) == QMWebEntryUpdateResult::additionalChangesMade) {
            result = versionHistoryError(VersionHistoryErrorNoCreationDate, QStringLiteral("revision without a date"));
            return;
        }
        result = entry;
    });
    return result;
}

// Goes to the server first, then decrypts the reply, and only then touches the local entry. An
// error in either of the first two steps leaves the local entry as it was, but after a failed
// decryption the server has already accepted the restore.
QMStatus VersionHistoryController::restoreEntry(const QString& revisionID)
{
    if (!m_store.mainContext)
        return versionHistoryError(VersionHistoryErrorServiceMissing, QStringLiteral("no store"));
    QMResult<QMWebEntryResponseV2> reply = m_webClient->restoreEntry(m_journalID, m_entryID, revisionID);
    if (!reply)
        return reply.error();
    QMResult<QMWebEntry> restored = opened(*reply);
    if (!restored)
        return restored.error();

    // Two flags keep the failures apart: not found means no local entry, found but not complete
    // means the revision had no date.
    bool found = false;
    bool complete = false;
    platform::ManagedObjectContext& context = *m_store.mainContext;
    context.performAndWait([&] {
        QMEntry* entry = QMEntryQueries::entryForUUID(m_entryID, m_journalID, context);
        if (!entry)
            return;
        found = true;
        complete = restored->updateEntry(*entry) == QMWebEntryUpdateResult::success;
        // A fresh change identifier makes the dirty scan send the restored
        // content up as the newest revision; without it the server's copy
        // and every other device would keep the content replaced here.
        entry->updateChangeID();
        saveIfPossible(context);
    });
    if (!found || !complete)
        return versionHistoryError(VersionHistoryErrorRestoreFailed,
            found ? QStringLiteral("restored revision without a date") : QStringLiteral("entry not found"));
    // Comes after the save, so the sync it starts can find the new change identifier.
    if (m_syncNow)
        m_syncNow();
    // The locked pointer keeps the delegate alive during the call, which runs on the thread that
    // called restoreEntry().
    if (std::shared_ptr<VersionHistoryControllerDelegate> delegate = m_delegate.lock())
        delegate->didRestoreEntry();
    return {};
}
