#pragma once
// Repairs photos and videos that stand in the store without their data
// while the server holds no file for them either, from the photo library:
// the asset taken in the same second ([t, t + 1 s), the earliest of that
// second) with the same media type is imported as a new attachment that
// takes the missing one's place in its entry. An attachment for which
// nothing matched, or whose repair failed, gets lastMediaMatchAttemptDate
// and is no candidate again.
//
// The pending list is built from the store on the first run and only
// shrinks; the owner may drop it so the next run builds it afresh. A run
// blocks until every repair of its batch ended (they run side by side) and
// must not be made on the context's queue; store work runs inside the
// context's performAndWait.

#include "qmcoreservices_export.h"
#include "core/services/MediaRepair/QMMediaRepairRecords.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/photos/PhotoLibrary.h"

#include <functional>
#include <memory>
#include <optional>

class QMAttachment;

class QMCORESERVICES_EXPORT QMLocalMediaMatchmaker {
public:
    using RepairRequest = QMRepairRequest;
    using RepairRequestType = QMRepairRequestType;
    using RepairRequests = QMRepairRequests;
    using Modification = QMMediaRepairModification;

    // The new attachment the library import made, or its error.
    using AssetImport = std::function<QMResult<platform::ManagedObjectID>(
        const platform::PhotoAsset& asset, platform::ManagedObjectContext& context)>;
    struct Dependencies {
        // The library searched and imported from; the shared one when none.
        std::optional<platform::PhotoLibrary> library;
        // Replaces the library import (tests); default: the photo-library
        // download operation, always making a new attachment.
        AssetImport importAsset;
        std::function<QDateTime()> now;
    };

    explicit QMLocalMediaMatchmaker(
        std::shared_ptr<platform::ManagedObjectContext> context, Dependencies dependencies = {});
    // A private context of its own on `coordinator`: automated changes, no
    // automatic merges, its own values winning over the store's.
    explicit QMLocalMediaMatchmaker(platform::PersistentStoreCoordinator& coordinator, Dependencies dependencies = {});

    platform::ManagedObjectContext& context() { return *m_context; }

    // Works on the first `batchSize` pending requests (all of them when
    // none; never negative) and answers one modification per attempted
    // request, in the order the attempts finished. Never fails: problems
    // are logged, reported to analytics and reflected in the result.
    QList<Modification> attemptMediaRepairs(std::optional<int> batchSize);
    // Repairs one attachment whatever its attempt date; leaves the pending
    // list alone. On failure the attachment gets its attempt date.
    QMStatus attemptSingleChanceMissingImageDataRepair(const platform::ManagedObjectID& attachmentID);

    // The pending list; none before the first run and after a reset.
    std::shared_ptr<RepairRequests> repairRequests() const;
    void setRepairRequests(std::shared_ptr<RepairRequests> requests);

    // ---- Candidates and eligibility (QMLocalMediaMatchmakerCandidates.cpp),
    // inside the context's performAndWait.

    // Photos and videos without data, never tried, in an entry older than a
    // week (unless the grace period is switched off), with a date, that no
    // server file can supply: two fetches in all. Fetch order.
    static QMResult<QList<QMAttachment*>> fetchMissingMediaQualifyingForLocalMatchmaking(
        platform::ManagedObjectContext& context, const QDateTime& now);
    // None without identifier, entry uuid, date or a photo or video kind.
    static std::optional<RepairRequest> makeRepairRequest(QMAttachment* attachment);
    // The rules an attachment must pass just before its repair; fails only
    // when the fetch of its server records fails.
    static QMResult<bool> attachmentIsEligibleForMediaMatchmakerRepair(QMAttachment* attachment, const QDateTime& now);
    bool requestIsStillEligible(const RepairRequest& request);

    // The window [start of the second of `date`, one second later).
    static platform::PhotoFetchOptions matchingAssetOptions(const RepairRequest& request);

private:
    std::shared_ptr<RepairRequests> pendingRepairRequests();
    Modification processRepairRequest(const RepairRequest& request);
    QMResult<QString> attemptRepair(const RepairRequest& request);
    std::optional<platform::PhotoAsset> findMatchingAsset(const RepairRequest& request);
    QMResult<QString> importReplacement(const RepairRequest& request, const platform::PhotoAsset& asset);
    QMResult<QString> replaceMissingAttachment(const RepairRequest& request, const platform::ManagedObjectID& newID);
    void markAttempted(const RepairRequest& request);
    QDateTime now() const;

    std::shared_ptr<platform::ManagedObjectContext> m_context;
    platform::PhotoLibrary m_library;
    AssetImport m_importAsset;
    std::function<QDateTime()> m_now;
    mutable std::mutex m_mutex;
    std::shared_ptr<RepairRequests> m_repairRequests;
};
