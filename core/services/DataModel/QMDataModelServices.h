#pragma once
// What the post-open setup of a data model starts and keeps; private to the
// data model's sources.

#include "core/services/DataModel/QMDataModel.h"
#include "core/services/MediaRepair/QMMediaMatchmakerManager.h"
#include "core/model/History/QMHistoryReplay.h"
#include "core/entities/Places/Positioning/QMMissingMetadataFetcher.h"
#include "core/services/Search/QMSearchMaintainer.h"
#include "core/sync/Sync/Media/QMAttachmentDataReconciler.h"
#include "core/sync/Sync/CleanUp/QMSanitationEngineer.h"

#include "platform/dispatch/DispatchSemaphore.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct QMDataModel::Services {
    ~Services()
    {
        // Work queued on these contexts runs before they go.
        for (const std::unique_ptr<QMManagedObjectContext>& context : thumbnailContexts)
            context->performAndWait([] {});
    }

    // Guards the pointers below (set during preparation, read anywhere).
    std::mutex mutex;
    std::unique_ptr<QMHistoryReplay> historyReplay;
    std::unique_ptr<QMSearchMaintainer> searchMaintainer;
    std::unique_ptr<QMSanitationEngineer> sanitation;
    std::unique_ptr<QMMissingMetadataFetcher> missingMetadataFetcher;
    std::unique_ptr<QMMediaMatchmakerManager> matchmaker;
    // Kept until the data model goes: their work is queued on their contexts.
    std::vector<std::unique_ptr<QMAttachmentDataReconciler>> reconcilers;
    std::vector<std::unique_ptr<QMManagedObjectContext>> thumbnailContexts;
    // Shared with the asynchronous presenter registration, which may run
    // after the data model is gone.
    std::shared_ptr<std::atomic<bool>> presenting = std::make_shared<std::atomic<bool>>(false);
    // Signalled by the tear-down; what the thumbnail hold waits for.
    platform::DispatchSemaphore tornDown;
    std::shared_ptr<std::atomic<int>> presenterGeneration = std::make_shared<std::atomic<int>>(0);
};
