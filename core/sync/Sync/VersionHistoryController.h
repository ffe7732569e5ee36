#pragma once
// The server-side history of one synced entry: lists its revisions, fetches
// and opens a chosen one, shows it on a throw-away copy of the local entry
// (a context of its own that is never saved), and restores one by asking
// the server to restore the entry and writing the answer onto the live
// entry, which is then saved with a new change identifier so that it goes
// up as a new revision.
//
// Every revision passes the crypto policy of the feed: a sealed payload's
// GCM tag is always checked and a signature that is present must verify
// (either failure fails the load); plain bytes are refused for a journal
// that requires encryption.
//
// Threads: fetchRevisionList, fetchRevision and the server half of
// restoreEntry block and may run on any thread (the cache is locked);
// entryRevision runs on the main thread (its context is a main-queue one);
// restoreEntry does its store work on the main context's queue and waits for
// it, so never call it on the main thread.

#include "qmcoresync_export.h"
#include "core/entities/Journals/QMErrorDomain.h"
#include "core/sync/Sync/Feed/QMSyncFeedEntryDecrypting.h"
#include "core/sync/WebRecords/Entries/QMWebEntry.h"
#include "core/sync/WebRecords/Entries/QMWebEntryFeed.h"
#include "core/sync/WebRecords/Entries/QMWebEntryResponseV2.h"

#include "platform/foundation/QMError.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMEntry;
class QMManagedObjectContext;
class QMWebClient;

namespace platform {
class ManagedObjectContext;
class PersistentStoreCoordinator;
}

// What the controller needs of the web client.
class QMCORESYNC_EXPORT RevisionFetchable {
public:
    virtual ~RevisionFetchable() = default;
    virtual QMResult<QList<QMWebEntryRevision>> fetchRevisionList(const QString& journalID, const QString& entryID) = 0;
    virtual QMResult<QMWebEntryResponseV2> fetchRevision(
        const QString& journalID, const QString& entryID, const QString& revisionID)
        = 0;
    virtual QMResult<QMWebEntryResponseV2> restoreEntry(
        const QString& journalID, const QString& entryID, const QString& revisionID)
        = 0;
};

// The web client in that role.
class QMCORESYNC_EXPORT QMWebClientRevisionFetcher : public RevisionFetchable {
public:
    explicit QMWebClientRevisionFetcher(std::shared_ptr<QMWebClient> client);
    QMResult<QList<QMWebEntryRevision>> fetchRevisionList(const QString& journalID, const QString& entryID) override;
    QMResult<QMWebEntryResponseV2> fetchRevision(
        const QString& journalID, const QString& entryID, const QString& revisionID) override;
    QMResult<QMWebEntryResponseV2> restoreEntry(
        const QString& journalID, const QString& entryID, const QString& revisionID) override;

private:
    std::shared_ptr<QMWebClient> m_client;
};

class QMCORESYNC_EXPORT VersionHistoryControllerDelegate {
public:
    virtual ~VersionHistoryControllerDelegate() = default;
    virtual void didRestoreEntry() = 0;
};

// The controller fails with QMErrorDomain's VersionHistoryError… codes.
using VersionHistoryErrorCode = QMErrorCode;

class QMCORESYNC_EXPORT VersionHistoryController {
public:
    // The store the controller works on: the coordinator of its revision
    // context and the main context that holds the live entry. `keepAlive`
    // (the data model, say) is held as long as the controller.
    struct Store {
        platform::PersistentStoreCoordinator* coordinator = nullptr;
        platform::ManagedObjectContext* mainContext = nullptr;
        std::shared_ptr<void> keepAlive;
    };

    VersionHistoryController(QString entryID, QString journalID, std::shared_ptr<RevisionFetchable> webClient,
        Store store, std::shared_ptr<QMSyncFeedEntryDecrypting> decryptor);
    // For `entry` with the process's network services, data model and crypto
    // service; none when the entry has no uuid, journal or sync journal ID,
    // or when any of those services is missing. Call on the entry's queue.
    static std::unique_ptr<VersionHistoryController> forEntry(QMEntry* entry);
    // The same for the two identifiers; none when a service is missing.
    static std::unique_ptr<VersionHistoryController> withSharedServices(
        const QString& entryID, const QString& journalID);
    // The process's store (the shared store stack), or an empty one.
    static Store sharedStore();
    ~VersionHistoryController();

    const QString& entryID() const { return m_entryID; }
    const QString& journalID() const { return m_journalID; }

    void setDelegate(std::weak_ptr<VersionHistoryControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    // Runs after a successful restore, once the journals and entries were
    // asked to sync (default: the shared network services, when there are).
    void setSyncNow(std::function<void()> syncNow) { m_syncNow = std::move(syncNow); }

    // The list as the server returns it; nothing is cached.
    QMResult<QList<QMWebEntryRevision>> fetchRevisionList();
    // The opened revision, from the cache when it was fetched before.
    QMResult<QMWebEntry> fetchRevision(const QString& revisionID);
    // The revision on the copy of the local entry in the revision context;
    // the same object every call, holding the revision copied last. Main
    // thread.
    QMResult<QMEntry*> entryRevision(const QMWebEntry& revision);
    // Restores the entry to `revisionID` on the server and locally; see the
    // header comment for threads.
    QMStatus restoreEntry(const QString& revisionID);

private:
    QMResult<QMWebEntry> opened(const QMWebEntryResponseV2& reply);
    bool journalRequiresEncryption();

    QString m_entryID;
    QString m_journalID;
    std::shared_ptr<RevisionFetchable> m_webClient;
    Store m_store;
    std::shared_ptr<QMSyncFeedEntryDecrypting> m_decryptor;
    std::weak_ptr<VersionHistoryControllerDelegate> m_delegate;
    std::function<void()> m_syncNow;
    std::unique_ptr<QMManagedObjectContext> m_revisionsContext;
    std::mutex m_cacheMutex;
    QHash<QString, QMWebEntry> m_revisionsCache;
};
