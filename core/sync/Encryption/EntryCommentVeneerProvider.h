#pragma once
// The server's comments of an entry laid over the stored ones for display,
// without writing anything to the store: the comments are fetched,
// decrypted and applied to their local copies (or new objects) in a
// main-queue scratch context that reads the store through its coordinator
// and never saves. Stored comments the server no longer lists stay as they
// are; nothing is ever removed from the veneer.
//
// Threads: the veneer objects live on the main queue and are used there.
// fetchCommentsFromServer may be called from any thread; it waits for the
// server and then for the main queue. The scratch context takes in what
// other contexts on the same coordinator save (merged on the main queue).

#include "qmcoresync_export.h"
#include "core/entities/Sharing/QMScratchManagedObjectContext.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/QMError.h"

#include <functional>
#include <memory>

class QMSyncEncrypting;
class QMWebClient;

namespace platform {
class PersistentStoreCoordinator;
}

// A comment that cannot be decrypted in a process without the crypto service.
enum EntryCommentVeneerProviderErrorCode : int;
inline const QMErrorDomainOf<EntryCommentVeneerProviderErrorCode> EntryCommentVeneerProviderErrorDomain
    = QStringLiteral("EntryCommentVeneerProvider");
enum EntryCommentVeneerProviderErrorCode : int {
    EntryCommentVeneerProviderNoCryptoServiceError = 0,
};

class QMCORESYNC_TESTING_EXPORT EntryCommentVeneerProvider {
public:
    // Makes the web client each fetch talks through; by default a new client
    // of the session.
    using ClientFactory = std::function<std::shared_ptr<QMWebClient>(const QMWebSession&)>;

    // `coordinator` must outlive the provider.
    EntryCommentVeneerProvider(platform::PersistentStoreCoordinator& coordinator, QMWebSession session,
        std::shared_ptr<QMSyncEncrypting> cryptoService, ClientFactory clientFactory = {});
    ~EntryCommentVeneerProvider();
    EntryCommentVeneerProvider(const EntryCommentVeneerProvider&) = delete;
    EntryCommentVeneerProvider& operator=(const EntryCommentVeneerProvider&) = delete;

    QMScratchManagedObjectContext& scratchContext() const { return *m_scratchContext; }
    const QMWebSession& session() const { return m_session; }
    const std::shared_ptr<QMSyncEncrypting>& cryptoService() const { return m_cryptoService; }

    // Fetches the entry's comments from the server and applies each, in the
    // order received, to the scratch context; returns once that is done.
    // Never fails: a failed request counts as no comments (nothing logged),
    // and a comment that does not decrypt is logged ("[EntryCommentVeneer
    // Provider] Error upserting comment: …") and skipped.
    void fetchCommentsFromServer(const QString& entryID, const QString& journalID);

private:
    void mergeSave(const platform::Notification& notification);

    std::unique_ptr<QMScratchManagedObjectContext> m_scratchContext;
    QMWebSession m_session;
    std::shared_ptr<QMSyncEncrypting> m_cryptoService;
    ClientFactory m_clientFactory;
    platform::ObserverToken m_saveObserver;
};
