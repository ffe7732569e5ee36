#pragma once
// Decides which media repair runs and paces it. Signed in and with the
// server phase not complete, each sync poll runs one server pass: first the
// server's list of possible fulfilments is fetched and stored (a 404 means
// the server is still making it: ask again next poll), then batches of 5
// stored matches are worked off until none is left; the status
// ("ready", "initialFullfillmentsListFetched", "complete") is kept in the
// preferences. Otherwise, with full photo-library access, a 30-second
// repeater runs local passes of 5 requests until the local list is worked
// off. One pass runs at a time, server or local: a trigger during a pass is
// dropped. After a temporary server error or once the local list is done,
// the decision is taken again a day later.
//
// Matchmaking starts once the net services finished their launch start;
// sign-in changes and the developer's grace-period switch decide again.

#include "qmcoreservices_export.h"
#include "core/entities/Attachments/PhotoLibrary/QMPhotoLibraryAccess.h"
#include "core/services/MediaRepair/QMLocalMediaMatchmaker.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <atomic>
#include <functional>
#include <memory>

class QMBaseNetServices;
class QMWebClient;

// Thrown when a web client is needed and no one is signed in.
enum QMMediaMatchmakerManagerError : int;
inline const QMErrorDomainOf<QMMediaMatchmakerManagerError> QMMediaMatchmakerManagerErrorDomain
    = QStringLiteral("QMMediaMatchmakerManager.ServiceError");
enum QMMediaMatchmakerManagerError : int { QMMediaMatchmakerManagerNotAuthenticated = 0 };

class QMCORESERVICES_TESTING_EXPORT QMMediaMatchmakerManager {
public:
    // One stored fulfilment match worked off.
    enum class ServerOutcome { success, failure, temporaryError };
    // The server's side of the repair, reached through the web client.
    struct ServerPhase {
        // Fetches and stores the possible fulfilments; answers their count.
        std::function<QMResult<qint64>(
            const std::shared_ptr<QMWebClient>& client, platform::ManagedObjectContext& context)>
            fetchPossibleFulfillments;
        // Works off up to `batchSize` stored matches; one outcome each, none
        // when nothing is left.
        std::function<QMResult<QList<ServerOutcome>>(const std::shared_ptr<QMWebClient>& client,
            const QString& cacheDirectory, const std::shared_ptr<platform::ManagedObjectContext>& context,
            int batchSize)>
            processBatch;
    };
    struct Dependencies {
        // Empty functions: the server's fulfilment-list fetcher and the
        // server media matchmaker.
        ServerPhase server;
        QMLocalMediaMatchmaker::Dependencies local;
        // The shared net services when none.
        std::function<std::shared_ptr<QMBaseNetServices>()> netServices;
        // The network monitor's low-data mode when none.
        std::function<bool()> isLowDataMode;
        double localInterval = 30;
        double retryInterval = 86400;
    };

    QMMediaMatchmakerManager(platform::PersistentStoreCoordinator& coordinator,
        std::shared_ptr<const PhotoLibraryAccessChecker> accessChecker);
    QMMediaMatchmakerManager(platform::PersistentStoreCoordinator& coordinator,
        std::shared_ptr<const PhotoLibraryAccessChecker> accessChecker, Dependencies dependencies);
    ~QMMediaMatchmakerManager();

    static constexpr int batchSize = 5;

    void start();
    bool isStarted() const;
    void stop();
    // Forgets the stored matches and sets the status back to "ready"; a
    // failed save is answered and changes nothing else.
    QMStatus resetServerMatchmaking();

    // State, for the owner and tests.
    bool isLocalMatchmakingActive() const;
    bool isServerMatchmakingActive() const;
    QMLocalMediaMatchmaker& localMatchmaker();
    platform::ManagedObjectContext& context();

    // Triggers as the notifications and the repeater send them; each starts
    // at most one pass and returns at once (tests).
    void pollNow();
    void localTick();

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};
