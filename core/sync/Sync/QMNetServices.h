#pragma once
// The application's net services: the base services plus the sync front end,
// the notification syncer, the client-configuration updater and the record
// syncers, registered in that fixed order after the base's three. Also
// sign-out, the reset of the entry-sync state and the client-configuration
// refresh. One per process, installed as the shared net services.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Account/QMUserRefresherNetworkDelegate.h"
#include "core/sync/Sync/QMSyncer.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class QMClientConfigurationUpdater;
class QMNotificationSyncer;
class QMUser;

class QMCORESYNC_EXPORT QMNetServices : public QMBaseNetServices, public QMUserRefresherNetworkDelegate {
public:
    QMNetServices(ConstructionKey key, platform::PersistentStoreCoordinator& coordinator, QUrl defaultServerURL,
        std::shared_ptr<QMClock> clock = nullptr);
    ~QMNetServices() override;

    static std::shared_ptr<QMNetServices> create(
        platform::PersistentStoreCoordinator& coordinator, QUrl serverURL, std::shared_ptr<QMClock> clock = nullptr)
    {
        return QMBaseNetServices::create<QMNetServices>(coordinator, std::move(serverURL), std::move(clock));
    }

    // The shared net services when they are the application's kind.
    static std::shared_ptr<QMNetServices> s();
    static std::shared_ptr<QMNetServices> quillmarkServices() { return s(); }
    // The launch's one install of the signed-in side: the services, the
    // crypto service they were made with (as the sync's and the records'
    // shared one) and the weather lookups' token source. Null removes all of
    // them, the services first.
    static void setQuillmarkServices(std::shared_ptr<QMNetServices> services);

    static QString keychainService() { return QStringLiteral("Quillmark"); }
    QString keychainServiceName() const override { return keychainService(); }

    // The syncer; set at creation. Thread-safe.
    std::shared_ptr<QMSyncer> syncer() const;
    void setSyncer(std::shared_ptr<QMSyncer> syncer);
    const std::shared_ptr<QMNotificationSyncer>& notificationSyncer() const { return m_notificationSyncer; }
    const std::shared_ptr<QMClientConfigurationUpdater>& clientConfigurationUpdater() const
    {
        return m_clientConfigurationUpdater;
    }
    // The syncer's engine exists and runs.
    bool syncEnabled() const;

    // Stops and resets the syncer, records the reset date (by the status
    // board's clock), then starts the syncer again with the current token
    // (it stays stopped without one).
    // `completion` (tests) runs when that is done, on a global queue.
    void resetBasaltSyncState(std::function<void()> completion = {}) override;
    // Stops and resets every registered record syncer, deletes the record
    // sync bookkeeping (remote records, cursors, sync tombstones), records
    // the reset date, then starts those still registered again with the
    // current token (they stay stopped without one). Returns at once.
    // `completion` (tests) runs when that is done, on the juniper queue.
    void resetJuniperSyncState() override { resetJuniperSyncState({}); }
    void resetJuniperSyncState(std::function<void()> completion);
    void resetServices(std::function<void()> completion) { discardAllSyncState(std::move(completion)); }

    // Ends the session on the server when there is one, deletes the saved
    // token, discards all sync state and, when asked, removes the shared
    // journals; `completion` runs once on the main queue. Without shared
    // net services of this kind it runs at once.
    static void signOutCurrentUser(std::function<void()> completion)
    {
        signOutCurrentUser(true, std::move(completion));
    }
    static void signOutCurrentUser(bool removeSharedJournals, std::function<void()> completion);
    static void deleteTokenForCurrentUserAndResetServices(std::function<void()> completion);

    // GET "/api/config/client" through the updater's client, the reply to
    // the updater; nothing before the updater has a client.
    void updateClientConfiguration();
    void clearErrorForAccount() override;
    void clearErrorForEntryUpload();
    // Applies the user's journal order while sync runs and no order change
    // of the user's waits to go up. Call on the user's context queue.
    void updateJournalOrderIfNecessary(QMUser& user) override;
    // Journals, then entries, when the syncer has an engine.
    void syncJournalsAndEntriesNow() override;

protected:
    void didConstruct() override;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<QMSyncer> m_syncer;
    std::shared_ptr<QMNotificationSyncer> m_notificationSyncer;
    std::shared_ptr<QMClientConfigurationUpdater> m_clientConfigurationUpdater;
};
