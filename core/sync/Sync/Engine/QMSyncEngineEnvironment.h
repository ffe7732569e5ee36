#pragma once
// What a sync engine reads from the process around it, as replaceable
// parts: whether sync is off, the status board, the network monitor, the
// cellular setting, the clock of its throttles, the master key in the
// keychain and in the cloud, its crypto service and its collaborators. Every member left
// empty takes the process's own (noted per member), so the syncer makes
// engines with an empty environment and tests replace what they drive.

#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/Engine/QMSyncEngineCollaborators.h"

#include "platform/foundation/Executor.h"
#include "platform/foundation/QMError.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMNetServicesSettings;
class QMNetServicesStatus;
class QMNetworkMonitor;
class QMPrefs;
class QMSyncEncrypting;
class UserMasterKey;

namespace platform {
class NotificationCenter;
}

struct QMSyncEngineEnvironment {
    // Default: the sync settings' opt-out.
    std::function<bool()> userHasOptedOutOfSync;
    // Default: the pause preference (QMBaseNetServices::syncPaused).
    std::function<bool()> syncPaused;
    // The status board the engine reports to; null when there is none.
    // Default: the board of the shared net services when they are the
    // application's (QMNetServices).
    std::function<QMNetServicesStatus*()> statusBoard;
    // Default: QMNetworkMonitor::shared().
    std::shared_ptr<QMNetworkMonitor> networkMonitor;
    // Default: QMNetServicesSettings::s().
    QMNetServicesSettings* settings = nullptr;
    // The preferences whose optimizeDeviceStorage is observed. Default: the
    // shared preferences (none observed when there are none).
    std::function<QMPrefs*()> prefs;
    // Default: the wall clock.
    std::shared_ptr<QMClock> clock;
    // Where dirty-check batches run. Default: the utility global queue.
    platform::Executor dirtyCheckQueue;
    // Where the status reaction completes observers. Default: the main queue.
    platform::Executor mainQueue;
    // Where notifications are observed. Default: the default centre.
    platform::NotificationCenter* center = nullptr;
    // The master key kept for a user. Default: UserMasterKey::fromKeychain.
    std::function<std::optional<UserMasterKey>(const QString& userID)> masterKeyFromKeychain;
    // Looks for the user's master key in the private cloud database; the
    // completion may run on any thread. Default:
    // UserMasterKey::fetchCloudKitRecord.
    std::function<void(
        const QString& userID, std::function<void(std::optional<UserMasterKey>, std::optional<QMError>)> completion)>
        masterKeyFromCloudKit;
    // Keeps a master key found in the cloud. Default: its saveToKeychain()
    // (a failure is ignored).
    std::function<void(const UserMasterKey& key)> saveMasterKey;
    // Default: a new crypto service on the engine's coordinator over the
    // shared key store.
    std::shared_ptr<QMSyncEncrypting> cryptoService;
    // Default: QMSyncEngineCollaboratorFactory itself.
    std::shared_ptr<QMSyncEngineCollaboratorFactory> collaborators;
};
