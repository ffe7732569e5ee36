#pragma once
// Keeps the signed-in account's local user record in step with the server's
// account record: fetched (GET "/api/users") at each start and poll,
// written into the local user (made when there is none), saved; then the
// user's key pair is brought up to date with the master key in the
// keychain (taken from the account's cloud copy when the keychain has
// none; a key the cloud has no copy of is put there once), or, for an
// account without a user key, the user key (and with it a master key) is
// made once. An account that signs in only with the platform account
// ("Apple ID") is offered the web sign-in once (the preference
// shouldShowCloudkitUpgrade, cleared when the offer is made).
//
// Start, stop and reset are called on the main queue by the register and
// complete at once, except that a stop waits for a user-key generation under
// way (it writes keys and the keychain, which must not outlive the quit);
// replies are applied on the refresher's own context while running, and
// only then.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMNetServicesRegister.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QMBaseNetServices;
class QMManagedObjectContext;
class QMUser;
class QMUserKeyFetcher;
class QMUserRefresherDelegate;
class QMUserRefresherNetworkDelegate;
class QMWebClient;
class UserMasterKey;
struct QMWebUser;

class QMCORESYNC_EXPORT QMUserRefresher final : public QMNetService,
                                                public std::enable_shared_from_this<QMUserRefresher> {
public:
    explicit QMUserRefresher(std::weak_ptr<QMBaseNetServices> netServices);
    ~QMUserRefresher() override;

    QString description() const override { return QStringLiteral("QMUserRefresher"); }

    void start(const QMWebSession& session, Completion completion) override;
    void stop(Completion completion) override;
    // The account went away: every user and feature enrollment is deleted.
    void reset(Completion completion) override;

    // One refresh; `completion` (may be empty) learns whether the account
    // record arrived. Nothing happens without a running session's client.
    void updateUser(std::function<void(bool)> completion = {});

    // The net services it was made for (held weakly: they own it).
    std::shared_ptr<QMBaseNetServices> netServices() const { return m_netServices.lock(); }
    // Who learns of account changes; held weakly.
    std::shared_ptr<QMUserRefresherNetworkDelegate> netDelegate() const;
    void setNetDelegate(std::weak_ptr<QMUserRefresherNetworkDelegate> delegate);

    // The user interface's delegate; held weakly.
    std::shared_ptr<QMUserRefresherDelegate> delegate() const;
    void setDelegate(std::weak_ptr<QMUserRefresherDelegate> delegate);

    // True while a user-key generation runs.
    bool isGeneratingKey() const;

protected:
    std::shared_ptr<QMNetService> shared() override { return shared_from_this(); }

private:
    struct RunState {
        bool running = false;
        std::optional<QMWebSession> session;
        std::shared_ptr<QMWebClient> client;
    };
    RunState runState() const;
    QMManagedObjectContext& context();
    void applyWebUser(const QMWebUser& webUser, const QMWebSession& session);
    // On the context's queue: offers the web sign-in to an account that
    // knows only the platform account's, once.
    void checkSignInWithAppleUpgrade(QMUser& user);
    // Encryption set-up of the applied user; on the context's queue.
    void configureEncryption(QMUser& user, const QMWebSession& session);
    void generateUserKey();
    // The master key's copy in the account's private cloud database (the
    // local cloud store here): whether there is one (asked once, at the
    // first refresh), the key taken from it when the keychain has none, the
    // key put there once unless the user keeps it on this device only, and
    // the server told where the key is kept when its record says otherwise.
    static bool cloudCopyIsPossible();
    void checkCloudKeyCopy(const QMWebSession& session);
    void recoverMasterKeyFromCloud(const QMWebSession& session);
    // On the context's queue.
    void saveMasterKeyToCloudIfNeeded(const UserMasterKey& key);
    void syncUserKeyLocation(const QMWebUser& webUser);
    // Which sync states the account record asks this device to reset: each
    // request date later than the device's own last reset of that state.
    // On the context's queue.
    struct SyncResets {
        bool basalt = false;
        bool juniper = false;
    };
    static SyncResets syncResetsRequested(const QMWebUser& webUser, QMManagedObjectContext& context);
    void resetSyncStates(const SyncResets& resets);

    std::weak_ptr<QMBaseNetServices> m_netServices;
    mutable std::mutex m_mutex;
    std::weak_ptr<QMUserRefresherNetworkDelegate> m_netDelegate;
    std::weak_ptr<QMUserRefresherDelegate> m_delegate;
    RunState m_state;
    platform::ObserverToken m_pollObserver;
    bool m_generatingKey = false;
    // Copies of the master key being saved to the cloud; their replies write
    // to the store, so a stop waits for them as for a generation.
    int m_cloudSavesUnderWay = 0;
    // The stops waiting for the work under way, once none is left; call
    // with the mutex held.
    std::vector<Completion> takeStopsIfIdleLocked();
    void endCloudSave();
    // Whether the cloud holds a copy of the master key; unknown until asked.
    std::optional<bool> m_keyStoredInCloud;
    // Stops that wait for the generation or cloud saves under way.
    std::vector<Completion> m_stopsAwaitingGeneration;
    std::once_flag m_contextOnce;
    // Shared with a key generation, whose reply may come after the refresher is gone.
    std::shared_ptr<QMManagedObjectContext> m_context;
    std::unique_ptr<QMUserKeyFetcher> m_userKeyFetcher;
};
