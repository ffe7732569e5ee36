// An entry's server comments fetched, decrypted and laid over the stored ones in a scratch context,
// never saved.
#include "core/sync/Encryption/EntryCommentVeneerProvider.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebRecords/Sharing/QMWebEntryComment.h"

#include "platform/objectstore/store/SaveNotification.h"

// Keeps a main-queue scratch context in which server comments are laid over stored ones. The
// constructor ties the context to the coordinator and subscribes to save notifications; mergeSave
// picks out the relevant ones and queues their merge on the context. fetchCommentsFromServer asks
// the server on the calling thread, then enters the context's queue to decrypt and apply the
// comments. Both paths change the context only inside its own perform calls, which keeps its
// objects on one queue.
EntryCommentVeneerProvider::EntryCommentVeneerProvider(platform::PersistentStoreCoordinator& coordinator,
    QMWebSession session, std::shared_ptr<QMSyncEncrypting> cryptoService, ClientFactory clientFactory)
    : m_scratchContext(
        std::make_unique<QMScratchManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::MainQueue))
    , m_session(std::move(session))
    , m_cryptoService(std::move(cryptoService))
    , m_clientFactory(std::move(clientFactory))
{
    // Set before the observer is registered, because mergeSave compares the coordinator of each
    // saving context with this one.
    m_scratchContext->setPersistentStoreCoordinator(&coordinator);
    // What other contexts of the coordinator save reaches the veneer.
    m_saveObserver
        = platform::NotificationCenter::defaultCenter().addObserver(platform::ManagedObjectContextDidSaveNotification,
            nullptr, {}, [this](const platform::Notification& notification) { mergeSave(notification); });
}

// Removing the observer waits for a merge being handed over.
EntryCommentVeneerProvider::~EntryCommentVeneerProvider()
{
    // Done while all members still exist, since the callback reads m_scratchContext through this.
    m_saveObserver.reset();
}

void EntryCommentVeneerProvider::mergeSave(const platform::Notification& notification)
{
    // The observer is registered without a particular sender, so saves of unrelated stores have to
    // be sorted out here. Saves of the scratch context itself are skipped as well.
    const auto* saver = static_cast<const platform::ManagedObjectContext*>(notification.object);
    if (!saver || saver == m_scratchContext.get()
        || saver->persistentStoreCoordinator() != m_scratchContext->persistentStoreCoordinator())
        return;
    platform::ManagedObjectContext* scratch = m_scratchContext.get();
    // The block may run after the provider is gone, so it captures the context and a weak
    // reference instead of this. The raw pointer is used only while the lock holds the context.
    // The notification is captured by value because the parameter may not outlive this call.
    scratch->perform([scratch, ref = scratch->weakRef(), notification] {
        const platform::ManagedObjectContext::WeakRef::Lock alive = ref.lock();
        if (alive)
            scratch->mergeChangesFromContextDidSaveNotification(notification);
    });
}

void EntryCommentVeneerProvider::fetchCommentsFromServer(const QString& entryID, const QString& journalID)
{
    const std::shared_ptr<QMWebClient> client
        = m_clientFactory ? m_clientFactory(m_session) : std::make_shared<QMWebClient>(m_session);
    // The request completes before the context's queue is entered, so a call from another thread
    // does not hold up the main queue while the server answers.
    QMResult<QList<QMWebEntryComment>> fetched = client->getEntryComments(journalID, entryID);
    // A failed request shows as no comments: the stored ones stay on screen.
    const QList<QMWebEntryComment> comments = fetched ? std::move(*fetched) : QList<QMWebEntryComment>();
    if (comments.isEmpty())
        return;

    QMScratchManagedObjectContext& scratch = *m_scratchContext;
    // Capturing by reference is fine because performAndWait returns only after the block has run.
    scratch.performAndWait([&] {
        for (const QMWebEntryComment& serverComment : comments) {
            // Without a crypto service each comment becomes an error and takes the log-and-skip
            // path below: three comments give three log lines and no change to the context.
            QMResult<QMWebEntryComment> decrypted = m_cryptoService
                ? m_cryptoService->decryptedEntryComment(serverComment)
                : QMResult<QMWebEntryComment>(
                    QMError(EntryCommentVeneerProviderErrorDomain, EntryCommentVeneerProviderNoCryptoServiceError));
            if (!decrypted) {
                QMLogError(
                    "[EntryCommentVeneerProvider] Error upserting comment: %@. Will continue upserting comments.",
                    serverComment.description());
                continue;
            }
            // The lookup uses the journal and uuid of the decrypted comment, and an object is
            // inserted only when none is found, so a comment already stored is updated in place
            // and not doubled.
            QMEntryComment* comment = QMEntryComment::fetchComment(decrypted->journalID, decrypted->uuid, scratch);
            if (!comment)
                comment = QMEntryComment::insertInManagedObjectContext(&scratch);
            decrypted->applyToEntryComment(*comment);
        }
    });
}
